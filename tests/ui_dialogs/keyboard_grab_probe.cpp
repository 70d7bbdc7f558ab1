// A second X client that tries to take the keyboard, as a screen locker does.
// Prints "grabbed" when it got the keyboard (and lets it go at once),
// "refused" when another client holds it, "untried" when its window never
// showed. The x11 dialog tests run it beside the dialog.
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QThread>
#include <QWindow>
#include <cstdio>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QWindow window;
    // Outside the window manager and never focused: the dialog stays the active window.
    window.setFlags(Qt::X11BypassWindowManagerHint | Qt::FramelessWindowHint |
                    Qt::WindowDoesNotAcceptFocus);
    window.setGeometry(0, 0, 4, 4);
    window.show();
    const QDeadlineTimer deadline(10000);
    while (!window.isExposed() && !deadline.hasExpired()) {
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
    const char* outcome = "untried";
    if (window.isExposed()) {
        const bool grabbed = window.setKeyboardGrabEnabled(true);
        if (grabbed)
            window.setKeyboardGrabEnabled(false);
        outcome = grabbed ? "grabbed" : "refused";
    }
    std::printf("%s\n", outcome);
    return 0;
}
