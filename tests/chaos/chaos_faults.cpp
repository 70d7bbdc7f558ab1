/*
 * Draws random device faults for the chaos tests and puts them into words. pickFaults decides how
 * many faults there are and lets pickOne fill in each; describe joins the list into one line of
 * text. Every draw uses the caller's generator, so adding, removing or moving a draw changes which
 * faults a given seed yields.
 */
#include "tests/chaos/chaos_faults.h"

#include "device/command_protocol.h"
#include "tests/chaos/chaos_rig.h"

#include <algorithm>
#include <cstdio>

namespace qv71t::chaos {
namespace {

// Both ends are included, and low must not exceed high.
int uniform(std::mt19937_64& random, int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
}

PlannedFault pickOne(std::mt19937_64& random, const std::vector<std::uint8_t>& commands) {
    const auto kind = static_cast<FaultKind>(uniform(random, 0, kFaultKinds - 1));
    sim::SimFault fault;
    // An empty list skips the draw and always gives -1, which stands for any command. Otherwise
    // one draw in five does.
    const bool anyCommand = commands.empty() || uniform(random, 0, 4) == 0;
    fault.command = anyCommand ? -1
                               : commands[static_cast<std::size_t>(
                                     uniform(random, 0, static_cast<int>(commands.size()) - 1))];
    // Macro memory and key matrix transfers send many frames; the rest a few.
    const bool chunked = fault.command == device::CMD_WRITE_MACRO_MEMORY ||
                         fault.command == device::CMD_READ_MACRO_MEMORY || fault.command < 0;
    // Counts from 1. The wider range reaches deep into a long transfer, while 90 would rarely be
    // reached by a command of few frames.
    fault.nth = uniform(random, 1, chunked ? 90 : 8);
    const device::ProtocolTiming timing = chaosTiming();
    switch (kind) {
    case FaultKind::LostReply:
        fault.action = sim::SimFault::Action::Silent;
        fault.count = uniform(random, 1, 5); // four in a row fail the exchange
        break;
    case FaultKind::ShortReply:
        fault.action = sim::SimFault::Action::Short;
        fault.count = uniform(random, 1, 5);
        fault.replyBytes = static_cast<std::size_t>(uniform(random, 0, 63));
        break;
    case FaultKind::BadStatus:
        fault.action = sim::SimFault::Action::Status;
        fault.status = uniform(random, 0, 1) == 0 ? std::uint8_t{0xFF} : std::uint8_t{0xFE};
        break;
    case FaultKind::Unplug:
        fault.action = sim::SimFault::Action::Unplug;
        break;
    case FaultKind::LateReply: {
        fault.action = sim::SimFault::Action::Delay;
        fault.count = uniform(random, 1, 3);
        // In time, or after the timeout but inside the window the next request
        // waits for it (a reply later than that cannot be told from an answer).
        const int window = timing.readTimeoutMs + timing.lateReplyGraceMs;
        // With a timeout of 300 and a grace of 200, say, the delay is 1 to 100 or 305 to 490 ms.
        // The ranges are valid only if the timeout is at least 3 and the grace at least 15.
        fault.delay = std::chrono::milliseconds(
            uniform(random, 0, 1) == 0 ? uniform(random, 1, timing.readTimeoutMs / 3)
                                       : uniform(random, timing.readTimeoutMs + 5, window - 10));
        break;
    }
    }
    return {kind, fault};
}

} // namespace

const char* faultKindName(FaultKind kind) {
    switch (kind) {
    case FaultKind::LostReply:
        return "lost reply";
    case FaultKind::ShortReply:
        return "short reply";
    case FaultKind::BadStatus:
        return "bad status";
    case FaultKind::Unplug:
        return "unplug";
    case FaultKind::LateReply:
        return "late reply";
    }
    return "?";
}

std::vector<PlannedFault> pickFaults(std::mt19937_64& random,
                                     const std::vector<std::uint8_t>& commands) {
    const int roll = uniform(random, 0, 9);
    // Rolls 0 to 3 give no fault, 4 to 7 one, 8 and 9 two. The two are drawn independently and may
    // hit the same command.
    const int count = roll < 4 ? 0 : roll < 8 ? 1 : 2;
    std::vector<PlannedFault> faults;
    for (int i = 0; i < count; ++i)
        faults.push_back(pickOne(random, commands));
    return faults;
}

std::string describe(const std::vector<PlannedFault>& faults) {
    if (faults.empty())
        return "no fault";
    std::string text;
    for (const PlannedFault& planned : faults) {
        const sim::SimFault& f = planned.fault;
        char line[160];
        // Command -1 is raised to 0 for printing and reads "any/00"; 0x1f reads "0x1f". All fields
        // are printed, including those the kind of fault leaves at their defaults.
        std::snprintf(
            line, sizeof line, "%s%s on frame %d of command %s%02x (x%d, %d bytes, %lld ms)",
            text.empty() ? "" : "; ", faultKindName(planned.kind), f.nth,
            f.command < 0 ? "any/" : "0x", static_cast<unsigned>(std::max(f.command, 0)), f.count,
            static_cast<int>(f.replyBytes), static_cast<long long>(f.delay.count()));
        text += line;
    }
    return text;
}

} // namespace qv71t::chaos
