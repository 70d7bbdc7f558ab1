/*
 * Closes the held descriptor on destruction or reassignment; release() gives it up unclosed, and
 * the self-check keeps a self-move from closing it.
 */
#include "platform/unique_fd.h"

#include <unistd.h>

namespace qv71t::platform {

UniqueFd::~UniqueFd() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = other.release();
    }
    return *this;
}

int UniqueFd::release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

} // namespace qv71t::platform
