// "Pick a window" on X11: takes the pointer (and the keyboard, to cancel with
// a key) on a connection of our own, shows a crosshair, and reads the class
// of the window the user clicks with the left button. The right button or a
// key cancels.
#pragma once

#include "focus/focus_source.h"

#include <QSocketNotifier>
#include <memory>

namespace qv71t::focus {

class X11Connection;

class X11WindowPicker final : public WindowPicker {
public:
    // `support`: what the session allows; None never connects.
    explicit X11WindowPicker(FocusSupport support);
    ~X11WindowPicker() override;

    [[nodiscard]] bool available() const override;
    bool pick(std::function<void(const FocusReport&)> done) override;
    void cancel() override;

private:
    void readEvents();
    void finish(const FocusReport& result);

    FocusSupport support_;
    std::unique_ptr<X11Connection> connection_;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::function<void(const FocusReport&)> done_;
};

} // namespace qv71t::focus
