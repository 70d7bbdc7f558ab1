/*
 * Runs virtual HID interfaces as listening Unix stream sockets in one folder, with a single I/O
 * thread that polls the listeners, the accepted connections and an eventfd. Calls from other
 * threads become numbered commands in a queue guarded by a mutex; the eventfd wakes the I/O
 * thread, which carries them out in order and keeps delayed reports in a timer map. Bytes from a
 * host pass through a per-connection decoder, and each whole frame goes to the frame handler on
 * the I/O thread, whose immediate replies bypass the queue. Sockets and connections belong to that
 * thread while it runs, so they need no lock. The public class only forwards to the loop and stops
 * it on destruction.
 */
#include "platform/vhid/vhid_device_server.h"

#include "platform/unix_address.h"

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <optional>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace qv71t::platform::vhid {
namespace {

using Clock = std::chrono::steady_clock;

// A host that stops reading is dropped once this much waits for it.
constexpr std::size_t kMaxPendingOutput = 4u << 20;
// Upper bound of one receive per connection and poll round; what is left in the socket makes the
// next poll return at once, so a busy host cannot hold up the others.
constexpr std::size_t kReadChunk = 65536;

// Call this before any cleanup: close() and unlink() may overwrite errno.
std::string errnoText(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

// True when something accepts connections at `path`.
bool someoneListens(const std::filesystem::path& path) {
    sockaddr_un address{};
    if (!makeUnixAddress(path.string(), address)) {
        return false;
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    // A socket file whose owner has exited refuses the connection, so success means a live server.
    // The probe shows up there as a connection that closes at once.
    const bool connected = ::connect(fd, asGenericAddress(address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

} // namespace

// One index names the same interface in interfaces_, in listeners_ and in each connection's
// interfaceIndex. stop() has to come before destruction, because destroying a std::thread that is
// still joinable ends the program.
class DeviceServer::Loop {
public:
    // Members are initialised in declaration order, so interfaces_ already holds the moved list
    // when listeners_ takes its size from it; the parameter is empty by then.
    Loop(std::filesystem::path folder, std::vector<InterfaceSpec> interfaces, FrameHandler onFrame,
         std::atomic<std::size_t>& connectionCount)
        : folder_(std::move(folder)), interfaces_(std::move(interfaces)),
          onFrame_(std::move(onFrame)), connectionCount_(connectionCount),
          listeners_(interfaces_.size()),
          // Created here, before any other thread can post, so it never changes later.
          wakeFd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

    ~Loop() {
        if (wakeFd_ >= 0) {
            ::close(wakeFd_);
        }
    }

    // Checks every interface before creating any file, so a bad spec leaves the folder untouched.
    // With `present` false the thread runs without sockets until setPresent(true). Do not call it
    // while the thread runs: assigning to a joinable std::thread ends the program.
    bool start(bool present, std::string* error) {
        for (const InterfaceSpec& spec : interfaces_) {
            // The suffix is what hosts look for when they list the folder, and refusing a slash
            // keeps the socket directly inside it.
            if (!spec.fileName.ends_with(kInterfaceSuffix) ||
                spec.fileName.find('/') != std::string::npos) {
                return fail(error, "interface file name must end in .sock: " + spec.fileName);
            }
            if (makeHelloLine(spec.hello).empty()) {
                return fail(error, "hello line of " + spec.fileName + " is too long");
            }
        }
        if (wakeFd_ < 0) {
            return fail(error, errnoText("eventfd"));
        }
        if (present) {
            std::string message;
            if (!createSockets(message)) {
                // Rolls back the sockets made before the one that failed; the thread does not
                // exist yet, so this thread may touch listeners_.
                removeSockets();
                return fail(error, message);
            }
        }
        thread_ = std::thread([this] { run(); });
        return true;
    }

    // May be called again: after the join the thread is no longer joinable, and removeSockets()
    // skips listeners that are already closed. Must not be called from the frame handler, since
    // the I/O thread would then try to join itself.
    void stop() {
        if (!thread_.joinable()) {
            removeSockets();
            return;
        }
        post(Command{.kind = Command::Kind::Stop});
        thread_.join();
    }

    // Returns before the change is made. A caller that needs the outcome calls flush() and then
    // looks at lastError().
    void setPresent(bool present) {
        post(Command{.kind = Command::Kind::Present, .present = present});
    }

    void sendTo(ConnectionId to, std::vector<std::uint8_t> report,
                std::chrono::milliseconds delay) {
        // Only this loop's own thread may touch connections_ directly. Comparing with `this` sends
        // a handler that runs on another server's thread through the queue. A direct reply goes
        // out ahead of commands still waiting there.
        if (runningLoop == this && delay.count() <= 0) {
            sendFrame(to, report); // a reply from the frame handler: no trip through the queue
            return;
        }
        post(Command{.kind = Command::Kind::Send,
                     .to = to,
                     .bytes = std::move(report),
                     .due = Clock::now() + delay});
    }

    void broadcast(std::size_t interfaceIndex, std::vector<std::uint8_t> report,
                   std::chrono::milliseconds delay) {
        if (runningLoop == this && delay.count() <= 0) {
            broadcastFrame(interfaceIndex, report);
            return;
        }
        post(Command{.kind = Command::Kind::Broadcast,
                     .interfaceIndex = interfaceIndex,
                     .bytes = std::move(report),
                     .due = Clock::now() + delay});
    }

    // Waits until every command posted so far has been carried out. For a report with a delay that
    // means placed in timers_, not sent. Calling it from the frame handler would block the very
    // thread it waits for.
    void flush() {
        std::unique_lock lock(mutex_);
        if (!thread_.joinable()) {
            return;
        }
        // With postedSeq_ at 7 and doneSeq_ at 5, this waits until doneSeq_ reaches 7 or more;
        // commands posted later do not prolong the wait.
        const std::uint64_t target = postedSeq_;
        wake();
        // finished_ releases the caller when the loop has ended, for instance after a poll error,
        // and doneSeq_ will not advance any more.
        done_.wait(lock, [&] { return doneSeq_ >= target || finished_; });
    }

    // Needs no lock, as folder_ and interfaces_ are const; an index out of range gives an empty
    // path.
    std::filesystem::path socketPath(std::size_t index) const {
        return index < interfaces_.size() ? folder_ / interfaces_[index].fileName
                                          : std::filesystem::path{};
    }

    std::string lastError() const {
        std::scoped_lock lock(mutex_);
        return lastError_;
    }

private:
    struct Command {
        enum class Kind { Present, Send, Broadcast, Stop };
        Kind kind = Kind::Send;
        bool present = false;
        ConnectionId to = 0;
        std::size_t interfaceIndex = 0;
        std::vector<std::uint8_t> bytes{};
        Clock::time_point due{};
        // Assigned by post(), counting from 1, so that 0 can mean "no command" in drainCommands().
        std::uint64_t seq = 0;
    };
    // The device and inode numbers identify the socket file this listener created, so that
    // removeSockets() can tell it from a later file of the same name.
    struct Listener {
        int fd = -1;
        dev_t device = 0;
        ino_t inode = 0;
    };
    // A report waiting for its time: to one connection, or to every
    // connection of an interface that is open when it is due.
    struct Timed {
        bool toAll = false;
        ConnectionId to = 0;
        std::size_t interfaceIndex = 0;
        std::vector<std::uint8_t> bytes;
    };
    struct Connection {
        int fd = -1;
        std::size_t interfaceIndex = 0;
        FrameDecoder decoder;
        std::vector<std::uint8_t> out;
        // Bytes of `out` before this offset are already sent: with 100 bytes in `out` and an
        // offset of 60, 40 still wait.
        std::size_t outOffset = 0;
    };

    static bool fail(std::string* error, const std::string& message) {
        if (error) {
            *error = message;
        }
        return false;
    }

    // Numbering and queueing under one lock keeps the queue in sequence order, which lets flush()
    // wait for a single number. The wake comes after the unlock, so the I/O thread does not wake
    // only to wait for the mutex.
    void post(Command command) {
        {
            std::scoped_lock lock(mutex_);
            command.seq = ++postedSeq_;
            commands_.push_back(std::move(command));
        }
        wake();
    }

    void wake() {
        const std::uint64_t one = 1;
        // The eventfd adds up writes, so three posts may cost a single wake-up and one read clears
        // them all. The result can be ignored: a write refused because the counter is full leaves
        // the descriptor readable anyway.
        [[maybe_unused]] const ssize_t n = ::write(wakeFd_, &one, sizeof one);
    }

    // ---- everything below runs on the I/O thread (or before it starts) ----

    // The loop whose I/O thread this is, if any.
    static thread_local const Loop* runningLoop;

    bool createSockets(std::string& error) {
        for (std::size_t i = 0; i < interfaces_.size(); ++i) {
            // Listeners that are already open are skipped, so asking for presence twice changes
            // nothing.
            if (listeners_[i].fd < 0 && !createSocket(i, error)) {
                return false;
            }
        }
        return true;
    }

    // Binds and listens under a temporary name, then renames the file into place, so that a host
    // never finds a socket at the final path that does not accept yet. The temporary name does not
    // end in the interface suffix, so listings pass over it.
    bool createSocket(std::size_t index, std::string& error) {
        const std::filesystem::path path = socketPath(index);
        const std::filesystem::path temporary =
            folder_ / ("." + interfaces_[index].fileName + ".tmp" + std::to_string(::getpid()));
        sockaddr_un address{};
        sockaddr_un finalAddress{};
        // The temporary path is the longer one and sets the real limit. With "kbd.sock" and
        // process id 1234 it is ".kbd.sock.tmp1234", 9 bytes more, so of the 107 bytes that fit,
        // 98 remain for the final path.
        if (!makeUnixAddress(temporary.string(), address) ||
            !makeUnixAddress(path.string(), finalAddress)) {
            error = "socket path too long: " + path.string();
            return false;
        }
        struct stat existing {};
        // lstat() does not follow a symbolic link, so a link at this path counts as "not a socket"
        // and is refused, wherever it points.
        if (::lstat(path.c_str(), &existing) == 0) {
            if (!S_ISSOCK(existing.st_mode)) {
                error = path.string() + " exists and is not a socket";
                return false;
            }
            if (someoneListens(path)) {
                error = path.string() + " is already served by another device";
                return false;
            }
            ::unlink(path.c_str()); // left behind by a device that died
        }
        ::unlink(temporary.c_str());
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            error = errnoText("socket");
            return false;
        }
        if (::bind(fd, asGenericAddress(address), sizeof address) != 0 || ::listen(fd, 16) != 0) {
            error = errnoText("bind/listen " + temporary.string());
            ::close(fd);
            ::unlink(temporary.c_str());
            return false;
        }
        struct stat created {};
        // rename() keeps the inode, so the numbers read here stay valid for recognising the file
        // later.
        if (::rename(temporary.c_str(), path.c_str()) != 0 ||
            ::lstat(path.c_str(), &created) != 0) {
            error = errnoText("rename to " + path.string());
            ::close(fd);
            ::unlink(temporary.c_str());
            return false;
        }
        listeners_[index] = Listener{fd, created.st_dev, created.st_ino};
        return true;
    }

    void removeSockets() {
        for (std::size_t i = 0; i < listeners_.size(); ++i) {
            Listener& listener = listeners_[i];
            if (listener.fd < 0) {
                continue;
            }
            // Remove the file only if it is still ours.
            const std::filesystem::path path = socketPath(i);
            struct stat current {};
            // If another process has since put its own socket at this path, the inode differs and
            // that file stays.
            if (::lstat(path.c_str(), &current) == 0 && current.st_dev == listener.device &&
                current.st_ino == listener.inode) {
                ::unlink(path.c_str());
            }
            ::close(listener.fd);
            listener = Listener{};
        }
    }

    // An unknown id does nothing, and callers rely on that, because a connection may be closed
    // earlier in the same poll round. Delayed reports for it stay in timers_ and are dropped when
    // due, as queueOutput() no longer finds the id.
    void closeConnection(ConnectionId id) {
        const auto it = connections_.find(id);
        if (it == connections_.end()) {
            return;
        }
        ::close(it->second.fd);
        connections_.erase(it);
        connectionCount_ = connections_.size();
    }

    void closeAllConnections() {
        for (auto& [id, connection] : connections_) {
            ::close(connection.fd);
        }
        connections_.clear();
        // Delayed broadcasts go too; otherwise a report from before the removal could reach hosts
        // that connect after the interfaces return.
        timers_.clear();
        connectionCount_ = 0;
    }

    void setPresentNow(bool present) {
        if (present) {
            std::string error;
            if (!createSockets(error)) {
                // drainCommands() runs commands without holding mutex_, so it can be taken here.
                std::scoped_lock lock(mutex_);
                lastError_ = error;
            }
        } else {
            // The listeners go first, so a host that reconnects as soon as it is hung up on finds
            // no socket to connect to.
            removeSockets();
            closeAllConnections();
        }
    }

    // Appends to the connection's output and writes what the socket takes now.
    void queueOutput(ConnectionId id, std::span<const std::uint8_t> bytes) {
        const auto it = connections_.find(id);
        if (it == connections_.end()) {
            return;
        }
        Connection& connection = it->second;
        connection.out.insert(connection.out.end(), bytes.begin(), bytes.end());
        // Only unsent bytes count. The whole connection is closed because leaving out part of the
        // output would break the frame boundaries for the host.
        if (connection.out.size() - connection.outOffset > kMaxPendingOutput) {
            closeConnection(id);
            return;
        }
        flushOutput(id);
    }

    // Sends until the buffer is empty or the socket is full. In the latter case the rest stays in
    // `out`, and run() asks poll for POLLOUT until it is gone. May close the connection, so
    // callers must not keep a reference to it across this call.
    void flushOutput(ConnectionId id) {
        const auto it = connections_.find(id);
        if (it == connections_.end()) {
            return;
        }
        Connection& connection = it->second;
        while (connection.outOffset < connection.out.size()) {
            const ssize_t n = ::send(connection.fd, connection.out.data() + connection.outOffset,
                                     connection.out.size() - connection.outOffset, MSG_NOSIGNAL);
            if (n > 0) {
                connection.outOffset += static_cast<std::size_t>(n);
                continue;
            }
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
                if (errno == EINTR) {
                    continue;
                }
                return;
            }
            closeConnection(id);
            return;
        }
        connection.out.clear();
        connection.outOffset = 0;
    }

    void sendFrame(ConnectionId id, std::span<const std::uint8_t> report) {
        const std::vector<std::uint8_t> frame = encodeFrame(report);
        // An empty result means the report could not be encoded; it is dropped and the connection
        // stays open.
        if (!frame.empty()) {
            queueOutput(id, frame);
        }
    }

    void broadcastFrame(std::size_t interfaceIndex, std::span<const std::uint8_t> report) {
        // The ids are collected first because sendFrame() may close a connection and erase it from
        // connections_, which would invalidate the iterator of a loop over the map.
        std::vector<ConnectionId> targets;
        for (const auto& [id, connection] : connections_) {
            if (connection.interfaceIndex == interfaceIndex) {
                targets.push_back(id);
            }
        }
        for (ConnectionId id : targets) {
            sendFrame(id, report);
        }
    }

    void deliver(const Timed& timed) {
        if (timed.toAll) {
            broadcastFrame(timed.interfaceIndex, timed.bytes);
        } else {
            sendFrame(timed.to, timed.bytes);
        }
    }

    void acceptAll(std::size_t index) {
        // Takes every waiting connection, until accept4() reports that none is left or fails.
        while (listeners_[index].fd >= 0) {
            const int fd =
                ::accept4(listeners_[index].fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0) {
                return; // EAGAIN or a transient error: poll again
            }
            // Ids only count up and are not reused, unlike descriptors, so a delayed report cannot
            // reach a newer connection that happens to get the same descriptor number.
            const ConnectionId id = nextConnectionId_++;
            Connection connection;
            connection.fd = fd;
            connection.interfaceIndex = index;
            connections_.emplace(id, std::move(connection));
            connectionCount_ = connections_.size();
            const std::string hello = makeHelloLine(interfaces_[index].hello);
            // Queued before anything else can be, so the hello line precedes all frames on the
            // stream.
            queueOutput(id, std::span<const std::uint8_t>(
                                reinterpret_cast<const std::uint8_t*>(hello.data()), hello.size()));
        }
    }

    void readFrom(ConnectionId id) {
        auto it = connections_.find(id);
        if (it == connections_.end()) {
            return;
        }
        readBuffer_.resize(kReadChunk);
        const ssize_t n = ::recv(it->second.fd, readBuffer_.data(), readBuffer_.size(), 0);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
            return;
        }
        if (n <= 0) {
            closeConnection(id); // the host closed or the socket broke
            return;
        }
        it->second.decoder.feed(
            std::span<const std::uint8_t>(readBuffer_).first(static_cast<std::size_t>(n)));
        if (it->second.decoder.failed()) {
            closeConnection(id); // a broken length prefix: the stream cannot be trusted
            return;
        }
        const std::size_t index = it->second.interfaceIndex;
        // The frames are moved out before the handler runs: a reply from it may close this
        // connection and destroy the decoder with it. Frames already taken out are still handed
        // over after that.
        std::vector<std::vector<std::uint8_t>> frames;
        while (auto frame = it->second.decoder.pop()) {
            frames.push_back(std::move(*frame));
        }
        for (auto& frame : frames) {
            onFrame_(index, id, std::move(frame));
        }
    }

    // Returns false when asked to stop.
    bool drainCommands() {
        std::deque<Command> commands;
        {
            // Swapping the queue out keeps the lock short and lets commands run unlocked, so other
            // threads can go on posting meanwhile.
            std::scoped_lock lock(mutex_);
            commands.swap(commands_);
        }
        std::uint64_t lastSeq = 0;
        bool keepRunning = true;
        for (Command& command : commands) {
            lastSeq = command.seq;
            switch (command.kind) {
            case Command::Kind::Present:
                setPresentNow(command.present);
                break;
            case Command::Kind::Send:
            case Command::Kind::Broadcast: {
                Timed timed{command.kind == Command::Kind::Broadcast, command.to,
                            command.interfaceIndex, std::move(command.bytes)};
                // A delay of zero is due by now and goes out at once, ahead of timers that have
                // also fallen due, since those are delivered after this function returns.
                if (command.due <= Clock::now()) {
                    deliver(timed);
                } else {
                    timers_.emplace(command.due, std::move(timed));
                }
                break;
            }
            case Command::Kind::Stop:
                // The rest of this batch is still carried out; the loop ends once the function
                // returns.
                keepRunning = false;
                break;
            }
        }
        // Published once for the whole batch and only after its last command, so flush() does not
        // return while work it waits for is half done.
        if (lastSeq != 0) {
            std::scoped_lock lock(mutex_);
            doneSeq_ = lastSeq;
            done_.notify_all();
        }
        return keepRunning;
    }

    void deliverDueTimers() {
        // Read once, so the pass has a fixed end; reports that fall due meanwhile go out in the
        // next round. Reports with the same due time keep the order in which they were added.
        const Clock::time_point now = Clock::now();
        while (!timers_.empty() && timers_.begin()->first <= now) {
            const auto first = timers_.begin();
            const Timed due = std::move(first->second);
            timers_.erase(first);
            deliver(due);
        }
    }

    // The map is sorted by due time, so its first entry decides. Without timers, -1 lets poll wait
    // until a socket or the eventfd has something.
    int pollTimeoutMs() const {
        if (timers_.empty()) {
            return -1;
        }
        const auto wait = timers_.begin()->first - Clock::now();
        if (wait <= Clock::duration::zero()) {
            return 0;
        }
        // Round up so that the timer is due when poll returns.
        return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(wait).count());
    }

    // The I/O thread. Commands run before the poll list is built, so the list reflects interfaces
    // just added or removed. Events are matched to connections by id rather than by descriptor,
    // because handling one event may close a connection that has a later entry.
    void run() {
        runningLoop = this;
        std::vector<pollfd> fds;
        std::vector<std::pair<int, ConnectionId>>
            owners; // per pollfd: -1 wake, -2 - listener, or connection
        while (drainCommands()) {
            deliverDueTimers();
            fds.clear();
            owners.clear();
            fds.push_back({wakeFd_, POLLIN, 0});
            owners.emplace_back(-1, 0);
            for (std::size_t i = 0; i < listeners_.size(); ++i) {
                if (listeners_[i].fd >= 0) {
                    fds.push_back({listeners_[i].fd, POLLIN, 0});
                    // Interface 0 is stored as -2 and interface 3 as -5; -2 - (-5) gives 3 back
                    // when the event is handled.
                    owners.emplace_back(-2 - static_cast<int>(i), 0);
                }
            }
            for (const auto& [id, connection] : connections_) {
                // POLLOUT is requested only while output waits; an idle socket is nearly always
                // writable and would make poll return continuously.
                const bool pending = connection.outOffset < connection.out.size();
                fds.push_back(
                    {connection.fd, static_cast<short>(POLLIN | (pending ? POLLOUT : 0)), 0});
                owners.emplace_back(0, id);
            }
            const int ready = ::poll(fds.data(), fds.size(), pollTimeoutMs());
            if (ready < 0) {
                if (errno == EINTR) {
                    continue;
                }
                std::scoped_lock lock(mutex_);
                lastError_ = errnoText("poll");
                break;
            }
            for (std::size_t k = 0; k < fds.size(); ++k) {
                if (fds[k].revents == 0) {
                    continue;
                }
                const auto [kind, id] = owners[k];
                if (kind == -1) {
                    std::uint64_t count = 0;
                    // Clears the counter before the next drainCommands(). A command is queued
                    // before its wake, so one whose wake is consumed here is already in the queue,
                    // and a later wake makes the next poll return.
                    [[maybe_unused]] const ssize_t n = ::read(wakeFd_, &count, sizeof count);
                } else if (kind <= -2) {
                    acceptAll(static_cast<std::size_t>(-2 - kind));
                } else {
                    if (fds[k].revents & POLLOUT) {
                        flushOutput(id);
                    }
                    // A hang-up or error is handled by reading too: recv() then reports the end or
                    // the error, and readFrom() closes the connection.
                    if (fds[k].revents & (POLLIN | POLLHUP | POLLERR)) {
                        readFrom(id);
                    }
                }
            }
        }
        closeAllConnections();
        removeSockets();
        std::scoped_lock lock(mutex_);
        // Set after the sockets are gone, so a flush() released by it finds the cleanup done.
        finished_ = true;
        done_.notify_all();
    }

    const std::filesystem::path folder_;
    const std::vector<InterfaceSpec> interfaces_;
    const FrameHandler onFrame_;
    // Refers to the counter in the owning DeviceServer; being atomic, it can be read from other
    // threads without mutex_.
    std::atomic<std::size_t>& connectionCount_;
    std::thread thread_;

    // Shared with other threads, under mutex_.
    mutable std::mutex mutex_;
    std::condition_variable done_;
    std::deque<Command> commands_;
    std::uint64_t postedSeq_ = 0;
    std::uint64_t doneSeq_ = 0;
    bool finished_ = false;
    std::string lastError_;

    // I/O thread only (and start() before the thread exists).
    std::vector<Listener> listeners_;
    const int wakeFd_;
    std::map<ConnectionId, Connection> connections_;
    // Keyed by due time; a multimap, because several reports may share one.
    std::multimap<Clock::time_point, Timed> timers_;
    ConnectionId nextConnectionId_ = 1;
    std::vector<std::uint8_t> readBuffer_;
};

// Null in every thread until run() sets it, so calls from other threads take the queue.
thread_local const DeviceServer::Loop* DeviceServer::Loop::runningLoop = nullptr;

DeviceServer::DeviceServer(std::filesystem::path folder, std::vector<InterfaceSpec> interfaces,
                           FrameHandler onFrame)
    : loop_(std::make_unique<Loop>(std::move(folder), std::move(interfaces), std::move(onFrame),
                                   connectionCount_)) {}

DeviceServer::~DeviceServer() {
    stop();
}

bool DeviceServer::start(bool present, std::string* error) {
    return loop_->start(present, error);
}

void DeviceServer::stop() {
    loop_->stop();
}

void DeviceServer::setPresent(bool present) {
    loop_->setPresent(present);
}

void DeviceServer::sendTo(ConnectionId to, std::vector<std::uint8_t> report,
                          std::chrono::milliseconds delay) {
    loop_->sendTo(to, std::move(report), delay);
}

void DeviceServer::broadcast(std::size_t interfaceIndex, std::vector<std::uint8_t> report,
                             std::chrono::milliseconds delay) {
    loop_->broadcast(interfaceIndex, std::move(report), delay);
}

void DeviceServer::flush() {
    loop_->flush();
}

std::filesystem::path DeviceServer::socketPath(std::size_t interfaceIndex) const {
    return loop_->socketPath(interfaceIndex);
}

std::string DeviceServer::lastError() const {
    return loop_->lastError();
}

} // namespace qv71t::platform::vhid
