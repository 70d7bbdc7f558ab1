// Brings the device threads' events onto the user-interface thread.
//
// The connection monitor calls DeviceEvents and UserPrompt from its own thread;
// the bridge re-posts every call to the thread that owns it. Calls the monitor
// must wait for (profile sync, device lost, questions) block the monitor until
// the UI thread has handled them, or until requestStop() — so that the UI
// thread can stop and join the monitor without both waiting for each other.
#pragma once

#include "common/user_prompt.h"
#include "device/device_events.h"
#include "ui/jobs/owner_thread_post.h"

#include <QObject>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

namespace qv71t::ui {

class DeviceBridge final : public QObject, public device::DeviceEvents, public UserPrompt {
    Q_OBJECT

public:
    explicit DeviceBridge(QObject* parent = nullptr);

    // After this, no call waits for the UI thread any more.
    void requestStop();
    // Calls from other threads now waiting for the UI thread to handle them.
    [[nodiscard]] int callsWaiting() const;

    // DeviceEvents (any thread)
    void profileSync() override;
    void deviceLost() override;
    void forgetActiveProfile() override;
    void hideMainWindow() override;
    void openRequested() override;
    void setTrayIcon(int iconId) override;
    void keyboardRequest(device::KeyboardRequest request) override;

    // UserPrompt (any thread)
    void inform(const UserMessage& message) override;
    bool askYesNo(const UserMessage& message) override;

signals:
    void profileSyncRequested();
    void deviceLostReported();
    void activeProfileForgotten();
    void hideRequested();
    void openWindowRequested();
    void trayIconChanged(int iconId);
    void keyboardRequested(device::KeyboardRequest request);
    // The message's text key ("" when it has none) travels with its text, so
    // that the owner's prompt can tell messages apart as the worker's caller does.
    void messageRequested(const QString& textKey, const QString& text);
    // Connected with a direct connection by the owner; sets `answer`.
    void questionRequested(const QString& textKey, const QString& text, bool* answer);

private:
    // Queues `work` for the owner's thread.
    void post(std::function<void()> work) { toOwner_->post(std::move(work)); }
    // Runs `work` on the owner's thread and waits for it, unless stopping.
    void runAndWait(std::function<void()> work);

    mutable std::mutex mutex_; // guards the four fields below
    std::condition_variable handledChanged_;
    bool stopping_ = false;
    std::uint64_t posted_ = 0;
    std::uint64_t handled_ = 0;
    int waiting_ = 0;

    // A child: work still waiting when the bridge goes never runs.
    OwnerThreadPost* toOwner_ = new OwnerThreadPost(this);
};

} // namespace qv71t::ui
