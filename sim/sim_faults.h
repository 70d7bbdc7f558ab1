// Faults a test injects into the simulated keyboard's replies, and the one
// loop that decides what they do to a frame.
#pragma once

#include "sim/sim_firmware.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace qv71t::sim {

// One injected fault. Frames of `command` (any command when -1) are counted
// from the moment the fault is added; frames number nth .. nth + count - 1
// are hit (count 0: every frame from nth on). Each fault counts on its own.
struct SimFault {
    enum class Action {
        Status, // reply with `status` in byte 7 and no data; the frame has no other effect
        Silent, // no reply; the frame has no other effect
        Delay,  // normal reply, `delay` later
        Short,  // the frame is carried out; only the first `replyBytes` bytes of its reply arrive
        Unplug, // the frame is carried out, then the keyboard is unplugged before it replies
        Garble, // a write is acknowledged, but its bytes are stored inverted
    };
    Action action = Action::Status;
    int command = -1;
    int nth = 1;
    int count = 1;
    std::uint8_t status = kStatusBadFrame;
    std::chrono::milliseconds delay{0};
    std::size_t replyBytes = 0;
};

// What the faults that hit one frame do to it, all together.
struct FaultEffect {
    bool silent = false;
    std::optional<std::uint8_t> status;
    std::chrono::milliseconds delay{0};
    std::optional<std::size_t> replyBytes; // the shortest cut
    bool unplug = false;
    bool garble = false;
};

class FaultList {
public:
    void add(const SimFault& fault);
    void clear();
    bool empty() const { return faults_.empty(); }
    // Counts one frame of `command` against every fault and returns what the
    // hit ones do. Faults that can hit no later frame are dropped.
    FaultEffect onFrame(std::uint8_t command);

private:
    struct Active {
        SimFault fault;
        int seen = 0;
    };
    std::vector<Active> faults_;
};

} // namespace qv71t::sim
