/*
 * Turns typed getters and setters into reads and writes of named text values, with section and
 * default taken from the kSettings table. ProfileSettings passes its calls to the SettingsStore it
 * was given, while the key-colour pair goes straight to the INI file whose path the caller hands
 * in. On/off values from both places are decoded by switchValue, so one rule covers damaged text.
 * Row numbers and language texts are made into value names first, in the same way for reading and
 * writing.
 */
#include "settings/setting_names.h"

#include "settings/ini_file.h"
#include "settings/settings_store.h"

#include <algorithm>

namespace qv71t::settings {
namespace {

QString fromLatin1(const char* text) {
    return QString::fromLatin1(text);
}

// A switch holds "0" or "1"; anything else reads as the default.
bool switchValue(const std::optional<QString>& stored, const SettingSpec& spec) {
    // Blanks around a stored value are dropped, so " 1 " is on. Text such as "yes" falls through
    // to the last line and gives true for VerifyAfterWrite, whose default is "1", but false for
    // Flip, whose default is "0".
    const QString value = stored.value_or(fromLatin1(spec.defaultValue)).trimmed();
    if (value == u"1") {
        return true;
    }
    if (value == u"0") {
        return false;
    }
    return fromLatin1(spec.defaultValue) == u"1";
}

} // namespace

QString recordDelayValueName(const QString& languageText) {
    QString name;
    name.reserve(languageText.size());
    for (const QChar c : languageText) {
        // QSettings takes a slash as a group separator, so a "/" left in the name would move the
        // value into a subgroup. A tab counts as a control character and becomes "_" here, before
        // the trim could remove it.
        const bool refused = c == u'/' || c == u'\\' || c == u'=' ||
                             c.category() == QChar::Other_Control ||
                             c.category() == QChar::Other_Format;
        name += refused ? QChar(u'_') : c;
    }
    name = name.trimmed();
    if (name.isEmpty() || name.size() > kMaxValueNameLength) {
        return QString::fromLatin1(kRecordDelayFallbackName);
    }
    return name;
}

// The reference points into the constexpr table, so callers may keep it. A new SettingId needs its
// row in kSettings before it is looked up.
const SettingSpec& settingSpec(SettingId id) {
    const auto* found = std::find_if(kSettings.begin(), kSettings.end(),
                                     [id](const SettingSpec& spec) { return spec.id == id; });
    return *found; // every id has its row: settings_test checks the table
}

QString profileValueName(int row) {
    return QStringLiteral("PROFILE%1").arg(row, 2, 10, QChar(u'0'));
}

bool ProfileSettings::readSwitch(SettingId id, const QString& name) const {
    const SettingSpec& spec = settingSpec(id);
    return switchValue(store_.text(fromLatin1(spec.section), name), spec);
}

bool ProfileSettings::writeSwitch(SettingId id, const QString& name, bool on) {
    const SettingSpec& spec = settingSpec(id);
    return store_.setText(fromLatin1(spec.section), name,
                          on ? QStringLiteral("1") : QStringLiteral("0"));
}

bool ProfileSettings::flip() const {
    return readSwitch(SettingId::Flip, fromLatin1(settingSpec(SettingId::Flip).name));
}

bool ProfileSettings::setFlip(bool on) {
    return writeSwitch(SettingId::Flip, fromLatin1(settingSpec(SettingId::Flip).name), on);
}

bool ProfileSettings::verifyAfterWrite() const {
    const SettingId id = SettingId::VerifyAfterWrite;
    return readSwitch(id, fromLatin1(settingSpec(id).name));
}

bool ProfileSettings::setVerifyAfterWrite(bool on) {
    const SettingId id = SettingId::VerifyAfterWrite;
    return writeSwitch(id, fromLatin1(settingSpec(id).name), on);
}

int ProfileSettings::profileCount() const {
    const SettingSpec& spec = settingSpec(SettingId::ProfileCount);
    const std::optional<std::uint32_t> count =
        store_.number(fromLatin1(spec.section), profileValueName(0));
    if (!count) {
        return 0;
    }
    // The minimum is taken while the count is still unsigned: 4294967295 gives 99, where casting
    // first would give a negative number.
    return static_cast<int>(std::min<std::uint32_t>(*count, kMaxProfileRows));
}

bool ProfileSettings::setProfileCount(int count) {
    const SettingSpec& spec = settingSpec(SettingId::ProfileCount);
    // Clamping comes before the cast, so -1 is stored as 0 and not as 4294967295.
    return store_.setNumber(fromLatin1(spec.section), profileValueName(0),
                            static_cast<std::uint32_t>(std::clamp(count, 0, kMaxProfileRows)));
}

QString ProfileSettings::profilePath(int row) const {
    // Row 0 is refused because "PROFILE00" holds the row count.
    if (row < 1 || row > kMaxProfileRows) {
        return {};
    }
    const SettingSpec& spec = settingSpec(SettingId::ProfilePath);
    return store_.text(fromLatin1(spec.section), profileValueName(row))
        .value_or(fromLatin1(spec.defaultValue));
}

bool ProfileSettings::setProfilePath(int row, const QString& path) {
    if (row < 1 || row > kMaxProfileRows) {
        return false;
    }
    return store_.setText(fromLatin1(settingSpec(SettingId::ProfilePath).section),
                          profileValueName(row), path);
}

// The flag belongs to the text it is named by: after a change to a language with another text, a
// different value is read, and it gives the default until it is set.
bool ProfileSettings::recordDelay(const QString& valueName) const {
    return readSwitch(SettingId::RecordDelay, recordDelayValueName(valueName));
}

bool ProfileSettings::setRecordDelay(const QString& valueName, bool on) {
    return writeSwitch(SettingId::RecordDelay, recordDelayValueName(valueName), on);
}

bool keyColourCheck(const QString& userSettingsIni) {
    const SettingSpec& spec = settingSpec(SettingId::KeyColourCheck);
    return switchValue(readProfileString(userSettingsIni, fromLatin1(spec.section),
                                         fromLatin1(spec.name), fromLatin1(spec.defaultValue)),
                       spec);
}

bool setKeyColourCheck(const QString& userSettingsIni, bool on) {
    const SettingSpec& spec = settingSpec(SettingId::KeyColourCheck);
    return writeProfileString(userSettingsIni, fromLatin1(spec.section), fromLatin1(spec.name),
                              on ? u"1" : u"0");
}

} // namespace qv71t::settings
