/*
 * Finds the language in force and looks texts up in that language's file. A language has an index,
 * which picks the file, and a Windows-style id, which is what the settings store keeps; unknown
 * values of either kind fall back to English. TextTable::languageId() takes the stored id or makes
 * the first-run choice, languageIndex() turns it into an index, and lookup() reads the section and
 * key from the matching file. Key names set at run time are consulted before the file, for section
 * "TEXT" only, under their own lock. formatText() converts Qt strings to UTF-8 and back around the
 * common formatter.
 */
#include "settings/text_table.h"

#include "common/text_format.h"
#include "settings/ini_file.h"
#include "settings/setting_names.h"
#include "settings/settings_store.h"

#include <QDir>
#include <QLocale>
#include <array>
#include <mutex>
#include <vector>

namespace qv71t::settings {
namespace {

constexpr std::array<std::uint32_t, kLanguageCount> kLanguageIds{kLanguageEnglish,
                                                                 kLanguageChineseSimplified};

// System language ids that count as English (United States).
constexpr std::array<std::uint32_t, 10> kEnglishVariants{2057, 3081, 4105, 5129,  6153,
                                                         7177, 8201, 9225, 10249, 11273};

struct LocaleId {
    QLocale::Language language;
    QLocale::Territory territory; // AnyTerritory: any not listed before
    std::uint32_t id;
};

// Windows language ids of the locales a user is likely to have. Only the
// English and Chinese rows change the outcome; the rest keep stored ids
// meaningful.
constexpr std::array<LocaleId, 21> kLocaleIds{{
    {QLocale::English, QLocale::UnitedStates, 1033},
    {QLocale::English, QLocale::UnitedKingdom, 2057},
    {QLocale::English, QLocale::Australia, 3081},
    {QLocale::English, QLocale::Canada, 4105},
    {QLocale::English, QLocale::NewZealand, 5129},
    {QLocale::English, QLocale::Ireland, 6153},
    {QLocale::English, QLocale::SouthAfrica, 7177},
    {QLocale::English, QLocale::Jamaica, 8201},
    {QLocale::English, QLocale::Belize, 10249},
    {QLocale::English, QLocale::TrinidadAndTobago, 11273},
    {QLocale::English, QLocale::AnyTerritory, 1033},
    {QLocale::German, QLocale::AnyTerritory, 1031},
    {QLocale::French, QLocale::AnyTerritory, 1036},
    {QLocale::Spanish, QLocale::AnyTerritory, 3082},
    {QLocale::Italian, QLocale::AnyTerritory, 1040},
    {QLocale::Japanese, QLocale::AnyTerritory, 1041},
    {QLocale::Korean, QLocale::AnyTerritory, 1042},
    {QLocale::Russian, QLocale::AnyTerritory, 1049},
    {QLocale::Portuguese, QLocale::Brazil, 1046},
    {QLocale::Portuguese, QLocale::AnyTerritory, 2070},
    {QLocale::Dutch, QLocale::AnyTerritory, 1043},
}};

// Has no language file, so firstRunLanguageId() turns it into English.
constexpr std::uint32_t kChineseTraditional = 1028;
// LOCALE_USER_DEFAULT: a language without a row of its own.
constexpr std::uint32_t kUnknownLanguageId = 1024;

} // namespace

std::uint32_t languageIdOfIndex(int index) {
    // Anything out of range becomes 0 rather than the nearest index: both -1 and 5 give 1033. The
    // test also keeps a negative index from turning into a huge std::size_t below.
    if (index < 0 || index >= kLanguageCount) {
        index = 0;
    }
    return kLanguageIds[static_cast<std::size_t>(index)];
}

// The result 0 means English as well as "no file for this id": a stored 1031 stays 1031 in
// languageId() but its texts come from the English file.
int languageIndexOfId(std::uint32_t id) {
    for (std::size_t i = 0; i < kLanguageIds.size(); ++i) {
        if (kLanguageIds[i] == id) {
            return static_cast<int>(i);
        }
    }
    return 0;
}

// The id is written as four upper-case hex digits: 2052 is 804 in hex, padded to "0804", which
// gives "Lang0804.ini".
QString languageFileName(int index) {
    const QString hex =
        QString::number(languageIdOfIndex(index), 16).toUpper().rightJustified(4, u'0');
    return QStringLiteral("Lang%1.ini").arg(hex);
}

std::uint32_t firstRunLanguageId(std::uint32_t systemLanguageId) {
    for (const std::uint32_t variant : kEnglishVariants) {
        if (systemLanguageId == variant) {
            return kLanguageEnglish;
        }
    }
    if (systemLanguageId == kLanguageEnglish || systemLanguageId == kLanguageChineseSimplified) {
        return systemLanguageId;
    }
    return kLanguageEnglish;
}

std::uint32_t systemDefaultLanguageId() {
    const QLocale locale = QLocale::system();
    if (locale.language() == QLocale::Chinese) {
        // The script decides: zh_CN, zh_SG and zh_Hans_* are Simplified Chinese.
        return locale.script() == QLocale::TraditionalHanScript ? kChineseTraditional
                                                                : kLanguageChineseSimplified;
    }
    // The first matching row wins, so a language's AnyTerritory row must follow its specific ones:
    // Portuguese in Brazil gives 1046, in any other territory 2070. With the rows swapped, 1046
    // could not be reached.
    for (const LocaleId& row : kLocaleIds) {
        if (row.language == locale.language() &&
            (row.territory == QLocale::AnyTerritory || row.territory == locale.territory())) {
            return row.id;
        }
    }
    return kUnknownLanguageId;
}

// `appKey` is borrowed, so the store must outlive the table. `systemLanguageId` is not called here
// but only when languageId() has to choose.
TextTable::TextTable(QString programDir, SettingsStore* appKey,
                     std::function<std::uint32_t()> systemLanguageId)
    : programDir_(std::move(programDir)), appKey_(appKey),
      systemLanguageId_(std::move(systemLanguageId)) {}

std::uint32_t TextTable::languageId() const {
    const QString name = QString::fromLatin1(settingSpec(SettingId::LanguageId).name);
    std::optional<std::uint32_t> stored;
    if (appKey_ != nullptr) {
        stored = appKey_->number({}, name);
        // Nothing comes back for a missing value and for one that is not a 32-bit number; either
        // is replaced by 0, which counts as "not chosen yet".
        if (!stored) {
            appKey_->setNumber({}, name, 0);
        }
    }
    if (stored && *stored != 0) {
        return *stored;
    }
    // With nothing stored and a system id of 2057, 1033 is stored and returned, and the next call
    // finds it above. Write failures are ignored: with a closed store the choice is simply made
    // again on each call. An empty systemLanguageId_ counts as English.
    const std::uint32_t chosen =
        firstRunLanguageId(systemLanguageId_ ? systemLanguageId_() : kLanguageEnglish);
    if (appKey_ != nullptr) {
        appKey_->setNumber({}, name, chosen);
    }
    return chosen;
}

int TextTable::languageIndex() const {
    return languageIndexOfId(languageId());
}

// Only joins folder and name; whether the file exists is not checked here.
QString TextTable::languageFilePath(int index) const {
    return QDir(programDir_).filePath(languageFileName(index));
}

QString TextTable::lookup(QStringView section, QStringView key, int index) const {
    return readProfileString(languageFilePath(index), section, key,
                             QString::fromLatin1(kMissingText));
}

QString TextTable::text(QStringView key, int index) const {
    {
        // The inner scope releases the lock before the file is read, so a slow disk does not hold
        // up setKeyNames(). Several readers may hold it together. The result is a QString of its
        // own, which stays valid when the map is replaced.
        const std::shared_lock lock(keyNamesLock_);
        // Without any key names set, this skips building a QString from the key on each lookup.
        if (!keyNames_.empty()) {
            if (const auto it = keyNames_.find(key.toString()); it != keyNames_.end())
                return it->second;
        }
    }
    return lookup(QString::fromLatin1(kTextSection), key, index);
}

void TextTable::setKeyNames(std::map<QString, QString> names) {
    const std::unique_lock lock(keyNamesLock_);
    keyNames_ = std::move(names);
}

QString TextTable::lightText(QStringView key, int index) const {
    return lookup(QString::fromLatin1(kLightSection), key, index);
}

QString TextTable::modeText(QStringView key, int index) const {
    return lookup(QString::fromLatin1(kModeSection), key, index);
}

QString formatText(QStringView format, std::initializer_list<FormatArg> args) {
    // Texts are kept as UTF-8 for as long as the formatting runs.
    std::vector<QByteArray> texts;
    texts.reserve(args.size());
    std::vector<qv71t::FormatArg> utf8Args;
    utf8Args.reserve(args.size());
    for (const FormatArg& arg : args) {
        if (const auto* text = std::get_if<QString>(&arg)) {
            // The string_view only points into these bytes, so they are kept in `texts`, which
            // lives until the formatter has returned; a view of the temporary from toUtf8() would
            // dangle.
            const QByteArray& bytes = texts.emplace_back(text->toUtf8());
            utf8Args.emplace_back(
                std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
        } else {
            utf8Args.emplace_back(std::get<std::int64_t>(arg));
        }
    }
    const QByteArray utf8Format = format.toUtf8();
    // The qv71t:: prefix is needed: inside this namespace the bare names formatText and FormatArg
    // mean the Qt versions.
    const std::string out = qv71t::formatText(
        std::string_view(utf8Format.constData(), static_cast<std::size_t>(utf8Format.size())),
        utf8Args);
    return QString::fromUtf8(out.data(), static_cast<qsizetype>(out.size()));
}

} // namespace qv71t::settings
