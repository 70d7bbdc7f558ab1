/*
 * Sleeps on the backend's change watcher if there is one, otherwise on a condition variable;
 * requestStop() sets the flag first and then wakes both.
 */
#include "device/interruptible_wait.h"

namespace qv71t::device {

void InterruptibleWait::watchChanges() {
    if (!watcher_) {
        watcher_ = backend_.watchChanges();
    }
}

void InterruptibleWait::waitFor(std::chrono::milliseconds duration) {
    if (stop_.load()) {
        return;
    }
    if (watcher_) {
        watcher_->waitForChange(static_cast<int>(duration.count()));
        return;
    }
    std::unique_lock lock(mutex_);
    wake_.wait_for(lock, duration, [this] { return stop_.load(); });
}

void InterruptibleWait::requestStop() {
    {
        // Without the lock, the flag could change between the waiter's check and its sleep, and
        // the notification would be lost.
        std::scoped_lock lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    if (watcher_) {
        watcher_->interrupt();
    }
}

} // namespace qv71t::device
