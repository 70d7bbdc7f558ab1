// A misbehaving device on the virtual HID transport, for the tests that show
// the host holds up: it listens on one socket file and hands every accepted
// connection to a scripted behaviour (say hello and flood, stay silent, ...).
#pragma once

#include "descriptors.h"
#include "platform/vhid/vhid_wire.h"

#include <atomic>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace qv71t::device::testing {

// The hello of the keyboard's command interface (or of another interface number).
inline std::string commandHello(std::uint16_t interfaceNumber = 1) {
    platform::vhid::HelloInfo hello;
    hello.vendorId = 0x0C45;
    hello.productId = 0x7903;
    hello.interfaceNumber = interfaceNumber;
    hello.collection = 1;
    hello.usagePage = 0xFF1C;
    hello.usage = 0x92;
    hello.inputReportLength = 64;
    hello.outputReportLength = 64;
    hello.reportDescriptor = kCommandDescriptor;
    return platform::vhid::makeHelloLine(hello);
}

inline bool sendAll(int fd, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    while (size > 0) {
        const ssize_t n = ::send(fd, bytes, size, MSG_NOSIGNAL);
        if (n <= 0) {
            return false;
        }
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

class HostileVhidDevice {
public:
    // Runs `behave` on its own thread for every connection, with the connected
    // socket (blocking); the socket is closed when `behave` returns.
    HostileVhidDevice(const std::filesystem::path& socketFile, std::function<void(int)> behave)
        : behave_(std::move(behave)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string text = socketFile.string();
        std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
        listenFd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (::bind(listenFd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listenFd_, 16) != 0) {
            ::close(listenFd_);
            listenFd_ = -1;
            return;
        }
        if (::pipe(stopPipe_) != 0) {
            ::close(listenFd_);
            listenFd_ = -1;
            return;
        }
        acceptor_ = std::thread([this] { acceptLoop(); });
    }

    ~HostileVhidDevice() {
        if (listenFd_ < 0) {
            return;
        }
        const char stop = 's';
        [[maybe_unused]] const ssize_t n = ::write(stopPipe_[1], &stop, 1);
        acceptor_.join();
        {
            std::scoped_lock lock(mutex_);
            for (const int fd : connections_) {
                ::shutdown(fd, SHUT_RDWR); // ends a behaviour blocked in send or recv
            }
        }
        for (std::thread& worker : workers_) {
            worker.join();
        }
        for (const int fd : connections_) {
            ::close(fd);
        }
        ::close(listenFd_);
        ::close(stopPipe_[0]);
        ::close(stopPipe_[1]);
    }

    bool listening() const { return listenFd_ >= 0; }
    int accepted() const { return accepted_.load(); }

private:
    void acceptLoop() {
        for (;;) {
            pollfd fds[2] = {{listenFd_, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0 || fds[1].revents != 0) {
                return;
            }
            const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) {
                continue;
            }
            ++accepted_;
            std::scoped_lock lock(mutex_);
            connections_.push_back(fd);
            workers_.emplace_back([this, fd] {
                behave_(fd);
                ::shutdown(fd, SHUT_RDWR);
            });
        }
    }

    std::function<void(int)> behave_;
    int listenFd_ = -1;
    int stopPipe_[2] = {-1, -1};
    std::atomic<int> accepted_{0};
    std::thread acceptor_;
    std::mutex mutex_;
    std::vector<int> connections_; // closed by the destructor after the workers ended
    std::vector<std::thread> workers_;
};

} // namespace qv71t::device::testing
