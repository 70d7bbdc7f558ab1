/*
 * Holds the keyboard for one window and takes it back when a popup of the application has closed.
 * A successful grab sets window_ and installs an application-wide event filter; release or a
 * failed retry undoes both.
 */
#include "ui/dialogs/keyboard_grab.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace qv71t::ui {

WindowSystemKeyboardGrab::~WindowSystemKeyboardGrab() {
    release();
}

bool WindowSystemKeyboardGrab::grab(QWidget& window) {
    if (window_ == &window)
        return true;
    // The previous window loses its grab first, even if the new one then fails.
    release();
    QWindow* handle = window.window()->windowHandle();
    if (handle == nullptr || !handle->isExposed())
        return false;
    if (!handle->setKeyboardGrabEnabled(true))
        return false;
    window_ = &window;
    qApp->installEventFilter(this);
    return true;
}

void WindowSystemKeyboardGrab::release() {
    if (window_ == nullptr)
        return;
    qApp->removeEventFilter(this);
    if (QWindow* handle = window_->window()->windowHandle())
        handle->setKeyboardGrabEnabled(false);
    window_ = nullptr;
}

bool WindowSystemKeyboardGrab::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Hide) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget != nullptr && widget->windowType() == Qt::Popup)
            // Qt lets the keyboard go as the last popup closes, after this event.
            QTimer::singleShot(0, this, &WindowSystemKeyboardGrab::takeAgainAfterPopup);
    }
    return QObject::eventFilter(watched, event);
}

void WindowSystemKeyboardGrab::takeAgainAfterPopup() {
    // This runs later from the event loop, so the grab may be gone by now; if another popup is
    // still open, its own Hide event brings the next try.
    if (window_ == nullptr || QApplication::activePopupWidget() != nullptr)
        return;
    QWindow* handle = window_->window()->windowHandle();
    if (handle != nullptr && handle->isExposed() && handle->setKeyboardGrabEnabled(true))
        return;
    qApp->removeEventFilter(this);
    // Cleared before the report, so the handler finds held() false and may grab again.
    window_ = nullptr;
    reportLost();
}

} // namespace qv71t::ui
