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

// A window's class, or nothing when the focused window cannot be known.
using FocusReport = std::optional<settings::WindowClass>;

class FocusSource {
public:
    virtual ~FocusSource() = default;
    [[nodiscard]] virtual FocusSupport support() const = 0;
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
