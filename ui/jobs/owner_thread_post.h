// Hands work from any thread to the thread that owns this object, in the
// order posted. The work passes through a lock of ours and the queued Qt call
// carries none of our data, so ThreadSanitizer sees the hand-over (Qt's own
// event-list lock is not built with it and stays invisible to it).
#pragma once

#include <QObject>
#include <deque>
#include <functional>
#include <mutex>

namespace qv71t::ui {

class OwnerThreadPost final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Any thread. Work still waiting when this object is destroyed never runs.
    void post(std::function<void()> work);

private:
    // One queued call per posted work, so each runs as its own event.
    Q_INVOKABLE void runNext();

    std::mutex mutex_; // guards queue_
    std::deque<std::function<void()>> queue_;
};

} // namespace qv71t::ui
