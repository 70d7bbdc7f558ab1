/*
 * Drives an edit history over a whole profile configuration and checks that steps can be taken
 * back and repeated without loss. Edits go through one helper that snapshots the configuration,
 * alters it in place and hands both images to the history; undo and redo then rewrite that same
 * configuration. The two longer tests keep their own list of states, where entry n is the
 * configuration after n edits, and compare against it. The last test covers a configuration that
 * arrives from outside instead of from an edit.
 */
#include "model/edit_history.h"
#include "model/profile_compare.h"

#include <gtest/gtest.h>
#include <string>

namespace qv71t::model {
namespace {

// Same numbering as the 0x21 and 0x20 of the flip below, only in decimal: 30 is 0x1E and 49 is
// 0x31. The number serves both as a row and as the value of an ASSIGN_KEY.
constexpr std::size_t kSlotA = 30;
constexpr std::size_t kSlotN = 49;

// One edit through the history, as the window makes it: before, change, record.
template <typename Change>
bool edit(EditHistory& history, ProfileImage& config, std::string name, Change change) {
    // The copy must come first because the change works on config in place. When both images turn
    // out equal, record() returns false and adds no step.
    const ProfileImage before = config;
    change(config);
    return history.record(std::move(name), before, config);
}

MacroRecord macro(std::uint16_t id, std::u16string_view name) {
    MacroRecord record;
    record.id = id;
    record.setName(name);
    record.appendAction({5, 0x1E, MACRO_PRESS});
    return record;
}

TEST(EditHistory, UndoAndRedoWalkKeyMacroAndFlipEditsBothWays) {
    EditHistory history;
    ProfileImage config = emptyProfileImage();
    const ProfileImage applied = config;
    std::vector<ProfileImage> states{config};

    ASSERT_TRUE(edit(history, config, "A → N", [](ProfileImage& c) {
        c.slot(0, kSlotA) = {ASSIGN_KEY, 0, kSlotN, 0, 0};
    }));
    states.push_back(config);
    ASSERT_TRUE(edit(history, config, "G1 → text", [](ProfileImage& c) {
        c.slot(0, 256).type = ASSIGN_TEXT;
        c.slotString(0, 256) = u"hello";
    }));
    states.push_back(config);
    // A macro commit: the set and the slots it repaired change in one step.
    ASSERT_TRUE(edit(history, config, "Macros", [](ProfileImage& c) {
        MacroSet edited{macro(1, u"Copy")};
        // The row on layer 1 refers to macro id 1, which is the id in the set committed next, so a
        // single undo has to remove both the reference and the macro.
        c.slot(1, kSlotA) = {ASSIGN_MACRO, 0, 1, 0, 0};
        commitMacroSet(c.tables, c.macros, edited);
    }));
    states.push_back(config);
    // The F/D flip: F (0x21) and D (0x20) take each other's function.
    ASSERT_TRUE(edit(history, config, "F ↔ D", [](ProfileImage& c) {
        c.slot(0, 0x21) = {ASSIGN_KEY, 0, 0x20, 0, 0};
        c.slot(0, 0x20) = {ASSIGN_KEY, 0, 0x21, 0, 0};
    }));
    states.push_back(config);

    EXPECT_EQ(history.undoName(), "F ↔ D");
    // Four edits give five states. Undoing from state i must land on state i - 1, so the walk runs
    // from 4 to 3 down to 1 to 0, after which undo has nothing left and returns false.
    for (std::size_t i = states.size() - 1; i > 0; --i) {
        ASSERT_TRUE(history.undo(config));
        EXPECT_EQ(compareConfigurations(config, states[i - 1]).same(), true) << i;
        EXPECT_EQ(config.slotStrings, states[i - 1].slotStrings) << i;
    }
    EXPECT_FALSE(history.undo(config));
    // Back at the applied state: nothing is pending any more.
    EXPECT_TRUE(compareConfigurations(config, applied).same());
    // With everything undone, the next step to redo is the oldest edit, not the one undone first.
    EXPECT_EQ(history.redoName(), "A → N");

    for (std::size_t i = 1; i < states.size(); ++i) {
        ASSERT_TRUE(history.redo(config));
        EXPECT_TRUE(compareConfigurations(config, states[i]).same()) << i;
        EXPECT_EQ(config.macros, states[i].macros) << i;
    }
    EXPECT_FALSE(history.redo(config));
    EXPECT_TRUE(history.redoName().empty());
}

TEST(EditHistory, ANewEditDropsTheRedoStepsAndANoOpIsNoStep) {
    EditHistory history;
    ProfileImage config = emptyProfileImage();
    edit(history, config, "A → N",
         [](ProfileImage& c) { c.slot(0, kSlotA).type = ASSIGN_DISABLED; });
    edit(history, config, "N → A",
         [](ProfileImage& c) { c.slot(0, kSlotN).type = ASSIGN_DISABLED; });
    ASSERT_TRUE(history.undo(config));
    EXPECT_TRUE(history.canRedo());
    // Done while a redo step is pending, so the next check can show that the rejected edit left it
    // in place.
    EXPECT_FALSE(edit(history, config, "nothing", [](ProfileImage&) {}));
    EXPECT_TRUE(history.canRedo()); // a no-op changes nothing of the history
    // The undo took back only the edit of slot N, so slot A is still disabled and resetting it is
    // a real change. The undo steps are then "A → N" and "Clear A".
    EXPECT_TRUE(edit(history, config, "Clear A", [](ProfileImage& c) { c.slot(0, kSlotA) = {}; }));
    EXPECT_FALSE(history.canRedo());
    EXPECT_EQ(history.undoSteps(), 2u);
}

TEST(EditHistory, KeepsTheLastHundredSteps) {
    EditHistory history;
    ProfileImage config = emptyProfileImage();
    std::vector<ProfileImage> states{config};
    for (int i = 0; i < 150; ++i) {
        ASSERT_TRUE(edit(history, config, "step " + std::to_string(i), [i](ProfileImage& c) {
            // As i stays below 150, i % 500 is i itself: each step touches a row of its own, so
            // none of them is a no-op or hides an earlier one.
            c.slot(static_cast<std::size_t>(i % 3), static_cast<std::size_t>(i % 500)).value =
                static_cast<std::uint32_t>(i + 1);
            c.slot(static_cast<std::size_t>(i % 3), static_cast<std::size_t>(i % 500)).type =
                ASSIGN_MEDIA;
        }));
        states.push_back(config);
    }
    EXPECT_EQ(history.undoSteps(), kUndoSteps);
    for (std::size_t i = 0; i < kUndoSteps; ++i)
        ASSERT_TRUE(history.undo(config)) << i;
    EXPECT_FALSE(history.undo(config));
    // The limit keeps steps 50 to 149. Undoing those 100 leaves the first 50 edits applied, which
    // is states[50], and the next redo is "step 50".
    EXPECT_EQ(config.tables, states[150 - kUndoSteps].tables);
    EXPECT_EQ(history.redoName(), "step 50");
}

TEST(EditHistory, ASyncThatReplacedTheEditsEndsTheHistoryOneThatDidNotKeepsIt) {
    EditHistory history;
    ProfileImage config = emptyProfileImage();
    edit(history, config, "A → N",
         [](ProfileImage& c) { c.slot(0, kSlotA).type = ASSIGN_DISABLED; });
    ASSERT_TRUE(history.undo(config));
    ASSERT_TRUE(history.redo(config));

    // A sync that read what the window already holds.
    EXPECT_FALSE(history.replaced(config, config));
    EXPECT_TRUE(history.canUndo());
    // One that brought other keys.
    ProfileImage fromKeyboard = emptyProfileImage();
    // Slot A is disabled in config and default in the incoming image. The two differ, so the
    // recorded steps no longer fit and are dropped.
    EXPECT_TRUE(history.replaced(config, fromKeyboard));
    EXPECT_FALSE(history.canUndo());
    EXPECT_FALSE(history.canRedo());
    EXPECT_TRUE(history.undoName().empty());
}

} // namespace
} // namespace qv71t::model
