// Runs qv71t-sim as a separate process serving a temporary folder, and talks
// to it through its standard input and output (one command line, one answer line).
#pragma once

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace qv71t::device::testing {

// Starts the simulator as a child process with its standard input and output on pipes, and gives
// the tests a line-based channel to it. The constructor makes the folder, forks and waits for a
// greeting line, so a test checks ready() before anything else. After that, command() writes one
// line and takes the next line from the child as its answer; dump() builds on it and decodes hex.
// Answers carry no identifier, so they are paired with commands by order alone: one thread at a
// time may use the object. The destructor ends the child before it deletes the folder.
class SimProcess {
public:
    // `arguments` come after "--dir <folder>".
    explicit SimProcess(const std::vector<std::string>& arguments) {
        // mkdtemp replaces the X characters in place, so the path has to be a writable string.
        std::string pattern =
            (std::filesystem::temp_directory_path() / "qv71t-simproc-XXXXXX").string();
        folder_ = ::mkdtemp(pattern.data());
        int toChild[2];
        int fromChild[2];
        // Close-on-exec keeps these pipe ends out of the executed program; the dup2 copies lose
        // the flag and survive.
        if (::pipe2(toChild, O_CLOEXEC) != 0 || ::pipe2(fromChild, O_CLOEXEC) != 0) {
            return;
        }
        std::vector<std::string> argv = {QV71T_SIM_PROGRAM, "--dir", folder_.string()};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(toChild[0], STDIN_FILENO);
            ::dup2(fromChild[1], STDOUT_FILENO);
            std::vector<char*> raw;
            for (std::string& a : argv) {
                raw.push_back(a.data());
            }
            raw.push_back(nullptr);
            ::execv(raw[0], raw.data());
            ::_exit(127);
        }
        ::close(toChild[0]);
        ::close(fromChild[1]);
        input_ = toChild[1];
        output_ = fromChild[0];
        // A failed read gives an "error ..." text, which does not begin with "ready" and so leaves
        // ready_ false.
        ready_ = readLine(5000).rfind("ready", 0) == 0;
    }

    ~SimProcess() {
        // pid_ is still -1 when no child was started, and kill(-1) would signal every process this
        // user may signal.
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
        if (input_ >= 0) {
            ::close(input_);
        }
        if (output_ >= 0) {
            ::close(output_);
        }
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    bool ready() const { return ready_; }
    const std::filesystem::path& folder() const { return folder_; }

    // Sends one command line and returns its answer line ("ok ..." or "error ...").
    std::string command(const std::string& line) {
        const std::string text = line + "\n";
        if (::write(input_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
            return "error write";
        }
        return readLine(5000);
    }

    // The bytes of a memory area ("dump keymatrix" answers "ok <hex>").
    std::vector<std::uint8_t> dump(const std::string& area) {
        const std::string answer = command("dump " + area);
        std::vector<std::uint8_t> bytes;
        if (answer.rfind("ok ", 0) != 0) {
            return bytes;
        }
        // Skips "ok " and takes two digits per byte: "ok 0a1f" gives 0x0a at i = 3 and 0x1f at i =
        // 5.
        for (std::size_t i = 3; i + 1 < answer.size(); i += 2) {
            bytes.push_back(static_cast<std::uint8_t>(std::stoi(answer.substr(i, 2), nullptr, 16)));
        }
        return bytes;
    }

private:
    // Bytes read past the newline stay in buffered_ for the next call. The timeout covers each
    // poll, not the whole line.
    std::string readLine(int timeoutMs) {
        std::string line;
        for (;;) {
            const auto newline = buffered_.find('\n');
            if (newline != std::string::npos) {
                line = buffered_.substr(0, newline);
                buffered_.erase(0, newline + 1);
                return line;
            }
            pollfd p{output_, POLLIN, 0};
            if (::poll(&p, 1, timeoutMs) <= 0) {
                return "error timeout";
            }
            char chunk[65536];
            const ssize_t n = ::read(output_, chunk, sizeof chunk);
            if (n <= 0) {
                return "error closed";
            }
            buffered_.append(chunk, static_cast<std::size_t>(n));
        }
    }

    std::filesystem::path folder_;
    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    std::string buffered_;
    bool ready_ = false;
};

} // namespace qv71t::device::testing
