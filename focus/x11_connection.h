// One connection of our own to the X server (libxcb), with the few reads the
// focus source and the window picker share. Everything here runs on the
// thread that owns the connection.
#pragma once

#include "settings/app_profile_rules.h"

#include <memory>
#include <optional>
#include <xcb/xcb.h>

namespace qv71t::focus {

class X11Connection {
public:
    // Nothing when DISPLAY cannot be opened.
    static std::unique_ptr<X11Connection> open();
    ~X11Connection();
    X11Connection(const X11Connection&) = delete;
    X11Connection& operator=(const X11Connection&) = delete;

    [[nodiscard]] xcb_connection_t* get() const { return connection_; }
    [[nodiscard]] xcb_window_t root() const { return root_; }
    [[nodiscard]] int fileDescriptor() const;
    // The server went away or the connection broke.
    [[nodiscard]] bool broken() const;

    [[nodiscard]] xcb_atom_t atom(const char* name) const;
    // _NET_ACTIVE_WINDOW of the root window; nothing when the window manager
    // does not keep it or no window is active.
    [[nodiscard]] std::optional<xcb_window_t> activeWindow() const;
    // WM_CLASS of `window`, or of the client window inside it when it is a
    // window manager's frame.
    [[nodiscard]] std::optional<settings::WindowClass> windowClass(xcb_window_t window) const;

private:
    X11Connection(xcb_connection_t* connection, xcb_window_t root);
    [[nodiscard]] std::optional<settings::WindowClass> ownClass(xcb_window_t window) const;
    [[nodiscard]] bool hasProperty(xcb_window_t window, xcb_atom_t property) const;

    xcb_connection_t* connection_;
    xcb_window_t root_;
    xcb_atom_t activeWindowAtom_;
    xcb_atom_t wmStateAtom_;
};

} // namespace qv71t::focus
