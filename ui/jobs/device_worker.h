// One thread on which the windows run their keyboard work (sync, Apply,
// profile switching, lighting reads and writes, backups, update mode), so that
// the user-interface thread never waits on the keyboard. Jobs run one after
// another in the order they were queued; each job's `done` runs afterwards,
// with the job's result, on the thread that owns the worker.
#pragma once

#include "ui/jobs/owner_thread_post.h"

#include <QObject>
#include <QPointer>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <type_traits>
#include <utility>

namespace qv71t::ui {

class DeviceWorker final : public QObject {
    Q_OBJECT
public:
    explicit DeviceWorker(QObject* parent = nullptr);
    ~DeviceWorker() override; // stop()

    // Queues `job` (worker thread); `done` gets its result on the owner's
    // thread: done(result), or done() for a job that returns nothing.
    // Ignored after stop(). The result (copyable) is moved from one thread to
    // the other.
    template <class Job, class Done> void run(Job job, Done done) {
        using Result = std::invoke_result_t<Job&>;
        queue([job = std::move(job), done = std::move(done)]() mutable -> std::function<void()> {
            if constexpr (std::is_void_v<Result>) {
                job();
                return [done = std::move(done)]() mutable { done(); };
            } else {
                return
                    [done = std::move(done), result = job()]() mutable { done(std::move(result)); };
            }
        });
    }
    template <class Job> void run(Job job) {
        run(std::move(job), [](auto&&...) {});
    }
    // The same, for a `done` that belongs to `context` (a dialog, a
    // controller): it is dropped when `context` was destroyed meanwhile.
    template <class Job, class Done> void run(QObject* context, Job job, Done done) {
        run(std::move(job),
            [guard = QPointer<QObject>(context), done = std::move(done)](auto&&... result) mutable {
                // The guard is read on the owner's thread only, where `context` dies.
                if (guard) {
                    done(std::forward<decltype(result)>(result)...);
                }
            });
    }

    // Jobs queued or running. Owner's thread.
    [[nodiscard]] int pending() const { return pending_; }
    // Lets the running job finish, drops the queued ones, joins the thread.
    void stop();

signals:
    // A job was queued while none was pending: followed by one idle().
    void started();
    // After a job's `done` ran and nothing is left to do.
    void idle();

private:
    // A job returns what is to run on the owner's thread after it.
    using Job = std::function<std::function<void()>()>;
    void queue(Job job);
    void loop();

    std::mutex mutex_; // guards queue_ and stopping_
    std::condition_variable wake_;
    std::deque<Job> queue_;
    bool stopping_ = false;
    int pending_ = 0; // owner's thread only
    // Each finished job's `done`, on its way to the owner's thread. A child:
    // what it still holds when the worker goes never runs.
    OwnerThreadPost* toOwner_ = new OwnerThreadPost(this);
    std::thread thread_; // last: started once everything above exists
};

} // namespace qv71t::ui
