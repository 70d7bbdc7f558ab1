// Moving the macro image between the program and the keyboard's macro memory.
#pragma once

#include "device/command_protocol.h"
#include "model/macro.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qv71t::model {

// The image Apply writes for `set` into `capacity` bytes of macro memory: with
// names when they fit, else without (namesDropped, "EXTRA_PROFILE_SPACE_TIGHT");
// nullopt when not even the image without names fits ("EXTRA_MACRO_TOO_LONG").
struct MacroBankWrite {
    std::vector<std::uint8_t> image;
    bool namesDropped = false;
};
std::optional<MacroBankWrite> macroBankForCapacity(const MacroSet& set, std::size_t capacity);

// Reads the macro image from the keyboard: its 16-byte header, then the
// totalSize bytes it announces (no more than `capacity` when that is known).
// An empty vector when the keyboard holds no image; nullopt when a read fails.
std::optional<std::vector<std::uint8_t>> readMacroBank(device::CommandProtocol& protocol,
                                                       std::size_t capacity,
                                                       std::string* error = nullptr);

} // namespace qv71t::model
