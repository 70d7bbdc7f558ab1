// Where the focused window comes from, and what the desktop lets us know of it.
#pragma once

#include "settings/app_profile_rules.h"

#include <functional>
#include <optional>

namespace qv71t::focus {

enum class FocusSupport {
    None,         // the focused window cannot be known (Wayland without X11, no display)
    XWaylandOnly, // Wayland session: only windows of X11 programs (XWayland) are seen
    Full,         // an X11 session: every window
};

// Where the focus is learnt from. Named by the dialog and the doctor.
enum class FocusSourceKind {
    None,                // nothing tells the focused window
    XWaylandOnly,        // a Wayland session seen through XWayland: X11 programs' windows only
    X11,                 // an X11 session: _NET_ACTIVE_WINDOW
    WlrForeignToplevel,  // a wlroots compositor's zwlr_foreign_toplevel_manager_v1
    KWinScript,          // KDE Plasma: our KWin script reports over the session bus
    GnomeShellExtension, // GNOME Shell: our Shell extension reports over the session bus
};

// What keeps the source from seeing every window, and what would mend it.
enum class FocusGap {
    None,                     // every window is seen
    NoDisplay,                // no display at all: nothing is seen
    CompositorTellsNothing,   // Wayland without KWin, GNOME Shell or the wlroots protocol
    GnomeExtensionMissing,    // GNOME Shell: our extension is not installed
    GnomeExtensionOff,        // GNOME Shell: installed but not enabled (the user's consent)
    GnomeExtensionNeedsLogin, // GNOME Shell: installed after the Shell started: log in again
    GnomeExtensionFailed,     // GNOME Shell: the extension is in error or out of date
};

// "gnome-extension-off", ...: the gap's name in the doctor's JSON.
const char* focusGapName(FocusGap gap);

// "KWin script", "GNOME Shell extension", ...: the English name, as logs and
// the doctor's JSON give it.
const char* focusSourceName(FocusSourceKind kind);
// The kind an X11 connection gives for `support`.
FocusSourceKind x11SourceKind(FocusSupport support);

// A window's class, or nothing when the focused window cannot be known.
using FocusReport = std::optional<settings::WindowClass>;

class FocusSource {
public:
    virtual ~FocusSource() = default;
    [[nodiscard]] virtual FocusSupport support() const = 0;
    [[nodiscard]] virtual FocusSourceKind kind() const { return x11SourceKind(support()); }
    [[nodiscard]] virtual FocusGap gap() const;
    // Turns on the desktop's part of the source that needs the user's
    // consent (the GNOME Shell extension); false when there is none or the
    // desktop refused.
    virtual bool enable() { return false; }
    // Reports the focused window now and at every change after, on the
    // calling thread's event loop. False when nothing will ever be reported.
    virtual bool start(std::function<void(const FocusReport&)> changed) = 0;
};

// Asks which window the user clicks next (to take its class into a rule).
class WindowPicker {
public:
    virtual ~WindowPicker() = default;
    [[nodiscard]] virtual bool available() const = 0;
    // Starts waiting for the click; `done` gets the window's class, or nothing
    // when the pick was cancelled (right button, Esc) or the window has no
    // class. False when the pointer cannot be taken (then `done` is not called).
    virtual bool pick(std::function<void(const FocusReport&)> done) = 0;
    virtual void cancel() = 0;
};

} // namespace qv71t::focus
