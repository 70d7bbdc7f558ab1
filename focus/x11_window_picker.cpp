/*
 * Grabs the pointer on a fresh connection and waits for an event that ends the pick: a button
 * press or a key. pick() sets up the grab and the notifier, readEvents() turns the event into a
 * result, and finish() releases everything and hands the result to the callback. connection_
 * doubles as the mark of a running pick, so it is set only once the pointer is held.
 */
#include "focus/x11_window_picker.h"

#include "focus/x11_connection.h"

#include <cstdlib>
#include <cstring>

namespace qv71t::focus {
namespace {

constexpr std::uint16_t kCrosshairGlyph = 34; // XC_crosshair of the "cursor" font
constexpr xcb_button_t kLeftButton = 1;

template <typename Reply> bool grabbed(Reply* reply) {
    // A refused grab still gets a reply, so the status has to be checked too.
    const bool ok = reply != nullptr && reply->status == XCB_GRAB_STATUS_SUCCESS;
    std::free(reply);
    return ok;
}

} // namespace

X11WindowPicker::X11WindowPicker(FocusSupport support) : support_(support) {}

X11WindowPicker::~X11WindowPicker() {
    cancel();
}

bool X11WindowPicker::available() const {
    return support_ != FocusSupport::None;
}

bool X11WindowPicker::pick(std::function<void(const FocusReport&)> done) {
    if (!available() || connection_) {
        return false;
    }
    // Held locally until the grab succeeds: an early return closes it and leaves the picker free
    // for another try.
    std::unique_ptr<X11Connection> connection = X11Connection::open();
    if (!connection) {
        return false;
    }
    xcb_connection_t* c = connection->get();
    const xcb_font_t font = xcb_generate_id(c);
    const char fontName[] = "cursor";
    xcb_open_font(c, font, std::strlen(fontName), fontName);
    const xcb_cursor_t cursor = xcb_generate_id(c);
    // In the cursor font the glyph after a shape is its mask, so 34 goes with 35; the shape is
    // black on white.
    xcb_create_glyph_cursor(c, cursor, font, font, kCrosshairGlyph, kCrosshairGlyph + 1, 0, 0, 0,
                            0xffff, 0xffff, 0xffff);
    const bool pointer = grabbed(xcb_grab_pointer_reply(
        c,
        xcb_grab_pointer(c, 0, connection->root(), XCB_EVENT_MASK_BUTTON_PRESS, XCB_GRAB_MODE_ASYNC,
                         XCB_GRAB_MODE_ASYNC, XCB_WINDOW_NONE, cursor, XCB_CURRENT_TIME),
        nullptr));
    // The server keeps the cursor for as long as the grab uses it.
    xcb_free_cursor(c, cursor);
    xcb_close_font(c, font);
    if (!pointer) {
        return false; // another program holds the pointer
    }
    // Without the keyboard the pick still works; only a key does not cancel it.
    grabbed(xcb_grab_keyboard_reply(c,
                                    xcb_grab_keyboard(c, 0, connection->root(), XCB_CURRENT_TIME,
                                                      XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
                                    nullptr));
    xcb_flush(c);
    connection_ = std::move(connection);
    done_ = std::move(done);
    notifier_ =
        std::make_unique<QSocketNotifier>(connection_->fileDescriptor(), QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { readEvents(); });
    // Events may have been queued while waiting for the grab replies, and the notifier would not
    // fire for those. The callback can therefore run before pick() returns.
    readEvents();
    return true;
}

void X11WindowPicker::readEvents() {
    while (connection_) {
        xcb_generic_event_t* event = xcb_poll_for_event(connection_->get());
        if (event == nullptr) {
            if (connection_->broken()) {
                finish(std::nullopt);
            }
            return;
        }
        const std::uint8_t type = event->response_type & 0x7f;
        // Once set, the pick is over, even when the report inside is empty.
        std::optional<FocusReport> result;
        if (type == XCB_BUTTON_PRESS) {
            const auto* press = reinterpret_cast<const xcb_button_press_event_t*>(event);
            // `child` is the top-level window (or frame) under the pointer.
            result = press->detail == kLeftButton && press->child != XCB_WINDOW_NONE
                         ? connection_->windowClass(press->child)
                         : FocusReport{};
        } else if (type == XCB_KEY_PRESS) {
            result = FocusReport{};
        }
        std::free(event);
        if (result) {
            finish(*result);
        }
    }
}

void X11WindowPicker::cancel() {
    if (connection_) {
        finish(std::nullopt);
    }
}

void X11WindowPicker::finish(const FocusReport& result) {
    // The notifier watches the connection's descriptor, so it goes before the connection closes
    // it.
    notifier_.reset();
    if (!connection_->broken()) {
        xcb_ungrab_pointer(connection_->get(), XCB_CURRENT_TIME);
        xcb_ungrab_keyboard(connection_->get(), XCB_CURRENT_TIME);
        xcb_flush(connection_->get());
    }
    connection_.reset();
    // Taken out before the call, so the callback can start a new pick that stores its own.
    std::function<void(const FocusReport&)> done = std::move(done_);
    done_ = nullptr;
    if (done) {
        done(result);
    }
}

} // namespace qv71t::focus
