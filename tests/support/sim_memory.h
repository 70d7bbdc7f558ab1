// What tests compare the simulated keyboard's memory and traffic with: the
// key matrix layer that Apply builds for a table, and the commands the host
// sent. One owner for the rigs that drive the keyboard in process.
#pragma once

#include "model/key_assignment.h"
#include "model/key_matrix.h"
#include "model/macro.h"
#include "sim/sim_keyboard.h"

#include <cstdint>
#include <vector>

namespace qv71t::test_support {

inline model::MatrixGeometry geometryOf(const sim::SimKeyboard& keyboard) {
    return {static_cast<std::size_t>(keyboard.keyCount()),
            static_cast<std::size_t>(keyboard.matrixLayerBytes())};
}

// The layer Apply writes for `table`, its macro keys naming the slots that
// `macros` gives them.
inline std::vector<std::uint8_t> layerFor(const sim::SimKeyboard& keyboard,
                                          const model::AssignmentTable& table,
                                          const model::MacroSet& macros) {
    return model::buildMatrixLayer(
        table, keyboard.defaultMatrix(), geometryOf(keyboard),
        [&](std::uint32_t id) { return model::macroSlotOf(macros, id); });
}

// The command bytes of the host-to-keyboard frames logged since the last clearTraffic().
inline std::vector<std::uint8_t> hostCommands(const sim::SimKeyboard& keyboard) {
    std::vector<std::uint8_t> out;
    for (const sim::TrafficEntry& e : keyboard.traffic())
        if (e.direction == sim::TrafficEntry::Direction::HostToDevice && e.bytes.size() > 3)
            out.push_back(e.bytes[3]);
    return out;
}

} // namespace qv71t::test_support
