// The thread of a device worker (connection monitor, notification listener):
// started once, paused between rounds by an InterruptibleWait, and stopped in
// one order everywhere: ask, cut short the exchange in flight, join.
#pragma once

#include "device/interruptible_wait.h"

#include <functional>
#include <thread>

namespace qv71t::device {

class DeviceThread {
public:
    explicit DeviceThread(HidBackend& backend) : wait_(backend) {}
    ~DeviceThread() { stop({}); }
    DeviceThread(const DeviceThread&) = delete;
    DeviceThread& operator=(const DeviceThread&) = delete;

    // Starts `body` on a new thread unless one runs; the interface watcher
    // starts first so that the first pause already hears arrivals.
    void start(std::function<void()> body);
    // Asks the thread to stop; when one runs, calls `interrupt` (which ends a
    // blocking read or exchange, e.g. by closing the device) and joins it.
    void stop(const std::function<void()>& interrupt);

    bool running() const { return thread_.joinable(); }
    bool stopRequested() const { return wait_.stopRequested(); }
    InterruptibleWait& wait() { return wait_; }

private:
    InterruptibleWait wait_;
    std::thread thread_;
};

} // namespace qv71t::device
