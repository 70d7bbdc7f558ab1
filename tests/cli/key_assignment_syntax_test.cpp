/*
 * Checks the words used on the command line for keys and for what is assigned to them, in both
 * directions: a word is parsed to a number, and the number is printed as a word that parses back
 * to it. The tables hold the limits of each range and words just outside them.
 */
#include "cli/key_assignment_syntax.h"
#include "model/key_assignment.h"

#include <gtest/gtest.h>

namespace qv71t::cli {
namespace {

TEST(CliKeyWords, NamesGKeysAndSlots) {
    EXPECT_EQ(slotOfKeyWord("A"), 0x1Eu);
    EXPECT_EQ(slotOfKeyWord("a"), 0x1Eu); // case is forgiven when nothing matches exactly
    EXPECT_EQ(slotOfKeyWord("Esc"), 0x01u);
    // G keys follow on from slot 256, so Gn is slot 255 + n: G1 is 256 and G9 is 264.
    EXPECT_EQ(slotOfKeyWord("G1"), 256u);
    EXPECT_EQ(slotOfKeyWord("G9"), 264u);
    EXPECT_EQ(slotOfKeyWord("slot:273"), 273u);
    EXPECT_TRUE(slotOfKeyWord("Num 7").has_value());
    EXPECT_EQ(slotOfKeyWord("Up"), slotOfKeyWord("\u2191"));
    // Covers both ends of the G keys and slot numbers that are too large, negative or missing.
    for (const char* bad : {"G0", "G10", "slot:512", "slot:-1", "slot:", "NoSuchKey", ""}) {
        EXPECT_FALSE(slotOfKeyWord(bad).has_value()) << bad;
    }
    // Printing a slot gives a word that names the same slot.
    for (unsigned slot : {0x01u, 0x1Eu, 256u, 264u, 300u}) {
        // Only the slot has to survive the round trip; the printed word may differ from the one a
        // user typed.
        EXPECT_EQ(slotOfKeyWord(keyWordOfSlot(slot)), slot) << keyWordOfSlot(slot);
    }
}

TEST(CliAssignmentWords, ParseAndPrintBothWays) {
    struct Case {
        const char* word;
        std::uint16_t type;
        std::uint32_t value;
    };
    const Case cases[] = {
        {"default", model::ASSIGN_DEFAULT, 0},
        {"disabled", model::ASSIGN_DISABLED, 0},
        {"key:Esc", model::ASSIGN_KEY, 0x01},
        {"mouse:left", model::ASSIGN_KEY, 0x171},
        {"mouse:wheel-down", model::ASSIGN_KEY, 0x162},
        {"media:0", model::ASSIGN_MEDIA, 0},
        {"media:17", model::ASSIGN_MEDIA, 17},
        {"function:10", model::ASSIGN_FUNCTION, 10},
        {"macro:1", model::ASSIGN_MACRO, 1},
        {"macro:100", model::ASSIGN_MACRO, 100},
        {"stop-macro", model::ASSIGN_STOP_MACRO, 0},
    };
    for (const Case& c : cases) {
        const auto parsed = parseAssignmentWord(c.word);
        ASSERT_TRUE(parsed.has_value()) << c.word;
        EXPECT_EQ(parsed->type, c.type) << c.word;
        EXPECT_EQ(parsed->value, c.value) << c.word;
        // The printed word must equal the parsed one exactly, so the table can hold only the
        // preferred spelling.
        EXPECT_EQ(assignmentWord(c.type, c.value), c.word);
    }
    // "Default" fails because case counts here, unlike in key names, and "media:1x" because a
    // number with trailing text is not cut short to 1.
    for (const char* bad : {"media:18", "function:11", "macro:0", "macro:101", "mouse:side",
                            "key:", "key:NoSuchKey", "keys:A", "Default", "media:1x"}) {
        EXPECT_FALSE(parseAssignmentWord(bad).has_value()) << bad;
    }
    EXPECT_EQ(assignmentWord(model::ASSIGN_PROGRAM, 4), "program");
    // A type without a word of its own is printed with its raw numbers, so nothing is lost.
    EXPECT_EQ(assignmentWord(99, 5), "type:99:5");
}

} // namespace
} // namespace qv71t::cli
