#include "ui/dialogs/keyboard_hold.h"

#include "ui/dialogs/keyboard_grab.h"

#include <QTimer>
#include <QWidget>

namespace qv71t::ui {

KeyboardHold::KeyboardHold(KeyboardGrab& grab, QWidget& window, std::chrono::milliseconds idleLimit,
                           QObject* parent)
    : QObject(parent), grab_(grab), window_(&window), idle_(new QTimer(this)) {
    idle_->setSingleShot(true);
    idle_->setInterval(idleLimit);
    connect(idle_, &QTimer::timeout, this, [this] {
        waiting_ = false;
        // A recording goes on (its pauses may be longer than the limit); only
        // the keyboard goes back to the desktop until the next key.
        recordingIdle_ = recording_;
        update();
        emit idleLimitReached();
    });
    // The window system took the grab away and it could not be taken again.
    grab_.setLostHandler([this] { emit changed(); });
}

KeyboardHold::~KeyboardHold() {
    // The handler captures this, so it is removed before the release; grab_ has to outlive this
    // object.
    grab_.setLostHandler(nullptr);
    grab_.release();
}

void KeyboardHold::setWaiting(bool waiting) {
    setReason(waiting_, waiting);
}

void KeyboardHold::setRecording(bool recording) {
    setReason(recording_, recording);
}

void KeyboardHold::setReason(bool& reason, bool on) {
    if (reason == on)
        return;
    reason = on;
    recordingIdle_ = false;
    if (on)
        idle_->start(); // a new reason gets the whole idle limit
    update();
}

void KeyboardHold::setWindowReady(bool ready) {
    if (windowReady_ == ready)
        return;
    windowReady_ = ready;
    update();
}

void KeyboardHold::keyArrived() {
    if (!waiting_ && !recording_)
        return;
    idle_->start();
    if (recordingIdle_) {
        recordingIdle_ = false; // the recording is in use again: hold the keyboard again
        update();
    }
}

bool KeyboardHold::held() const {
    return grab_.held();
}

bool KeyboardHold::wantedButNotHeld() const {
    return (waiting_ || recording_) && windowReady_ && !grab_.held();
}

void KeyboardHold::update() {
    const bool wanted =
        windowReady_ && (waiting_ || (recording_ && !recordingIdle_)) && window_ != nullptr;
    if (!waiting_ && !recording_)
        idle_->stop();
    if (wanted && !grab_.held())
        grab_.grab(*window_);
    else if (!wanted)
        grab_.release();
    emit changed();
}

} // namespace qv71t::ui
