// A bare virtual HID host for tests: connects to a socket file, reads the
// hello line and exchanges frames, with timeouts. Deliberately independent of
// the project's host-side backend.
#pragma once

#include "platform/vhid/vhid_wire.h"

#include <chrono>
#include <cstring>
#include <filesystem>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace qv71t::sim::testing {

// How long a read waits for something that must come: a safety net that turns
// a hang into a failure, never a measure.
inline constexpr int kWaitLimitMs = 30000;

class RawVhidClient {
public:
    explicit RawVhidClient(const std::filesystem::path& path) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string text = path.string();
        if (text.size() >= sizeof address.sun_path) {
            return;
        }
        std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~RawVhidClient() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    RawVhidClient(const RawVhidClient&) = delete;
    RawVhidClient& operator=(const RawVhidClient&) = delete;

    bool connected() const { return fd_ >= 0; }

    std::optional<std::string> readHello(int timeoutMs = kWaitLimitMs) {
        while (!hello_.complete()) {
            if (hello_.overflowed() || !fill(timeoutMs))
                return std::nullopt;
        }
        return hello_.line();
    }

    bool sendReport(const std::vector<std::uint8_t>& report) {
        return sendRaw(platform::vhid::encodeFrame(report));
    }

    bool sendRaw(const std::vector<std::uint8_t>& bytes) {
        return fd_ >= 0 && ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
                               static_cast<ssize_t>(bytes.size());
    }

    // The next report, or nullopt on timeout or close (closed() tells which).
    std::optional<std::vector<std::uint8_t>> readReport(int timeoutMs = kWaitLimitMs) {
        if (!readHello(timeoutMs))
            return std::nullopt;
        while (true) {
            if (auto frame = decoder_.pop())
                return frame;
            if (decoder_.failed() || !fill(timeoutMs))
                return std::nullopt;
        }
    }

    bool closed() const { return closed_; }

    // Waits until the device closes the connection.
    bool waitClosed(int timeoutMs = kWaitLimitMs) {
        while (!closed_) {
            if (!fill(timeoutMs) && !closed_)
                return false;
        }
        return true;
    }

private:
    bool fill(int timeoutMs) {
        if (fd_ < 0 || closed_)
            return false;
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) <= 0)
            return false;
        std::uint8_t buffer[4096];
        const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
        if (n <= 0) {
            closed_ = true;
            return false;
        }
        std::span<const std::uint8_t> bytes(buffer, static_cast<std::size_t>(n));
        if (!hello_.complete()) {
            const std::size_t taken = hello_.feed(bytes);
            bytes = bytes.subspan(taken);
        }
        decoder_.feed(bytes);
        return true;
    }

    int fd_ = -1;
    bool closed_ = false;
    platform::vhid::HelloLineReader hello_;
    platform::vhid::FrameDecoder decoder_;
};

} // namespace qv71t::sim::testing
