// Colour tables of the lighting preview: the colour wheel and the brightness
// ramps by which the preview imitates the keyboard's effects on the key view.
#pragma once

#include "model/lighting/lighting_config.h"

#include <array>
#include <cstdint>

namespace qv71t::model {

inline constexpr int kWheelEntries = 192;
inline constexpr int kWaveRampEntries = 96;
inline constexpr int kFlowRampEntries = 128;
inline constexpr int kBreathRampEntries = 128;

// One trip round all hues in six segments of 32: red -> yellow -> green ->
// cyan -> blue -> magenta -> red.
const std::array<Rgb, kWheelEntries>& colourWheel();
// Rises from 22 to 255 and falls back (modes 1 and 3 in one colour).
const std::array<std::uint8_t, kWaveRampEntries>& waveRamp();
// Quick rise to 255, long tail down to 0 (mode 2 in one colour).
const std::array<std::uint8_t, kFlowRampEntries>& flowRamp();
// Slow breath from 3 to 255 and back (mode 5).
const std::array<std::uint8_t, kBreathRampEntries>& breathRamp();

// Each of red, green and blue times `level` / 255, rounded down.
constexpr Rgb scaleColour(Rgb colour, int level) {
    auto scale = [level](std::uint8_t c) { return static_cast<std::uint8_t>(c * level / 255); };
    return {scale(colour.red), scale(colour.green), scale(colour.blue)};
}

// Wheel entry of any index, taken modulo the wheel size.
Rgb wheelAt(int index);

} // namespace qv71t::model
