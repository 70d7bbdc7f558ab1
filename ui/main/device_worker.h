// One thread on which the main window runs its keyboard work (sync, Apply,
// profile switching), so that the user-interface thread never waits on the
// keyboard. Jobs run one after another in the order they were queued; each
// job's `done` runs afterwards on the thread that owns the worker.
#pragma once

#include <QObject>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace qv71t::ui {

class DeviceWorker final : public QObject {
    Q_OBJECT
public:
    explicit DeviceWorker(QObject* parent = nullptr);
    ~DeviceWorker() override; // stop()

    // Queues `job`; `done` (may be empty) runs on the owner's thread after it.
    // Ignored after stop().
    void run(std::function<void()> job, std::function<void()> done = {});
    // Jobs queued or running. Owner's thread.
    [[nodiscard]] int pending() const { return pending_; }
    // Lets the running job finish, drops the queued ones, joins the thread.
    void stop();

signals:
    // After a job's `done` ran and nothing is left to do.
    void idle();

private:
    void loop();

    std::mutex mutex_; // guards queue_ and stopping_
    std::condition_variable wake_;
    std::deque<std::function<void()>> queue_;
    bool stopping_ = false;
    int pending_ = 0; // owner's thread only
    std::thread thread_;
};

} // namespace qv71t::ui
