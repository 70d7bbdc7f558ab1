// The doctor's word on profiles by application: the focus source in use and
// what it lacks, in the text and in the JSON.
#include "cli/doctor.h"
#include "cli/doctor_json.h"

#include <QJsonObject>
#include <gtest/gtest.h>

namespace qv71t::cli {
namespace {

// Each row sends one focus finding through diagnose() and doctorJson(). The text is searched for
// fragments, so the wording around them may change, while the JSON has to carry the three strings
// unchanged.
TEST(DoctorFocus, TheSourceAndWhatItLacks) {
    const std::string uuid = "qv71t-keyboard-focus-gnome43@qv71t.org";
    // The braces of a row fill source, missing and gnomeExtension in that order. The parts are
    // looked for one by one, without regard to their order in the text.
    struct Case {
        FocusFindings focus;
        std::vector<std::string> parts;
    };
    const std::vector<Case> cases{
        {{"KWin script", "none", ""}, {"Profiles by application: focus from KWin script\n"}},
        {{"wlroots foreign toplevels", "none", ""}, {"focus from wlroots foreign toplevels\n"}},
        {{"X11", "none", ""}, {"focus from X11\n"}},
        {{"XWayland windows only", "compositor-tells-nothing", ""},
         {"focus from XWayland windows only\n", "only X11 programs' windows are followed"}},
        {{"none", "no-display", ""}, {"focus from none\n", "No display"}},
        {{"GNOME Shell extension", "gnome-extension-off", uuid},
         {"focus from GNOME Shell extension\n", "installed but off",
          "    gnome-extensions enable " + uuid + "\n"}},
        {{"GNOME Shell extension", "gnome-extension-needs-login", uuid},
         {uuid + " was installed after this login"}},
        {{"GNOME Shell extension", "gnome-extension-missing", uuid}, {uuid + " is not installed"}},
        {{"GNOME Shell extension", "gnome-extension-failed", uuid}, {uuid + " is in error"}},
    };
    for (const Case& c : cases) {
        // The findings start afresh for each row and differ in the focus alone, so a fragment that
        // is not found points at the focus wording.
        DoctorFindings findings;
        findings.shippedRule = "/usr/share/qv71t-keyboard/70-qv71t-keyboard.rules";
        findings.focus = c.focus;
        const DoctorReport report = diagnose(findings);
        for (const std::string& part : c.parts) {
            EXPECT_NE(report.text.find(part), std::string::npos)
                << c.focus.missing << ": missing \"" << part << "\"\n"
                << report.text;
        }
        // Enabling an extension is the user's own step, not an access fix.
        for (const std::string& command : report.commands) {
            EXPECT_EQ(command.find("gnome-extensions"), std::string::npos) << command;
        }
        // The JSON gives the code itself, such as "gnome-extension-off", where the text says
        // "installed but off".
        const QJsonObject focus = doctorJson(findings, report)["focus"].toObject();
        EXPECT_EQ(focus["source"].toString().toStdString(), c.focus.source);
        EXPECT_EQ(focus["missing"].toString().toStdString(), c.focus.missing);
        EXPECT_EQ(focus["gnomeExtension"].toString().toStdString(), c.focus.gnomeExtension);
    }
}

// Findings whose focus was left at its defaults print no line about applications, yet the JSON
// still has its focus object with "none" for source and missing, so a program reading it needs no
// special case.
TEST(DoctorFocus, NotLookedAtSaysNothing) {
    DoctorFindings findings;
    const DoctorReport report = diagnose(findings);
    EXPECT_EQ(report.text.find("Profiles by application"), std::string::npos);
    const QJsonObject focus = doctorJson(findings, report)["focus"].toObject();
    EXPECT_EQ(focus["source"].toString(), QStringLiteral("none"));
    EXPECT_EQ(focus["missing"].toString(), QStringLiteral("none"));
}

} // namespace
} // namespace qv71t::cli
