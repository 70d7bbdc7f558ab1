/*
 * Checks per-program profile rules from their text form to the settings file. Table-driven cases
 * feed the parser, the formatter and the window matching directly. The fixture tests write an
 * `[AppProfiles]` section to a temporary file, open it as a SettingsStore, and compare the rules
 * read with the warnings logged on the way. Writing is checked both by reading the rules back and
 * by looking at the raw bytes of the file.
 */
#include "settings/app_profile_rules.h"
#include "settings/settings_store.h"
#include "tests/support/category_log.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace qv71t::settings {
namespace {

// An empty `rule` means that the parser must refuse the text.
struct RuleCase {
    const char* text;
    std::optional<AppProfileRule> rule;
};

// The accepted profiles are 0 to 2, written as one plain digit, so "01" is refused although its
// value would be in range. Blanks around the class and the number are dropped, which leaves "
// :1" with no class at all, while a space inside a class stays. A tab inside a class is refused.
TEST(AppProfileRuleTest, ParsesTheRuleForm) {
    const std::vector<RuleCase> cases{
        {"xcalc:2", AppProfileRule{QStringLiteral("xcalc"), 2}},
        {"XCalc:0", AppProfileRule{QStringLiteral("XCalc"), 0}},
        {"  steam_app_570 : 1 ", AppProfileRule{QStringLiteral("steam_app_570"), 1}},
        {"org.gnome.Terminal:1", AppProfileRule{QStringLiteral("org.gnome.Terminal"), 1}},
        {"Some Game:2", AppProfileRule{QStringLiteral("Some Game"), 2}},
        {"a:b:1", AppProfileRule{QStringLiteral("a:b"), 1}}, // the last ':' separates
        {"xcalc", std::nullopt},
        {"xcalc:", std::nullopt},
        {":1", std::nullopt},
        {"   :1", std::nullopt},
        {"xcalc:3", std::nullopt},
        {"xcalc:-1", std::nullopt},
        {"xcalc:01", std::nullopt},
        {"xcalc:1x", std::nullopt},
        {"xcalc:x", std::nullopt},
        {"x\tcalc:1", std::nullopt},
        {"", std::nullopt},
    };
    for (const RuleCase& c : cases) {
        EXPECT_EQ(parseAppProfileRule(QString::fromUtf8(c.text)), c.rule) << c.text;
        // Only accepted rules can make the round trip. For "a:b:1" it shows that the formatted
        // text splits at the same colon again.
        if (c.rule) {
            EXPECT_EQ(parseAppProfileRule(formatAppProfileRule(*c.rule)), c.rule) << c.text;
        }
    }
}

// The two parts of a window's class, and the profile expected for them.
struct MatchCase {
    const char* instance;
    const char* className;
    int profile;
};

TEST(AppProfileRuleTest, MatchesEitherPartOfTheClassIgnoringCase) {
    // The first and third rules are the same class when case is ignored, but ask for profiles 2
    // and 1. The cases expect 2 for xcalc, so the earlier rule wins. The fallback here is 0, the
    // answer for a window that no rule names.
    const AppProfileRules rules{true,
                                0,
                                {{QStringLiteral("xcalc"), 2},
                                 {QStringLiteral("Firefox-ESR"), 1},
                                 {QStringLiteral("XCALC"), 1}}};
    const std::vector<MatchCase> cases{
        {"xcalc", "XCalc", 2},       // both parts name it
        {"calc-window", "XCalc", 2}, // the class part alone
        {"xcalc", "Other", 2},       // the instance part alone
        {"Navigator", "firefox-esr", 1},
        {"xcalcx", "XCalcX", 0}, // no partial matches: the fallback
        {"", "", 0},
        {"xterm", "XTerm", 0},
    };
    for (const MatchCase& c : cases) {
        EXPECT_EQ(
            wantedProfile(rules, {QString::fromUtf8(c.instance), QString::fromUtf8(c.className)}),
            c.profile)
            << c.instance << " " << c.className;
    }
    // With the same rules, an unmatched window now gets kLeaveProfile instead of a profile number.
    AppProfileRules leave = rules;
    leave.fallback = kLeaveProfile;
    EXPECT_EQ(wantedProfile(leave, {QStringLiteral("xterm"), QStringLiteral("XTerm")}),
              kLeaveProfile);
    // Default rules hold no class and fall back to kLeaveProfile.
    EXPECT_EQ(wantedProfile(AppProfileRules{}, {QStringLiteral("xcalc"), QStringLiteral("XCalc")}),
              kLeaveProfile);
}

// The warnings of the "qv71t.appprofiles" category.
class LogCapture : public test_support::CategoryLog {
public:
    LogCapture() : CategoryLog("qv71t.appprofiles") {}
};

class AppProfileStoreTest : public ::testing::Test {
protected:
    // Truncating lets a test call this again for a fresh file. The QFile closes on return, so the
    // text is on disk before a store opens it. A failed ASSERT leaves only this helper, not the
    // calling test.
    void writeFile(const char* text) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }
    // A file that cannot be opened reads as empty.
    QByteArray readFile() const {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // `dir` must stay declared before `path`, whose initializer uses it.
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("QV71T RurarIZE Keyboard.conf"));
};

// Sorted as text, rule10 would come before rule2; the expected order 2, 5, 10 is by number. The
// keys `rule`, `rule0` and `other` are passed over silently, while rule3 (no profile) and rule4
// (profile 7) cost one warning each.
TEST_F(AppProfileStoreTest, ReadsRulesInNumberOrderAndSkipsMalformedOnes) {
    writeFile("[General]\ndwLanguageId=1\n"
              "[AppProfiles]\nenabled=1\nfallback=0\n"
              "rule10=late:1\nrule2=xcalc:2\nrule3=broken\nrule4=xclock:7\n"
              "rule=nonumber:1\nrule0=zero:1\nother=xterm:1\nrule5=XTerm : 1\n");
    // The capture has to exist before the read that logs.
    const LogCapture log;
    const auto store = SettingsStore::openFile(path);
    const AppProfileRules rules = readAppProfileRules(*store);
    EXPECT_TRUE(rules.enabled);
    EXPECT_EQ(rules.fallback, 0);
    const std::vector<AppProfileRule> expected{
        {QStringLiteral("xcalc"), 2}, {QStringLiteral("XTerm"), 1}, {QStringLiteral("late"), 1}};
    EXPECT_EQ(rules.rules, expected);
    const std::vector<QString> lines = log.taken();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[0].contains(QLatin1String("rule3=broken"))) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].contains(QLatin1String("rule4=xclock:7"))) << lines[1].toStdString();
}

// A damaged section of many bad rules, with terminal commands in them: the
// first few are named, escaped, and one more line counts the rest.
TEST_F(AppProfileStoreTest, ManyBadRulesGiveAFewEscapedWarningsAndACount) {
    // rule2 to rule1001 are 1000 bad rules and rule1002 is one more. Five are named, so the last
    // line counts 1001 - 5 = 996. Each value holds an escape sequence, a bell and the
    // right-to-left override U+202E.
    std::string text = "[AppProfiles]\nenabled=1\nrule1=xcalc:2\n";
    for (int i = 2; i <= 1001; ++i)
        text += "rule" + std::to_string(i) + "=\x1b[2J\x07\xe2\x80\xae:9\n";
    text += "rule1002=" + std::string(5000, 'w') + "\n";
    writeFile(text.c_str());
    const LogCapture log;
    const auto store = SettingsStore::openFile(path);
    const AppProfileRules rules = readAppProfileRules(*store);
    EXPECT_EQ(rules.rules, (std::vector<AppProfileRule>{{QStringLiteral("xcalc"), 2}}));
    const std::vector<QString> lines = log.taken();
    ASSERT_EQ(lines.size(), 6u);
    for (std::size_t i = 0; i < 5; ++i) {
        // The named rules are rule2 to rule6, hence `i + 2`.
        EXPECT_TRUE(lines[i].contains(QStringLiteral("rule%1=\\x1b[2J\\x07\\u202e:9").arg(i + 2)))
            << lines[i].toStdString();
    }
    EXPECT_TRUE(lines[5].contains(QLatin1String("996 more rules are not CLASS:PROFILE")))
        << lines[5].toStdString();
    for (const QString& line : lines) {
        EXPECT_FALSE(line.contains(QChar(0x1b)) || line.contains(QChar(0x07)) ||
                     line.contains(QChar(0x202E)))
            << line.toStdString();
        EXPECT_LT(line.size(), 400) << line.toStdString();
    }

    // A long value is shown cut.
    writeFile(("[AppProfiles]\nrule1=" + QByteArray(5000, 'w') + "\n").constData());
    const LogCapture longLog;
    readAppProfileRules(*SettingsStore::openFile(path));
    // The checks below call taken() again, so they rely on it not emptying the capture.
    ASSERT_EQ(longLog.taken().size(), 1u);
    EXPECT_TRUE(longLog.taken()[0].contains(QString(120, u'w') + QStringLiteral("...")))
        << longLog.taken()[0].toStdString();
    EXPECT_LT(longLog.taken()[0].size(), 400);
}

// `warnings` is the number of lines that reading `file` must log.
struct SwitchCase {
    const char* file;
    bool enabled;
    int fallback;
    int warnings;
};

// A missing switch takes its default silently; one that is present but unusable, even empty, adds
// a warning. Each is judged alone: fallback=-2 is replaced while enabled=1 beside it still counts.
// The value -1 is valid and means kLeaveProfile.
TEST_F(AppProfileStoreTest, DamagedSwitchesReadAsTheirDefaults) {
    const std::vector<SwitchCase> cases{
        {"", false, kLeaveProfile, 0},
        {"[AppProfiles]\nenabled=0\nfallback=-1\n", false, kLeaveProfile, 0},
        {"[AppProfiles]\nenabled=1\nfallback=2\n", true, 2, 0},
        {"[AppProfiles]\nenabled=yes\nfallback=3\n", false, kLeaveProfile, 2},
        {"[AppProfiles]\nenabled=\nfallback=\n", false, kLeaveProfile, 2},
        {"[AppProfiles]\nenabled=1\nfallback=-2\n", true, kLeaveProfile, 1},
    };
    for (const SwitchCase& c : cases) {
        writeFile(c.file);
        const LogCapture log;
        const auto store = SettingsStore::openFile(path);
        const AppProfileRules rules = readAppProfileRules(*store);
        EXPECT_EQ(rules.enabled, c.enabled) << c.file;
        EXPECT_EQ(rules.fallback, c.fallback) << c.file;
        EXPECT_TRUE(rules.rules.empty()) << c.file;
        EXPECT_EQ(static_cast<int>(log.taken().size()), c.warnings) << c.file;
    }
}

// A line break in a class would split its line in the file, so that rule is left out and the write
// still succeeds. Numbers are given to the rules actually written, which makes Steam rule2 and
// leaves no rule3. The old rule7 shares no key with the new rules, so it disappears only if the
// section is cleared.
TEST_F(AppProfileStoreTest, WritingReplacesTheSectionAndKeepsTheRest) {
    writeFile("[General]\ndwLanguageId=1\n"
              "[AppProfiles]\nenabled=0\nrule1=old:1\nrule7=older:2\n");
    const auto store = SettingsStore::openFile(path);
    const AppProfileRules written{true,
                                  1,
                                  {{QStringLiteral("xcalc"), 2},
                                   {QStringLiteral("bad\nclass"), 1}, // never written
                                   {QStringLiteral("Steam"), 0}}};
    ASSERT_TRUE(writeAppProfileRules(*store, written));

    // A second store reads what reached the file, not what the first one holds.
    const auto again = SettingsStore::openFile(path);
    const AppProfileRules read = readAppProfileRules(*again);
    EXPECT_TRUE(read.enabled);
    EXPECT_EQ(read.fallback, 1);
    const std::vector<AppProfileRule> expected{{QStringLiteral("xcalc"), 2},
                                               {QStringLiteral("Steam"), 0}};
    EXPECT_EQ(read.rules, expected);
    EXPECT_EQ(again->text(u"", u"dwLanguageId"), QStringLiteral("1"));
    const QByteArray text = readFile();
    EXPECT_TRUE(text.contains("rule1=xcalc:2")) << text.toStdString();
    EXPECT_TRUE(text.contains("rule2=Steam:0")) << text.toStdString();
    EXPECT_FALSE(text.contains("older")) << text.toStdString();
    EXPECT_FALSE(text.contains("rule3")) << text.toStdString();
}

// No file exists yet, so the write also has to create it.
TEST_F(AppProfileStoreTest, AnOutOfRangeFallbackIsWrittenAsLeave) {
    const auto store = SettingsStore::openFile(path);
    ASSERT_TRUE(writeAppProfileRules(*store, AppProfileRules{false, 5, {}}));
    EXPECT_EQ(readAppProfileRules(*store), (AppProfileRules{false, kLeaveProfile, {}}));
    EXPECT_TRUE(readFile().contains("fallback=-1"));
}

// The rules passed in are valid, so the refusal comes from the store alone.
TEST(AppProfileStoreClosedTest, AClosedStoreReadsDefaultsAndRefusesWrites) {
    SettingsStore closed;
    EXPECT_EQ(readAppProfileRules(closed), AppProfileRules{});
    EXPECT_FALSE(writeAppProfileRules(closed, AppProfileRules{true, 0, {}}));
}

} // namespace
} // namespace qv71t::settings
