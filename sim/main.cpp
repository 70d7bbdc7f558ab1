// qv71t-sim: a simulated keyboard served over virtual HID sockets, driven at
// run time by line commands on standard input or a control socket.
#include "platform/line_command_server.h"
#include "sim/control_commands.h"
#include "sim/sim_keyboard.h"
#include "sim/sim_options.h"
#include "sim/vhid_server.h"

#include <chrono>
#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace qv71t::sim;
using qv71t::platform::LineCommandServer;

// Owns the keyboard, the socket server and the command loop. Member order matters: the command
// handler uses keyboard_ and server_, so both are declared before commands_ and outlive it.
class Program {
public:
    explicit Program(const ProgramOptions& options)
        : options_(options), keyboard_(options.keyboard),
          commands_([this](const std::string& line) {
              // server_ is read afresh for each line, because it is still null when this handler
              // is created.
              const ControlReply reply = runControlCommand(keyboard_, server_.get(), line);
              return LineCommandServer::Reply{reply.text, reply.quit};
          }) {}

    ~Program() {
        // Stopped while the other members still exist: the traffic listener writes to log_ under
        // logMutex_, and both are destroyed before server_ and keyboard_. The pointer is null if
        // run() gave up before creating the server.
        if (server_) {
            server_->stop();
        }
    }

    int run(const qv71t::platform::UniqueFd& signals) {
        // Faults, silence, delay, plug state and the log are set up before the server starts, so
        // they already apply to the first frame a host sends.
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
        server_ = std::make_unique<VhidServer>(keyboard_, options_.folder, options_.name,
                                               options_.replies);
        if (!server_->start(&error)) {
            std::cerr << "qv71t-sim: " << error << "\n";
            return 1;
        }
        if (!options_.controlSocket.empty() && !commands_.listen(options_.controlSocket, error)) {
            std::cerr << "qv71t-sim: " << error << "\n";
            return 1;
        }
        // Printed only once the sockets are listening, so a script that waits for this line can
        // connect straight away.
        qv71t::platform::writeAll(STDOUT_FILENO, "ready " + options_.folder.string() + "\n");
        commands_.run(signals);
        return 0;
    }

private:
    bool openLog() {
        log_.open(options_.logFile, std::ios::app);
        if (!log_) {
            std::cerr << "qv71t-sim: cannot open log file " << options_.logFile << "\n";
            return false;
        }
        // Log times are milliseconds since this moment, not clock times. As the file is opened for
        // appending, they start again near zero with each run.
        const auto start = std::chrono::steady_clock::now();
        keyboard_.addTrafficListener([this, start](const TrafficEntry& entry) {
            const auto ms =
                std::chrono::duration_cast<std::chrono::milliseconds>(entry.time - start);
            std::scoped_lock lock(logMutex_);
            log_ << ms.count() << " " << formatTrafficEntry(entry) << "\n";
            // Flushed per entry so the log can be followed while the simulator runs.
            log_.flush();
        });
        return true;
    }

    // A reference, so the parsed options in main() must outlive this object.
    const ProgramOptions& options_;
    SimKeyboard keyboard_;
    std::unique_ptr<VhidServer> server_;
    LineCommandServer commands_;
    std::mutex logMutex_;
    std::ofstream log_;
};

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const ParseResult parsed = parseProgramOptions(args);
    if (!parsed.options) {
        std::cerr << "qv71t-sim: " << parsed.error << "\n";
        // Exit status 2 marks a bad command line; failures during start-up give 1.
        return 2;
    }
    if (parsed.options->help) {
        std::cout << programUsage();
        return 0;
    }
    // Before any thread starts, so that every thread inherits the blocked mask.
    std::string error;
    const qv71t::platform::UniqueFd signals = qv71t::platform::blockTerminationSignals(error);
    if (!signals.valid()) {
        std::cerr << "qv71t-sim: " << error << "\n";
        return 1;
    }
    Program program(*parsed.options);
    return program.run(signals);
}
