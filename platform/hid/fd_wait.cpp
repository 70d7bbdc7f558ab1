/*
 * Builds the blocking waits of the HID backends on poll(): waitForFd watches a descriptor together
 * with the eventfd of a Signal, and waitForTransfer turns the outcome into a TransferResult.
 * Raising the signal from another thread makes the eventfd readable, which ends a poll() that is
 * already running. The deadline is fixed on entry, so a wait broken off by EINTR goes on with the
 * time left, not with the full timeout.
 */
#include "platform/hid/fd_wait.h"

#include <cerrno>
#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace qv71t::platform {

Signal::Signal() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

void Signal::raise() {
    const std::uint64_t one = 1;
    // The counter is never read back, so the descriptor stays readable.
    [[maybe_unused]] const ssize_t written = ::write(fd_.get(), &one, sizeof one);
}

// Polls with a zero timeout, so it does not block, and it leaves the signal raised.
bool Signal::raised() const {
    pollfd p{fd_.get(), POLLIN, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & POLLIN) != 0;
}

WaitResult waitForFd(int fd, bool forWrite, const Signal& signal, int timeoutMs) {
    const Deadline deadline(timeoutMs);
    for (;;) {
        pollfd fds[2] = {{fd, static_cast<short>(forWrite ? POLLOUT : POLLIN), 0},
                         {signal.fd(), POLLIN, 0}};
        const int n = ::poll(fds, 2, deadline.pollTimeout());
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return WaitResult::Failed;
        }
        if (n == 0) {
            return WaitResult::TimedOut;
        }
        // The signal is looked at first, so a cancel wins even when the descriptor became ready in
        // the same poll().
        if (fds[1].revents != 0) {
            return WaitResult::Signalled;
        }
        if ((fds[0].revents & (forWrite ? POLLOUT : POLLIN)) != 0) {
            return WaitResult::Ready; // data first: a reply may wait in front of the hang-up
        }
        if ((fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
            return WaitResult::HungUp;
        }
    }
}

device::TransferResult waitForTransfer(int fd, bool forWrite, const Signal& cancel, int timeoutMs) {
    using device::TransferResult;
    switch (waitForFd(fd, forWrite, cancel, timeoutMs)) {
    case WaitResult::Ready:
        return TransferResult::Ok;
    case WaitResult::Signalled:
        return TransferResult::Cancelled;
    case WaitResult::TimedOut:
        return TransferResult::TimedOut;
    case WaitResult::HungUp:
        return TransferResult::Gone;
    case WaitResult::Failed:
        break;
    }
    return TransferResult::Failed;
}

} // namespace qv71t::platform
