// Holding the whole keyboard while a key is captured or a macro recorded, so
// that keys the desktop would take for itself (Super, Menu, shortcuts) reach
// the dialog. X11 offers such a grab; Wayland and the offscreen platform do not.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>

namespace qv71t::ui {

class KeyboardGrab {
public:
    virtual ~KeyboardGrab() = default;
    // True when the keyboard is now held for `window` (also when it already was).
    virtual bool grab(QWidget& window) = 0;
    // Lets the keyboard go; nothing when it is not held.
    virtual void release() = 0;
    virtual bool held() const = 0;

    // Called when the grab ends without release(): the window system took it
    // away and it could not be taken again. held() is false by then.
    void setLostHandler(std::function<void()> handler) { lost_ = std::move(handler); }

protected:
    void reportLost() {
        if (lost_)
            lost_();
    }

private:
    std::function<void()> lost_;
};

// Grabs through the window system (an X11 keyboard grab on the xcb platform).
// A popup of the application (a combo box's list, a menu) takes the grab over
// while it is open and ends it when it closes: the grab is then taken again.
class WindowSystemKeyboardGrab final : public QObject, public KeyboardGrab {
    Q_OBJECT
public:
    ~WindowSystemKeyboardGrab() override;
    bool grab(QWidget& window) override;
    void release() override;
    bool held() const override { return window_ != nullptr; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void takeAgainAfterPopup();

    QPointer<QWidget> window_;
};

} // namespace qv71t::ui
