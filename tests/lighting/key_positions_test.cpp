/*
 * Checks the static key table behind the lighting grid, where a key's cell number is row * 21 +
 * column. The first tests check the table as a whole: its size, unique cells and keys per row. The
 * later ones follow sample keys through the lookups by slot, cell and control id, which must agree
 * with each other, and then cover the Fn and G keys, which are kept in a separate extra table.
 */
#include "model/lighting/key_positions.h"

#include <gtest/gtest.h>
#include <set>

namespace qv71t::model {
namespace {

TEST(KeyPositions, HoldsTheHundredAndFiveKeysOnTheGrid) {
    auto table = keyPositionTable();
    ASSERT_EQ(table.size(), 105u);
    std::set<int> positions;
    for (const KeyPosition& key : table) {
        EXPECT_EQ(key.position(), key.row * 21 + key.column);
        EXPECT_LT(key.position(), kGridCells);
        positions.insert(key.position());
    }
    // The set drops duplicates, so a size equal to the table's proves that no two keys share a
    // cell.
    EXPECT_EQ(positions.size(), 105u);
    EXPECT_EQ(positions.count(kFnPosition), 0u);
    EXPECT_EQ(positions.count(kGKeyPosition), 0u);
}

TEST(KeyPositions, KeysPerGridRow) {
    int perRow[kGridRows] = {};
    for (const KeyPosition& key : keyPositionTable())
        ++perRow[key.row];
    // Fn (row 5) is outside the table.
    const int expected[kGridRows] = {16, 21, 21, 16, 18, 13};
    // The expected row counts add up to the table's 105 keys, so moving a key to another row
    // breaks two of them.
    for (int row = 0; row < kGridRows; ++row)
        EXPECT_EQ(perRow[row], expected[row]) << row;
}

struct KnownKey {
    int slot;
    int position;
    const char* layoutName;
};

TEST(KeyPositions, KnownKeysByAssignmentSlot) {
    // Cells follow from the grid: Enter at 76 is row 3, column 13 (3 * 21 + 13).
    const KnownKey cases[] = {
        {0x001, 0, "KEY_001"},   // Esc
        {0x058, 12, "KEY_058"},  // F12
        {0x0B7, 14, "KEY_0B7"},  // Print Screen (extended)
        {0x045, 16, "KEY_045"},  // Pause
        {0x029, 21, "KEY_029"},  // grave accent
        {0x00B, 31, "KEY_00B"},  // 0
        {0x0C5, 38, "KEY_0C5"},  // Num Lock
        {0x019, 52, "KEY_019"},  // P
        {0x01C, 76, "KEY_01C"},  // Enter
        {0x056, 85, "KEY_056"},  // K45
        {0x032, 92, "KEY_032"},  // M
        {0x0C8, 99, "KEY_0C8"},  // Up
        {0x09C, 104, "KEY_09C"}, // numpad Enter
        {0x0B8, 109, "KEY_0B8"}, // right Alt
        {0x0DD, 111, "KEY_0DD"}, // App
        {0x053, 124, "KEY_053"}, // numpad .
    };
    for (const KnownKey& c : cases) {
        const KeyPosition* key = keyPositionBySlot(c.slot);
        ASSERT_NE(key, nullptr) << c.layoutName;
        EXPECT_EQ(key->position(), c.position) << c.layoutName;
        EXPECT_EQ(keyLayoutName(key->slot), c.layoutName);
        // Compares pointers: both lookups must return the same table entry, not merely an equal
        // one.
        EXPECT_EQ(keyPositionAt(c.position), key);
        EXPECT_EQ(lightingPositionOfControl(key->controlId), c.position);
    }
}

TEST(KeyPositions, ControlsOutsideTheTable) {
    EXPECT_EQ(lightingPositionOfControl(kFnControlId), 110);
    // All G keys share one cell, 125, which is row 5, column 20.
    for (int id : kGKeyControlIds)
        EXPECT_EQ(lightingPositionOfControl(id), 125) << id;
    EXPECT_EQ(lightingPositionOfControl(kK45ControlId), 85);
    // Controls without a lighting cell give 0, which is also Esc's cell, so the result alone can't
    // tell them apart.
    EXPECT_EQ(lightingPositionOfControl(1057), 0); // the hidden spare key
    EXPECT_EQ(lightingPositionOfControl(1016), 0); // D1
    // Cell 13 is the gap between F12 (12) and Print Screen (14).
    EXPECT_EQ(keyPositionAt(13), nullptr);
    // 0x100 is 256, the slot of G1 in the extra table; this lookup doesn't search there.
    EXPECT_EQ(keyPositionBySlot(0x100), nullptr);
}

TEST(KeyPositions, ExtraKeysForTheSkin) {
    auto extra = extraKeyTable();
    ASSERT_EQ(extra.size(), 10u);
    EXPECT_EQ(extra[0].controlId, 1174);
    EXPECT_EQ(extra[0].layoutName, "KEY_FN");
    EXPECT_EQ(extra[0].position, 110);
    // Entry 0 is Fn, so the G number is also the index, and slots run from 256 to 264.
    for (int g = 1; g <= 9; ++g) {
        EXPECT_EQ(extra[static_cast<std::size_t>(g)].layoutName, gKeyLayoutName(g));
        EXPECT_EQ(extra[static_cast<std::size_t>(g)].slot, 255 + g);
        EXPECT_EQ(extra[static_cast<std::size_t>(g)].position, 125);
    }
    EXPECT_EQ(extra[6].controlId, 1140); // G6
}

} // namespace
} // namespace qv71t::model
