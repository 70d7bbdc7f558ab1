/*
 * Pins down the table that says, for a mode code, which groups of controls the mode shows, what
 * choosing it writes and what its direction means. Selected rows are compared value by value, then
 * codes outside the table are looked up, and finally the whole table is walked. The lookup and the
 * table must agree on which codes are known.
 */
#include "model/lighting/mode_catalogue.h"

#include <gtest/gtest.h>

namespace qv71t::model {
namespace {

TEST(ModeCatalogue, RowsOfTheCatalogue) {
    EXPECT_EQ(modeCatalogue().size(), 19u);

    ModeInfo wave = modeInfo(1);
    // The groups are bit flags compared for equality, so an extra group fails as well as a missing
    // one.
    EXPECT_EQ(wave.groups, GROUP_BRIGHTNESS | GROUP_SPEED | GROUP_DIRECTION | GROUP_COLOUR_B);
    EXPECT_EQ(wave.writes, ModeWrites::CodeAndMulticolour);
    EXPECT_EQ(wave.direction, DirectionMeaning::LeftRight);

    EXPECT_EQ(modeInfo(6).groups, GROUP_BRIGHTNESS | GROUP_COLOUR_A);
    EXPECT_EQ(modeInfo(10).writes, ModeWrites::CodeOnly); // shows colour B yet writes byte 0 only
    EXPECT_EQ(modeInfo(12).direction, DirectionMeaning::UpDown);
    EXPECT_EQ(modeInfo(12).writes, ModeWrites::CodeOnly);
    EXPECT_EQ(modeInfo(17).groups, GROUP_BRIGHTNESS | GROUP_FOUR_COLOUR);
    EXPECT_EQ(modeInfo(18).direction, DirectionMeaning::SpreadGather);
    EXPECT_EQ(modeInfo(20).writes, ModeWrites::CodeAndUserScheme);
    EXPECT_EQ(modeInfo(20).groups, GROUP_BRIGHTNESS | GROUP_USER_SCHEME);
}

TEST(ModeCatalogue, UnknownCodesShowNothingAndWriteNothing) {
    // 19 is a gap between the known codes 18 and 20, so a plain range check would not do.
    for (std::uint8_t code :
         {std::uint8_t{0}, std::uint8_t{19}, std::uint8_t{21}, std::uint8_t{255}}) {
        ModeInfo info = modeInfo(code);
        // An unknown code still comes back in the result, with no groups and nothing to write.
        EXPECT_EQ(info.code, code);
        EXPECT_EQ(info.groups, 0u) << int(code);
        EXPECT_EQ(info.writes, ModeWrites::Nothing) << int(code);
        EXPECT_FALSE(isKnownMode(code));
    }
}

TEST(ModeCatalogue, EveryKnownModeShowsBrightness) {
    for (const ModeInfo& mode : modeCatalogue()) {
        EXPECT_NE(mode.groups & GROUP_BRIGHTNESS, 0u) << int(mode.code);
        EXPECT_TRUE(isKnownMode(mode.code));
    }
}

} // namespace
} // namespace qv71t::model
