// The lighting effects (modes) the keyboard may report, and what the lighting
// panel shows and writes for each of them.
#pragma once

#include <cstdint>
#include <span>

namespace qv71t::model {

// Field groups of the lighting panel, as bits.
enum ModeGroup : unsigned {
    GROUP_BRIGHTNESS = 1u << 0,
    GROUP_SPEED = 1u << 1,
    GROUP_DIRECTION = 1u << 2,
    GROUP_COLOUR_B = 1u << 3,    // colour button with multicolour toggle
    GROUP_COLOUR_A = 1u << 4,    // the other colour button with its multicolour toggle
    GROUP_FOUR_COLOUR = 1u << 5, // red / yellow / green / blue choice
    GROUP_USER_SCHEME = 1u << 6, // per-key user scheme tools
};

// What selecting a mode writes to the shown profile's lighting record.
enum class ModeWrites {
    Nothing,            // unknown code: nothing is written
    CodeOnly,           // byte 0
    CodeAndMulticolour, // byte 0, then byte 4 = the panel's multicolour flag
    CodeAndUserScheme,  // byte 0, then the key view shows the selected user scheme
};

// What direction byte values 0xFF / 0x00 mean for a mode.
enum class DirectionMeaning {
    None,
    LeftRight,    // 0xFF left, 0x00 right
    UpDown,       // 0xFF up, 0x00 down
    SpreadGather, // 0xFF spread outward, 0x00 gather inward
};

struct ModeInfo {
    std::uint8_t code;
    unsigned groups;
    ModeWrites writes;
    DirectionMeaning direction;
};

inline constexpr std::uint8_t kUserSchemeMode = 20;
inline constexpr std::uint8_t kFourColourMode = 17;
inline constexpr std::uint8_t kDefaultMode = 1;

// The known modes in code order.
std::span<const ModeInfo> modeCatalogue();

// The catalogue row of a code; for codes outside the catalogue (0, 19, above
// 20) a row that shows no group and writes nothing.
ModeInfo modeInfo(std::uint8_t code);
bool isKnownMode(std::uint8_t code);

} // namespace qv71t::model
