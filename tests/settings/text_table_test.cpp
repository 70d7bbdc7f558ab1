/*
 * Checks how the language is chosen, how texts are found in the language files and how
 * printf-style formats are filled in. The fixture writes two small files and opens a store for the
 * language id; table() joins them with a system language picked by the test. A usable stored id
 * wins, otherwise one is chosen from the system language and saved where a store is given. Lookups
 * then go by section, key and file index.
 */
#include "settings/settings_store.h"
#include "settings/text_table.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace qv71t::settings {
namespace {

class TextTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        appKey = SettingsStore::openFile(dir.filePath(QStringLiteral("appkey.conf")));
        writeFile(
            QStringLiteral("Lang0409.ini"),
            "[TEXT]\nMAIN_CAPTION=Keyboard\nEMPTY=\n[LIGHT]\nSpeed=Speed\n[MODE]\nWave=Wave\n");
        // Starts with a UTF-8 byte order mark, which has to be skipped or the [TEXT] header would
        // not be recognised. LIGHT and MODE are left out so that lookups there must fail.
        writeFile(QStringLiteral("Lang0804.ini"),
                  "\xEF\xBB\xBF[TEXT]\nMAIN_CAPTION=\xE9\x94\xAE\xE7\x9B\x98\n");
    }

    // A failed ASSERT leaves only this helper, not SetUp. The QFile closes on return, so the bytes
    // are in place before a table reads them.
    void writeFile(const QString& name, const QByteArray& bytes) const {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // The id is captured by value because the lambda outlives this call. The table gets a plain
    // pointer to the store, so it must not outlive the fixture.
    TextTable table(std::uint32_t systemId) const {
        return TextTable(dir.path(), appKey.get(), [systemId] { return systemId; });
    }

    QTemporaryDir dir;
    std::unique_ptr<SettingsStore> appKey;
};

TEST_F(TextTableTest, FirstRunChoosesFromTheSystemLanguageAndStoresIt) {
    struct Case {
        std::uint32_t system;
        std::uint32_t chosen;
    };
    // Only 2052 is kept as Chinese. Every other id here ends at 1033, including 1028 and 1031.
    const Case cases[] = {{2057, 1033}, {1031, 1033}, {11273, 1033},
                          {1033, 1033}, {2052, 2052}, {1028, 1033}};
    for (const Case& c : cases) {
        // A stored 0 counts as no choice, so each case starts like a first run.
        ASSERT_TRUE(appKey->setNumber({}, u"dwLanguageId", 0));
        EXPECT_EQ(table(c.system).languageId(), c.chosen) << c.system;
        EXPECT_EQ(appKey->number({}, u"dwLanguageId"), c.chosen) << c.system;
    }
    // The choice is made once: a later system change does not move it.
    EXPECT_EQ(table(2052).languageId(), 1033u);
}

TEST_F(TextTableTest, StoredIdStaysEvenWithoutItsFile) {
    ASSERT_TRUE(appKey->setNumber({}, u"dwLanguageId", 1031));
    const TextTable t = table(2052);
    EXPECT_EQ(t.languageId(), 1031u);
    // No file exists for 1031, so its texts come from index 0, the English file, while the id
    // itself is left as stored.
    EXPECT_EQ(t.languageIndex(), 0);
    EXPECT_EQ(t.text(u"MAIN_CAPTION"), QStringLiteral("Keyboard"));
    EXPECT_EQ(appKey->number({}, u"dwLanguageId"), 1031u);
}

TEST_F(TextTableTest, ValueStoredAsTextIsRewritten) {
    // None of these is a whole number that fits 32 bits: "1033x" has a letter after the digits,
    // and 99999999999 is above 4294967295. Each is replaced by the id chosen from the system
    // language.
    for (const char* stored : {"English", "1033x", "-5", "99999999999", ""}) {
        ASSERT_TRUE(appKey->setText({}, u"dwLanguageId", QString::fromLatin1(stored)));
        EXPECT_EQ(table(2052).languageId(), 2052u) << stored;
        EXPECT_EQ(appKey->number({}, u"dwLanguageId"), 2052u) << stored;
    }
}

TEST_F(TextTableTest, ClosedKeyChoosesOnEveryCall) {
    // Without a store there is nowhere to save the choice, so the system language decides again
    // each time.
    const TextTable t(dir.path(), nullptr, [] { return std::uint32_t{2052}; });
    EXPECT_EQ(t.languageId(), 2052u);
    EXPECT_EQ(t.languageIndex(), 1);
}

TEST_F(TextTableTest, LooksUpTextsBySectionAndIndex) {
    const TextTable t = table(1033);
    EXPECT_EQ(t.text(u"main_caption", 0), QStringLiteral("Keyboard"));
    EXPECT_EQ(t.text(u"MAIN_CAPTION", 1), QString::fromUtf8("\xE9\x94\xAE\xE7\x9B\x98"));
    EXPECT_EQ(t.lightText(u"Speed", 0), QStringLiteral("Speed"));
    EXPECT_EQ(t.modeText(u"Wave", 0), QStringLiteral("Wave"));
    // Sections do not mix.
    EXPECT_EQ(t.text(u"Speed", 0), QStringLiteral("#Error"));
    EXPECT_EQ(t.text(u"MISSING", 0), QStringLiteral("#Error"));
    // A key that is present but empty gives an empty text; only a missing one gives "#Error".
    EXPECT_EQ(t.text(u"EMPTY", 0), QString());
    // Wave exists in the English file only, and a lookup in the Chinese file does not fall back to
    // it.
    EXPECT_EQ(t.modeText(u"Wave", 1), QStringLiteral("#Error"));
    // Any index other than 0 and 1 reads the English file.
    for (const int index : {7, -1, 2}) {
        EXPECT_EQ(t.text(u"MAIN_CAPTION", index), QStringLiteral("Keyboard")) << index;
    }
    // The same table found this text a moment ago, so an earlier lookup does not keep a text alive
    // once its file is gone.
    QFile::remove(t.languageFilePath(1));
    EXPECT_EQ(t.text(u"MAIN_CAPTION", 1), QStringLiteral("#Error"));
}

TEST(LanguageTableTest, FileNamesAndIndexes) {
    EXPECT_EQ(languageFileName(0), QStringLiteral("Lang0409.ini"));
    EXPECT_EQ(languageFileName(1), QStringLiteral("Lang0804.ini"));
    EXPECT_EQ(languageFileName(7), QStringLiteral("Lang0409.ini"));
    EXPECT_EQ(languageIndexOfId(2052), 1);
    EXPECT_EQ(languageIndexOfId(1031), 0);
}

TEST(FormatTextTest, PrintfStylePlaceholders) {
    struct Case {
        const char* format;
        std::initializer_list<FormatArg> args;
        const char* expected;
    };
    // In the long case, -1 printed by %u wraps to 4294967295, %05d counts the sign in its width to
    // give "-0042", and %c takes the first letter of "Zed".
    const Case cases[] = {
        {"Unknown key (0x%04X)", {std::int64_t{0x1a}}, "Unknown key (0x001A)"},
        {"%s is not a valid profile file.",
         {QStringLiteral("/tmp/a.kbp")},
         "/tmp/a.kbp is not a valid profile file."},
        {"At most %d macros.", {std::int64_t{100}}, "At most 100 macros."},
        {"%u|%x|%5d|%-4d|%05d|%c",
         {std::int64_t{-1}, std::int64_t{255}, std::int64_t{42}, std::int64_t{7}, std::int64_t{-42},
          QStringLiteral("Zed")},
         "4294967295|ff|   42|7   |-0042|Z"},
        {"100%% done %ld", {std::int64_t{3}}, "100% done 3"},
        // Missing arguments give nothing; unknown conversions stay as written.
        {"%s and %s", {QStringLiteral("one")}, "one and "},
        {"%n %p %", {}, "%n %p %"},
        {"%99999999999d|", {std::int64_t{1}}, nullptr},
    };
    for (const Case& c : cases) {
        const QString out = formatText(QString::fromLatin1(c.format), c.args);
        // A null expected text marks the case checked by length only: 1024 characters for the
        // number plus the '|' make 1025.
        if (c.expected != nullptr) {
            EXPECT_EQ(out, QString::fromLatin1(c.expected)) << c.format;
        } else {
            EXPECT_EQ(out.size(), 1025) << c.format; // width capped
        }
    }
}

} // namespace
} // namespace qv71t::settings
