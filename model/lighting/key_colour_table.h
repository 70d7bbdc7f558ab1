// Per-key colours of the four profile slots, laid out as the keyboard's per-key
// colour memory: profile p at p x 512, key position k at p x 512 + k x 3.
#pragma once

#include "model/lighting/key_positions.h"
#include "model/lighting/lighting_config.h"

#include <array>
#include <cstdint>
#include <span>

namespace qv71t::model {

inline constexpr int kKeyColourBlockBytes = 512;
inline constexpr int kKeyColourTableBytes = kLightingProfileSlots * kKeyColourBlockBytes;

class KeyColourTable {
public:
    // Positions outside 0..125 or profiles outside 0..3 read black and are not stored.
    Rgb colour(int profile, int position) const;
    void setColour(int profile, int position, Rgb colour);

    std::span<const std::uint8_t> block(int profile) const;
    std::span<const std::uint8_t> bytes() const { return bytes_; }

private:
    static bool valid(int profile, int position);
    std::array<std::uint8_t, kKeyColourTableBytes> bytes_{};
};

// For each profile slot and grid position: does the key follow the base colour?
class BaseColourFlags {
public:
    bool get(int profile, int position) const;
    void set(int profile, int position, bool follows);

private:
    std::array<std::array<bool, kGridCells>, kLightingProfileSlots> flags_{};
};

} // namespace qv71t::model
