/*
 * Turns calls from other threads into signals emitted on the bridge's own thread. Calls that need
 * no answer are posted and return at once; profileSync(), deviceLost() and askYesNo() go through
 * runAndWait(), which can block the caller and gives up waiting once requestStop() has been
 * called.
 */
#include "ui/main/device_bridge.h"

#include <QThread>
#include <algorithm>
#include <atomic>
#include <memory>

namespace qv71t::ui {

DeviceBridge::DeviceBridge(QObject* parent) : QObject(parent) {}

void DeviceBridge::requestStop() {
    {
        // The flag changes under the mutex so that a waiter cannot miss it between testing its
        // condition and falling asleep.
        std::scoped_lock lock(mutex_);
        stopping_ = true;
    }
    handledChanged_.notify_all();
}

int DeviceBridge::callsWaiting() const {
    std::scoped_lock lock(mutex_);
    return waiting_;
}

void DeviceBridge::runAndWait(std::function<void()> work) {
    // On the owner's thread the work runs directly: waiting there would block the very thread that
    // has to run it.
    if (QThread::currentThread() == thread()) {
        work();
        return;
    }
    std::uint64_t ticket = 0;
    {
        std::scoped_lock lock(mutex_);
        if (stopping_) {
            return;
        }
        ticket = ++posted_;
    }
    post([this, work = std::move(work), ticket] {
        // The mutex is not held here, so the work may itself call requestStop() or callsWaiting().
        work();
        {
            std::scoped_lock lock(mutex_);
            handled_ = std::max(handled_, ticket);
        }
        handledChanged_.notify_all();
    });
    std::unique_lock lock(mutex_);
    ++waiting_;
    handledChanged_.wait(lock, [&] { return stopping_ || handled_ >= ticket; });
    --waiting_;
}

void DeviceBridge::profileSync() {
    runAndWait([this] { emit profileSyncRequested(); });
}

void DeviceBridge::deviceLost() {
    runAndWait([this] { emit deviceLostReported(); });
}

void DeviceBridge::forgetActiveProfile() {
    post([this] { emit activeProfileForgotten(); });
}

void DeviceBridge::hideMainWindow() {
    post([this] { emit hideRequested(); });
}

void DeviceBridge::openRequested() {
    post([this] { emit openWindowRequested(); });
}

void DeviceBridge::setTrayIcon(int iconId) {
    post([this, iconId] { emit trayIconChanged(iconId); });
}

void DeviceBridge::keyboardRequest(device::KeyboardRequest request) {
    post([this, request] { emit keyboardRequested(request); });
}

void DeviceBridge::inform(const UserMessage& message) {
    // Copied before posting, because the caller's message may be gone by the time the event runs.
    const QString key = QString::fromStdString(message.textKey);
    const QString text = QString::fromStdString(message.text);
    post([this, key, text] { emit messageRequested(key, text); });
}

bool DeviceBridge::askYesNo(const UserMessage& message) {
    const QString key = QString::fromStdString(message.textKey);
    const QString text = QString::fromStdString(message.text);
    // Shared: when stopping, the wait ends before the question may have run.
    auto answer = std::make_shared<std::atomic<bool>>(false); // No: preselected, and when stopping
    runAndWait([this, key, text, answer] {
        // Stays false, which means No, if no slot writes an answer.
        bool yes = false;
        emit questionRequested(key, text, &yes);
        answer->store(yes);
    });
    return answer->load();
}

} // namespace qv71t::ui
