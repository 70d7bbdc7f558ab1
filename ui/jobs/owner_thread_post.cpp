#include "ui/jobs/owner_thread_post.h"

#include <QMetaObject>

namespace qv71t::ui {

void OwnerThreadPost::post(std::function<void()> work) {
    {
        std::scoped_lock lock(mutex_);
        queue_.push_back(std::move(work));
    }
    // Queued by name, so that Qt makes the event itself; dropped with this
    // object if it is gone before the event runs.
    QMetaObject::invokeMethod(this, "runNext", Qt::QueuedConnection);
}

void OwnerThreadPost::runNext() {
    std::function<void()> work;
    {
        std::scoped_lock lock(mutex_);
        if (queue_.empty()) {
            return;
        }
        work = std::move(queue_.front());
        queue_.pop_front();
    }
    work();
}

} // namespace qv71t::ui
