// When the key dialog holds the whole keyboard. Only while it waits for a key
// after the user clicked the key field, or while a macro is recorded, and
// never longer than the idle limit without a key: a dialog left open on its
// page must not keep a screen locker from taking the keyboard. A recording
// outlasts the limit (a pause of up to 40 s is recorded): the keyboard is let
// go and held again at the recording's next key.
#pragma once

#include <QObject>
#include <QPointer>
#include <chrono>

class QTimer;
class QWidget;

namespace qv71t::ui {

class KeyboardGrab;

// How long the keyboard is held without a key arriving.
inline constexpr std::chrono::milliseconds kKeyboardHoldIdleLimit{20000};

class KeyboardHold : public QObject {
    Q_OBJECT
public:
    KeyboardHold(KeyboardGrab& grab, QWidget& window, std::chrono::milliseconds idleLimit,
                 QObject* parent = nullptr);
    ~KeyboardHold() override;

    // The dialog waits for a key to capture (the user clicked the key field).
    void setWaiting(bool waiting);
    bool waiting() const { return waiting_; }
    void setRecording(bool recording);
    // The window can hold the keyboard: shown, active and not closing.
    void setWindowReady(bool ready);
    // A key event arrived while waiting or recording: the idle limit starts again.
    void keyArrived();

    bool held() const;
    // Waiting or recording, but the keyboard is not held (no grab on this
    // window system, or the grab was lost): keys the desktop keeps may not arrive.
    bool wantedButNotHeld() const;

signals:
    // held() or wantedButNotHeld() may have changed.
    void changed();
    // No key for the idle limit: the keyboard is let go; the dialog stops
    // waiting for a key. A recording goes on.
    void idleLimitReached();

private:
    // Waiting and recording are the two reasons to hold the keyboard.
    void setReason(bool& reason, bool on);
    void update();

    KeyboardGrab& grab_;
    QPointer<QWidget> window_;
    QTimer* idle_;
    bool waiting_ = false;
    bool recording_ = false;
    bool recordingIdle_ = false; // recording, but no key for the idle limit
    bool windowReady_ = false;
};

} // namespace qv71t::ui
