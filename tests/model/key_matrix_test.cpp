/*
 * Checks the translation between a table of key assignments and a matrix layer that holds three
 * bytes per key position. The default matrix links the two: the entry at a position gives a key
 * identity, the identity gives a table row, and the row's assignment is encoded into the same
 * position of the new layer. Decoding goes the other way and again needs the default matrix,
 * because a changed layer no longer says which key sits where. Positions without an identity have
 * no row and keep their default bytes.
 */
#include "model/key_matrix.h"
#include "model/media_keys.h"

#include <array>
#include <gtest/gtest.h>
#include <vector>

namespace qv71t::model {
namespace {

// A default matrix like the keyboard's: identities at the first positions,
// then ordinary keys; position 7 plays a macro and 8 is empty (no identity).
std::array<std::uint8_t, kMaxLayerBytes> makeDefaultMatrix() {
    std::array<std::uint8_t, kMaxLayerBytes> m{};
    const MatrixEntry first[] = {
        {2, 2, 0x29},    // 0 Esc
        {2, 2, 0x04},    // 1 A
        {2, 1, 0x40},    // 2 right Alt
        {1, 5, 0xFF},    // 3 wheel down
        {3, 0xE2, 0x00}, // 4 Mute
        {4, 0x81, 0x00}, // 5 Power
        {6, 0xA2, 0x01}, // 6 extra key 1
        {5, 1, 0},       // 7 no identity
        {0, 0, 0},       // 8 no identity
    };
    std::size_t i = 0;
    for (const MatrixEntry& e : first) {
        m[i * 3] = e.kind, m[i * 3 + 1] = e.sub, m[i * 3 + 2] = e.value;
        ++i;
    }
    // i goes on from 9. The 45 usages repeat, so several positions share one identity: 0x29 (Esc)
    // stands at 0 and again at 36, 81 and 126. Usage 0x04 is not in the range, which keeps A
    // unique to position 1.
    for (; i < 128; ++i) // ordinary keys, usages 0x05-0x31 over and over
        m[i * 3] = 2, m[i * 3 + 1] = 2, m[i * 3 + 2] = static_cast<std::uint8_t>(0x05 + i % 45);
    // A nonzero pattern, so that a tail which was copied can be told from one left at zero.
    for (std::size_t b = 128 * 3; b < m.size(); ++b) // bytes beyond the last position
        m[b] = static_cast<std::uint8_t>(0xA0 + b % 7);
    return m;
}

// Finds slot 0 for every id; used where the table holds no macro assignment.
const MacroSlotLookup kNoMacros = [](std::uint32_t) -> std::size_t { return 0; };

TEST(KeyMatrix, DefaultEntryIdentities) {
    // An id of 0 means the entry names no key. Kind 3 holds a consumer usage with the low byte in
    // sub and the high byte in value, so {3, 0x23, 0x02} is usage 0x223. Kind 6 counts from 1:
    // value 9 gives 0x200 + 8 = 0x208.
    const std::pair<MatrixEntry, KeyId> cases[] = {
        {{1, 1, 1}, 0x171},       {{1, 1, 2}, 0x172},    {{1, 1, 4}, 0x173},
        {{1, 5, 1}, 0x161},       {{1, 5, 0xFF}, 0x162}, {{1, 1, 3}, 0},
        {{1, 2, 1}, 0},           {{2, 2, 0x29}, 0x001}, {{2, 1, 0x40}, 0x138},
        {{2, 0, 0x06}, 0x02A},    {{2, 1, 0x00}, 0},     {{3, 0xE2, 0}, 0x120},
        {{3, 0x23, 0x02}, 0x132}, {{3, 0xE3, 0}, 0},     {{4, 0x81, 0}, 0x15E},
        {{4, 0x84, 0}, 0},        {{6, 0xA2, 1}, 0x200}, {{6, 0xA2, 9}, 0x208},
        {{6, 0xA2, 0}, 0},        {{6, 0xA1, 1}, 0},     {{5, 1, 0}, 0},
        {{0, 0, 0}, 0},           {{7, 2, 4}, 0},
    };
    // The casts make a failure print numbers; a std::uint8_t would be streamed as a character.
    for (const auto& [entry, id] : cases)
        EXPECT_EQ(keyIdOfDefaultEntry(entry), id)
            << int(entry.kind) << ',' << int(entry.sub) << ',' << int(entry.value);
}

TEST(KeyMatrix, ModifierKeyIdTakesLowestBit) {
    EXPECT_EQ(modifierKeyId(0x00), 0);
    EXPECT_EQ(modifierKeyId(0x01), 0x01D);
    // 0x06 has bits 0x02 and 0x04 set; the lower one decides, giving left Shift. In the same way
    // 0xF0 is read as 0x10. An empty mask names no key.
    EXPECT_EQ(modifierKeyId(0x06), 0x02A);
    EXPECT_EQ(modifierKeyId(0x80), 0x15C);
    EXPECT_EQ(modifierKeyId(0xF0), 0x11D);
}

TEST(KeyMatrix, InitAssignmentTableLabelsExtraKeys) {
    AssignmentTable t;
    // Dirtied on purpose: the init has to reset rows as well as write labels.
    t[5].type = ASSIGN_KEY;
    initAssignmentTable(t);
    EXPECT_EQ(t[5], KeyAssignment{});
    // Rows 255 and 274 lie just outside the two labelled blocks of nine. Within a block the label
    // rises with the row, so row 264 has 0x0301 + 8 = 0x0309.
    EXPECT_EQ(t[255].label, 0);
    EXPECT_EQ(t[256].label, 0x0301);
    EXPECT_EQ(t[264].label, 0x0309);
    EXPECT_EQ(t[265].label, 0x1301);
    EXPECT_EQ(t[273].label, 0x1309);
    EXPECT_EQ(t[274].label, 0);
}

TEST(KeyMatrix, AllDefaultTableGivesTheDefaultLayer) {
    const auto def = makeDefaultMatrix();
    AssignmentTable t;
    initAssignmentTable(t);
    // 126 positions fill 378 bytes exactly, while 128 positions need 384 of the 512 and leave a
    // tail that must also equal the default.
    for (const MatrixGeometry g : {MatrixGeometry{126, 378}, MatrixGeometry{128, 512}}) {
        const auto layer = buildMatrixLayer(t, def, g, kNoMacros);
        ASSERT_EQ(layer.size(), g.layerBytes);
        EXPECT_TRUE(std::equal(layer.begin(), layer.end(), def.begin()));
    }
}

struct EncodeCase {
    KeyAssignment assignment;
    MatrixEntry expected;
};

TEST(KeyMatrix, AssignmentEncodings) {
    const MatrixEntry defaultEntry{2, 2, 0x29};
    // Knows only macro id 7, at slot 2. For id 9 it returns 0, and that 0 ends up in the entry's
    // value byte.
    const MacroSlotLookup slots = [](std::uint32_t id) -> std::size_t { return id == 7 ? 2 : 0; };
    // An assignment the matrix cannot express does not always end the same way: a program keeps
    // the default entry, text and an unknown media index give all zeros, and a key without a
    // keyboard code gives {2, 2, 0}.
    const EncodeCase cases[] = {
        {{ASSIGN_DEFAULT, 0, 0}, defaultEntry},  {{ASSIGN_DISABLED, 0, 0}, {0, 0, 0}},
        {{ASSIGN_KEY, 0, 0x01E}, {2, 2, 0x04}}, // A
        {{ASSIGN_KEY, 0, 0x138}, {2, 1, 0x40}}, // right Alt
        {{ASSIGN_KEY, 0, 0x02A}, {2, 1, 0x02}}, // left Shift
        {{ASSIGN_KEY, 0, 0x162}, {1, 5, 0xFF}}, // wheel down
        {{ASSIGN_KEY, 0, 0x172}, {1, 1, 0x02}}, // right button
        {{ASSIGN_KEY, 0, 0x176}, {2, 2, 0x00}}, // Copy has no device code
        {{ASSIGN_KEY, 0, 0x15E}, {2, 2, 0x00}}, // system keys are not keyboard codes
        {{ASSIGN_PROGRAM, 0, 40}, defaultEntry}, {{ASSIGN_MACRO, 0, 7}, {5, 1, 2}},
        {{ASSIGN_MACRO, 0, 9}, {5, 1, 0}}, // id not in the set
        {{ASSIGN_STOP_MACRO, 0, 0}, {5, 2, 0}},  {{ASSIGN_TEXT, 0, 8}, {0, 0, 0}},
        {{ASSIGN_MEDIA, 0, 7}, {3, 0xE2, 0x00}}, // Mute
        {{ASSIGN_MEDIA, 0, 8}, {3, 0x23, 0x02}}, // browser home
        {{ASSIGN_MEDIA, 0, 18}, {0, 0, 0}},      // no such media key
        {{ASSIGN_FUNCTION, 0, 10}, {5, 5, 10}},
    };
    for (const EncodeCase& c : cases)
        EXPECT_EQ(encodeAssignment(c.assignment, defaultEntry, slots), c.expected)
            << c.assignment.type << ' ' << c.assignment.value;
}

TEST(KeyMatrix, BuildWritesSlotsByIdentityAndLeavesOthers) {
    const auto def = makeDefaultMatrix();
    AssignmentTable t;
    initAssignmentTable(t);
    for (KeyAssignment& a : t) // every slot says "disabled"
        a.type = ASSIGN_DISABLED;
    const auto layer = buildMatrixLayer(t, def, {126, 378}, kNoMacros);
    for (std::size_t i = 0; i < 126; ++i) {
        const MatrixEntry e = matrixEntryAt(layer, i);
        // Position 7 is the telling case, since its default {5, 1, 0} differs from a disabled
        // entry. At position 8 both are all zeros.
        if (i == 7 || i == 8)
            EXPECT_EQ(e, matrixEntryAt(def, i)) << i; // no identity: never rewritten
        else
            EXPECT_EQ(e, (MatrixEntry{0, 0, 0})) << i;
    }
}

TEST(KeyMatrix, ExtraKeyAndMediaSlots) {
    const auto def = makeDefaultMatrix();
    AssignmentTable t;
    initAssignmentTable(t);
    // The whole row is replaced, so the label has to be given again. It does not show in the
    // encoded bytes.
    t[keyIdToRow(0x200)] = {ASSIGN_MEDIA, 0x0301, 8};
    t[keyIdToRow(0x120)] = {ASSIGN_KEY, 0, 0x01E};
    const auto layer = buildMatrixLayer(t, def, {126, 378}, kNoMacros);
    EXPECT_EQ(matrixEntryAt(layer, 6), (MatrixEntry{3, 0x23, 0x02}));
    EXPECT_EQ(matrixEntryAt(layer, 4), (MatrixEntry{2, 2, 0x04}));
}

TEST(KeyMatrix, LargeModelEncodesPositions126And127AndKeepsTheRest) {
    const auto def = makeDefaultMatrix();
    AssignmentTable t;
    initAssignmentTable(t);
    // Position 126 repeats usage 0x29, so this is the Esc row, which positions 0, 36 and 81 share.
    // Disabling it changes those too.
    const KeyId key126 = keyIdOfDefaultEntry(matrixEntryAt(def, 126));
    const KeyId key127 = keyIdOfDefaultEntry(matrixEntryAt(def, 127));
    // With an id of 0 the position would keep its default bytes, and the checks below would say
    // nothing about the encoding.
    ASSERT_NE(key126, 0);
    ASSERT_NE(key127, 0);
    t[keyIdToRow(key126)] = {ASSIGN_DISABLED, 0, 0};
    t[keyIdToRow(key127)] = {ASSIGN_FUNCTION, 0, 3};

    const auto large = buildMatrixLayer(t, def, {128, 512}, kNoMacros);
    EXPECT_EQ(matrixEntryAt(large, 126), (MatrixEntry{0, 0, 0}));
    EXPECT_EQ(matrixEntryAt(large, 127), (MatrixEntry{5, 5, 3}));
    EXPECT_TRUE(std::equal(large.begin() + 384, large.end(), def.begin() + 384));

    const auto small = buildMatrixLayer(t, def, {126, 378}, kNoMacros);
    EXPECT_TRUE(std::equal(small.begin() + 126 * 3, small.end(), def.begin() + 126 * 3));
}

TEST(KeyMatrix, DecodeLayer) {
    const auto def = makeDefaultMatrix();
    // Starts as a copy, so a position not overwritten below equals its default and must decode to
    // ASSIGN_DEFAULT, as position 13 does.
    auto layer = def;
    auto put = [&layer](std::size_t i, MatrixEntry e) {
        layer[i * 3] = e.kind, layer[i * 3 + 1] = e.sub, layer[i * 3 + 2] = e.value;
    };
    put(0, {5, 1, 2});       // Esc plays macro slot 2
    put(1, {3, 0xE3, 0x00}); // A: unknown consumer usage
    put(2, {3, 0x83, 0x01}); // right Alt: usage 0x183 = media 0
    put(3, {1, 1, 2});       // wheel down -> right button
    put(4, {2, 2, 0x29});    // Mute -> Esc
    put(5, {2, 1, 0x22});    // Power -> lowest bit: left Shift
    put(6, {5, 2, 0});       // extra key 1 stops macros
    put(7, {2, 2, 0x04});    // no identity: ignored
    put(9, {5, 5, 4});       // function 4
    put(10, {0, 0, 0});
    put(11, {2, 2, 0xFE}); // no key has this code
    put(12, {1, 7, 7});    // kind 1 pair that names nothing
    const AssignmentTable t = decodeMatrixLayer(layer, def, 126);

    // Looks up the row through the default matrix, not the changed layer: position 4 now holds
    // Esc, yet its assignment belongs in the row of Mute.
    auto at = [&t, &def](std::size_t position) {
        return t[keyIdToRow(keyIdOfDefaultEntry(matrixEntryAt(def, position)))];
    };
    // Positions 36 and 81 are Esc too and still hold the default. They must not reset the row that
    // position 0 has set.
    EXPECT_EQ(at(0).type, ASSIGN_MACRO);
    // Slots count from 0 and ids from 1, so slot 2 becomes macro id 3.
    EXPECT_EQ(at(0).value, 3u);
    // An entry that cannot be interpreted reads as disabled, not as default; positions 11 and 12
    // follow the same rule.
    EXPECT_EQ(at(1).type, ASSIGN_DISABLED);
    EXPECT_EQ(at(2).type, ASSIGN_MEDIA);
    EXPECT_EQ(at(2).value, 0u);
    EXPECT_EQ(at(3).type, ASSIGN_KEY);
    EXPECT_EQ(at(3).value, 0x172u);
    EXPECT_EQ(at(4).type, ASSIGN_KEY);
    EXPECT_EQ(at(4).value, 0x001u);
    EXPECT_EQ(at(5).type, ASSIGN_KEY);
    // 0x22 is 0x20 and 0x02 together; a row holds one key, so only the lowest bit survives.
    EXPECT_EQ(at(5).value, 0x02Au);
    EXPECT_EQ(at(6).type, ASSIGN_STOP_MACRO);
    EXPECT_EQ(at(6).label, 0x0301); // labels of extra keys survive
    EXPECT_EQ(at(9).type, ASSIGN_FUNCTION);
    EXPECT_EQ(at(9).value, 4u);
    EXPECT_EQ(at(10).type, ASSIGN_DISABLED);
    EXPECT_EQ(at(11).type, ASSIGN_DISABLED);
    EXPECT_EQ(at(12).type, ASSIGN_DISABLED);
    EXPECT_EQ(at(13).type, ASSIGN_DEFAULT);
    // Position 7 was given the code of A but has id 0. Without the check for an identity, that
    // entry could land here.
    EXPECT_EQ(t[0].type, ASSIGN_DEFAULT); // slot 0 is never set
}

TEST(KeyMatrix, BuildThenDecodeRoundTrips) {
    const auto def = makeDefaultMatrix();
    AssignmentTable t;
    initAssignmentTable(t);
    // Only assignments with an encoding of their own can return unchanged. A program, for example,
    // is written as the default entry and would come back as ASSIGN_DEFAULT.
    t[keyIdToRow(0x001)] = {ASSIGN_MACRO, 0, 2};
    t[keyIdToRow(0x01E)] = {ASSIGN_KEY, 0, 0x15C};
    t[keyIdToRow(0x138)] = {ASSIGN_MEDIA, 0, 17};
    t[keyIdToRow(0x162)] = {ASSIGN_FUNCTION, 0, 0};
    t[keyIdToRow(0x120)] = {ASSIGN_DISABLED, 0, 0};
    // The label is needed because the comparison covers whole rows and the decoded table carries
    // the labels of the extra keys.
    t[keyIdToRow(0x200)] = {ASSIGN_STOP_MACRO, 0x0301, 0};
    // Must be the inverse of the decoder's slot + 1: id 2 is written as slot 1 and read back as id
    // 2.
    const MacroSlotLookup slots = [](std::uint32_t id) -> std::size_t { return id - 1; };
    const auto layer = buildMatrixLayer(t, def, {126, 378}, slots);
    EXPECT_EQ(decodeMatrixLayer(layer, def, 126), t);
}

} // namespace
} // namespace qv71t::model
