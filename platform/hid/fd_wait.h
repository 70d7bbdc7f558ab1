// File descriptor helpers for the HID backends: an owning descriptor, an
// eventfd used as a cancel or interrupt signal, and a poll() wait that a
// signal cuts short.
#pragma once

namespace qv71t::platform {

class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    ~UniqueFd();
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept;
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    int release();

private:
    int fd_ = -1;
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

} // namespace qv71t::platform
