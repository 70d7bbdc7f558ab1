/*
 * Counts each frame against the injected faults, merges the effects of those that hit, and drops
 * the faults that are used up.
 */
#include "sim/sim_faults.h"

#include <algorithm>

namespace qv71t::sim {

void FaultList::add(const SimFault& fault) {
    faults_.push_back({fault, 0});
}

void FaultList::clear() {
    faults_.clear();
}

FaultEffect FaultList::onFrame(std::uint8_t command) {
    FaultEffect effect;
    for (Active& active : faults_) {
        const SimFault& f = active.fault;
        if (f.command >= 0 && f.command != command) {
            continue;
        }
        ++active.seen;
        // With nth 3 and count 2, frames 3 and 4 hit. After frame 4, `seen` is 4 = 3 + 2 - 1, and
        // the fault is erased below.
        const bool hit = active.seen >= f.nth && (f.count <= 0 || active.seen < f.nth + f.count);
        if (!hit) {
            continue;
        }
        switch (f.action) {
        case SimFault::Action::Silent:
            effect.silent = true;
            break;
        case SimFault::Action::Status:
            // When several faults hit the same frame, the status added last wins, while delays add
            // up and the shortest cut is kept.
            effect.status = f.status;
            break;
        case SimFault::Action::Delay:
            effect.delay += f.delay;
            break;
        case SimFault::Action::Short:
            effect.replyBytes = std::min(effect.replyBytes.value_or(kReportBytes), f.replyBytes);
            break;
        case SimFault::Action::Unplug:
            effect.unplug = true;
            break;
        case SimFault::Action::Garble:
            effect.garble = true;
            break;
        }
    }
    std::erase_if(faults_, [](const Active& active) {
        return active.fault.count > 0 && active.seen >= active.fault.nth + active.fault.count - 1;
    });
    return effect;
}

} // namespace qv71t::sim
