/*
 * Builds small macro sets, encodes them with encodeMacroBank and compares the image byte for byte,
 * then feeds whole and damaged images to decodeMacroBank. An image is a 16-byte header, a table of
 * 16-bit offsets counted from the image start, and one entry per macro with a 4-byte head, 4-byte
 * actions and an optional UTF-16 name. Numbers are little-endian. The last test checks how
 * macroBankForCapacity gives up the names, and then the whole write, as space shrinks.
 */
#include "model/macro_bank.h"
#include "model/macro_transfer.h"

#include <gtest/gtest.h>
#include <vector>

namespace qv71t::model {
namespace {

using Bytes = std::vector<std::uint8_t>;

MacroRecord macro(std::u16string_view name, std::initializer_list<MacroAction> actions,
                  std::uint16_t id = 1, std::uint8_t cycles = 1) {
    MacroRecord r;
    r.setName(name);
    r.id = id;
    r.cycles = cycles;
    for (const MacroAction& a : actions)
        r.appendAction(a);
    return r;
}

// Bytes 2 and 3 hold the total size, 0x10 for the header alone, and byte 6 is the names flag. The
// flag follows the argument even when no macro exists to carry a name.
TEST(MacroBank, EmptySetIsSixteenBytes) {
    const auto image = encodeMacroBank({}, true);
    ASSERT_TRUE(image);
    EXPECT_EQ(*image,
              (Bytes{0xAA, 0x55, 0x10, 0x00, 0x00, 0x00, 0x01, 0x00, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(encodeMacroBank({}, false)->at(6), 0x00);
    EXPECT_EQ(macroImageSizes({}).withoutNames, 16u);
    EXPECT_EQ(macroImageSizes({}).withNames, 16u);
}

TEST(MacroBank, OneNamedMacro) {
    const MacroSet set = {macro(u"ab", {{100, 0x01E, MACRO_PRESS}})};
    const auto sizes = macroImageSizes(set);
    EXPECT_EQ(sizes.withoutNames, 26u);
    EXPECT_EQ(sizes.withNames, 30u);
    const auto image = encodeMacroBank(set, true);
    ASSERT_TRUE(image);
    // The action word is 0xA00A: bit 15 for press, kind 2 in bits 12 to 14, and 10 units of 10 ms
    // in the low 12 bits. After it come 0x02 for an ordinary key and 0x04, the device code of A.
    EXPECT_EQ(*image, (Bytes{0xAA, 0x55, 30,   0,    1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, // header
                             18,   0,                // offset table
                             1,    0,    1,    2,    // 1 action, 1 cycle, name 2
                             0x0A, 0xA0, 0x02, 0x04, // press A after 100 ms
                             'a',  0,    'b',  0}));
    const auto bare = encodeMacroBank(set, false);
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->size(), 26u);
    EXPECT_EQ((*bare)[19], 0); // name length 0 without names
}

struct ActionCase {
    MacroAction action;
    std::uint8_t expected[4];
};

// Modifiers carry 0x01 and a bit mask instead of 0x02 and a code: 0x02 for left Shift, 0x40 for
// right Alt. The wheel carries 0x05 and a signed step, 0xFF being -1. Delays are divided by 10 and
// rounded down; 5000 units are 0x1388, of which 0x388 remains, and a negative delay becomes 0.
TEST(MacroBank, ActionEncodings) {
    const ActionCase cases[] = {
        {{0, 0x02A, MACRO_RELEASE}, {0x00, 0x20, 0x01, 0x02}},   // left Shift release: bit 15 clear
        {{0, 0x172, MACRO_PRESS}, {0x00, 0x90, 0x01, 0x02}},     // right button press: kind 1
        {{0, 0x162, MACRO_PRESS}, {0x00, 0x90, 0x05, 0xFF}},     // wheel down
        {{0, 0x161, MACRO_RELEASE}, {0x00, 0x10, 0x05, 0x01}},   // wheel up release
        {{0, 0x138, MACRO_PRESS}, {0x00, 0xA0, 0x01, 0x40}},     // right Alt is a modifier
        {{0, 0x15E, MACRO_PRESS}, {0x00, 0xC0, 0x81, 0x00}},     // Power: kind 4
        {{0, 0x176, MACRO_PRESS}, {0x00, 0x80, 0x00, 0x00}},     // Copy: nothing
        {{40000, 0x01E, MACRO_PRESS}, {0xA0, 0xAF, 0x02, 0x04}}, // 4000 units
        {{15, 0x01E, MACRO_RELEASE}, {0x01, 0x20, 0x02, 0x04}},  // 1 unit
        {{50000, 0x01E, MACRO_RELEASE}, {0x88, 0x23, 0x02, 0x04}}, // 5000 units kept to 12 bits
        {{-20, 0x01E, MACRO_RELEASE}, {0x00, 0x20, 0x02, 0x04}},
    };
    for (const ActionCase& c : cases) {
        const auto image = encodeMacroBank({macro(u"", {c.action})}, false);
        ASSERT_TRUE(image);
        ASSERT_EQ(image->size(), 26u);
        // The action starts at byte 22, after the header, one 2-byte offset and the 4-byte entry
        // head.
        EXPECT_EQ(Bytes(image->begin() + 22, image->end()), Bytes(c.expected, c.expected + 4))
            << c.action.keyId << ' ' << c.action.delayMs;
    }
}

// Position gives a macro its id on decoding, so leaving out one without actions would renumber
// those behind it.
TEST(MacroBank, EmptyMacroStillOccupiesItsEntry) {
    const MacroSet set = {macro(u"x", {}, 1), macro(u"yz", {{0, 0x01E, 0}}, 2)};
    const auto image = encodeMacroBank(set, true);
    ASSERT_TRUE(image);
    // 16 + 4 + (4 + 2) + (4 + 4 + 4)
    EXPECT_EQ(image->size(), 38u);
    EXPECT_EQ((*image)[16], 20);
    EXPECT_EQ((*image)[18], 26);
}

// Ids 7 and 9 come back as 1 and 2, since an entry has no id field. The base name passed to the
// decoder stands in for a missing name, with the position appended.
TEST(MacroBank, DecodeRoundTrip) {
    const MacroSet set = {
        macro(u"first",
              {{100, 0x01E, MACRO_PRESS}, {15, 0x01E, MACRO_RELEASE}, {0, 0x162, MACRO_PRESS}}, 7,
              3),
        macro(u"", {{40000, 0x02A, MACRO_RELEASE}, {20, 0x15E, MACRO_PRESS}}, 9, 255),
    };
    const auto image = encodeMacroBank(set, true);
    ASSERT_TRUE(image);
    const MacroBankDecode decoded = decodeMacroBank(*image, u"Macro");
    EXPECT_FALSE(decoded.damaged);
    ASSERT_EQ(decoded.macros.size(), 2u);
    const MacroRecord& a = decoded.macros[0];
    EXPECT_EQ(a.id, 1); // ids follow positions
    EXPECT_EQ(a.cycles, 3);
    EXPECT_EQ(a.isNew, 0);
    EXPECT_EQ(a.nameText(), u"first");
    ASSERT_EQ(a.actionCount, 3);
    EXPECT_EQ(a.actions[0], (MacroAction{100, 0x01E, MACRO_PRESS}));
    EXPECT_EQ(a.actions[1], (MacroAction{10, 0x01E, MACRO_RELEASE})); // 15 ms reads back as 10
    EXPECT_EQ(a.actions[2], (MacroAction{0, 0x162, MACRO_PRESS}));
    EXPECT_EQ(a.actions.stored().size(), 3u); // not the 4000 places of the file record
    const MacroRecord& b = decoded.macros[1];
    EXPECT_EQ(b.id, 2);
    EXPECT_EQ(b.nameText(), u"Macro2"); // no name carried
    EXPECT_EQ(b.actions[0], (MacroAction{40000, 0x02A, MACRO_RELEASE}));
    EXPECT_EQ(b.actions[1], (MacroAction{20, 0x15E, MACRO_PRESS}));
}

// The word 0xB000 is a press of kind 3 with no delay. The last two bytes are one 16-bit usage
// here, 0x00E2, rather than a tag and a code.
TEST(MacroBank, DecodeReadsConsumerActions) {
    const Bytes image = {0xAA, 0x55, 26, 0,  1, 0, 0, 0, 0, 0,    0,    0,    0,
                         0,    0,    0,  18, 0, 1, 0, 1, 0, 0x00, 0xB0, 0xE2, 0x00};
    const MacroBankDecode decoded = decodeMacroBank(image, u"M");
    ASSERT_EQ(decoded.macros.size(), 1u);
    EXPECT_EQ(decoded.macros[0].actions[0].keyId, 0x120); // Mute
}

// The two signature bytes are swapped, so the plausible size and count behind them must not be
// used.
TEST(MacroBank, NotAnImageIsAnEmptySet) {
    const Bytes junk = {0x55, 0xAA, 16, 0, 1, 0};
    EXPECT_TRUE(decodeMacroBank(junk, u"M").macros.empty());
    EXPECT_TRUE(decodeMacroBank({}, u"M").macros.empty());
    EXPECT_EQ(macroBankDeclaredSize(junk), 0u);
}

TEST(MacroBank, DecoderStaysInsideTheImage) {
    const MacroSet set = {macro(u"abc", {{100, 0x01E, 0}, {100, 0x01E, 1}}, 1),
                          macro(u"de", {{0, 0x030, 0}}, 2)};
    // This image is 50 bytes: header and offsets up to 19, the first entry from 20 to 37, the
    // second from 38 to 49. Each block below breaks one thing in a copy.
    const Bytes good = *encodeMacroBank(set, true);

    { // Cut short: the second entry's actions and name are gone, the first stays whole.
        // 45 bytes remain, so the second entry's action, at 42 to 45, lacks its last byte and is
        // not taken at all.
        const Bytes cut(good.begin(), good.end() - 5);
        const MacroBankDecode d = decodeMacroBank(cut, u"M");
        EXPECT_TRUE(d.damaged);
        ASSERT_EQ(d.macros.size(), 2u);
        EXPECT_EQ(d.macros[0].nameText(), u"abc");
        EXPECT_EQ(d.macros[0].actionCount, 2);
        EXPECT_EQ(d.macros[1].actionCount, 0);
        EXPECT_EQ(d.macros[1].nameText(), u"M2");
    }
    { // totalSize smaller than the data: only what it covers is read.
        Bytes small = good;
        // 22 bytes cover the offsets and half of the first entry's head, so both macros exist but
        // neither has actions.
        small[2] = 22;
        const MacroBankDecode d = decodeMacroBank(small, u"M");
        EXPECT_TRUE(d.damaged);
        ASSERT_EQ(d.macros.size(), 2u);
        EXPECT_EQ(d.macros[0].actionCount, 0);
        EXPECT_EQ(d.macros[1].actionCount, 0);
    }
    { // An offset pointing past the end: that entry is an empty macro with its id.
        Bytes far = good;
        far[18] = 0xF0;
        far[19] = 0xFF;
        const MacroBankDecode d = decodeMacroBank(far, u"M");
        EXPECT_TRUE(d.damaged);
        ASSERT_EQ(d.macros.size(), 2u);
        EXPECT_EQ(d.macros[0].nameText(), u"abc");
        EXPECT_EQ(d.macros[1].id, 2);
        EXPECT_EQ(d.macros[1].actionCount, 0);
    }
    { // A count whose offset table does not fit.
        Bytes many = good;
        many[4] = 0xFF;
        many[5] = 0xFF;
        const MacroBankDecode d = decodeMacroBank(many, u"M");
        EXPECT_TRUE(d.damaged);
        // 34 bytes follow the header, room for at most 17 offsets, which bounds the list far below
        // the claimed 65535.
        EXPECT_LE(d.macros.size(), (good.size() - 16) / 2);
    }
    { // An action count larger than the record holds.
        Bytes huge = good;
        huge[20] = 0xFF;
        huge[21] = 0xFF;
        const MacroBankDecode d = decodeMacroBank(huge, u"M");
        EXPECT_TRUE(d.damaged);
        EXPECT_LE(d.macros[0].actionCount, MAX_MACRO_ACTIONS);
    }
}

TEST(MacroBank, LongNamesAreCutTo249) {
    MacroRecord r = macro(std::u16string(300, u'x'), {});
    EXPECT_EQ(r.nameText().size(), 249u);
    const auto image = encodeMacroBank({r}, true);
    ASSERT_TRUE(image);
    EXPECT_EQ((*image)[21], 249);
    EXPECT_EQ(decodeMacroBank(*image, u"M").macros[0].nameText().size(), 249u);
}

TEST(MacroBank, ImagesBeyondSixteenBitSizesAreRefused) {
    MacroRecord big = macro(u"big", {});
    for (std::size_t i = 0; i < MAX_MACRO_ACTIONS; ++i)
        big.appendAction({10, 0x01E, 0});
    // With header and offsets the five entries come to 80046 bytes, more than the 16-bit size
    // field can state. The refusal is an empty optional, not a truncated size.
    const MacroSet set(5, big); // 5 x 16004 bytes
    EXPECT_GT(macroImageSizes(set).withoutNames, kMaxMacroBankBytes);
    EXPECT_FALSE(encodeMacroBank(set, false));
}

} // namespace
} // namespace qv71t::model

namespace qv71t::model {
namespace {

TEST(MacroBank, CapacityRules) {
    MacroRecord a;
    a.id = 1;
    a.setName(std::u16string(25, u'a'));
    // Setting the count alone is enough for the sizes: each entry takes 4 + 34 x 4 = 140 bytes,
    // plus 50 for its name, and the header and two offsets add 20.
    a.actionCount = 34;
    MacroRecord b = a;
    b.id = 2;
    const MacroSet set = {a, b}; // 300 bytes without names, 400 with
    ASSERT_EQ(macroImageSizes(set).withoutNames, 300u);

    const struct {
        std::size_t capacity;
        bool fits;
        bool namesDropped;
        std::size_t size;
    } cases[] = {{400, true, false, 400}, {4096, true, false, 400}, {399, true, true, 300},
                 {384, true, true, 300},  {300, true, true, 300},   {299, false, false, 0}};
    // The cases step down from names kept, to names dropped, to no write. At 399 one of the two
    // names would still fit, yet both go.
    for (const auto& c : cases) {
        const auto write = macroBankForCapacity(set, c.capacity);
        ASSERT_EQ(write.has_value(), c.fits) << c.capacity;
        if (write) {
            EXPECT_EQ(write->namesDropped, c.namesDropped) << c.capacity;
            EXPECT_EQ(write->image.size(), c.size) << c.capacity;
        }
    }
    EXPECT_FALSE(macroBankForCapacity({}, 0)); // even the empty image needs 16 bytes
    EXPECT_TRUE(macroBankForCapacity({}, 16));
}

} // namespace
} // namespace qv71t::model
