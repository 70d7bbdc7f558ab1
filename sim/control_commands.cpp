/*
 * Runs one text command against the simulated keyboard and returns the reply to send back. The
 * line is split into words, the first word picks the branch, and that branch checks the word count
 * before it reads any argument. Replies start with "ok" or "error" and end with a newline; only
 * "quit" sets the second member of the reply to true. No state is kept between calls here: faults,
 * delays, memory and traffic live in the SimKeyboard.
 */
#include "sim/control_commands.h"

#include "platform/vhid/vhid_wire.h"
#include "sim/sim_options.h"

#include <sstream>
#include <vector>

namespace qv71t::sim {
namespace {

// Splits at whitespace with no quoting, so an argument cannot contain a blank. A blank line gives
// an empty list, which the caller must check before using the first word.
std::vector<std::string> words(std::string_view line) {
    std::istringstream stream{std::string(line)};
    std::vector<std::string> result;
    std::string word;
    while (stream >> word) {
        result.push_back(word);
    }
    return result;
}

ControlReply ok(const std::string& detail = {}) {
    return {detail.empty() ? "ok\n" : "ok " + detail + "\n", false};
}

ControlReply error(const std::string& message) {
    return {"error " + message + "\n", false};
}

// Shared by the six fault commands, which differ only in the action they pass. The three arguments
// are joined with colons for parseFault, so "mute 5 2 0" is parsed as "5:2:0", and the text
// parseFault leaves in `message` becomes the reply on failure.
ControlReply addFault(SimKeyboard& keyboard, const std::vector<std::string>& w,
                      SimFault::Action action) {
    if (w.size() != 4) {
        return error("usage: " + w[0] + " CMD NTH VALUE");
    }
    std::string message;
    const auto fault = parseFault(w[1] + ":" + w[2] + ":" + w[3], action, message);
    if (!fault) {
        return error(message);
    }
    keyboard.addFault(*fault);
    return ok();
}

} // namespace

// `server` may be null: flushing is then skipped and "status" reports 0 connections.
ControlReply runControlCommand(SimKeyboard& keyboard, VhidServer* server, std::string_view line) {
    const std::vector<std::string> w = words(line);
    if (w.empty()) {
        return error("empty command");
    }
    const std::string& command = w[0];
    // Called after unplug, replug and notify, so that the server is flushed before the caller gets
    // its "ok".
    auto settle = [&] {
        if (server) {
            server->flush();
        }
    };
    if (command == "unplug" || command == "replug") {
        command == "unplug" ? keyboard.unplug() : keyboard.replug();
        settle();
        return ok();
    }
    if (command == "notify") {
        // A missing argument and an unreadable number both end up as nullopt and share the usage
        // reply. The 0xFFFF matches the uint16_t cast below, so the two should change together.
        const auto code = w.size() == 2 ? parseNumber(w[1], 0xFFFF) : std::nullopt;
        if (!code) {
            return error("usage: notify CODE (e.g. 0x0401)");
        }
        keyboard.sendNotification(static_cast<std::uint16_t>(*code));
        settle();
        return ok();
    }
    if (command == "silent") {
        // The words are compared exactly, so "ON" or "1" gets the usage reply and leaves the
        // setting as it was.
        if (w.size() != 2 || (w[1] != "on" && w[1] != "off")) {
            return error("usage: silent on|off");
        }
        keyboard.setSilent(w[1] == "on");
        return ok();
    }
    if (command == "delay") {
        const auto ms = w.size() == 2 ? parseNumber(w[1], 600000) : std::nullopt;
        if (!ms) {
            return error("usage: delay MS");
        }
        keyboard.setReplyDelay(std::chrono::milliseconds(*ms));
        return ok();
    }
    if (command == "fail") {
        return addFault(keyboard, w, SimFault::Action::Status);
    }
    if (command == "delay-frame") {
        return addFault(keyboard, w, SimFault::Action::Delay);
    }
    if (command == "mute") {
        return addFault(keyboard, w, SimFault::Action::Silent);
    }
    if (command == "cut") {
        return addFault(keyboard, w, SimFault::Action::Short);
    }
    if (command == "unplug-at") {
        return addFault(keyboard, w, SimFault::Action::Unplug);
    }
    if (command == "garble") {
        return addFault(keyboard, w, SimFault::Action::Garble);
    }
    if (command == "clear") {
        keyboard.clearFaults();
        return ok();
    }
    if (command == "dump") {
        const auto area = w.size() == 2 ? memoryAreaFromName(w[1]) : std::nullopt;
        if (!area) {
            return error(
                "usage: dump deviceinfo|lighting|keymatrix|macro|defaultmatrix|keycolours");
        }
        return ok(platform::vhid::toHex(keyboard.memory(*area)));
    }
    if (command == "write") {
        // Each argument is read only if there are exactly four words, so a short line never
        // indexes past the list. All three are parsed before memory is touched, and a bad one
        // leaves the keyboard unchanged.
        const auto area = w.size() == 4 ? memoryAreaFromName(w[1]) : std::nullopt;
        const auto offset = w.size() == 4 ? parseNumber(w[2], 0xFFFFFF) : std::nullopt;
        const auto bytes = w.size() == 4 ? platform::vhid::fromHex(w[3]) : std::nullopt;
        if (!area || !offset || !bytes) {
            return error("usage: write AREA OFFSET HEX");
        }
        // The offset and length are not compared with the area's size here; that decision is left
        // to writeMemory, whose false becomes the error reply.
        if (!keyboard.writeMemory(*area, *offset, *bytes)) {
            return error("outside the area");
        }
        return ok();
    }
    if (command == "traffic") {
        // The count and the entries come from the same local list, so they agree. The count goes
        // first because this reply runs over several lines, and a reader needs it to know how many
        // entries follow.
        const std::vector<TrafficEntry> traffic = keyboard.traffic();
        std::string text = "ok " + std::to_string(traffic.size()) + "\n";
        for (const TrafficEntry& entry : traffic) {
            text += formatTrafficEntry(entry) + "\n";
        }
        return {text, false};
    }
    if (command == "clear-traffic") {
        keyboard.clearTraffic();
        return ok();
    }
    if (command == "status") {
        // Gives one line of name=value pairs with flags as 1 or 0, for example "ok plugged=1
        // update=0 profile=2 connections=1".
        return ok("plugged=" + std::to_string(keyboard.isPlugged() ? 1 : 0) +
                  " update=" + std::to_string(keyboard.inUpdateMode() ? 1 : 0) +
                  " profile=" + std::to_string(keyboard.activeProfile()) +
                  " connections=" + std::to_string(server ? server->connectionCount() : 0));
    }
    if (command == "quit") {
        return {"ok\n", true};
    }
    if (command == "help") {
        // This list is kept by hand, so a new command needs both a branch above and its name here.
        return ok("unplug replug notify silent delay fail delay-frame mute cut unplug-at garble "
                  "clear dump write traffic clear-traffic status quit");
    }
    return error("unknown command \"" + command + "\"");
}

} // namespace qv71t::sim
