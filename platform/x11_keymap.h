// The X server's keyboard map (X11, and XWayland, which mirrors the
// compositor's), read through libxkbcommon-x11 and handed on as XKB keymap
// text with the layout in use, so that everything after this call is pure.
#pragma once

#include <optional>
#include <string>

namespace qv71t::platform {

struct X11Keymap {
    std::string text;     // the keymap in XKB's text format
    int activeLayout = 0; // the group the core keyboard uses now
};

// Nothing without a display ($DISPLAY unset or unreachable) or without the
// XKB extension.
std::optional<X11Keymap> readX11Keymap();

} // namespace qv71t::platform
