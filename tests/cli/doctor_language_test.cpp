// The doctor's explanation in the configurator's language: every sentence is a
// text of both shipped language files, the English file says what qv71tctl
// says, and a Chinese explanation carries exactly the English one's commands.
#include "cli/doctor.h"
#include "cli/doctor_phrases.h"
#include "settings/text_table.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace qv71t::cli {
namespace {

using device::InterfaceAccess;

// The macro has to expand to a string literal, since QStringLiteral takes nothing else.
const QString kProgramDir = QStringLiteral(QV71T_OUTPUT_DIR);

// The conversion letters of a format, in order ("%04o" -> "o"; "%%" is none).
QString conversionsOf(const QString& format) {
    // Flags and width are skipped, so "%04o" and "%o" both give "o". The class also takes "%" as a
    // letter on purpose: in "%%d" the match uses up both percent signs and leaves a plain "d",
    // where otherwise the second sign and the "d" would count as a conversion.
    static const QRegularExpression conversion(QStringLiteral("%[-0+ #]*[0-9]*([a-zA-Z%])"));
    QString letters;
    for (const QRegularExpressionMatch& m : conversion.globalMatch(format)) {
        if (m.captured(1) != QStringLiteral("%"))
            letters += m.captured(1);
    }
    return letters;
}

TEST(DoctorLanguage, EveryPhraseIsInBothLanguageFilesWithTheSameConversions) {
    const settings::TextTable texts(kProgramDir, nullptr);
    // A check on the size first, because the loop below would pass without testing anything if the
    // list were empty.
    ASSERT_GT(doctorPhrases().size(), 30u);
    for (const DoctorPhrase& phrase : doctorPhrases()) {
        const QString key = QString::fromLatin1(phrase.key.data(), phrase.key.size());
        const QString english = QString::fromUtf8(phrase.english.data(), phrase.english.size());
        SCOPED_TRACE(key.toStdString());
        // The English file says what qv71tctl says without language files.
        EXPECT_EQ(texts.text(key, 0), english);
        // Index 0 is the English table and index 1 the Chinese one. A Chinese text equal to the
        // English one counts as untranslated, and the conversions must agree in order as well as
        // in number, or an argument would land in the wrong place of the sentence.
        const QString chinese = texts.text(key, 1);
        EXPECT_NE(chinese, QString::fromLatin1(kMissingText));
        EXPECT_NE(chinese, english);
        EXPECT_EQ(conversionsOf(chinese), conversionsOf(english));
    }
}

// Two interfaces of one keyboard, both refused, with a rule file marked as too late (the last
// flag). The session is the part that varies, so differences between the rows built from it come
// from the session, and from the focus where a row sets one.
DoctorFindings denied(SessionFacts session) {
    DoctorFindings findings;
    findings.nodes = {{"/dev/hidraw3", 0x0C45, 0x7903, 0, InterfaceAccess::Denied, true},
                      {"/dev/hidraw4", 0x0C45, 0x7903, 1, InterfaceAccess::Denied, false}};
    findings.shippedRule = "/usr/share/qv71t-keyboard/70-qv71t-keyboard.rules";
    findings.shippedRuleOwnership = FileOwnership{1000, 0100664};
    findings.user = 1000;
    findings.userName = "pat";
    findings.session = std::move(session);
    findings.ruleFiles = {{"/etc/udev/rules.d/99-qv71t.rules", true, false, true}};
    return findings;
}

TEST(DoctorLanguage, AChineseExplanationKeepsEveryCommandPathAndRuleLineAsTheEnglishOne) {
    const settings::TextTable texts(kProgramDir, nullptr);
    struct Case {
        const char* name;
        DoctorFindings findings;
    };
    SessionFacts remote;
    remote.id = "7";
    remote.remote = true;
    remote.sshVariables = true;
    SessionFacts container;
    container.container = "podman";
    SessionFacts service; // no logind session at all
    SessionFacts inactive;
    inactive.id = "3";
    inactive.seat = "seat0";
    inactive.active = false;
    // No nodes at all, just a shipped rule, which leads the explanation down the path where no
    // keyboard was found.
    DoctorFindings noKeyboard;
    noKeyboard.shippedRule = "/opt/qv71t/70-qv71t-keyboard.rules";
    DoctorFindings gnomeOff = denied(remote);
    gnomeOff.focus = {"GNOME Shell extension", "gnome-extension-off",
                      "qv71t-keyboard-focus-gnome43@qv71t.org"};
    DoctorFindings xwaylandOnly = denied(inactive);
    xwaylandOnly.focus = {"XWayland windows only", "compositor-tells-nothing", ""};
    DoctorFindings needsLogin = noKeyboard;
    needsLogin.focus = {"GNOME Shell extension", "gnome-extension-needs-login",
                        "qv71t-keyboard-focus@qv71t.org"};
    const Case cases[] = {
        {"GNOME Shell extension off", gnomeOff},
        {"XWayland windows only", xwaylandOnly},
        {"GNOME Shell extension after the login", needsLogin},
        {"remote login", denied(remote)},
        {"container", denied(container)},
        {"service", denied(service)},
        {"inactive seat", denied(inactive)},
        {"no keyboard", noKeyboard},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The English report made without a lookup is the yardstick. Lookup 0 must reproduce it to
        // the letter, and lookup 1 may change the sentences but neither the verdict nor the
        // commands.
        const DoctorReport english = diagnose(c.findings);
        EXPECT_EQ(diagnose(c.findings, texts.asLookup(0)).text, english.text);
        const DoctorReport chinese = diagnose(c.findings, texts.asLookup(1));
        EXPECT_EQ(chinese.usable, english.usable);
        EXPECT_EQ(chinese.commands, english.commands);
        for (const std::string& command : chinese.commands)
            EXPECT_NE(chinese.text.find("  " + command + "\n"), std::string::npos)
                << command << "\n"
                << chinese.text;
        // No English sentence is left in it.
        for (const DoctorPhrase& phrase : doctorPhrases()) {
            // The part before the first conversion is the longest piece sure to appear unchanged
            // in a filled-in sentence; without a "%" find() gives npos and the whole phrase is
            // taken. Pieces of 12 bytes or fewer are passed over, as they could turn up by chance.
            const std::string_view words = phrase.english.substr(0, phrase.english.find('%'));
            if (words.size() > 12) {
                EXPECT_EQ(chinese.text.find(words), std::string::npos) << words;
            }
        }
        // The search above would also succeed on an empty text, so one Chinese word is asked for
        // outright.
        EXPECT_NE(chinese.text.find("键盘"), std::string::npos) << chinese.text;
    }
}

} // namespace
} // namespace qv71t::cli
