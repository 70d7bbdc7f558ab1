/*
 * Opens a connection to the X server and answers questions about windows with blocking round
 * trips: a read sends its request, waits for the reply and turns a failed or unusable one into
 * nothing, false or XCB_ATOM_NONE. The two atoms are looked up once at construction and reused by
 * later reads. The search for a window's class starts at the window itself and goes down its tree
 * when nothing is found there.
 */
#include "focus/x11_connection.h"

#include "focus/wm_class.h"

#include <cstdlib>
#include <cstring>
#include <deque>
#include <utility>

namespace qv71t::focus {
namespace {

// Replies are owned by us and released with free().
template <typename Reply> struct ReplyPtr {
    explicit ReplyPtr(Reply* reply) : reply_(reply) {}
    ~ReplyPtr() { std::free(reply_); }
    // A copy would free the same reply twice.
    ReplyPtr(const ReplyPtr&) = delete;
    ReplyPtr& operator=(const ReplyPtr&) = delete;
    Reply* operator->() const { return reply_; }
    explicit operator bool() const { return reply_ != nullptr; }
    Reply* get() const { return reply_; }

private:
    Reply* reply_;
};

// Windows searched below a frame for its client (frames nest a few levels).
constexpr int kMaxClientSearch = 64;

} // namespace

std::unique_ptr<X11Connection> X11Connection::open() {
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection) != 0) {
        // xcb_connect hands back an object even on failure, and it still has to be released.
        xcb_disconnect(connection);
        return nullptr;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // The setup lists the screens in order: for screen 1 the iterator moves on once and stands at
    // the second root.
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i) {
        xcb_screen_next(&screens);
    }
    if (screens.rem == 0) {
        xcb_disconnect(connection);
        return nullptr;
    }
    return std::unique_ptr<X11Connection>(new X11Connection(connection, screens.data->root));
}

X11Connection::X11Connection(xcb_connection_t* connection, xcb_window_t root)
    : connection_(connection), root_(root) {
    activeWindowAtom_ = atom("_NET_ACTIVE_WINDOW");
    wmStateAtom_ = atom("WM_STATE");
}

X11Connection::~X11Connection() {
    xcb_disconnect(connection_);
}

int X11Connection::fileDescriptor() const {
    return xcb_get_file_descriptor(connection_);
}

bool X11Connection::broken() const {
    return xcb_connection_has_error(connection_) != 0;
}

xcb_atom_t X11Connection::atom(const char* name) const {
    // The 0 makes the server create a name it does not know yet, so XCB_ATOM_NONE here means the
    // request failed.
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    const ReplyPtr reply(xcb_intern_atom_reply(connection_, cookie, nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

std::optional<xcb_window_t> X11Connection::activeWindow() const {
    if (activeWindowAtom_ == XCB_ATOM_NONE) {
        return std::nullopt;
    }
    // Lengths are asked for in 4-byte units: 1 is exactly one window id.
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(connection_, 0, root_, activeWindowAtom_, XCB_ATOM_WINDOW, 0, 1);
    const ReplyPtr reply(xcb_get_property_reply(connection_, cookie, nullptr));
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4) {
        return std::nullopt;
    }
    xcb_window_t window = XCB_WINDOW_NONE;
    std::memcpy(&window, xcb_get_property_value(reply.get()), sizeof window);
    if (window == XCB_WINDOW_NONE) {
        return std::nullopt;
    }
    return window;
}

std::optional<settings::WindowClass> X11Connection::ownClass(xcb_window_t window) const {
    // 256 units ask for at most 1024 bytes; format 8 below means a byte string.
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(connection_, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256);
    const ReplyPtr reply(xcb_get_property_reply(connection_, cookie, nullptr));
    if (!reply || reply->format != 8) {
        return std::nullopt;
    }
    const int length = xcb_get_property_value_length(reply.get());
    return parseWmClass(
        QByteArrayView(static_cast<const char*>(xcb_get_property_value(reply.get())), length));
}

bool X11Connection::hasProperty(xcb_window_t window, xcb_atom_t property) const {
    // Length 0 fetches no data: the type in the reply is enough, being XCB_ATOM_NONE when the
    // window lacks the property.
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(connection_, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 0);
    const ReplyPtr reply(xcb_get_property_reply(connection_, cookie, nullptr));
    return reply && reply->type != XCB_ATOM_NONE;
}

std::optional<settings::WindowClass> X11Connection::windowClass(xcb_window_t window) const {
    if (std::optional<settings::WindowClass> own = ownClass(window)) {
        return own;
    }
    // A frame: the client is the window below it that carries WM_STATE.
    std::deque<xcb_window_t> queue{window};
    // Breadth first, so windows nearer the frame are tried earlier. The limit counts windows taken
    // from the queue, the frame included, which leaves at most 63 below it.
    for (int searched = 0; !queue.empty() && searched < kMaxClientSearch; ++searched) {
        const xcb_window_t current = queue.front();
        queue.pop_front();
        // The frame itself is skipped: its own class was already read without success.
        if (current != window && wmStateAtom_ != XCB_ATOM_NONE &&
            hasProperty(current, wmStateAtom_)) {
            // The first window with WM_STATE settles the search, even when it has no class.
            return ownClass(current);
        }
        const ReplyPtr tree(
            xcb_query_tree_reply(connection_, xcb_query_tree(connection_, current), nullptr));
        if (!tree) {
            // A window may vanish during the search; go on with the rest.
            continue;
        }
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        const int count = xcb_query_tree_children_length(tree.get());
        for (int i = 0; i < count; ++i) {
            queue.push_back(children[i]);
        }
    }
    return std::nullopt;
}

} // namespace qv71t::focus
