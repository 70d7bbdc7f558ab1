/*
 * Multiplexes a signal descriptor, standard input, a control socket and its clients in one poll
 * loop on the calling thread. Bytes from a stream collect in its own LineSource until a newline
 * completes a command; the handler then runs inline and its reply is written before the next line
 * is taken. Call blockTerminationSignals first and pass its descriptor to run, with listen in
 * between if a control socket is wanted. A quitting reply sets a flag that ends the loop.
 */
#include "platform/line_command_server.h"

#include "platform/unix_address.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <poll.h>
#include <pthread.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace qv71t::platform {

UniqueFd blockTerminationSignals(std::string& error) {
    ::signal(SIGPIPE, SIG_IGN);
    sigset_t termination;
    sigemptyset(&termination);
    sigaddset(&termination, SIGTERM);
    sigaddset(&termination, SIGINT);
    sigaddset(&termination, SIGHUP);
    // Blocking has to come first: an unblocked signal would take its normal action instead of
    // waiting for signalfd to report it.
    if (::pthread_sigmask(SIG_BLOCK, &termination, nullptr) != 0) {
        error = "cannot block signals";
        return UniqueFd();
    }
    UniqueFd fd(::signalfd(-1, &termination, SFD_CLOEXEC));
    if (!fd.valid()) {
        error = std::string("signalfd: ") + std::strerror(errno);
    }
    return fd;
}

void writeAll(int fd, std::string_view text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // This includes EAGAIN, so a non-blocking descriptor would lose the rest of the text as
        // soon as its buffer filled.
        if (n <= 0) {
            return; // the reader went away; nothing useful to do
        }
        done += static_cast<std::size_t>(n);
    }
}

LineCommandServer::~LineCommandServer() {
    clients_.clear();
    // Only a server that did listen removes the file, so a path that listen() refused is left
    // untouched.
    if (control_.valid()) {
        control_ = UniqueFd();
        ::unlink(controlPath_.c_str());
    }
}

bool LineCommandServer::listen(const std::filesystem::path& path, std::string& error) {
    sockaddr_un address{};
    const std::string text = path.string();
    if (!makeUnixAddress(text, address)) {
        error = "control socket path too long";
        return false;
    }
    struct stat existing {};
    // lstat does not follow links, so a symbolic link at the path counts as something other than a
    // socket and is refused.
    if (::lstat(text.c_str(), &existing) == 0) {
        if (!S_ISSOCK(existing.st_mode)) {
            error = text + " exists and is not a socket";
            return false;
        }
        ::unlink(text.c_str()); // left behind by an earlier run
    }
    UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!fd.valid() || ::bind(fd.get(), asGenericAddress(address), sizeof address) != 0 ||
        ::listen(fd.get(), 4) != 0) {
        error = "control socket " + text + ": " + std::strerror(errno);
        return false;
    }
    control_ = std::move(fd);
    controlPath_ = path;
    return true;
}

void LineCommandServer::run(const UniqueFd& signals) {
    LineSource input;
    bool inputOpen = true;
    while (!quit_) {
        std::vector<pollfd> fds;
        fds.push_back({signals.get(), POLLIN, 0});
        // Once input has ended it must leave the list, because poll would report the end of the
        // stream again at once on every pass.
        if (inputOpen) {
            fds.push_back({STDIN_FILENO, POLLIN, 0});
        }
        // The control socket stands before the clients, so accept runs before this pass closes any
        // client. A new client therefore cannot receive a descriptor number that is still waiting
        // in the list.
        if (control_.valid()) {
            fds.push_back({control_.get(), POLLIN, 0});
        }
        for (const auto& [fd, client] : clients_) {
            fds.push_back({fd, POLLIN, 0});
        }
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        for (const pollfd& p : fds) {
            if (p.revents == 0) {
                continue;
            }
            if (p.fd == signals.get()) {
                return; // SIGTERM, SIGINT or SIGHUP
            }
            if (p.fd == STDIN_FILENO && inputOpen) {
                inputOpen = readLines(STDIN_FILENO, input, STDOUT_FILENO);
            } else if (control_.valid() && p.fd == control_.get()) {
                // The client stays blocking, since SOCK_NONBLOCK is not inherited from the
                // listener; writeAll then waits for room instead of giving up.
                UniqueFd client(::accept4(control_.get(), nullptr, nullptr, SOCK_CLOEXEC));
                if (client.valid()) {
                    const int fd = client.get();
                    clients_.emplace(fd, std::make_pair(std::move(client), LineSource{}));
                }
            } else if (auto it = clients_.find(p.fd); it != clients_.end()) {
                if (!readLines(p.fd, it->second.second, p.fd)) {
                    clients_.erase(it);
                }
            }
            if (quit_) {
                return;
            }
        }
    }
}

bool LineCommandServer::readLines(int fd, LineSource& source, int replyFd) {
    char buffer[65536];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) {
        return true;
    }
    if (n <= 0) {
        return false;
    }
    // A read may end in the middle of a line; the remainder stays in pending until a later read
    // brings its newline.
    source.pending.append(buffer, static_cast<std::size_t>(n));
    std::size_t newline;
    while ((newline = source.pending.find('\n')) != std::string::npos) {
        std::string line = source.pending.substr(0, newline);
        source.pending.erase(0, newline + 1);
        // The text before this newline is just the tail of a line whose start was discarded, so it
        // must not reach the handler.
        if (source.overlong) {
            source.overlong = false;
            writeAll(replyFd, "error line too long\n");
            continue;
        }
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.find_first_not_of(" \t") == std::string::npos) {
            continue;
        }
        const Reply reply = handler_(line);
        writeAll(replyFd, reply.text);
        if (reply.quit) {
            quit_ = true;
            return true;
        }
    }
    // Only an unfinished line is left here. With a limit of 1048576 bytes, a remainder of exactly
    // that size is kept and one byte more is discarded; the flag lasts until the newline, so the
    // line gets one error however often it was cleared.
    if (source.pending.size() > kMaxLine) {
        source.pending.clear();
        source.overlong = true;
    }
    return true;
}

} // namespace qv71t::platform
