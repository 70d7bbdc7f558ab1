// The keyboard's factory key matrix: what each matrix position is.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace qv71t::sim {

// Matrix position = lighting grid cell = row x 21 + column. The 105 keys of
// the key view sit where the key position table puts them; the other cells
// carry the extra keys, a few multimedia and system keys, Fn (a
// firmware-internal entry without identity) and empty entries.
// `positions` is 126 or 128; the result has `layerBytes` bytes, the part
// after the last position filled with 0xFF (unused flash).
std::vector<std::uint8_t> buildDefaultKeyMatrix(int positions, int layerBytes);

// Firmware scan table: the HID keyboard usage of a key by its assignment slot
// (key code table row), 0 for none. Modifiers are not in it.
std::uint8_t keyboardUsageOfSlot(int slot);
// The modifier bit of a modifier key's slot, 0 for any other key.
std::uint8_t modifierBitOfSlot(int slot);

} // namespace qv71t::sim
