// The lighting preview against values worked out by hand from the effect
// rules: wheel and ramp entries, the grid cells of a few keys, and the colour
// each of those keys shows for a mode at a phase.
#include "model/lighting/key_positions.h"
#include "model/lighting/lighting_preview.h"
#include "model/lighting/preview_tables.h"

#include <gtest/gtest.h>
#include <set>

namespace qv71t::model {
namespace {

// The result of keyPositionAt is dereferenced without a check, so pass only positions that hold a
// key. Positions run row by row, kGridColumns to a row, and they are not preview grid columns: "O"
// has position column 9 but sits in grid column 10.
int keyAt(int position) {
    return keyPositionAt(position)->index;
}
const int kEsc = keyAt(0);
const int kO = keyAt(2 * kGridColumns + 9);
const int kNumPlus = keyAt(62);
// G keys and Fn are looked up by control id instead of by position.
const int kG1 = previewKeyOfControl(kGKeyControlIds[0]);

// Gives the key number in a grid cell, or kEmptyCell. The indices are cast to an unsigned type and
// not range checked, so both must lie inside the grid.
std::uint8_t cell(int row, int column) {
    return previewGrid()[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
}

// The wheel has 192 entries in six runs of 32, and in each run one channel moves while the other
// two hold. The curve is not linear: the phase cases below rely on entry 5 having 14 green, entry
// 14 having 65 and entry 25 having 176.
TEST(PreviewTables, WheelRunsOnceThroughAllHues) {
    const auto& wheel = colourWheel();
    EXPECT_EQ(wheel[0], (Rgb{255, 1, 0}));
    EXPECT_EQ(wheel[31], (Rgb{255, 255, 0}));
    EXPECT_EQ(wheel[32], (Rgb{248, 255, 0}));  // yellow -> green: red falls
    EXPECT_EQ(wheel[64], (Rgb{0, 255, 1}));    // green -> cyan: blue rises
    EXPECT_EQ(wheel[96], (Rgb{0, 248, 255}));  // cyan -> blue
    EXPECT_EQ(wheel[128], (Rgb{1, 0, 255}));   // blue -> magenta
    EXPECT_EQ(wheel[160], (Rgb{255, 0, 248})); // magenta -> red
    EXPECT_EQ(wheel[191], (Rgb{255, 0, 0}));
    // Indexes wrap in both directions: 201 becomes 9, and -3 becomes 189. The negative side
    // matters because some modes subtract a column or ring term from the phase.
    EXPECT_EQ(wheelAt(192 + 9), wheel[9]);
    EXPECT_EQ(wheelAt(-3), wheel[189]);
}

// The ramps hold levels that scale a colour. The wave ramp has 96 entries and never gets darker
// than 22 at its ends; the flow ramp has 128, peaks at entry 16 and is dark from 80 on; the
// breathing ramp has 128 with its peak at 63 and 64.
TEST(PreviewTables, RampsRiseAndFall) {
    EXPECT_EQ(waveRamp()[0], 22);
    EXPECT_EQ(waveRamp()[47], 255);
    EXPECT_EQ(waveRamp()[48], 255);
    EXPECT_EQ(waveRamp()[80], 73);
    EXPECT_EQ(waveRamp()[95], 22);

    EXPECT_EQ(flowRamp()[0], 0);
    EXPECT_EQ(flowRamp()[16], 255);
    EXPECT_EQ(flowRamp()[17], 248);
    EXPECT_EQ(flowRamp()[55], 45);
    EXPECT_EQ(flowRamp()[79], 1);
    EXPECT_EQ(flowRamp()[80], 0);
    EXPECT_EQ(flowRamp()[127], 0);

    EXPECT_EQ(breathRamp()[0], 3);
    EXPECT_EQ(breathRamp()[10], 12);
    EXPECT_EQ(breathRamp()[63], 255);
    EXPECT_EQ(breathRamp()[64], 255);
    EXPECT_EQ(breathRamp()[127], 3);
}

// Each channel is multiplied by the level, divided by 255 and cut to a whole number: 200 x 81 /
// 255 = 63.5 gives 63, and 50 x 81 / 255 = 15.9 gives 15. Level 255 leaves a colour unchanged.
TEST(PreviewTables, ScalingRoundsDown) {
    EXPECT_EQ(scaleColour({200, 100, 50}, 81), (Rgb{63, 31, 15}));
    EXPECT_EQ(scaleColour({255, 255, 255}, 255), (Rgb{255, 255, 255}));
    EXPECT_EQ(scaleColour({255, 255, 255}, 0), (Rgb{0, 0, 0}));
}

TEST(PreviewLayout, GridPlacesKeysAsOnTheKeyboard) {
    EXPECT_EQ(cell(0, 1), kEsc);
    EXPECT_EQ(cell(0, 2), kEmptyCell); // gap after Esc
    EXPECT_EQ(cell(0, 3), keyAt(1));   // F1
    EXPECT_EQ(cell(2, 10), kO);
    EXPECT_EQ(cell(1, 0), kG1);
    EXPECT_EQ(cell(0, 0), kEmptyCell);
    EXPECT_EQ(cell(0, 19), previewKeyOfControl(kGKeyControlIds[5])); // G6 above the pad
    // Wide keys fill several cells; the pad's + is two rows high.
    EXPECT_EQ(cell(1, 14), keyAt(34)); // Backspace
    EXPECT_EQ(cell(1, 15), keyAt(34));
    for (int column = 5; column <= 10; ++column)
        EXPECT_EQ(cell(5, column), keyAt(108)) << column;
    EXPECT_EQ(cell(5, 12), previewKeyOfControl(kFnControlId));
    EXPECT_EQ(cell(2, 22), kNumPlus);
    EXPECT_EQ(cell(3, 22), kNumPlus);
    // A key that covers several cells has one anchor, here the upper of rows 2 and 3. The
    // waterfall case depends on it: the pad's + gets the colour of row 2.
    EXPECT_EQ(previewAnchor(kNumPlus).row, 2);

    // A set counts a wide or tall key once, so its size equals the key count only if no key is
    // left out of the grid.
    std::set<int> shown;
    for (const auto& row : previewGrid())
        for (std::uint8_t key : row)
            if (key != kEmptyCell)
                shown.insert(key);
    EXPECT_EQ(static_cast<int>(shown.size()), kPreviewKeyCount); // every key lights somewhere
}

TEST(PreviewLayout, RingsGrowOutwardFromO) {
    EXPECT_EQ(previewRing(kO), 0);
    for (int key = 0; key < kPreviewKeyCount; ++key) {
        if (key != kO) {
            // Ring 0 belongs to "O" alone.
            EXPECT_GT(previewRing(key), 0) << key;
        }
        // The bound is strict, so a ring number can index a table of kPreviewRings entries.
        EXPECT_LT(previewRing(key), kPreviewRings) << key;
    }
    // Diagonal neighbours count as ring 1, the same as those directly beside "O".
    for (int position : {50 /* I */, 52 /* P */, 30 /* 9 */, 71 /* K */, 72 /* L */})
        EXPECT_EQ(previewRing(keyAt(position)), 1) << position;
    // Esc is 9 columns and 2 rows away from "O", and the ring is 9, not 11: the larger distance
    // counts, not the sum.
    EXPECT_EQ(previewRing(kEsc), 9);
    for (int position : {38, 59, 80, 101, 123}) // the numeric pad lies in the last rings
        EXPECT_GE(previewRing(keyAt(position)), 9) << position;
}

// The sweep takes in the whole preview, G keys included, while starlight runs only over the keys
// that have a position. Comparing the size of a set with the count shows that no key comes twice.
TEST(PreviewLayout, FixedOrdersCoverTheirKeysOnce) {
    const auto sweep = sweepOrder();
    EXPECT_EQ(std::set<int>(sweep.begin(), sweep.end()).size(), std::size_t(kPreviewKeyCount));
    EXPECT_EQ(sweep[0], kG1);
    // The sweep cases below use this place: Esc is n = 5, so its offset is 5 x 5 = 25.
    EXPECT_EQ(sweep[5], kEsc);
    const auto stars = starlightSequence();
    EXPECT_EQ(stars.size(), std::size_t(kKeyPositionCount));
    EXPECT_EQ(std::set<int>(stars.begin(), stars.end()).size(), std::size_t(kKeyPositionCount));
}

struct PhaseCase {
    // Becomes part of the gtest name, so it must be unique in the table and use only letters,
    // digits and underscores.
    const char* name;
    std::uint8_t mode;
    bool multicolour;
    // 0xFF and 0x00 are the two directions. In the flow cases they decide whether the column term
    // is added to the phase or subtracted from it.
    std::uint8_t direction;
    int phase;
    Rgb colour;
    // Runs up to 24, which leaves colours unscaled; 12 scales them by 127.
    int brightness;
    // Key number and the exact colour expected for it. Keys not listed are not checked.
    std::vector<std::pair<int, Rgb>> keys;
};

class PhaseFrames : public ::testing::TestWithParam<PhaseCase> {};

TEST_P(PhaseFrames, KeysShowTheColourOfTheRule) {
    const PhaseCase& c = GetParam();
    PreviewSettings s;
    s.mode = c.mode;
    s.multicolour = c.multicolour;
    s.direction = c.direction;
    s.colour = c.colour;
    s.brightness = c.brightness;
    const PreviewFrame frame = phaseFrame(s, c.phase);
    // An assertion that ends the test here, since the colours are only worth comparing in a frame
    // of this kind.
    ASSERT_EQ(frame.kind, PreviewFrame::Kind::Colours);
    for (const auto& [key, colour] : c.keys) {
        EXPECT_TRUE(frame.lit[static_cast<std::size_t>(key)]) << key;
        const Rgb got = frame.colours[static_cast<std::size_t>(key)];
        // The channels are printed as int because a byte would be streamed as a character.
        EXPECT_EQ(got, colour) << "key " << key << " got " << int(got.red) << "," << int(got.green)
                               << "," << int(got.blue);
    }
}

// White shows a ramp level directly in all three channels. Peach has three different channels, so
// swapped channels or wrong rounding show up.
const Rgb kWhite{255, 255, 255};
const Rgb kPeach{200, 100, 50};

// Each expected colour is a table entry at the phase plus the key's offset, wrapped to the table
// length and then scaled. For wave_single, "O" is at 10 + 7 x 10 = 80, level 73, and peach becomes
// 200 x 73 / 255 = 57, then 28 and 14. The cycle and neon cases pass peach with multicolour off
// and still expect wheel colours, so those modes ignore both settings.
INSTANTIATE_TEST_SUITE_P(
    Modes, PhaseFrames,
    ::testing::Values(
        // Column j takes wheel entry phase + 9 j: Esc j=1, O j=10, G1 j=0.
        PhaseCase{"wave_multi",
                  1,
                  true,
                  0xFF,
                  0,
                  {},
                  24,
                  {{kEsc, {255, 32, 0}}, {kO, {0, 255, 188}}, {kG1, {255, 1, 0}}}},
        // Ramp entry phase + 7 j: Esc 17 -> 81, O 80 -> 73.
        PhaseCase{"wave_single",
                  1,
                  false,
                  0xFF,
                  10,
                  kPeach,
                  24,
                  {{kEsc, {63, 31, 15}}, {kO, {57, 28, 14}}}},
        // 128-entry ramp at phase + 5 j for 0xFF: Esc 25 -> 194, O 70 -> 9.
        PhaseCase{"flow_single_first",
                  2,
                  false,
                  0xFF,
                  20,
                  kWhite,
                  24,
                  {{kEsc, {194, 194, 194}}, {kO, {9, 9, 9}}}},
        // ... and phase - 5 j for 0x00: Esc 55 -> 45, O 10 -> 114.
        PhaseCase{"flow_single_second",
                  2,
                  false,
                  0x00,
                  60,
                  kWhite,
                  24,
                  {{kEsc, {45, 45, 45}}, {kO, {114, 114, 114}}}},
        // Wheel phase + 5 j: Esc 5, O 50.
        PhaseCase{
            "flow_multi", 2, true, 0xFF, 0, {}, 24, {{kEsc, {255, 14, 0}}, {kO, {53, 255, 0}}}},
        // Key n of the sweep gets wheel phase + 5 n: Esc is n = 5.
        PhaseCase{"sweep_multi", 3, true, 0xFF, 0, {}, 24, {{kEsc, {255, 176, 0}}}},
        // Ramp (phase + 5 n) mod 96: Esc 25 + 4 = 29 -> 140.
        PhaseCase{"sweep_single", 3, false, 0xFF, 4, kWhite, 24, {{kEsc, {140, 140, 140}}}},
        PhaseCase{"cycle",
                  4,
                  false,
                  0xFF,
                  40,
                  kPeach,
                  24,
                  {{kEsc, {146, 255, 0}}, {kO, {146, 255, 0}}, {kNumPlus, {146, 255, 0}}}},
        // Half brightness (12 of 24) scales by 127.
        PhaseCase{"cycle_dim", 4, true, 0xFF, 40, {}, 12, {{kO, {72, 127, 0}}}},
        // Row r wheel 7 r, breathing ramp 64 -> 255 and 10 -> 12.
        PhaseCase{"breath_multi_top",
                  5,
                  true,
                  0xFF,
                  64,
                  {},
                  24,
                  {{kEsc, {255, 1, 0}}, {kO, {255, 65, 0}}}},
        PhaseCase{"breath_multi_low", 5, true, 0xFF, 10, {}, 24, {{kO, {12, 3, 0}}}},
        PhaseCase{"breath_single", 5, false, 0xFF, 10, kPeach, 24, {{kO, {9, 4, 2}}}},
        // Static: ring r gets wheel 134 - 11 r; O ring 0, Esc ring 9 -> 35.
        PhaseCase{
            "static_multi", 6, true, 0xFF, 77, {}, 24, {{kO, {18, 0, 255}}, {kEsc, {206, 255, 0}}}},
        PhaseCase{"static_single", 6, false, 0xFF, 77, kPeach, 24, {{kO, kPeach}, {kEsc, kPeach}}},
        // Every key its own phase, offsets of 33 along the sweep: Esc 165.
        PhaseCase{"neon", 11, false, 0xFF, 0, kPeach, 24, {{kEsc, {255, 0, 182}}}},
        // Row r wheel phase + 32 r.
        PhaseCase{"waterfall",
                  12,
                  true,
                  0x00,
                  5,
                  {},
                  24,
                  {{kEsc, {255, 14, 0}}, {kO, {0, 255, 14}}, {kNumPlus, {0, 255, 14}}}},
        // Ring r wheel phase + 21 r: Esc ring 9 -> 189.
        PhaseCase{"radiance", 18, true, 0xFF, 0, {}, 24, {{kO, {255, 1, 0}}, {kEsc, {255, 0, 4}}}}),
    [](const ::testing::TestParamInfo<PhaseCase>& param) { return std::string(param.param.name); });

// Four colours lights every key in the chosen colour, scaled by the brightness.
TEST(PhaseFrames, FourColoursLightsEveryKeyInTheChosenColour) {
    // Choices 0 to 3 pick a colour; 9 lies outside them and falls back to the first, red.
    const struct {
        std::uint8_t choice;
        Rgb colour;
    } cases[] = {
        {0, {255, 0, 0}}, {1, {255, 255, 0}}, {2, {0, 255, 0}}, {3, {0, 0, 255}}, {9, {255, 0, 0}}};
    for (const auto& c : cases) {
        PreviewSettings s;
        s.mode = 17;
        s.colourChoice = c.choice;
        const PreviewFrame frame = phaseFrame(s, 5);
        ASSERT_EQ(frame.kind, PreviewFrame::Kind::Colours) << int(c.choice);
        for (int key = 0; key < kPreviewKeyCount; ++key) {
            EXPECT_TRUE(frame.lit[static_cast<std::size_t>(key)]) << key;
            EXPECT_EQ(frame.colours[static_cast<std::size_t>(key)], c.colour) << int(c.choice);
        }
        s.brightness = 0;
        EXPECT_EQ(phaseFrame(s, 5).colours[0], (Rgb{0, 0, 0}));
    }
}

// Clear is expected even with multicolour set. Mode 20 gives a third kind of frame, KeyColours,
// instead of computed colours.
TEST(PhaseFrames, ModesWithoutAnimationClearTheKeyView) {
    for (int mode : {0, 7, 8, 9, 19, 21}) {
        PreviewSettings s;
        s.mode = static_cast<std::uint8_t>(mode);
        s.multicolour = true;
        EXPECT_EQ(phaseFrame(s, 12).kind, PreviewFrame::Kind::Clear) << int(mode);
    }
    PreviewSettings user;
    user.mode = 20;
    EXPECT_EQ(phaseFrame(user, 0).kind, PreviewFrame::Kind::KeyColours);
}

// A phase wraps at the length of the table its mode reads: 192 for the wheel, 96 for the wave
// ramp, 128 for flow and breathing. So 91 + 7 = 98 becomes 2, and 2 - 4 = -2 becomes 126. Modes 4
// and 11 move forward even with direction 0x00.
TEST(PreviewSteps, PhaseMovesByTheModesStepInItsDirection) {
    struct Case {
        std::uint8_t mode;
        bool multicolour;
        std::uint8_t direction;
        int from, to;
    };
    const Case cases[] = {
        {1, true, 0xFF, 0, 9},    {1, true, 0x00, 0, 183}, {1, false, 0xFF, 91, 2},
        {2, false, 0x00, 2, 126}, {3, true, 0xFF, 190, 2}, {4, false, 0x00, 0, 2}, // no direction
        {5, true, 0xFF, 126, 0},  {11, false, 0x00, 0, 3}, {12, true, 0x00, 0, 189},
        {18, true, 0xFF, 0, 190}, {18, true, 0x00, 0, 2}, // outward: the ring term is added
    };
    for (const Case& c : cases) {
        // A new preview for each case, so no phase carries over from the one before.
        LightingPreview preview;
        // The values are mode, multicolour, colour, direction, brightness and, last, the speed
        // that ticksPerStep takes.
        preview.setSettings({c.mode, c.multicolour, {}, c.direction, 24, 0});
        preview.setPhase(c.mode, c.from);
        preview.step();
        EXPECT_EQ(preview.phase(c.mode), c.to) << int(c.mode) << " dir " << int(c.direction);
        // The frame follows the new phase.
        EXPECT_EQ(preview.frame(), phaseFrame(preview.settings(), c.to)) << int(c.mode);
    }
}

// Mode 4 moves by 2 a step and mode 12 by 3. Two steps, a change to mode 12 for one step and a
// change back leave 4 and 3, so setSettings must not reset phases.
TEST(PreviewSteps, EachModeKeepsItsOwnPhase) {
    LightingPreview preview;
    preview.setSettings({4, false, {}, 0xFF, 24, 0});
    preview.step();
    preview.step();
    preview.setSettings({12, false, {}, 0xFF, 24, 0});
    preview.step();
    preview.setSettings({4, false, {}, 0xFF, 24, 0});
    EXPECT_EQ(preview.phase(4), 4);
    EXPECT_EQ(preview.phase(12), 3);
}

// A higher number is slower. tick returns true only on the call that makes a step, here the
// fourth, and the phase of 2 shows that just one step was made.
TEST(PreviewSteps, SlowSpeedsStepEveryFewTicks) {
    EXPECT_EQ(ticksPerStep(0), 1);
    EXPECT_EQ(ticksPerStep(24), 4);
    LightingPreview preview;
    preview.setSettings({4, false, {}, 0xFF, 24, 24});
    EXPECT_FALSE(preview.tick());
    EXPECT_FALSE(preview.tick());
    EXPECT_FALSE(preview.tick());
    EXPECT_TRUE(preview.tick());
    EXPECT_EQ(preview.phase(4), 2);
}

// The drop depends on the band the level is in. With 10 it is 20 from 128 up, 16 from 64, 10 from
// 32, 5 from 17 and 1 below that; zero stays zero. The pairs sit on the band edges, where the
// result is not monotonic: 128 falls to 108 but 127 only to 111.
TEST(PreviewFading, BrightnessDropsByBand) {
    const std::pair<int, int> normal[] = {{255, 235}, {128, 108}, {127, 111}, {64, 48},
                                          {63, 53},   {32, 22},   {31, 26},   {17, 12},
                                          {16, 15},   {1, 0},     {0, 0}};
    for (auto [from, to] : normal)
        EXPECT_EQ(fadeLevel(from, 10), to) << from;
    // With 14 the two upper bands lose more, 30 and 20, while the samples at 63 and 10 lose 10 and
    // 1.
    EXPECT_EQ(fadeLevel(255, 14), 225);
    EXPECT_EQ(fadeLevel(127, 14), 107);
    EXPECT_EQ(fadeLevel(63, 14), 53);
    EXPECT_EQ(fadeLevel(10, 14), 9);
}

// The keys come 37 apart, modulo 105. As 37 and 105 share no factor, the sequence reaches each key
// once before it repeats.
TEST(PreviewFading, StarlightLightsThreeKeysPerStepThenFades) {
    LightingPreview preview;
    preview.setSettings({10, false, kPeach, 0xFF, 24, 0});
    EXPECT_EQ(preview.frame().lit, (std::array<bool, kPreviewKeyCount>{}));
    preview.step();
    EXPECT_EQ(preview.level(0), 255);
    EXPECT_EQ(preview.level(37), 255);
    EXPECT_EQ(preview.level(74), 255);
    EXPECT_EQ(preview.frame().colours[37], kPeach);
    preview.step();
    // A step fades the keys already lit before it lights new ones, so older keys have lost one
    // band drop while the new ones stand at 255.
    EXPECT_EQ(preview.level(0), 235);
    EXPECT_EQ(preview.level(6), 255); // 111 mod 105
    EXPECT_EQ(preview.level(43), 255);
    EXPECT_EQ(preview.level(80), 255);
    EXPECT_EQ(preview.frame().colours[0], (Rgb{184, 92, 46})); // peach x 235 / 255
    int lit = 0;
    for (bool on : preview.frame().lit)
        lit += on;
    EXPECT_EQ(lit, 6);
}

// The first step lights only the starting key; each later step lights the next key on both sides
// and fades those behind. G goes 255, 235, 215.
TEST(PreviewFading, LaserRunsAlongTheRowFromItsStartingKey) {
    const int g = cell(3, 7), f = cell(3, 6), h = cell(3, 8), d = cell(3, 5), j = cell(3, 9);
    EXPECT_EQ(g, keyAt(68));
    LightingPreview preview;
    preview.setSettings({13, false, kWhite, 0xFF, 24, 0});
    preview.step();
    EXPECT_EQ(preview.level(g), 255);
    EXPECT_EQ(preview.level(f), 0);
    preview.step();
    EXPECT_EQ(preview.level(g), 235);
    EXPECT_EQ(preview.level(f), 255);
    EXPECT_EQ(preview.level(h), 255);
    EXPECT_EQ(preview.level(cell(2, 7)), 0); // not along the column
    preview.step();
    EXPECT_EQ(preview.level(g), 215);
    EXPECT_EQ(preview.level(d), 255);
    EXPECT_EQ(preview.level(j), 255);
    EXPECT_EQ(preview.frame().colours[static_cast<std::size_t>(g)], (Rgb{215, 215, 215}));
}

TEST(PreviewFading, CrosshairAlsoRunsAlongTheColumnAndFadesFaster) {
    LightingPreview preview;
    preview.setSettings({14, false, kWhite, 0xFF, 24, 0});
    preview.step();
    preview.step();
    const int g = cell(3, 7);
    // One fade at the faster rate: 255 - 30 = 225, where the laser leaves 235.
    EXPECT_EQ(preview.level(g), 225);
    for (auto [r, c] : {std::pair{2, 7}, {4, 7}, {3, 6}, {3, 8}})
        EXPECT_EQ(preview.level(cell(r, c)), 255) << r << "," << c;
}

// Distance is rows plus columns, so (2, 6) is lit together with (1, 7). After three steps the ring
// is at distance 2, and (0, 7), at distance 3, is still dark.
TEST(PreviewFading, FireworksSpreadAsAGrowingRing) {
    LightingPreview preview;
    preview.setSettings({15, false, kWhite, 0xFF, 24, 0});
    preview.step();
    preview.step();
    preview.step();
    // Distance 2 from G at (3, 7) just lit; distance 1 one step older.
    for (auto [r, c] : {std::pair{1, 7}, {5, 7}, {3, 5}, {3, 9}, {2, 6}, {4, 8}})
        EXPECT_EQ(preview.level(cell(r, c)), 255) << r << "," << c;
    EXPECT_EQ(preview.level(cell(2, 7)), 235);
    EXPECT_EQ(preview.level(cell(3, 7)), 215);
    EXPECT_EQ(preview.level(cell(0, 7)), 0);
}

TEST(PreviewFading, WavesRestartFromTheNextStartingKeyOnceTheyLeaveTheGrid) {
    LightingPreview preview;
    preview.setSettings({16, false, kWhite, 0xFF, 24, 0});
    preview.step(); // G at row 3 lights; pulses need 3 steps to leave the grid upward
    for (int i = 0; i < 3; ++i)
        preview.step();
    const int o = cell(2, 10);
    // Four steps in, the wave from G has not touched "O", so the level of 255 two steps later can
    // only come from the new wave.
    EXPECT_EQ(preview.level(o), 0);
    preview.step(); // the downward pulse has left the grid too: next wave starts at "O"
    preview.step();
    EXPECT_EQ(preview.level(o), 255);
}

TEST(PreviewFading, MulticolourWavesTakeWheelColours) {
    // The argument seeds the random colours; two previews with the same seed and the same steps
    // must agree.
    LightingPreview a(7), b(7);
    a.setSettings({13, true, kWhite, 0xFF, 24, 0});
    b.setSettings({13, true, kWhite, 0xFF, 24, 0});
    a.step();
    b.step();
    const int g = cell(3, 7);
    const Rgb colour = a.frame().colours[static_cast<std::size_t>(g)];
    EXPECT_EQ(colour, b.frame().colours[static_cast<std::size_t>(g)]); // a fixed seed repeats
    // The test asks only that the colour is some wheel entry, not which one. An exact match works
    // because the key is at level 255 and full brightness, so nothing has scaled it.
    bool onWheel = false;
    for (const Rgb& w : colourWheel())
        onWheel = onWheel || w == colour;
    EXPECT_TRUE(onWheel);
}

TEST(PreviewFading, ChangingTheModeStartsAfresh) {
    LightingPreview preview;
    preview.setSettings({10, false, kWhite, 0xFF, 24, 0});
    preview.step();
    preview.setSettings({13, false, kWhite, 0xFF, 24, 0});
    // Key 0 was lit by the starlight step, so a zero here, before any new step, shows that
    // setSettings itself clears the levels.
    EXPECT_EQ(preview.level(0), 0);
    // Only the colour changing keeps the lit keys.
    preview.step();
    preview.setSettings({13, false, kPeach, 0xFF, 24, 0});
    EXPECT_EQ(preview.level(cell(3, 7)), 255);
}

} // namespace
} // namespace qv71t::model
