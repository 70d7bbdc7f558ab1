// The pause between two rounds of a device thread: ends early when the thread
// is asked to stop or, where the backend can tell, when HID interfaces arrive
// or leave (so that a plugged keyboard is found at once instead of at the next
// poll).
#pragma once

#include "device/hid_backend.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace qv71t::device {

class InterruptibleWait {
public:
    explicit InterruptibleWait(HidBackend& backend) : backend_(backend) {}

    // Starts listening for interface changes (when the backend can). Called by
    // the owner before its thread starts, so that tools that run single steps
    // hold no watcher.
    void watchChanges();
    // Returns after `duration`, at a change of interfaces, or at once after requestStop().
    void waitFor(std::chrono::milliseconds duration);
    void requestStop();
    bool stopRequested() const { return stop_.load(); }

private:
    HidBackend& backend_;
    std::unique_ptr<HidChangeWatcher> watcher_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::atomic<bool> stop_{false};
};

} // namespace qv71t::device
