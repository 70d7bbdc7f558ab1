/*
 * Passes jobs through a locked queue to one thread and posts what each returns back to the owner's
 * thread.
 */
#include "ui/jobs/device_worker.h"

namespace qv71t::ui {

DeviceWorker::DeviceWorker(QObject* parent) : QObject(parent), thread_([this] { loop(); }) {}

DeviceWorker::~DeviceWorker() {
    stop();
}

void DeviceWorker::queue(Job job) {
    {
        std::scoped_lock lock(mutex_);
        if (stopping_) {
            return;
        }
        queue_.push_back(std::move(job));
    }
    wake_.notify_one();
    // Not too late after the push: the matching decrement is posted to this same thread and cannot
    // run before queue() returns.
    if (++pending_ == 1) {
        emit started();
    }
}

void DeviceWorker::stop() {
    {
        std::scoped_lock lock(mutex_);
        stopping_ = true;
        queue_.clear();
    }
    wake_.notify_one();
    if (thread_.joinable()) {
        thread_.join();
    }
}

void DeviceWorker::loop() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (stopping_) {
                return;
            }
            job = std::move(queue_.front());
            queue_.pop_front();
        }
        // job() runs here, on the worker thread and outside the lock, while the capture is built;
        // only its follow-up is posted.
        toOwner_->post([this, done = job()] {
            done();
            if (--pending_ == 0) {
                emit idle();
            }
        });
    }
}

} // namespace qv71t::ui
