/*
 * Checks how settings are named, stored and read back, with each store in a temporary folder. The
 * fixture opens a SettingsStore on a file there and puts ProfileSettings on top of it; tests write
 * through one layer and read through another, or through a plain QSettings on the same file, to
 * see the real group and value names. Other tests cover the separate ini file with the key colour
 * check, closed and unwritable stores, and the OpenRGB values. Throughout, a missing or damaged
 * value must read as a default, and a failed write must show in the return value.
 */
#include "settings/ini_file.h"
#include "settings/openrgb_settings.h"
#include "settings/setting_names.h"
#include "settings/settings_store.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace qv71t::settings {
namespace {

TEST(SettingNamesTest, EveryIdHasOneRow) {
    for (const SettingId id :
         {SettingId::LanguageId, SettingId::Flip, SettingId::ProfileCount, SettingId::ProfilePath,
          SettingId::RecordDelay, SettingId::KeyColourCheck, SettingId::VerifyAfterWrite}) {
        // Exactly one row may carry the id: a forgotten row gives 0, a doubled one 2. The next
        // check makes sure the lookup returns that row and not a neighbour.
        EXPECT_EQ(std::count_if(kSettings.begin(), kSettings.end(),
                                [id](const SettingSpec& spec) { return spec.id == id; }),
                  1);
        EXPECT_EQ(settingSpec(id).id, id);
    }
    // The number is padded to two digits. PROFILE00 holds the profile count, so the paths start at
    // PROFILE01.
    EXPECT_EQ(profileValueName(0), QStringLiteral("PROFILE00"));
    EXPECT_EQ(profileValueName(7), QStringLiteral("PROFILE07"));
    EXPECT_EQ(profileValueName(12), QStringLiteral("PROFILE12"));
}

class ProfileSettingsTest : public ::testing::Test {
protected:
    QString file() const { return dir.filePath(QStringLiteral("store.conf")); }
    QTemporaryDir dir;
    // The member order matters: file() needs dir, and profiles needs the store. Destruction runs
    // the other way, so the store is gone before the temporary folder is removed.
    std::unique_ptr<SettingsStore> store = SettingsStore::openFile(file());
    ProfileSettings profiles{*store};
};

TEST_F(ProfileSettingsTest, DefaultsWhenMissing) {
    EXPECT_FALSE(profiles.flip());
    EXPECT_EQ(profiles.profileCount(), 0);
    EXPECT_EQ(profiles.profilePath(1), QString());
    // The argument is the name under which the value is looked up, not a default.
    EXPECT_FALSE(profiles.recordDelay(QStringLiteral("Record delays")));
    EXPECT_TRUE(profiles.verifyAfterWrite()); // on unless turned off
}

TEST_F(ProfileSettingsTest, VerifyAfterWriteTurnsOffAndOnAgain) {
    ASSERT_TRUE(profiles.setVerifyAfterWrite(false));
    EXPECT_FALSE(profiles.verifyAfterWrite());
    // Reading the store directly shows that off is written as the text "0" and not by removing the
    // value, which would read as on again.
    EXPECT_EQ(store->text(QStringLiteral("PROFILES"), QStringLiteral("VerifyAfterWrite")),
              QStringLiteral("0"));
    ASSERT_TRUE(profiles.setVerifyAfterWrite(true));
    EXPECT_TRUE(profiles.verifyAfterWrite());
    // A damaged value reads as the default.
    ASSERT_TRUE(store->setText(QStringLiteral("PROFILES"), QStringLiteral("VerifyAfterWrite"),
                               QStringLiteral("maybe")));
    EXPECT_TRUE(profiles.verifyAfterWrite());
}

TEST_F(ProfileSettingsTest, ValuesLiveInSectionProfilesUnderTheirNames) {
    ASSERT_TRUE(profiles.setFlip(true));
    ASSERT_TRUE(profiles.setProfileCount(2));
    ASSERT_TRUE(profiles.setProfilePath(1, QStringLiteral("/home/u/a.kbp")));
    ASSERT_TRUE(profiles.setProfilePath(2, QStringLiteral("/home/u/b.kbp")));
    ASSERT_TRUE(profiles.setRecordDelay(QStringLiteral("Record delays"), true));
    // Index 0 would overwrite the count in PROFILE00, and 100 does not fit the two digits of the
    // name. Both are refused with false.
    EXPECT_FALSE(profiles.setProfilePath(0, QStringLiteral("x")));
    EXPECT_FALSE(profiles.setProfilePath(100, QStringLiteral("x")));

    // A separate QSettings on the same file shows which group and name each setter used. Reading
    // back through profiles alone would also pass if setter and getter shared a wrong name.
    QSettings raw(file(), QSettings::IniFormat);
    EXPECT_EQ(raw.value(QStringLiteral("PROFILES/Flip")).toString(), QStringLiteral("1"));
    // The count of 2 lies in PROFILE00, beside the paths it counts.
    EXPECT_EQ(raw.value(QStringLiteral("PROFILES/PROFILE00")).toString(), QStringLiteral("2"));
    EXPECT_EQ(raw.value(QStringLiteral("PROFILES/PROFILE02")).toString(),
              QStringLiteral("/home/u/b.kbp"));
    EXPECT_EQ(raw.value(QStringLiteral("PROFILES/Record delays")).toString(), QStringLiteral("1"));

    EXPECT_TRUE(profiles.flip());
    EXPECT_EQ(profiles.profileCount(), 2);
    EXPECT_EQ(profiles.profilePath(1), QStringLiteral("/home/u/a.kbp"));
    // The record-delay value is found by the translated name only.
    EXPECT_TRUE(profiles.recordDelay(QStringLiteral("Record delays")));
    // A name that was never written reads as false, even though the value exists under the other
    // name. A changed translation therefore starts again from the default.
    EXPECT_FALSE(profiles.recordDelay(QStringLiteral("other name")));
}

TEST_F(ProfileSettingsTest, DamagedValuesReadAsDefaults) {
    {
        // The inner scope destroys this QSettings, which writes its pending changes, before
        // profiles reads the values.
        QSettings raw(file(), QSettings::IniFormat);
        raw.setValue(QStringLiteral("PROFILES/Flip"), QStringLiteral("yes"));
        raw.setValue(QStringLiteral("PROFILES/PROFILE00"), QStringLiteral("many"));
    }
    EXPECT_FALSE(profiles.flip());
    EXPECT_EQ(profiles.profileCount(), 0);
    // A number that is too large is cut to kMaxProfileRows, while text that is no number, like
    // "many" above, gives 0.
    ASSERT_TRUE(store->setText(u"PROFILES", u"PROFILE00", QStringLiteral("4000")));
    EXPECT_EQ(profiles.profileCount(), kMaxProfileRows);
}

TEST(KeyColourCheckTest, ReadsAndWritesDengCheck) {
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("wskb.ini"));
    // The ini file does not exist yet, and that reads as off.
    EXPECT_FALSE(keyColourCheck(ini));
    ASSERT_TRUE(setKeyColourCheck(ini, true));
    EXPECT_EQ(readProfileString(ini, u"KEYCOLOR", u"DengCheck", {}), QStringLiteral("1"));
    EXPECT_TRUE(keyColourCheck(ini));
    // A stored 2 reads as off, so being a number other than zero is not enough to turn the check
    // on.
    ASSERT_TRUE(writeProfileString(ini, u"KEYCOLOR", u"DengCheck", u"2"));
    EXPECT_FALSE(keyColourCheck(ini));
}

TEST(SettingsStoreTest, ClosedStoreReadsNothingAndWritesFail) {
    // A default-constructed store has no file behind it. Reads give an empty optional and writes
    // return false, so callers need no check of their own before using it.
    SettingsStore closed;
    EXPECT_FALSE(closed.isOpen());
    EXPECT_FALSE(closed.text({}, u"dwLanguageId").has_value());
    EXPECT_FALSE(closed.setNumber({}, u"dwLanguageId", 1033));
}

TEST(SettingsStoreTest, UnwritableStoreReportsFailure) {
    QTemporaryDir dir;
    // The store's file is a folder: nothing can be written there.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("blocked.conf")));
    const auto store = SettingsStore::openFile(dir.filePath(QStringLiteral("blocked.conf")));
    // openFile still returns an object here, so the caller learns of the trouble from the result
    // of the write.
    EXPECT_FALSE(store->setNumber({}, u"dwLanguageId", 1033));
}

// Blanks at the ends are trimmed; slashes, backslashes, equals signs and control characters each
// become an underscore. The tab at the end of "line\nbreak\t" is replaced, not trimmed. An empty,
// blank or 300-character text gives the fixed name RecordDelay rather than a shortened one, and
// letters outside ASCII stay as they are.
TEST(RecordDelayValueName, LanguageTextBecomesAPlainValueName) {
    struct Case {
        QString text;
        QString name;
    };
    const Case cases[] = {
        {QStringLiteral("Record pauses"), QStringLiteral("Record pauses")},
        {QStringLiteral("  Record pauses "), QStringLiteral("Record pauses")},
        {QStringLiteral("../PROFILES/Flip"), QStringLiteral(".._PROFILES_Flip")},
        {QStringLiteral("a\\b=c"), QStringLiteral("a_b_c")},
        {QStringLiteral("line\nbreak\t"), QStringLiteral("line_break_")},
        {QString(), QStringLiteral("RecordDelay")},
        {QStringLiteral("   "), QStringLiteral("RecordDelay")},
        {QString(300, u'x'), QStringLiteral("RecordDelay")},
        {QStringLiteral("记录延迟"), QStringLiteral("记录延迟")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(recordDelayValueName(c.text), c.name) << c.text.toStdString();
    }
}

TEST_F(ProfileSettingsTest, RecordDelayNameCannotReachAnotherValue) {
    // Flip starts as false, so a name that reached it with the value true would show in the check
    // below.
    ASSERT_TRUE(profiles.setFlip(false));
    // A language text shaped like a path must not write "Flip" or a new group.
    ASSERT_TRUE(profiles.setRecordDelay(QStringLiteral("../PROFILES/Flip"), true));
    ASSERT_TRUE(profiles.setRecordDelay(QStringLiteral("Flip/x"), true));
    EXPECT_FALSE(profiles.flip());
    QSettings raw(file(), QSettings::IniFormat);
    raw.beginGroup(QStringLiteral("PROFILES"));
    // QSettings takes a slash in a key as a group separator. No child group means that the slashes
    // in both names were replaced before the write.
    EXPECT_TRUE(raw.childGroups().isEmpty()) << raw.childGroups().join(u',').toStdString();
    EXPECT_EQ(raw.value(QStringLiteral(".._PROFILES_Flip")).toString(), QStringLiteral("1"));
    // The getter turns the text into a value name the same way as the setter, so the raw language
    // text finds the value again.
    EXPECT_TRUE(profiles.recordDelay(QStringLiteral("../PROFILES/Flip")));
}

TEST_F(ProfileSettingsTest, OpenRgbServerIsOffAndOnPort6742UnlessTheFileSaysOtherwise) {
    struct Case {
        const char* enabled; // nullptr: missing
        const char* port;
        bool on;
        std::uint16_t expectedPort;
        bool portDamaged = false; // there, and not a port: named for the log
    };
    // Port 0 and -1 are outside the valid range, 70000 is above the 16-bit limit of 65535, and the
    // last number does not even fit 64 bits. Each falls back to 6742 and leaves the enabled flag
    // alone. "yes" does not count as enabled.
    const Case cases[] = {
        {nullptr, nullptr, false, 6742},  {"1", "7000", true, 7000},
        {"0", "7000", false, 7000},       {"yes", "0", false, 6742, true},
        {"1", "70000", true, 6742, true}, {"1", "port", true, 6742, true},
        {"1", "-1", true, 6742, true},    {"1", "99999999999999999999", true, 6742, true},
    };
    for (const Case& c : cases) {
        // Each case gets its own file, numbered by its place in the array, so no value carries
        // over from the case before. The pointer subtraction needs c to be a reference into the
        // array.
        std::unique_ptr<SettingsStore> file = SettingsStore::openFile(
            dir.filePath(QStringLiteral("openrgb-%1.conf").arg(&c - cases)));
        if (c.enabled)
            file->setText(u"OpenRGB", u"enabled", QString::fromLatin1(c.enabled));
        if (c.port)
            file->setText(u"OpenRGB", u"port", QString::fromLatin1(c.port));
        const OpenRgbSettings read = readOpenRgbSettings(*file);
        EXPECT_EQ(read.enabled, c.on) << (c.enabled ? c.enabled : "missing");
        EXPECT_EQ(read.port, c.expectedPort) << (c.port ? c.port : "missing");
        // badPort holds the refused text as it was written. It stays empty for a missing port,
        // which is a plain default and no damage.
        EXPECT_EQ(read.badPort, c.portDamaged ? QString::fromLatin1(c.port) : QString())
            << (c.port ? c.port : "missing");
    }
    // Back on the fixture's own store, only the enabled flag is written; the last check shows the
    // server address on the loopback interface.
    ASSERT_TRUE(writeOpenRgbEnabled(*store, true));
    EXPECT_EQ(store->text(u"OpenRGB", u"enabled"), std::optional<QString>(QStringLiteral("1")));
    EXPECT_TRUE(readOpenRgbSettings(*store).enabled);
    EXPECT_EQ(openRgbAddress(6742), QStringLiteral("127.0.0.1:6742"));
}

} // namespace
} // namespace qv71t::settings
