/*
 * Connects to the X server, asks it through XKB for the core keyboard's keymap, and returns that
 * as text with the active layout index. A failure on the way to the text gives nullopt, while a
 * failed state query still returns the text. The handles sit in unique_ptrs that run the matching
 * release call, so an early return leaks nothing, and they are released in reverse order, the
 * connection last.
 */
#include "platform/x11_keymap.h"

#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

namespace qv71t::platform {
namespace {

struct ConnectionFree {
    void operator()(xcb_connection_t* c) const { xcb_disconnect(c); }
};
struct ContextFree {
    void operator()(xkb_context* c) const { xkb_context_unref(c); }
};
struct KeymapFree {
    void operator()(xkb_keymap* k) const { xkb_keymap_unref(k); }
};
struct StateFree {
    void operator()(xkb_state* s) const { xkb_state_unref(s); }
};
// libxkbcommon hands out the keymap string as malloc'ed memory the caller owns, so it needs
// free(), not delete.
struct TextFree {
    void operator()(char* t) const { std::free(t); }
};

} // namespace

std::optional<X11Keymap> readX11Keymap() {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0')
        return std::nullopt;
    const std::unique_ptr<xcb_connection_t, ConnectionFree> connection(
        xcb_connect(nullptr, nullptr));
    // xcb_connect() reports failure through an error object rather than null, so the error query
    // is the real test; that object must still be disconnected, which the deleter does.
    if (!connection || xcb_connection_has_error(connection.get()) != 0)
        return std::nullopt;
    if (xkb_x11_setup_xkb_extension(
            connection.get(), XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
            XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr, nullptr) == 0)
        return std::nullopt;
    const std::int32_t device = xkb_x11_get_core_keyboard_device_id(connection.get());
    if (device < 0)
        return std::nullopt;
    const std::unique_ptr<xkb_context, ContextFree> context(
        xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES));
    if (!context)
        return std::nullopt;
    const std::unique_ptr<xkb_keymap, KeymapFree> keymap(xkb_x11_keymap_new_from_device(
        context.get(), connection.get(), device, XKB_KEYMAP_COMPILE_NO_FLAGS));
    if (!keymap)
        return std::nullopt;
    const std::unique_ptr<char, TextFree> text(
        xkb_keymap_get_as_string(keymap.get(), XKB_KEYMAP_FORMAT_TEXT_V1));
    if (!text)
        return std::nullopt;
    X11Keymap result{text.get(), 0};
    const std::unique_ptr<xkb_state, StateFree> state(
        xkb_x11_state_new_from_device(keymap.get(), connection.get(), device));
    // Without a state the layout stays 0, the first group.
    if (state)
        result.activeLayout =
            static_cast<int>(xkb_state_serialize_layout(state.get(), XKB_STATE_LAYOUT_EFFECTIVE));
    return result;
}

} // namespace qv71t::platform
