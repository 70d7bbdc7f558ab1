/*
 * Supplies the colour wheel and the brightness ramps as tables that are filled on first use and
 * constant afterwards. The wheel joins six segments, each with one component moving while the
 * other two stay at 0 or 255. The wave and breath ramps store only their rising half and are
 * mirrored, while the flow ramp is lopsided and is written out in full. Callers get references to
 * static arrays, and wheelAt() adds wrap-around on top of the wheel.
 */
#include "model/lighting/preview_tables.h"

namespace qv71t::model {
namespace {

// Six segments of this length must fill the wheel exactly: 6 * 32 = 192 entries.
constexpr int kSegment = 32;

// A component that rises across a segment, and one that falls.
constexpr std::array<std::uint8_t, kSegment> kRising{
    1,  3,  5,  7,   10,  14,  18,  22,  26,  32,  38,  44,  50,  57,  65,  73,
    81, 89, 99, 109, 119, 129, 140, 152, 164, 176, 188, 200, 213, 227, 241, 255};
constexpr std::array<std::uint8_t, kSegment> kFalling{
    248, 234, 220, 206, 194, 182, 170, 158, 146, 134, 124, 114, 104, 94, 85, 77,
    69,  61,  53,  47,  41,  35,  29,  24,  20,  16,  12,  8,   6,   4,  2,  0};

std::array<Rgb, kWheelEntries> makeWheel() {
    std::array<Rgb, kWheelEntries> wheel{};
    for (int i = 0; i < kSegment; ++i) {
        const std::uint8_t up = kRising[static_cast<std::size_t>(i)];
        const std::uint8_t down = kFalling[static_cast<std::size_t>(i)];
        wheel[static_cast<std::size_t>(i)] = {255, up, 0};                  // red -> yellow
        wheel[static_cast<std::size_t>(kSegment + i)] = {down, 255, 0};     // yellow -> green
        wheel[static_cast<std::size_t>(2 * kSegment + i)] = {0, 255, up};   // green -> cyan
        wheel[static_cast<std::size_t>(3 * kSegment + i)] = {0, down, 255}; // cyan -> blue
        wheel[static_cast<std::size_t>(4 * kSegment + i)] = {up, 0, 255};   // blue -> magenta
        wheel[static_cast<std::size_t>(5 * kSegment + i)] = {255, 0, down}; // magenta -> red
    }
    return wheel;
}

// The first half of a symmetric ramp followed by the same values backwards.
template <std::size_t N>
std::array<std::uint8_t, 2 * N> mirrored(const std::array<std::uint8_t, N>& half) {
    std::array<std::uint8_t, 2 * N> ramp{};
    for (std::size_t i = 0; i < N; ++i) {
        ramp[i] = half[i];
        // The peak lands on the two middle entries and both ends are equal, so a ramp played in a
        // loop has no jump. With 48 values, entries 47 and 48 are both 255, and entries 0 and 95
        // are both 22.
        ramp[2 * N - 1 - i] = half[i];
    }
    return ramp;
}

constexpr std::array<std::uint8_t, kWaveRampEntries / 2> kWaveHalf{
    22,  24,  27,  30,  33,  36,  39,  42,  45,  49,  53,  57,  61,  65,  69,  73,
    77,  81,  85,  89,  94,  99,  104, 109, 114, 119, 124, 129, 134, 140, 146, 152,
    158, 164, 170, 176, 182, 188, 194, 200, 206, 213, 220, 227, 234, 241, 248, 255};

// The last 48 values are those of kWaveHalf; the 16 before them carry the breath further down, to
// 3.
constexpr std::array<std::uint8_t, kBreathRampEntries / 2> kBreathHalf{
    3,   3,   4,   5,   6,   7,   8,   9,   10,  11,  12,  13,  14,  16,  18,  20,
    22,  24,  27,  30,  33,  36,  39,  42,  45,  49,  53,  57,  61,  65,  69,  73,
    77,  81,  85,  89,  94,  99,  104, 109, 114, 119, 124, 129, 134, 140, 146, 152,
    158, 164, 170, 176, 182, 188, 194, 200, 206, 213, 220, 227, 234, 241, 248, 255};

// The rest of the 128 entries stays 0.
std::array<std::uint8_t, kFlowRampEntries> makeFlowRamp() {
    constexpr std::uint8_t kValues[] = {
        0,   4,   8,   14,  22,  33,  45,  61,  77,  94,  114, 134, 158, 182, 206, 234, 255,
        248, 241, 234, 227, 220, 213, 206, 200, 194, 188, 182, 176, 170, 164, 158, 152, 146,
        140, 134, 129, 124, 119, 114, 109, 104, 99,  94,  89,  85,  81,  77,  73,  69,  65,
        61,  57,  53,  49,  45,  42,  39,  36,  33,  30,  27,  24,  22,  20,  18,  16,  14,
        12,  10,  9,   8,   7,   6,   5,   4,   3,   2,   2,   1,   0};
    std::array<std::uint8_t, kFlowRampEntries> ramp{};
    std::size_t i = 0;
    // The peak of 255 is at entry 16 and the fall reaches 0 at entry 80, so the last 48 entries
    // are dark. The copy has no bounds check: the list may not grow beyond 128 values.
    for (std::uint8_t v : kValues)
        ramp[i++] = v;
    return ramp;
}

} // namespace

const std::array<Rgb, kWheelEntries>& colourWheel() {
    static const std::array<Rgb, kWheelEntries> wheel = makeWheel();
    return wheel;
}

const std::array<std::uint8_t, kWaveRampEntries>& waveRamp() {
    static const std::array<std::uint8_t, kWaveRampEntries> ramp = mirrored(kWaveHalf);
    return ramp;
}

const std::array<std::uint8_t, kFlowRampEntries>& flowRamp() {
    static const std::array<std::uint8_t, kFlowRampEntries> ramp = makeFlowRamp();
    return ramp;
}

const std::array<std::uint8_t, kBreathRampEntries>& breathRamp() {
    static const std::array<std::uint8_t, kBreathRampEntries> ramp = mirrored(kBreathHalf);
    return ramp;
}

Rgb wheelAt(int index) {
    // In C++ the remainder of a negative number is negative, hence the second step: -1 gives -1,
    // then 191. An index of 200 gives 8.
    const int i = ((index % kWheelEntries) + kWheelEntries) % kWheelEntries;
    return colourWheel()[static_cast<std::size_t>(i)];
}

} // namespace qv71t::model
