/*
 * Turns property changes of the root window into reports of the active window's class. start()
 * subscribes, sends a first report and lets a socket notifier drive readEvents(), which empties
 * the event queue and reports again after a change of the active window. A broken connection ends
 * in an empty report.
 */
#include "focus/x11_focus_source.h"

#include "focus/x11_connection.h"

#include <QLoggingCategory>
#include <cstdlib>

namespace qv71t::focus {
namespace {

Q_LOGGING_CATEGORY(lcFocus, "qv71t.appprofiles.focus", QtInfoMsg)

} // namespace

X11FocusSource::X11FocusSource(FocusSupport support) : support_(support) {}

X11FocusSource::~X11FocusSource() = default;

FocusSupport X11FocusSource::support() const {
    return support_;
}

bool X11FocusSource::start(std::function<void(const FocusReport&)> changed) {
    if (support_ == FocusSupport::None) {
        return false;
    }
    connection_ = X11Connection::open();
    if (!connection_) {
        qCWarning(lcFocus, "the X display cannot be opened: the focused window is not followed");
        support_ = FocusSupport::None;
        return false;
    }
    activeAtom_ = connection_->atom("_NET_ACTIVE_WINDOW");
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    // Subscribe before the first report, so that a change in between arrives as an event instead
    // of being lost.
    xcb_change_window_attributes(connection_->get(), connection_->root(), XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection_->get());
    changed_ = std::move(changed);
    notifier_ =
        std::make_unique<QSocketNotifier>(connection_->fileDescriptor(), QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { readEvents(); });
    report();
    // The reads of the first report may have queued events already.
    readEvents();
    return true;
}

void X11FocusSource::readEvents() {
    // Reading the window may queue further events: go on until none is left.
    bool activeChanged = takeEvents(&xcb_poll_for_event);
    while (activeChanged && !connection_->broken()) {
        report();
        // Waiting for replies can move events from the socket into xcb's queue, where the notifier
        // does not see them; this call reads just that queue.
        activeChanged = takeEvents(&xcb_poll_for_queued_event);
    }
    if (connection_->broken()) {
        qCWarning(lcFocus, "the connection to the X display broke: the focus is not followed");
        // A closed socket stays readable and would wake the notifier again and again.
        notifier_->setEnabled(false);
        changed_(std::nullopt);
    }
}

bool X11FocusSource::takeEvents(xcb_generic_event_t* (*next)(xcb_connection_t*)) {
    bool activeChanged = false;
    while (xcb_generic_event_t* event = next(connection_->get())) {
        // The top bit marks events sent with SendEvent; mask it off to compare the type.
        if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
            const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
            // Several changes in one batch add up to a single report.
            activeChanged |= notify->window == connection_->root() && notify->atom == activeAtom_;
        }
        std::free(event);
    }
    return activeChanged;
}

void X11FocusSource::report() {
    const std::optional<xcb_window_t> active = connection_->activeWindow();
    changed_(active ? connection_->windowClass(*active) : std::nullopt);
}

} // namespace qv71t::focus
