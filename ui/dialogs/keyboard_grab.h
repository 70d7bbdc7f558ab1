// Holding the whole keyboard while a key is captured or a macro recorded, so
// that keys the desktop would take for itself (Super, Menu, shortcuts) reach
// the dialog. X11 offers such a grab; Wayland and the offscreen platform do not.
#pragma once

#include <QPointer>
#include <QWidget>

namespace qv71t::ui {

class KeyboardGrab {
public:
    virtual ~KeyboardGrab() = default;
    // True when the keyboard is now held for `window` (also when it already was).
    virtual bool grab(QWidget& window) = 0;
    // Lets the keyboard go; nothing when it is not held.
    virtual void release() = 0;
    virtual bool held() const = 0;
};

// Grabs through the window system (an X11 keyboard grab on the xcb platform).
class WindowSystemKeyboardGrab final : public KeyboardGrab {
public:
    ~WindowSystemKeyboardGrab() override;
    bool grab(QWidget& window) override;
    void release() override;
    bool held() const override { return window_ != nullptr; }

private:
    QPointer<QWidget> window_;
};

} // namespace qv71t::ui
