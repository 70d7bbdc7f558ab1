#include "platform/hid/vhid_backend.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/hid/fd_wait.h"

namespace qv71t::platform {
namespace {

using device::TransferResult;
using Clock = std::chrono::steady_clock;

constexpr std::string_view kPathPrefix = "vhid#";
constexpr int kHelloTimeoutMs = 1000;

int remainingMs(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Connects without blocking on a full backlog.
UniqueFd connectTo(const std::string& socketFile) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (socketFile.size() >= sizeof(address.sun_path)) {
        return {};
    }
    std::copy(socketFile.begin(), socketFile.end(), address.sun_path);
    UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!fd.valid()) {
        return {};
    }
    if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        return {};
    }
    return fd;
}

// A connected interface: its hello line read, the bytes after it kept for the frames.
struct Connected {
    UniqueFd fd;
    vhid::HelloInfo hello;
    std::vector<std::uint8_t> leftover;
};

std::optional<Connected> connectAndGreet(const std::string& socketFile) {
    UniqueFd fd = connectTo(socketFile);
    if (!fd.valid()) {
        return std::nullopt;
    }
    Signal never;
    vhid::HelloLineReader reader;
    std::vector<std::uint8_t> leftover;
    const auto deadline = Clock::now() + std::chrono::milliseconds(kHelloTimeoutMs);
    std::array<std::uint8_t, 4096> chunk{};
    while (!reader.complete()) {
        if (reader.overflowed() || waitForFd(fd.get(), false, never, remainingMs(deadline)) != WaitResult::Ready) {
            return std::nullopt;
        }
        const ssize_t n = ::recv(fd.get(), chunk.data(), chunk.size(), MSG_DONTWAIT);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
            return std::nullopt;
        }
        if (n > 0) {
            const std::span<const std::uint8_t> got(chunk.data(), static_cast<std::size_t>(n));
            const std::size_t taken = reader.feed(got);
            leftover.insert(leftover.end(), got.begin() + static_cast<std::ptrdiff_t>(taken), got.end());
        }
    }
    auto hello = vhid::parseHelloLine(reader.line());
    if (!hello) {
        return std::nullopt;
    }
    return Connected{std::move(fd), std::move(*hello), std::move(leftover)};
}

class VhidConnection final : public device::HidConnection {
public:
    explicit VhidConnection(Connected connected)
        : fd_(std::move(connected.fd)), hello_(std::move(connected.hello)) {
        decoder_.feed(connected.leftover);
    }

    device::HidInterfaceInfo info() const override {
        return device::HidInterfaceInfo{hello_.vendorId, hello_.productId, hello_.version, hello_.reportDescriptor};
    }

    TransferResult write(std::span<const std::uint8_t> report, int timeoutMs) override {
        std::scoped_lock lock(writeMutex_);
        if (cancel_.raised()) {
            return TransferResult::Cancelled;
        }
        const std::vector<std::uint8_t> frame = vhid::encodeFrame(report);
        if (frame.empty()) {
            return TransferResult::Failed;
        }
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        std::size_t sent = 0;
        while (sent < frame.size()) {
            const ssize_t n = ::send(fd_.get(), frame.data() + sent, frame.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) {
                sent += static_cast<std::size_t>(n);
                continue;
            }
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
                return errno == EPIPE || errno == ECONNRESET || errno == ENOTCONN ? TransferResult::Gone
                                                                                  : TransferResult::Failed;
            }
            switch (waitForFd(fd_.get(), true, cancel_, timeoutMs < 0 ? -1 : remainingMs(deadline))) {
            case WaitResult::Ready: break;
            case WaitResult::Signalled: return TransferResult::Cancelled;
            case WaitResult::TimedOut: return TransferResult::TimedOut;
            case WaitResult::HungUp: return TransferResult::Gone;
            case WaitResult::Failed: return TransferResult::Failed;
            }
        }
        return TransferResult::Ok;
    }

    TransferResult read(std::span<std::uint8_t> buffer, std::size_t& received, int timeoutMs) override {
        received = 0;
        std::scoped_lock lock(readMutex_);
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
        for (;;) {
            if (cancel_.raised()) {
                return TransferResult::Cancelled;
            }
            if (auto frame = decoder_.pop()) {
                received = std::min(frame->size(), buffer.size());
                std::copy_n(frame->begin(), received, buffer.begin());
                return TransferResult::Ok;
            }
            if (gone_) {
                return TransferResult::Gone;
            }
            switch (waitForFd(fd_.get(), false, cancel_, timeoutMs < 0 ? -1 : remainingMs(deadline))) {
            case WaitResult::Ready: receiveAvailable(); break;
            case WaitResult::Signalled: return TransferResult::Cancelled;
            case WaitResult::TimedOut: return TransferResult::TimedOut;
            case WaitResult::HungUp: gone_ = true; break;
            case WaitResult::Failed: return TransferResult::Failed;
            }
        }
    }

    void cancel() override { cancel_.raise(); }

    void discardPendingInput() override {
        std::scoped_lock lock(readMutex_);
        receiveAvailable();
        while (decoder_.pop()) {
        }
    }

private:
    // Takes in whatever has arrived, without blocking. Caller holds readMutex_.
    void receiveAvailable() {
        std::array<std::uint8_t, 8192> chunk{};
        while (!gone_) {
            const ssize_t n = ::recv(fd_.get(), chunk.data(), chunk.size(), MSG_DONTWAIT);
            if (n > 0) {
                decoder_.feed(std::span<const std::uint8_t>(chunk.data(), static_cast<std::size_t>(n)));
                if (decoder_.failed()) {
                    gone_ = true; // a broken stream cannot be resynchronised
                }
                continue;
            }
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
                gone_ = true;
            }
            return;
        }
    }

    UniqueFd fd_;
    const vhid::HelloInfo hello_;
    Signal cancel_;
    std::mutex writeMutex_;
    std::mutex readMutex_; // guards the decoder and gone_
    vhid::FrameDecoder decoder_;
    bool gone_ = false;
};

class FolderWatcher final : public device::HidChangeWatcher {
public:
    explicit FolderWatcher(UniqueFd inotify) : inotify_(std::move(inotify)) {}

    bool waitForChange(int timeoutMs) override {
        if (waitForFd(inotify_.get(), false, interrupt_, timeoutMs) != WaitResult::Ready) {
            return false;
        }
        std::array<std::uint8_t, 4096> events{};
        while (::read(inotify_.get(), events.data(), events.size()) > 0) {
        }
        return true;
    }

    void interrupt() override { interrupt_.raise(); }

private:
    UniqueFd inotify_;
    Signal interrupt_;
};

std::string hex4(unsigned value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "%0*x", digits, value);
    return text;
}

} // namespace

VhidBackend::VhidBackend(std::filesystem::path folder) : folder_(std::move(folder)) {}

std::string VhidBackend::pathFor(const vhid::HelloInfo& hello, const std::string& socketFile) {
    std::string path = std::string(kPathPrefix) + "vid_" + hex4(hello.vendorId, 4) + "&pid_" + hex4(hello.productId, 4) +
                       "&mi_" + hex4(hello.interfaceNumber, 2);
    if (hello.collection != 0) {
        path += "&col" + hex4(hello.collection, 2);
    }
    return path + "#" + socketFile;
}

std::string VhidBackend::socketFileOf(const std::string& path) {
    if (path.rfind(kPathPrefix, 0) != 0) {
        return {};
    }
    const std::size_t markersEnd = path.find('#', kPathPrefix.size());
    return markersEnd == std::string::npos ? std::string{} : path.substr(markersEnd + 1);
}

std::optional<std::vector<std::string>> VhidBackend::enumeratePaths() {
    std::error_code error;
    std::vector<std::string> names;
    std::filesystem::directory_iterator it(folder_, error);
    if (error) {
        if (error == std::errc::no_such_file_or_directory) {
            return std::vector<std::string>{};
        }
        return std::nullopt;
    }
    for (; it != std::filesystem::directory_iterator(); it.increment(error)) {
        if (error) {
            return std::nullopt;
        }
        const std::string name = it->path().filename().string();
        if (name.size() > vhid::kInterfaceSuffix.size() &&
            name.compare(name.size() - vhid::kInterfaceSuffix.size(), std::string::npos, vhid::kInterfaceSuffix) == 0) {
            names.push_back(name);
        }
    }
    std::sort(names.begin(), names.end()); // byte order of the file names
    std::vector<std::string> paths;
    std::scoped_lock lock(cacheMutex_);
    std::map<std::string, CachedHello> seen;
    for (const std::string& name : names) {
        const std::string file = (folder_ / name).string();
        struct stat info {};
        if (::stat(file.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode)) {
            continue;
        }
        const std::int64_t changeTime = static_cast<std::int64_t>(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec;
        auto cached = helloCache_.find(file);
        if (cached == helloCache_.end() || cached->second.inode != info.st_ino || cached->second.changeTime != changeTime) {
            auto connected = connectAndGreet(file);
            if (!connected) {
                continue; // not answering: not an interface we can use now
            }
            cached = helloCache_.insert_or_assign(file, CachedHello{info.st_ino, changeTime, connected->hello}).first;
        }
        seen.insert(*cached);
        paths.push_back(pathFor(cached->second.hello, file));
    }
    helloCache_ = std::move(seen);
    return paths;
}

std::unique_ptr<device::HidConnection> VhidBackend::open(const std::string& path, const device::OpenMode&) {
    const std::string file = socketFileOf(path);
    if (file.empty()) {
        return nullptr;
    }
    auto connected = connectAndGreet(file);
    if (!connected || pathFor(connected->hello, file) != path) {
        return nullptr; // another interface took the file's place
    }
    return std::make_unique<VhidConnection>(std::move(*connected));
}

bool VhidBackend::isPresent(const std::string& path) {
    const std::string file = socketFileOf(path);
    struct stat info {};
    return !file.empty() && ::stat(file.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

std::unique_ptr<device::HidChangeWatcher> VhidBackend::watchChanges() {
    UniqueFd inotify(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK));
    if (!inotify.valid()) {
        return nullptr;
    }
    const auto mask = IN_CREATE | IN_DELETE | IN_MOVED_TO | IN_MOVED_FROM | IN_ATTRIB;
    if (::inotify_add_watch(inotify.get(), folder_.c_str(), mask) < 0) {
        return nullptr; // no folder to watch: callers fall back to polling
    }
    return std::make_unique<FolderWatcher>(std::move(inotify));
}

} // namespace qv71t::platform
