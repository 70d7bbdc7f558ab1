#include "platform/hid/exclusive_lock.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <sys/file.h>

namespace qv71t::platform {
namespace {

// How often a waiting program tries again: short against a transaction of
// hundreds of reports, long enough not to spin.
constexpr int kRetryMs = 5;

} // namespace

device::LockResult lockDescriptor(int fd, const Signal& cancel, int timeoutMs) {
    using device::LockResult;
    if (fd < 0) {
        return LockResult::Failed;
    }
    const Deadline deadline(std::max(timeoutMs, 0));
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            return LockResult::Locked;
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno != EWOULDBLOCK) {
            // ENOLCK, EINVAL: this file system keeps no such locks.
            return errno == ENOLCK || errno == EINVAL ? LockResult::Unsupported
                                                      : LockResult::Failed;
        }
        if (deadline.passed()) {
            return LockResult::Busy;
        }
        pollfd signal{cancel.fd(), POLLIN, 0};
        const int ready = ::poll(&signal, 1, std::min(kRetryMs, deadline.pollTimeout()));
        if (ready > 0) {
            return LockResult::Cancelled;
        }
    }
}

void unlockDescriptor(int fd) {
    if (fd >= 0) {
        ::flock(fd, LOCK_UN);
    }
}

} // namespace qv71t::platform
