// Random faults for one step of the chaos run: lost replies, short replies, a
// bad status, an unplug after a frame, late replies (late within the window
// the protocol waits for them, or early enough to count as in time).
#pragma once

#include "sim/sim_faults.h"

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace qv71t::chaos {

enum class FaultKind { LostReply, ShortReply, BadStatus, Unplug, LateReply };
inline constexpr int kFaultKinds = 5;
const char* faultKindName(FaultKind kind);

struct PlannedFault {
    FaultKind kind;
    sim::SimFault fault;
};

// None, one or two faults on frames of `commands` (or of any command). Frame
// numbers reach past what most steps send, so that some faults never fire.
std::vector<PlannedFault> pickFaults(std::mt19937_64& random,
                                     const std::vector<std::uint8_t>& commands);

// "lost reply on 3rd frame of command 0x0a (x4)" and so on, for failure reports.
std::string describe(const std::vector<PlannedFault>& faults);

} // namespace qv71t::chaos
