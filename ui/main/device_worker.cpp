/*
 * Runs jobs one at a time on its own thread and sends each completion back to the owner's thread
 * as a queued call. The lock covers the queue and the stop flag, while pending_ needs none because
 * run() belongs on the owner's thread too.
 */
#include "ui/main/device_worker.h"

#include <QMetaObject>

namespace qv71t::ui {

// thread_ is declared last, so the lock, queue and flag exist before loop() first uses them.
DeviceWorker::DeviceWorker(QObject* parent) : QObject(parent), thread_([this] { loop(); }) {}

DeviceWorker::~DeviceWorker() {
    stop();
}

void DeviceWorker::run(std::function<void()> job, std::function<void()> done) {
    {
        std::scoped_lock lock(mutex_);
        if (stopping_) {
            return;
        }
        ++pending_;
        queue_.push_back([this, job = std::move(job), done = std::move(done)]() mutable {
            job();
            // Queued to this object: dropped when the worker is gone first.
            QMetaObject::invokeMethod(
                this,
                [this, done = std::move(done)] {
                    if (done) {
                        done();
                    }
                    // Counted down after done: if done queues another job, pending_ goes from 1 to
                    // 2 and back to 1, and idle is not emitted yet.
                    if (--pending_ == 0) {
                        emit idle();
                    }
                },
                Qt::QueuedConnection);
        });
    }
    wake_.notify_one();
}

void DeviceWorker::stop() {
    {
        std::scoped_lock lock(mutex_);
        stopping_ = true;
        queue_.clear();
    }
    wake_.notify_one();
    // A second stop(), such as the destructor's, finds nothing left to join.
    if (thread_.joinable()) {
        thread_.join();
    }
}

void DeviceWorker::loop() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (stopping_) {
                return;
            }
            job = std::move(queue_.front());
            queue_.pop_front();
        }
        // Runs with the lock released, so run() and stop() can get in during a long job.
        job();
    }
}

} // namespace qv71t::ui
