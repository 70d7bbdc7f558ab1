// Serves text commands, one per line, from standard input and from the clients
// of a Unix control socket, until a command asks to quit or a termination
// signal (SIGTERM, SIGINT, SIGHUP) arrives. Each reply goes back on the stream
// the command came from (standard output for standard input).
#pragma once

#include "platform/unique_fd.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace qv71t::platform {

// Blocks the termination signals in the calling thread (threads started later
// inherit the mask, so none of them is interrupted) and returns a descriptor
// that becomes readable when one arrives; invalid with `error` set on failure.
// Also ignores SIGPIPE: a reader that went away is not a reason to end.
UniqueFd blockTerminationSignals(std::string& error);

// Writes all of `text` (retrying after interruptions); a reader that went away
// loses the rest.
void writeAll(int fd, std::string_view text);

class LineCommandServer {
public:
    struct Reply {
        std::string text;
        bool quit = false;
    };
    using Handler = std::function<Reply(const std::string& line)>;

    // A line longer than this is dropped with "error line too long".
    static constexpr std::size_t kMaxLine = std::size_t{1} << 20;

    explicit LineCommandServer(Handler handler) : handler_(std::move(handler)) {}
    ~LineCommandServer(); // closes the clients and removes the control socket
    LineCommandServer(const LineCommandServer&) = delete;
    LineCommandServer& operator=(const LineCommandServer&) = delete;

    // Listens on a Unix socket at `path`; a socket left there by an earlier run
    // is replaced, anything else at that path is refused.
    bool listen(const std::filesystem::path& path, std::string& error);
    // Serves until a command quits or `signals` becomes readable. At the end of
    // standard input the server goes on serving the control socket.
    void run(const UniqueFd& signals);

private:
    struct LineSource {
        std::string pending;
        bool overlong = false;
    };
    // Reads what is there and answers each whole line on `replyFd`; false at
    // the end of the stream.
    bool readLines(int fd, LineSource& source, int replyFd);

    Handler handler_;
    UniqueFd control_;
    std::filesystem::path controlPath_;
    std::map<int, std::pair<UniqueFd, LineSource>> clients_;
    bool quit_ = false;
};

} // namespace qv71t::platform
