// WM_CLASS values and session kinds.
#include "focus/desktop_session.h"
#include "focus/wm_class.h"

#include <gtest/gtest.h>

namespace qv71t::focus {
namespace {

// The raw bytes of the property and what they must parse to; no value means that the window has no
// usable name.
struct WmClassCase {
    QByteArray value;
    std::optional<settings::WindowClass> window;
};

TEST(WmClassTest, ReadsBothNames) {
    const auto wc = [](const char* instance, const char* className) {
        return std::optional(
            settings::WindowClass{QString::fromLatin1(instance), QString::fromLatin1(className)});
    };
    // The lengths are spelled out because a QByteArray made from a plain literal ends at the first
    // zero byte. "xcalc", zero, "XCalc", zero makes 5 + 1 + 5 + 1 = 12. One empty name is
    // accepted, but two empty names count as no class.
    const std::vector<WmClassCase> cases{
        {QByteArray("xcalc\0XCalc\0", 12), wc("xcalc", "XCalc")},
        {QByteArray("xcalc\0XCalc", 11), wc("xcalc", "XCalc")}, // no last zero byte
        {QByteArray("xcalc\0", 6), wc("xcalc", "")},
        {QByteArray("xcalc"), wc("xcalc", "")},
        {QByteArray("\0Steam\0", 7), wc("", "Steam")},
        {QByteArray("a\0b\0extra\0", 10), wc("a", "b")},
        {QByteArray("caf\xe9\0X\0", 7), wc("caf\xe9", "X")}, // Latin-1
        {QByteArray(), std::nullopt},
        {QByteArray("\0\0", 2), std::nullopt},
    };
    for (const WmClassCase& c : cases) {
        // Shown as hex since a zero byte inside the value would cut the printed text short.
        EXPECT_EQ(parseWmClass(c.value), c.window) << c.value.toHex().toStdString();
    }
}

struct SessionCase {
    const char* display;
    const char* wayland;
    const char* type;
    FocusSupport support;
};

TEST(DesktopSessionTest, TellsWhatTheFocusSourceCanSee) {
    // Without a display there is no support, whatever the rest says. With one, either the Wayland
    // name or the type "wayland" is enough to limit it to XWayland windows, and an empty type
    // alone does not.
    const std::vector<SessionCase> cases{
        {":0", "", "x11", FocusSupport::Full},
        {":0", "", "", FocusSupport::Full},
        {":1", "wayland-0", "wayland", FocusSupport::XWaylandOnly},
        {":1", "", "wayland", FocusSupport::XWaylandOnly},
        {":1", "wayland-0", "", FocusSupport::XWaylandOnly},
        {"", "wayland-0", "wayland", FocusSupport::None},
        {"", "", "tty", FocusSupport::None},
    };
    for (const SessionCase& c : cases) {
        EXPECT_EQ(focusSupportOf({QString::fromLatin1(c.display), QString::fromLatin1(c.wayland),
                                  QString::fromLatin1(c.type)}),
                  c.support)
            << c.display << "|" << c.wayland << "|" << c.type;
    }
}

} // namespace
} // namespace qv71t::focus
