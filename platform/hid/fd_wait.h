// File descriptor helpers for the HID backends: an eventfd used as a cancel
// or interrupt signal, and a poll() wait that a signal cuts short.
#pragma once

#include "device/hid_backend.h"
#include "platform/unique_fd.h"

#include <chrono>

namespace qv71t::platform {

// A timeout in milliseconds (negative: none) fixed as a point in time, for
// loops that may wait more than once (a spurious wake-up, a partial write)
// and must still end when the caller's time is up.
class Deadline {
public:
    using Clock = std::chrono::steady_clock;
    explicit Deadline(int timeoutMs)
        : endless_(timeoutMs < 0),
          at_(Clock::now() + std::chrono::milliseconds(endless_ ? 0 : timeoutMs)) {}
    // What poll() takes: -1 without a deadline, else the whole milliseconds
    // left, 0 once the time is up.
    int pollTimeout() const {
        if (endless_)
            return -1;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(at_ - Clock::now()).count();
        return left > 0 ? static_cast<int>(left) : 0;
    }
    bool passed() const { return !endless_ && pollTimeout() == 0; }

private:
    bool endless_;
    Clock::time_point at_;
};

// Once signalled it stays signalled: every later wait returns at once.
class Signal {
public:
    Signal();
    void raise();
    bool raised() const;
    int fd() const { return fd_.get(); }

private:
    UniqueFd fd_;
};

enum class WaitResult {
    Ready, // the descriptor can be read (or written)
    Signalled,
    TimedOut,
    HungUp, // the peer or the device is gone
    Failed,
};

// Waits until `fd` is readable (or writable), `signal` is raised, or the timeout
// passes; a negative timeout waits without limit.
WaitResult waitForFd(int fd, bool forWrite, const Signal& signal, int timeoutMs);

// The same for a transfer of the HID backends, with `cancel` as the signal:
// Ok when the node is ready (the transfer goes on), else how the transfer ends.
device::TransferResult waitForTransfer(int fd, bool forWrite, const Signal& cancel, int timeoutMs);

} // namespace qv71t::platform
