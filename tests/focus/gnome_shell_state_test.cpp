// How the GNOME Shell extension stands, from the Shell's answers.
#include "focus/gnome_shell_source.h"

#include <gtest/gtest.h>

namespace qv71t::focus {
namespace {

// The result depends on the Shell's info map and on whether the extension is installed. Where the
// map is empty, the flag alone decides: installed gives GnomeExtensionNeedsLogin, not installed
// gives GnomeExtensionMissing.
TEST(GnomeShellSourceTest, TheExtensionsStateFromTheShellsInfo) {
    // Stores the state as a double inside the variant, so gapOf must accept a floating-point
    // number and not just an integer one.
    const auto info = [](double state) { return QVariantMap{{QStringLiteral("state"), state}}; };
    struct Case {
        const char* name;
        QVariantMap info;
        bool installed;
        FocusGap expected;
    };
    // Two unusual states must stay apart: a number with no known meaning (8) asks for a new login,
    // while a value that is no number ("on") counts as a failed extension.
    const std::vector<Case> cases{
        {"enabled", info(1), true, FocusGap::None},
        {"disabled by the user", info(2), true, FocusGap::GnomeExtensionOff},
        {"loaded, never enabled", info(6), true, FocusGap::GnomeExtensionOff},
        {"in error", info(3), true, FocusGap::GnomeExtensionFailed},
        {"out of date", info(4), true, FocusGap::GnomeExtensionFailed},
        {"a state of a later Shell", info(8), true, FocusGap::GnomeExtensionNeedsLogin},
        {"installed after the Shell started", {}, true, FocusGap::GnomeExtensionNeedsLogin},
        {"not installed", {}, false, FocusGap::GnomeExtensionMissing},
        {"a state that is no number",
         {{QStringLiteral("state"), QStringLiteral("on")}},
         true,
         FocusGap::GnomeExtensionFailed},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GnomeShellSource::gapOf(c.info, c.installed), c.expected) << c.name;
    }
}

// The part before the first dot decides, so a version without a dot ("44") and one with a word
// after it ("45.beta") must both parse. The boundary lies between 44 and 45.
TEST(GnomeShellSourceTest, ModuleExtensionsFromShell45On) {
    const QString legacy = QStringLiteral("qv71t-keyboard-focus-gnome43@qv71t.org");
    const QString module = QStringLiteral("qv71t-keyboard-focus@qv71t.org");
    EXPECT_EQ(GnomeShellSource::extensionUuidFor(QStringLiteral("43.9")), legacy);
    EXPECT_EQ(GnomeShellSource::extensionUuidFor(QStringLiteral("44")), legacy);
    EXPECT_EQ(GnomeShellSource::extensionUuidFor(QStringLiteral("45.beta")), module);
    EXPECT_EQ(GnomeShellSource::extensionUuidFor(QStringLiteral("47.2")), module);
    EXPECT_EQ(GnomeShellSource::extensionUuidFor(QString()), module); // unknown: the newer kind
}

} // namespace
} // namespace qv71t::focus
