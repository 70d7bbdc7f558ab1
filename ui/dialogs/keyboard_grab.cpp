#include "ui/dialogs/keyboard_grab.h"

#include <QWidget>
#include <QWindow>

namespace qv71t::ui {

WindowSystemKeyboardGrab::~WindowSystemKeyboardGrab() {
    release();
}

bool WindowSystemKeyboardGrab::grab(QWidget& window) {
    if (window_ == &window)
        return true;
    release();
    QWindow* handle = window.window()->windowHandle();
    if (handle == nullptr || !handle->isExposed())
        return false;
    if (!handle->setKeyboardGrabEnabled(true))
        return false;
    window_ = &window;
    return true;
}

void WindowSystemKeyboardGrab::release() {
    if (window_ == nullptr)
        return;
    if (QWindow* handle = window_->window()->windowHandle())
        handle->setKeyboardGrabEnabled(false);
    window_ = nullptr;
}

} // namespace qv71t::ui
