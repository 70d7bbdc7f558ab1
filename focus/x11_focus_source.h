// The focused window on X11: the root window's _NET_ACTIVE_WINDOW, followed
// through property-change events on a connection of our own (no polling),
// and the WM_CLASS of the window it names. In a Wayland session this sees
// the windows of X11 programs (XWayland) only; other windows read as unknown.
#pragma once

#include "focus/focus_source.h"

#include <QSocketNotifier>
#include <memory>
#include <xcb/xcb.h>

namespace qv71t::focus {

class X11Connection;

class X11FocusSource final : public FocusSource {
public:
    // `support`: what the session allows (focusSupportOf); None never connects.
    explicit X11FocusSource(FocusSupport support);
    ~X11FocusSource() override;

    [[nodiscard]] FocusSupport support() const override;
    bool start(std::function<void(const FocusReport&)> changed) override;

private:
    void readEvents();
    // Takes the events `next` gives; true when the active window changed.
    bool takeEvents(xcb_generic_event_t* (*next)(xcb_connection_t*));
    void report();

    FocusSupport support_;
    std::unique_ptr<X11Connection> connection_;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::function<void(const FocusReport&)> changed_;
    unsigned activeAtom_ = 0;
};

} // namespace qv71t::focus
