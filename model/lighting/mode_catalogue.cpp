/*
 * Holds a constant table of the lighting modes: the setting groups each one has, what is written
 * when it is chosen and what its direction means. Lookups go by mode code through modeInfo(),
 * which answers for unknown codes too, and isKnownMode() is built on that answer. The order of the
 * table is checked at compile time.
 */
#include "model/lighting/mode_catalogue.h"

#include <algorithm>
#include <array>

namespace qv71t::model {
namespace {

constexpr unsigned Br = GROUP_BRIGHTNESS;
constexpr unsigned Sp = GROUP_SPEED;
constexpr unsigned Dir = GROUP_DIRECTION;
constexpr unsigned ColB = GROUP_COLOUR_B;
constexpr unsigned ColA = GROUP_COLOUR_A;
constexpr unsigned Pick4 = GROUP_FOUR_COLOUR;
constexpr unsigned User = GROUP_USER_SCHEME;

using W = ModeWrites;
using D = DirectionMeaning;

// Codes have a gap (19 is absent), so a row's index is not its code: code 20 sits at index 18.
constexpr std::array<ModeInfo, 19> kModes{{
    {1, Br | Sp | Dir | ColB, W::CodeAndMulticolour, D::LeftRight},
    {2, Br | Sp | Dir | ColB, W::CodeAndMulticolour, D::LeftRight},
    {3, Br | Sp | Dir | ColB, W::CodeAndMulticolour, D::LeftRight},
    {4, Br | Sp, W::CodeOnly, D::None},
    {5, Br | Sp | ColB, W::CodeAndMulticolour, D::None},
    {6, Br | ColA, W::CodeOnly, D::None},
    {7, Br | Sp | ColB, W::CodeAndMulticolour, D::None},
    {8, Br | Sp | ColB, W::CodeAndMulticolour, D::None},
    {9, Br | Sp | ColB, W::CodeAndMulticolour, D::None},
    {10, Br | Sp | ColB, W::CodeOnly, D::None},
    {11, Br | Sp, W::CodeOnly, D::None},
    {12, Br | Sp | Dir, W::CodeOnly, D::UpDown},
    {13, Br | Sp | ColB, W::CodeAndMulticolour, D::None},
    {14, Br | Sp | ColB, W::CodeAndMulticolour, D::None},
    {15, Br | Sp | ColB, W::CodeAndMulticolour, D::None},
    {16, Br | ColA, W::CodeOnly, D::None},
    {17, Br | Pick4, W::CodeOnly, D::None},
    {18, Br | Dir, W::CodeOnly, D::SpreadGather},
    {20, Br | User, W::CodeAndUserScheme, D::None},
}};

constexpr bool catalogueIsSorted() {
    for (std::size_t i = 1; i < kModes.size(); ++i) {
        // The comparison is strict, so a repeated code fails the build as well as a misplaced one.
        if (kModes[i - 1].code >= kModes[i].code)
            return false;
    }
    return true;
}
static_assert(catalogueIsSorted(), "mode catalogue must be in code order without repeats");

} // namespace

std::span<const ModeInfo> modeCatalogue() {
    return kModes;
}

// An unknown code comes back with no groups and nothing to write: modeInfo(19) gives {19, 0,
// Nothing, None}. Callers can use the result without a check.
ModeInfo modeInfo(std::uint8_t code) {
    auto it = std::find_if(kModes.begin(), kModes.end(),
                           [code](const ModeInfo& m) { return m.code == code; });
    if (it == kModes.end())
        return {code, 0u, ModeWrites::Nothing, DirectionMeaning::None};
    return *it;
}

// Relies on no table row using ModeWrites::Nothing; a row that did would count as unknown.
bool isKnownMode(std::uint8_t code) {
    return modeInfo(code).writes != ModeWrites::Nothing;
}

} // namespace qv71t::model
