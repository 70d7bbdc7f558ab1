// Command line of the qv71t-sim program.
#pragma once

#include "sim/sim_keyboard.h"
#include "sim/vhid_server.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv71t::sim {

struct ProgramOptions {
    std::filesystem::path folder; // --dir
    std::string name = "qv71t";   // --name: prefix of the socket file names
    SimOptions keyboard; // --model, --macro-units, --active-profile, --modes, --vid, --pid, ...
    bool silent = false; // --silent
    std::chrono::milliseconds replyDelay{0};         // --reply-delay
    std::vector<SimFault> faults;                    // --fail, --delay-frame, --mute
    bool startUnplugged = false;                     // --unplugged
    ReplyDelivery replies = ReplyDelivery::ToWriter; // --reply-to-all
    std::filesystem::path logFile;                   // --log
    std::filesystem::path controlSocket;             // --control
    bool help = false;                               // --help
};

struct ParseResult {
    std::optional<ProgramOptions> options; // nullopt on error
    std::string error;
};

ParseResult parseProgramOptions(const std::vector<std::string>& args);
std::string programUsage();

// Number helpers shared with the control channel: decimal or 0x-prefixed hex,
// within [0, max].
std::optional<unsigned long> parseNumber(std::string_view text, unsigned long max);
// "CMD:NTH:STATUS" (--fail), "CMD:NTH:MS" (--delay-frame), "CMD:NTH:COUNT" (--mute,
// and the control channel's unplug-at), "CMD:NTH:BYTES" (the control channel's cut);
// CMD may be "any".
std::optional<SimFault> parseFault(std::string_view spec, SimFault::Action action,
                                   std::string& error);
// "1,2,3": at most 32 codes of 1..255.
std::optional<std::vector<std::uint8_t>> parseModeList(std::string_view text, std::string& error);

} // namespace qv71t::sim
