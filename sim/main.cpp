// qv71t-sim: a simulated keyboard served over virtual HID sockets, driven at
// run time by line commands on standard input or a control socket.
#include "sim/control_commands.h"
#include "sim/sim_keyboard.h"
#include "sim/sim_options.h"
#include "sim/vhid_server.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <poll.h>
#include <signal.h>
#include <string>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace qv71t::sim;

// A command line longer than this (a hex dump of the largest area is 64 KiB) is dropped.
constexpr std::size_t kMaxLine = 1u << 20;

void writeAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return; // the reader went away; nothing useful to do
        }
        done += static_cast<std::size_t>(n);
    }
}

// Line assembly for one input stream.
struct LineSource {
    int fd = -1;
    std::string pending;
    bool overlong = false;
};

int listenControlSocket(const std::filesystem::path& path, std::string& error) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string text = path.string();
    if (text.size() >= sizeof address.sun_path) {
        error = "control socket path too long";
        return -1;
    }
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    struct stat existing {};
    if (::lstat(text.c_str(), &existing) == 0) {
        if (!S_ISSOCK(existing.st_mode)) {
            error = text + " exists and is not a socket";
            return -1;
        }
        ::unlink(text.c_str()); // left behind by an earlier run
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, 4) != 0) {
        error = "control socket " + text + ": " + std::strerror(errno);
        if (fd >= 0) {
            ::close(fd);
        }
        return -1;
    }
    return fd;
}

class Program {
public:
    Program(const ProgramOptions& options) : options_(options), keyboard_(options.keyboard) {}

    int run() {
        for (const SimFault& fault : options_.faults) {
            keyboard_.addFault(fault);
        }
        keyboard_.setSilent(options_.silent);
        keyboard_.setReplyDelay(options_.replyDelay);
        if (options_.startUnplugged) {
            keyboard_.unplug();
        }
        if (!options_.logFile.empty() && !openLog()) {
            return 1;
        }
        std::string error;
        server_ = std::make_unique<VhidServer>(keyboard_, options_.folder, options_.name);
        if (!server_->start(&error)) {
            std::cerr << "qv71t-sim: " << error << "\n";
            return 1;
        }
        if (!options_.controlSocket.empty()) {
            controlFd_ = listenControlSocket(options_.controlSocket, error);
            if (controlFd_ < 0) {
                std::cerr << "qv71t-sim: " << error << "\n";
                return 1;
            }
        }
        writeAll(STDOUT_FILENO, "ready " + options_.folder.string() + "\n");
        loop();
        shutdown();
        return 0;
    }

    ~Program() { shutdown(); }

    int signalFd = -1;

private:
    bool openLog() {
        log_.open(options_.logFile, std::ios::app);
        if (!log_) {
            std::cerr << "qv71t-sim: cannot open log file " << options_.logFile << "\n";
            return false;
        }
        const auto start = std::chrono::steady_clock::now();
        keyboard_.addTrafficListener([this, start](const TrafficEntry& entry) {
            const auto ms =
                std::chrono::duration_cast<std::chrono::milliseconds>(entry.time - start);
            std::scoped_lock lock(logMutex_);
            log_ << ms.count() << " " << formatTrafficEntry(entry) << "\n";
            log_.flush();
        });
        return true;
    }

    void loop() {
        LineSource input{STDIN_FILENO, {}, false};
        bool inputOpen = true;
        while (!quit_) {
            std::vector<pollfd> fds;
            fds.push_back({signalFd, POLLIN, 0});
            if (inputOpen) {
                fds.push_back({STDIN_FILENO, POLLIN, 0});
            }
            if (controlFd_ >= 0) {
                fds.push_back({controlFd_, POLLIN, 0});
            }
            for (const auto& [fd, source] : clients_) {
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
                if (p.fd == signalFd) {
                    return; // SIGTERM or SIGINT
                }
                if (p.fd == STDIN_FILENO && inputOpen) {
                    // At the end of input the simulator keeps serving until a signal.
                    inputOpen = readLines(input, STDOUT_FILENO);
                } else if (p.fd == controlFd_) {
                    const int client = ::accept4(controlFd_, nullptr, nullptr, SOCK_CLOEXEC);
                    if (client >= 0) {
                        clients_[client] = LineSource{client, {}, false};
                    }
                } else if (auto it = clients_.find(p.fd); it != clients_.end()) {
                    if (!readLines(it->second, p.fd)) {
                        ::close(p.fd);
                        clients_.erase(it);
                    }
                }
                if (quit_) {
                    return;
                }
            }
        }
    }

    // Reads what is available and answers every complete line on `replyFd`.
    // False at the end of the stream.
    bool readLines(LineSource& source, int replyFd) {
        char buffer[65536];
        const ssize_t n = ::read(source.fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            return true;
        }
        if (n <= 0) {
            return false;
        }
        source.pending.append(buffer, static_cast<std::size_t>(n));
        std::size_t newline;
        while ((newline = source.pending.find('\n')) != std::string::npos) {
            std::string line = source.pending.substr(0, newline);
            source.pending.erase(0, newline + 1);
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
            const ControlReply reply = runControlCommand(keyboard_, server_.get(), line);
            writeAll(replyFd, reply.text);
            if (reply.quit) {
                quit_ = true;
                return true;
            }
        }
        if (source.pending.size() > kMaxLine) {
            source.pending.clear();
            source.overlong = true;
        }
        return true;
    }

    void shutdown() {
        if (server_) {
            server_->stop();
            server_.reset();
        }
        for (const auto& [fd, source] : clients_) {
            ::close(fd);
        }
        clients_.clear();
        if (controlFd_ >= 0) {
            ::close(controlFd_);
            controlFd_ = -1;
            ::unlink(options_.controlSocket.c_str());
        }
    }

    const ProgramOptions& options_;
    SimKeyboard keyboard_;
    std::unique_ptr<VhidServer> server_;
    int controlFd_ = -1;
    std::map<int, LineSource> clients_;
    bool quit_ = false;
    std::mutex logMutex_;
    std::ofstream log_;
};

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const ParseResult parsed = parseProgramOptions(args);
    if (!parsed.options) {
        std::cerr << "qv71t-sim: " << parsed.error << "\n";
        return 2;
    }
    if (parsed.options->help) {
        std::cout << programUsage();
        return 0;
    }

    // Termination signals are taken as events of the main loop; every thread
    // started later inherits the blocked mask, so none of them is interrupted.
    ::signal(SIGPIPE, SIG_IGN);
    sigset_t termination;
    sigemptyset(&termination);
    sigaddset(&termination, SIGTERM);
    sigaddset(&termination, SIGINT);
    sigaddset(&termination, SIGHUP);
    if (::pthread_sigmask(SIG_BLOCK, &termination, nullptr) != 0) {
        std::cerr << "qv71t-sim: cannot block signals\n";
        return 1;
    }
    const int signalFd = ::signalfd(-1, &termination, SFD_CLOEXEC);
    if (signalFd < 0) {
        std::cerr << "qv71t-sim: signalfd: " << std::strerror(errno) << "\n";
        return 1;
    }

    int status = 0;
    {
        Program program(*parsed.options);
        program.signalFd = signalFd;
        status = program.run();
    }
    ::close(signalFd);
    return status;
}
