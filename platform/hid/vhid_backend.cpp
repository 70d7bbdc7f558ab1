#include "platform/hid/vhid_backend.h"

#include "device/hid_path.h"
#include "platform/hid/exclusive_lock.h"
#include "platform/hid/fd_wait.h"
#include "platform/unix_address.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace qv71t::platform {
namespace {

using device::TransferResult;

constexpr std::string_view kPathPrefix = "vhid#";
constexpr int kHelloTimeoutMs = 1000;
// Sockets greeted at the same time during a scan; more wait for the next batch.
constexpr std::size_t kGreetingBatch = 32;
// One receive takes at most this much; more is read only when the frames taken
// in so far have been consumed, so a device that floods is held back by its own
// socket buffer instead of filling our memory.
constexpr std::size_t kReceiveChunkBytes = 8192;
// Reports dropped by one discardPendingInput at most; a device that sends more
// than that keeps the rest waiting.
constexpr std::size_t kDiscardBudgetBytes = 16 * kReceiveChunkBytes;

// Connects without blocking on a full backlog.
UniqueFd connectTo(const std::string& socketFile) {
    sockaddr_un address{};
    if (!makeUnixAddress(socketFile, address)) {
        return {};
    }
    UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!fd.valid()) {
        return {};
    }
    // A Unix socket connects or fails at once even in non-blocking mode, so there is no
    // EINPROGRESS to wait for; a full backlog fails with EAGAIN and counts as not connected.
    if (::connect(fd.get(), asGenericAddress(address), sizeof address) != 0) {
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

// Why greeting a socket failed: a refused connection costs nothing and may
// succeed a moment later; a socket that accepted but stayed silent or sent
// something that is not a hello is not worth another wait until it changes.
enum class GreetFailure { None, NotConnected, NoHello };

// One greeting in progress. With neither a failure nor a hello set it is still waiting, which is
// how greetAll picks the sockets to poll; receiveHello ends it by setting one of the two.
struct Greeting {
    UniqueFd fd;
    vhid::HelloLineReader reader;
    std::vector<std::uint8_t> leftover;
    GreetFailure failure = GreetFailure::None;
    std::optional<vhid::HelloInfo> hello;
};

// Takes in what one socket has sent; false when its greeting is over.
bool receiveHello(Greeting& greeting) {
    std::array<std::uint8_t, 4096> chunk{};
    const ssize_t n = ::recv(greeting.fd.get(), chunk.data(), chunk.size(), MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
        return true;
    }
    if (n <= 0) {
        greeting.failure = GreetFailure::NoHello;
        return false;
    }
    const std::span<const std::uint8_t> got(chunk.data(), static_cast<std::size_t>(n));
    // feed returns how many bytes it took for the hello line. If it takes 60 of 100, the other 40
    // already belong to the frame stream and must be kept, or the decoder would miss its
    // beginning.
    const std::size_t taken = greeting.reader.feed(got);
    greeting.leftover.insert(greeting.leftover.end(),
                             got.begin() + static_cast<std::ptrdiff_t>(taken), got.end());
    if (greeting.reader.overflowed()) {
        greeting.failure = GreetFailure::NoHello;
        return false;
    }
    if (!greeting.reader.complete()) {
        return true;
    }
    greeting.hello = vhid::parseHelloLine(greeting.reader.line());
    if (!greeting.hello) {
        greeting.failure = GreetFailure::NoHello;
    }
    return false;
}

// Connects to every socket at once and waits for their hello lines together,
// so that silent sockets cost one timeout in all, not one each.
std::vector<Greeting> greetAll(const std::vector<std::string>& socketFiles) {
    // Results stay at the index of their socket file; enumeratePaths relies on that to match each
    // greeting with its candidate.
    std::vector<Greeting> greetings(socketFiles.size());
    for (std::size_t i = 0; i < socketFiles.size(); ++i) {
        greetings[i].fd = connectTo(socketFiles[i]);
        if (!greetings[i].fd.valid()) {
            greetings[i].failure = GreetFailure::NotConnected;
        }
    }
    const Deadline deadline(kHelloTimeoutMs);
    for (;;) {
        // Rebuilt every round because finished greetings drop out; owners[k] is the index in
        // greetings that fds[k] belongs to.
        std::vector<pollfd> fds;
        std::vector<std::size_t> owners;
        for (std::size_t i = 0; i < greetings.size(); ++i) {
            if (greetings[i].failure == GreetFailure::None && !greetings[i].hello) {
                fds.push_back(pollfd{greetings[i].fd.get(), POLLIN, 0});
                owners.push_back(i);
            }
        }
        if (fds.empty()) {
            break;
        }
        const int ready = ::poll(fds.data(), fds.size(), deadline.pollTimeout());
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            for (const std::size_t i : owners) {
                greetings[i].failure = GreetFailure::NoHello; // silent until the deadline
            }
            break;
        }
        for (std::size_t k = 0; k < fds.size(); ++k) {
            if (fds[k].revents != 0) {
                receiveHello(greetings[owners[k]]);
            }
        }
    }
    return greetings;
}

// Greets a single socket through the same code as a scan, so a silent one blocks the caller for
// about kHelloTimeoutMs. Without a hello the descriptor goes away with the greeting.
std::optional<Connected> connectAndGreet(const std::string& socketFile) {
    std::vector<Greeting> greetings = greetAll({socketFile});
    Greeting& greeting = greetings.front();
    if (!greeting.hello) {
        return std::nullopt;
    }
    return Connected{std::move(greeting.fd), std::move(*greeting.hello),
                     std::move(greeting.leftover)};
}

class VhidConnection final : public device::HidConnection {
public:
    VhidConnection(Connected connected, std::filesystem::path folder)
        : fd_(std::move(connected.fd)), hello_(std::move(connected.hello)),
          folder_(std::move(folder)) {
        decoder_.feed(connected.leftover);
    }

    device::HidInterfaceInfo info() const override {
        return device::HidInterfaceInfo{hello_.vendorId, hello_.productId, hello_.version,
                                        hello_.reportDescriptor};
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
        const Deadline deadline(timeoutMs);
        std::size_t sent = 0;
        // A stream socket may take only part of the frame: if 50 of 70 bytes go out, the next
        // round sends the remaining 20 from offset 50. One deadline covers the waits of all
        // rounds.
        while (sent < frame.size()) {
            // MSG_NOSIGNAL turns a write to a closed peer into EPIPE; without it SIGPIPE would end
            // the process by default.
            const ssize_t n = ::send(fd_.get(), frame.data() + sent, frame.size() - sent,
                                     MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) {
                sent += static_cast<std::size_t>(n);
                continue;
            }
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
                return errno == EPIPE || errno == ECONNRESET || errno == ENOTCONN
                           ? TransferResult::Gone
                           : TransferResult::Failed;
            }
            if (const TransferResult waited =
                    waitForTransfer(fd_.get(), true, cancel_, deadline.pollTimeout());
                waited != TransferResult::Ok) {
                return waited;
            }
        }
        return TransferResult::Ok;
    }

    TransferResult read(std::span<std::uint8_t> buffer, std::size_t& received,
                        int timeoutMs) override {
        received = 0;
        std::scoped_lock lock(readMutex_);
        const Deadline deadline(timeoutMs);
        for (;;) {
            // The order of the steps in this loop matters: a cancel wins over queued frames, and
            // queued frames are handed out before gone_ is reported, so frames received before a
            // hang-up still reach the caller.
            if (cancel_.raised()) {
                return TransferResult::Cancelled;
            }
            if (auto frame = decoder_.pop()) {
                // One frame per call, and what does not fit is dropped: a 64-byte frame read into
                // 32 bytes returns 32 and loses the rest.
                received = std::min(frame->size(), buffer.size());
                std::copy_n(frame->begin(), received, buffer.begin());
                return TransferResult::Ok;
            }
            if (gone_) {
                return TransferResult::Gone;
            }
            // Tried before waiting, so a timeout of 0 still delivers what has already arrived.
            if (receiveChunk()) {
                continue;
            }
            const TransferResult waited =
                waitForTransfer(fd_.get(), false, cancel_, deadline.pollTimeout());
            if (waited == TransferResult::Gone) {
                gone_ = true; // frames taken in before the hang-up are still read
            } else if (waited != TransferResult::Ok) {
                return waited;
            }
        }
    }

    void cancel() override { cancel_.raise(); }

    // The lock is the folder's: a socket cannot be opened as a file to lock
    // it, a lock file beside the sockets could not be made by a user who may
    // only read the folder, and every host that lists the interfaces can
    // open the folder itself. Each lock opens the folder anew, so that two
    // connections of one process exclude each other as two programs do.
    device::LockResult lockExclusive(int timeoutMs) override {
        std::scoped_lock lock(lockMutex_);
        if (lockFd_.valid()) {
            return device::LockResult::Locked;
        }
        UniqueFd folder(::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!folder.valid()) {
            return device::LockResult::Failed;
        }
        const device::LockResult result = lockDescriptor(folder.get(), cancel_, timeoutMs);
        if (result == device::LockResult::Locked) {
            lockFd_ = std::move(folder);
        }
        return result;
    }

    void unlockExclusive() override {
        std::scoped_lock lock(lockMutex_);
        unlockDescriptor(lockFd_.get());
        lockFd_ = UniqueFd();
    }

    void discardPendingInput() override {
        std::scoped_lock lock(readMutex_);
        std::size_t received = 0;
        // The queue is emptied first because receiveChunk takes in nothing while a frame is
        // queued. The budget of 16 * 8192 = 131072 bytes is checked before each chunk, so the last
        // one can go past it, by at most 8191 bytes.
        do {
            while (decoder_.pop()) {
            }
        } while (received < kDiscardBudgetBytes && receiveChunk(&received));
        while (decoder_.pop()) {
        }
    }

private:
    // Takes in at most one chunk of what has arrived, without blocking, and only
    // when every frame taken in before has been consumed. True when bytes came.
    // Caller holds readMutex_.
    bool receiveChunk(std::size_t* total = nullptr) {
        if (gone_ || decoder_.queuedFrames() != 0) {
            return false;
        }
        std::array<std::uint8_t, kReceiveChunkBytes> chunk{};
        for (;;) {
            const ssize_t n = ::recv(fd_.get(), chunk.data(), chunk.size(), MSG_DONTWAIT);
            if (n > 0) {
                decoder_.feed(
                    std::span<const std::uint8_t>(chunk.data(), static_cast<std::size_t>(n)));
                if (decoder_.failed()) {
                    gone_ = true; // a broken stream cannot be resynchronised
                }
                if (total != nullptr) {
                    *total += static_cast<std::size_t>(n);
                }
                return true;
            }
            if (n < 0 && errno == EINTR) {
                continue;
            }
            // 0 is the end of the stream. EAGAIN only means that nothing is waiting and leaves the
            // connection usable; any other error ends it for good.
            if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
                gone_ = true;
            }
            return false;
        }
    }

    UniqueFd fd_;
    const vhid::HelloInfo hello_;
    const std::filesystem::path folder_;
    Signal cancel_;
    std::mutex lockMutex_;
    UniqueFd lockFd_; // the folder, locked; under lockMutex_
    std::mutex writeMutex_;
    std::mutex readMutex_; // guards the decoder and gone_
    vhid::FrameDecoder decoder_;
    bool gone_ = false;
};

// Watches the folder through inotify, with interrupt_ as the way out of the wait; once
// interrupted, each later call returns false.
class FolderWatcher final : public device::HidChangeWatcher {
public:
    explicit FolderWatcher(UniqueFd inotify) : inotify_(std::move(inotify)) {}

    bool waitForChange(int timeoutMs) override {
        if (waitForFd(inotify_.get(), false, interrupt_, timeoutMs) != WaitResult::Ready) {
            return false;
        }
        std::array<std::uint8_t, 4096> events{};
        // Drained until the non-blocking descriptor has nothing left, so a burst counts as one
        // change. Which files changed is not passed on, so the caller has to scan again to find
        // out.
        while (::read(inotify_.get(), events.data(), events.size()) > 0) {
        }
        return true;
    }

    void interrupt() override { interrupt_.raise(); }

private:
    UniqueFd inotify_;
    Signal interrupt_;
};

} // namespace

VhidBackend::VhidBackend(std::filesystem::path folder) : folder_(std::move(folder)) {}

// The scan and open both build the path here, so comparing the strings shows whether a socket
// still offers the same interface. A collection of 0 leaves out the collection marker.
std::string VhidBackend::pathFor(const vhid::HelloInfo& hello, const std::string& socketFile) {
    device::InterfaceMarkers markers{hello.vendorId, hello.productId, hello.interfaceNumber, {}};
    if (hello.collection != 0) {
        markers.collection = hello.collection;
    }
    return std::string(kPathPrefix) + device::formatInterfaceMarkers(markers) + "#" + socketFile;
}

// Only the first '#' behind the prefix ends the markers, so the socket file's own name may contain
// a '#'.
std::string VhidBackend::socketFileOf(const std::string& path) {
    if (path.rfind(kPathPrefix, 0) != 0) {
        return {};
    }
    const std::size_t markersEnd = path.find('#', kPathPrefix.size());
    return markersEnd == std::string::npos ? std::string{} : path.substr(markersEnd + 1);
}

std::string VhidBackend::lastProblem() const {
    std::scoped_lock lock(cacheMutex_);
    return problem_;
}

// Callers hold cacheMutex_, which guards problem_. An empty text clears the remembered problem.
void VhidBackend::noteProblem(std::string problem) {
    // Said once, not on every scan; a folder that was mended and broken again is said again.
    if (!problem.empty() && problem != problem_) {
        std::fprintf(stderr, "qv71t: %s\n", problem.c_str());
    }
    problem_ = std::move(problem);
}

// Gives two results: for a folder that does not exist, missing is true and the text is empty, so a
// caller has to test both. An empty text with missing false means that the folder may be used.
std::string VhidBackend::folderProblem(const std::filesystem::path& folder, bool& missing) {
    missing = false;
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0) {
        missing = errno == ENOENT;
        return missing ? std::string{}
                       : "virtual HID folder " + folder.string() + ": " + std::strerror(errno);
    }
    if (!S_ISDIR(info.st_mode)) {
        return "virtual HID folder " + folder.string() + " is not a folder";
    }
    if (info.st_uid != ::geteuid() && info.st_uid != 0) {
        return "virtual HID folder " + folder.string() + " belongs to another user (uid " +
               std::to_string(info.st_uid) + "); not using it";
    }
    // Whoever can write to the folder could place a socket in it, so write access for the group or
    // for others rules it out: mode 0755 passes, 0775 does not.
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        return "virtual HID folder " + folder.string() +
               " is writable by other users; not using it (chmod go-w, or use a folder of your "
               "own)";
    }
    return {};
}

// nullopt is returned only when listing the folder fails; a missing or refused folder gives an
// empty list.
std::optional<std::vector<std::string>> VhidBackend::enumeratePaths() {
    bool missing = false;
    const std::string refused = folderProblem(folder_, missing);
    if (missing) {
        std::scoped_lock lock(cacheMutex_);
        noteProblem({});
        return std::vector<std::string>{};
    }
    if (!refused.empty()) {
        std::scoped_lock lock(cacheMutex_);
        // Forgotten so that the sockets are greeted anew once the folder is accepted again.
        helloCache_.clear();
        noteProblem(refused);
        return std::vector<std::string>{}; // nothing to use here, but keep watching: it may be
                                           // mended
    }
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
            name.compare(name.size() - vhid::kInterfaceSuffix.size(), std::string::npos,
                         vhid::kInterfaceSuffix) == 0) {
            names.push_back(name);
        }
    }
    std::sort(names.begin(), names.end()); // byte order of the file names

    // Inode and change time tell whether the file is still the socket greeted before: a server
    // that removes its socket and binds it again changes them, and so does a new owner or mode.
    struct Candidate {
        std::string file;
        std::uint64_t inode = 0;
        std::int64_t changeTime = 0;
    };
    std::vector<Candidate> candidates;
    std::string problem;
    for (const std::string& name : names) {
        const std::string file = (folder_ / name).string();
        struct stat info {};
        if (::stat(file.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode)) {
            continue;
        }
        if (info.st_uid != ::geteuid() && info.st_uid != 0) {
            // Only one text is kept, so with several refused sockets the last one is reported.
            problem = "virtual HID socket " + file + " belongs to another user (uid " +
                      std::to_string(info.st_uid) + "); not using it";
            continue;
        }
        candidates.push_back(
            {file, info.st_ino,
             static_cast<std::int64_t>(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec});
    }

    // Held to the end, greetings included, since helloCache_ is looked up below and replaced in
    // the last step.
    std::scoped_lock lock(cacheMutex_);
    noteProblem(problem);
    // Built from scratch on each scan, so sockets that have gone drop out of the cache.
    std::map<std::string, CachedHello> seen;
    std::vector<std::size_t> toGreet;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        // An unchanged socket is not contacted again, even if it was silent last time.
        const auto cached = helloCache_.find(candidates[i].file);
        if (cached != helloCache_.end() && cached->second.inode == candidates[i].inode &&
            cached->second.changeTime == candidates[i].changeTime) {
            seen.insert(*cached);
        } else {
            toGreet.push_back(i);
        }
    }
    // With 70 sockets to greet the batches are 32, 32 and 6, and silent sockets cost about one
    // hello timeout per batch.
    for (std::size_t first = 0; first < toGreet.size(); first += kGreetingBatch) {
        std::vector<std::string> files;
        for (std::size_t k = first; k < toGreet.size() && k < first + kGreetingBatch; ++k) {
            files.push_back(candidates[toGreet[k]].file);
        }
        std::vector<Greeting> greetings = greetAll(files);
        for (std::size_t k = 0; k < greetings.size(); ++k) {
            const Candidate& candidate = candidates[toGreet[first + k]];
            if (greetings[k].failure == GreetFailure::NotConnected) {
                continue; // not listening (yet): try again on the next scan
            }
            CachedHello entry{
                candidate.inode, candidate.changeTime, {}, !greetings[k].hello.has_value()};
            if (greetings[k].hello) {
                entry.hello = std::move(*greetings[k].hello);
            }
            seen.insert_or_assign(candidate.file, std::move(entry));
        }
    }
    std::vector<std::string> paths;
    for (const Candidate& candidate : candidates) {
        const auto entry = seen.find(candidate.file);
        if (entry != seen.end() && !entry->second.silent) {
            paths.push_back(pathFor(entry->second.hello, candidate.file));
        }
    }
    helloCache_ = std::move(seen);
    return paths;
}

std::unique_ptr<device::HidConnection> VhidBackend::open(const std::string& path,
                                                         const device::OpenMode&) {
    const std::string file = socketFileOf(path);
    struct stat info {};
    bool missing = false;
    if (file.empty() ||
        !folderProblem(std::filesystem::path(file).parent_path(), missing).empty() || missing ||
        ::stat(file.c_str(), &info) != 0 || (info.st_uid != ::geteuid() && info.st_uid != 0)) {
        return nullptr; // the same trust as the listing
    }
    auto connected = connectAndGreet(file);
    if (!connected || pathFor(connected->hello, file) != path) {
        return nullptr; // another interface took the file's place
    }
    return std::make_unique<VhidConnection>(std::move(*connected),
                                            std::filesystem::path(file).parent_path());
}

// Looks at the file alone, without a greeting; whether the interface behind it is still the same
// is checked in open.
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
    // IN_ATTRIB covers a change of owner or mode, which can turn a refused folder or socket into a
    // usable one; the move events cover sockets renamed into or out of the folder.
    const auto mask = IN_CREATE | IN_DELETE | IN_MOVED_TO | IN_MOVED_FROM | IN_ATTRIB;
    if (::inotify_add_watch(inotify.get(), folder_.c_str(), mask) < 0) {
        return nullptr; // no folder to watch: callers fall back to polling
    }
    return std::make_unique<FolderWatcher>(std::move(inotify));
}

} // namespace qv71t::platform
