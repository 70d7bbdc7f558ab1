// File descriptor helpers for the HID backends: an eventfd used as a cancel
// or interrupt signal, and a poll() wait that a signal cuts short.
#pragma once

#include "platform/unique_fd.h"

namespace qv71t::platform {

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

} // namespace qv71t::platform
