// Asks a window whether its program still answers, as the window manager does
// (_NET_WM_PING): sends the ping to the window and waits for the answer that
// the program sends back to the root window.
//
//   qv71t-test-wm-ping WINDOW-ID [LIMIT-MS]
//
// Prints the time to the answer in milliseconds and exits 0; exits 1 when no
// answer came within LIMIT-MS (default 10000, a safety net only), 2 when the
// display or the window cannot be used.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <poll.h>
#include <xcb/xcb.h>

namespace {

using Clock = std::chrono::steady_clock;

xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// True when `event` is the window's answer to the ping stamped `stamp`.
bool isAnswer(const xcb_generic_event_t& event, xcb_atom_t protocols, xcb_atom_t ping,
              std::uint32_t stamp, xcb_window_t window) {
    if ((event.response_type & 0x7F) != XCB_CLIENT_MESSAGE)
        return false;
    const auto& message = reinterpret_cast<const xcb_client_message_event_t&>(event);
    return message.type == protocols && message.format == 32 && message.data.data32[0] == ping &&
           message.data.data32[1] == stamp && message.data.data32[2] == window;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s WINDOW-ID [LIMIT-MS]\n", argv[0]);
        return 2;
    }
    const auto window = static_cast<xcb_window_t>(std::strtoul(argv[1], nullptr, 0));
    const long limitMs = argc == 3 ? std::strtol(argv[2], nullptr, 10) : 10000;
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection) != 0) {
        std::fprintf(stderr, "cannot open the display\n");
        return 2;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_atom_t protocols = atom(connection, "WM_PROTOCOLS");
    const xcb_atom_t ping = atom(connection, "_NET_WM_PING");
    // Programs send the answer to the root window for the clients that select
    // StructureNotify or SubstructureRedirect there; the window manager holds
    // the redirect, so this listens for structure changes.
    const std::uint32_t rootEvents = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, screen->root, XCB_CW_EVENT_MASK, &rootEvents);

    const auto stamp = static_cast<std::uint32_t>(Clock::now().time_since_epoch().count());
    xcb_client_message_event_t request{};
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = window;
    request.type = protocols;
    request.data.data32[0] = ping;
    request.data.data32[1] = stamp;
    request.data.data32[2] = window;
    const auto sent = Clock::now();
    const xcb_void_cookie_t cookie = xcb_send_event_checked(
        connection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&request));
    if (std::unique_ptr<xcb_generic_error_t, decltype(&std::free)> error(
            xcb_request_check(connection, cookie), &std::free);
        error) {
        std::fprintf(stderr, "cannot send to window 0x%x (error %d)\n", window, error->error_code);
        xcb_disconnect(connection);
        return 2;
    }

    const auto giveUp = sent + std::chrono::milliseconds(limitMs);
    pollfd display{xcb_get_file_descriptor(connection), POLLIN, 0};
    for (;;) {
        while (std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> event{
            xcb_poll_for_event(connection), &std::free}) {
            if (isAnswer(*event, protocols, ping, stamp, window)) {
                const std::chrono::duration<double, std::milli> took = Clock::now() - sent;
                std::printf("%.1f\n", took.count());
                xcb_disconnect(connection);
                return 0;
            }
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(giveUp - Clock::now()).count();
        if (left <= 0 || xcb_connection_has_error(connection) != 0)
            break;
        ::poll(&display, 1, static_cast<int>(left));
    }
    std::printf("no answer within %ld ms\n", limitMs);
    xcb_disconnect(connection);
    return 1;
}
