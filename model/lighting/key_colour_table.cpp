/*
 * Stores per-key colours as raw red, green, blue bytes in fixed-size profile blocks, and a
 * separate flag for each key that follows the base colour. Both classes check profile and position
 * first: a bad read gives black or false, a bad write is dropped.
 */
#include "model/lighting/key_colour_table.h"

namespace qv71t::model {
namespace {
// Callers must check the range first. Profile 1, position 20 gives 512 + 60 = 572; the bytes of a
// block after its last position are not reached through colours.
std::size_t offsetOf(int profile, int position) {
    return static_cast<std::size_t>(profile * kKeyColourBlockBytes + position * 3);
}
} // namespace

bool KeyColourTable::valid(int profile, int position) {
    return profile >= 0 && profile < kLightingProfileSlots && position >= 0 &&
           position < kGridCells;
}

Rgb KeyColourTable::colour(int profile, int position) const {
    if (!valid(profile, position))
        return {};
    const std::size_t at = offsetOf(profile, position);
    return {bytes_[at], bytes_[at + 1], bytes_[at + 2]};
}

void KeyColourTable::setColour(int profile, int position, Rgb colour) {
    if (!valid(profile, position))
        return;
    const std::size_t at = offsetOf(profile, position);
    bytes_[at] = colour.red;
    bytes_[at + 1] = colour.green;
    bytes_[at + 2] = colour.blue;
}

// The span views the table itself, so it shows later changes and must not outlive the object. A
// bad profile gives an empty span.
std::span<const std::uint8_t> KeyColourTable::block(int profile) const {
    if (profile < 0 || profile >= kLightingProfileSlots)
        return {};
    return std::span(bytes_).subspan(static_cast<std::size_t>(profile * kKeyColourBlockBytes),
                                     kKeyColourBlockBytes);
}

bool BaseColourFlags::get(int profile, int position) const {
    if (profile < 0 || profile >= kLightingProfileSlots || position < 0 || position >= kGridCells)
        return false;
    return flags_[static_cast<std::size_t>(profile)][static_cast<std::size_t>(position)];
}

void BaseColourFlags::set(int profile, int position, bool follows) {
    if (profile < 0 || profile >= kLightingProfileSlots || position < 0 || position >= kGridCells)
        return;
    flags_[static_cast<std::size_t>(profile)][static_cast<std::size_t>(position)] = follows;
}

} // namespace qv71t::model
