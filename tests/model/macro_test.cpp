/*
 * Checks the macro record as a fixed byte layout that is written and read back, as a list of 4000
 * action places that stores just a front part, and as a member of a set whose ids the key
 * assignments refer to. Places beyond the stored ones act as zero actions in comparisons, const
 * reads, usedActions and the written bytes. The commit tests tie the ids to the assignment tables,
 * where isNew tells a reused id from a kept one.
 */
#include "model/macro.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <vector>

namespace qv71t::model {
namespace {

MacroRecord withId(std::uint16_t id, std::uint16_t isNew = 0) {
    MacroRecord r;
    r.id = id;
    r.isNew = isNew;
    return r;
}

TEST(Macro, RecordIsByteExact) {
    MacroRecord r;
    r.setName(u"ab");
    r.cycles = 5;
    r.id = 3;
    r.actionCount = 1;
    r.actions[0] = {-1, 0x01E, 1};
    // Plain indexing stores the fields as given, so direction 9 survives, unlike in appendAction.
    r.actions[3999] = {7, 8, 9}; // past actionCount, still kept
    // The extra 0xEE byte shows whether the writer runs past its record.
    std::vector<std::uint8_t> bytes(kMacroRecordBytes + 1, 0xEE);
    ByteWriter out(bytes);
    writeMacroRecord(out, r);
    EXPECT_EQ(out.offset(), kMacroRecordBytes);
    EXPECT_EQ(bytes[0], 'a');
    EXPECT_EQ(bytes[2], 'b');
    EXPECT_EQ(bytes[4], 0);
    EXPECT_EQ(bytes[500], 5);
    EXPECT_EQ(bytes[506], 3);
    EXPECT_EQ(bytes[508], 1);
    EXPECT_EQ(bytes[512], 0xFF);
    EXPECT_EQ(bytes[516], 0x1E);
    EXPECT_EQ(bytes[517], 0x00);
    EXPECT_EQ(bytes[518], 1);
    EXPECT_EQ(bytes[kMacroRecordBytes], 0xEE);

    MacroRecord back;
    ByteReader in(bytes);
    ASSERT_TRUE(readMacroRecord(in, back));
    EXPECT_EQ(back, r);
    ByteReader shortIn(std::span<const std::uint8_t>(bytes).first(kMacroRecordBytes - 1));
    EXPECT_FALSE(readMacroRecord(shortIn, back));
}

// Every byte of the action places is kept, whichever byte of a place is the
// last one that is not zero.
TEST(Macro, ActionPlacesAreByteExact) {
    const std::size_t actionsAt = kMacroRecordBytes - MAX_MACRO_ACTIONS * kMacroActionBytes;
    for (std::size_t last :
         {std::size_t{0}, std::size_t{7}, std::size_t{8}, std::size_t{511}, std::size_t{512},
          std::size_t{513}, std::size_t{16003}, std::size_t{31999}}) {
        std::vector<std::uint8_t> bytes(kMacroRecordBytes, 0);
        bytes[508] = 2; // actionCount
        bytes[actionsAt + 1] = 0x80;
        bytes[actionsAt + last] = 0x5A;
        MacroRecord r;
        ByteReader in(bytes);
        ASSERT_TRUE(readMacroRecord(in, r)) << last;
        // Reading stores places up to the last byte that is not zero: byte 7 lies in the first
        // place and gives 1, byte 8 gives 2, and byte 31999 gives all 4000.
        EXPECT_EQ(r.actions.stored().size(), last / kMacroActionBytes + 1) << last;
        // Prefilled with 0xEE so that a zero place the writer skipped would show up as a mismatch.
        std::vector<std::uint8_t> again(kMacroRecordBytes, 0xEE);
        ByteWriter out(again);
        writeMacroRecord(out, r);
        EXPECT_EQ(again, bytes) << last;
    }
}

TEST(Macro, AFewActionsTakeAFewPlaces) {
    MacroRecord empty;
    EXPECT_TRUE(empty.actions.stored().empty());
    EXPECT_EQ(empty.actions[3999], MacroAction{});
    EXPECT_EQ(empty.usedActions().size(), 0u);

    MacroRecord r;
    r.appendAction({10, 0x01E, MACRO_PRESS});
    r.appendAction({0, 0x01E, MACRO_RELEASE});
    EXPECT_EQ(r.actions.stored().size(), 2u);
    std::vector<std::uint8_t> bytes(kMacroRecordBytes, 0);
    ByteWriter out(bytes);
    writeMacroRecord(out, r);
    MacroRecord back;
    ByteReader in(bytes);
    ASSERT_TRUE(readMacroRecord(in, back));
    EXPECT_EQ(back.actions.stored().size(), 2u);
    EXPECT_EQ(back, r);
}

TEST(Macro, ActionPlaces) {
    MacroActions a;
    MacroActions b;
    b[5] = MacroAction{}; // a stored zero place equals an unstored one
    EXPECT_EQ(a, b);
    b[7] = {1, 2, 0};
    // Compared in both directions because the two sides store different numbers of places, and the
    // extra one must count whichever side has it.
    EXPECT_NE(a, b);
    EXPECT_NE(b, a);
    a[7] = {1, 2, 0};
    EXPECT_EQ(a, b);
    // Writable access refuses index 4000 with an exception, while const access answers with a zero
    // action.
    EXPECT_THROW(a[MAX_MACRO_ACTIONS] = MacroAction{}, std::out_of_range);
    const MacroActions& constA = a;
    EXPECT_EQ(constA[MAX_MACRO_ACTIONS], MacroAction{});

    // A shorter list overwrites the front and leaves the places after it.
    const std::vector<MacroAction> list = {{5, 6, 1}};
    a.overwriteFront(list);
    EXPECT_EQ(a[0], (MacroAction{5, 6, 1}));
    EXPECT_EQ(a[7], (MacroAction{1, 2, 0}));

    MacroRecord r;
    r.actions = a;
    r.actionCount = 9; // counts past the stored places read zero actions
    const MacroActionRange used = r.usedActions();
    ASSERT_EQ(used.size(), 9u);
    const std::vector<MacroAction> seen(used.begin(), used.end());
    ASSERT_EQ(seen.size(), 9u);
    EXPECT_EQ(seen[0], (MacroAction{5, 6, 1}));
    EXPECT_EQ(seen[7], (MacroAction{1, 2, 0}));
    EXPECT_EQ(seen[8], MacroAction{});
    r.actionCount = 60000; // above 4000: the whole list
    EXPECT_EQ(r.usedActions().size(), MAX_MACRO_ACTIONS);
}

TEST(Macro, AppendAction) {
    MacroRecord r;
    EXPECT_TRUE(r.appendAction({10, 0x01E, 7})); // directions above 1 are stored as press
    EXPECT_EQ(r.actions[0].direction, MACRO_PRESS);
    // The count decides whether the record is full, even though one place is stored.
    r.actionCount = MAX_MACRO_ACTIONS;
    EXPECT_FALSE(r.appendAction({10, 0x01E, 0}));
}

// The lowest unused id wins whatever the order of the set, and 0 is the answer once 1 to 100 are
// all taken.
TEST(Macro, AllocateMacroId) {
    EXPECT_EQ(allocateMacroId({}), 1);
    EXPECT_EQ(allocateMacroId({withId(1), withId(3)}), 2);
    EXPECT_EQ(allocateMacroId({withId(2), withId(1)}), 3);
    MacroSet full;
    for (std::uint16_t id = 1; id <= 100; ++id)
        full.push_back(withId(id));
    EXPECT_EQ(allocateMacroId(full), 0);
}

// An unknown id gives slot 0, the same answer as for the first record's id, so the result alone
// does not tell the two apart. macroIdAt gives 0 for positions outside the set, negative ones
// included.
TEST(Macro, SlotsAndIds) {
    const MacroSet set = {withId(4), withId(2), withId(9)};
    EXPECT_EQ(macroSlotOf(set, 2), 1u);
    EXPECT_EQ(macroSlotOf(set, 9), 2u);
    EXPECT_EQ(macroSlotOf(set, 5), 0u);
    EXPECT_EQ(macroSlotOf(set, 0), 0u);
    EXPECT_EQ(macroIdAt(set, 0), 4);
    EXPECT_EQ(macroIdAt(set, 2), 9);
    EXPECT_EQ(macroIdAt(set, 3), 0);
    EXPECT_EQ(macroIdAt(set, -1), 0);
}

TEST(Macro, NewRecord) {
    const MacroRecord r = newMacroRecord(u"Macro", {withId(1)});
    EXPECT_EQ(r.nameText(), u"Macro");
    EXPECT_EQ(r.cycles, 1);
    EXPECT_EQ(r.isNew, 1);
    EXPECT_EQ(r.id, 2);
    EXPECT_EQ(r.actionCount, 0);
}

TEST(Macro, CommitRepairsKeyReferences) {
    AssignmentTables tables{};
    tables[0][10] = {ASSIGN_MACRO, 0, 1}; // macro 1 stays
    tables[0][11] = {ASSIGN_MACRO, 0, 2}; // macro 2 was deleted, id 2 reused by a new macro
    tables[1][12] = {ASSIGN_MACRO, 0, 3}; // macro 3 deleted
    tables[2][13] = {ASSIGN_MACRO, 0, 0}; // no id yet: takes the first record's
    tables[3][14] = {ASSIGN_KEY, 0, 2};   // not a macro slot

    MacroSet set = {withId(1), withId(2), withId(3)};
    MacroSet edited = {withId(1)};
    // The new record gets id 2, the lowest one free in the edited list. Its isNew of 1 marks
    // existing references to 2 as stale; without it, slot 11 would start playing the new macro.
    edited.push_back(newMacroRecord(u"new", edited));
    ASSERT_EQ(edited[1].id, 2);

    const auto changed = commitMacroSet(tables, set, edited);
    // A slot that merely had its id filled in, like {2, 13}, is reported along with those reset to
    // default.
    EXPECT_EQ(changed, (std::vector<ChangedSlot>{{0, 11}, {1, 12}, {2, 13}}));
    EXPECT_EQ(tables[0][10].type, ASSIGN_MACRO);
    EXPECT_EQ(tables[0][11].type, ASSIGN_DEFAULT);
    EXPECT_EQ(tables[1][12].type, ASSIGN_DEFAULT);
    EXPECT_EQ(tables[2][13].type, ASSIGN_MACRO);
    EXPECT_EQ(tables[2][13].value, 1u);
    EXPECT_EQ(tables[3][14], (KeyAssignment{ASSIGN_KEY, 0, 2}));
    ASSERT_EQ(set.size(), 2u);
    EXPECT_EQ(set[1].id, 2);
    EXPECT_EQ(set[1].isNew, 0); // committed

    // After the commit the new macro's id is an ordinary id again.
    tables[0][11] = {ASSIGN_MACRO, 0, 2};
    // The same list serves as old and new set. With isNew still 1, slot 11 would be reset to
    // default once more.
    EXPECT_TRUE(commitMacroSet(tables, set, set).empty());
    EXPECT_EQ(tables[0][11].type, ASSIGN_MACRO);
}

// Without a first record there is no id to fill in, so the slot stays as it was and is not
// reported, while the set is still replaced.
TEST(Macro, CommitOfAnEmptyListLeavesIdZeroSlots) {
    AssignmentTables tables{};
    tables[0][5] = {ASSIGN_MACRO, 0, 0};
    MacroSet set = {withId(1)};
    EXPECT_TRUE(commitMacroSet(tables, set, {}).empty());
    EXPECT_EQ(tables[0][5].value, 0u);
    EXPECT_TRUE(set.empty());
}

} // namespace
} // namespace qv71t::model
