// Verify after writing: what Apply, restore and reset wrote is read back and
// compared; a keyboard that acknowledges a write but keeps other bytes is
// caught, named, and its real state becomes the applied state.
#include "model/profile_file.h"
#include "model/profile_sync.h"
#include "sim_rig.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace qv71t::model {
namespace {

using testing::SimRig;
using Bytes = std::vector<std::uint8_t>;

constexpr int kActive = 1;

// The slot of the key at matrix position `position` of the default matrix.
std::size_t slotAt(const SimRig& rig, std::size_t position) {
    return keyIdToRow(keyIdOfDefaultEntry(matrixEntryAt(rig.defaultMatrix(), position)));
}

MacroRecord macroNamed(std::uint16_t id, std::u16string_view name) {
    MacroRecord record;
    record.id = id;
    record.setName(name);
    record.appendAction({20, 0x1E, MACRO_PRESS});
    record.appendAction({20, 0x1E, MACRO_RELEASE});
    return record;
}

struct VerifyRig : SimRig {
    VerifyRig() : SimRig(options(), "verify") {
        sync.setVerifyAfterWrite(true);
        EXPECT_EQ(sync.syncFromKeyboard(), 1);
        keyA = slotAt(*this, 0);
        keyB = slotAt(*this, 1);
    }
    static sim::SimOptions options() {
        sim::SimOptions o;
        o.activeProfile = kActive;
        return o;
    }
    // One edit of the active profile and one new macro, pending.
    void edit() {
        sync.withWorkingConfig([&](WorkingConfig& c) {
            c.slot(kActive, keyA) = {
                ASSIGN_KEY, 0, static_cast<std::uint32_t>(rowToKeyId(static_cast<unsigned>(keyB)))};
            c.macros.push_back(macroNamed(1, u"Copy"));
        });
        view.applyEnabled = true;
    }
    void garble(std::uint8_t command) {
        keyboard.addFault(
            {.action = sim::SimFault::Action::Garble, .command = command, .nth = 1, .count = 1});
    }
    std::size_t keyA = 0;
    std::size_t keyB = 0;
};

TEST(WriteVerify, AHealthyApplyReadsBackOnceAndLeavesNothingPending) {
    VerifyRig rig;
    rig.edit();
    ASSERT_FALSE(rig.sync.pendingDifferences().same());
    rig.keyboard.clearTraffic();
    ASSERT_TRUE(rig.sync.applyPendingChanges());
    EXPECT_FALSE(rig.view.applyEnabled);
    EXPECT_TRUE(rig.sync.lastWriteCheck().ok());
    EXPECT_TRUE(rig.sync.pendingDifferences().same());
    EXPECT_TRUE(rig.prompt.messages.empty());

    // After the transfer: reads of the written layer and of the macro image only.
    const auto commands = rig.sentCommands();
    const auto end = std::find(commands.begin(), commands.end(), device::CMD_END_TRANSFER);
    ASSERT_NE(end, commands.end());
    std::vector<std::uint8_t> after(end + 1, commands.end());
    ASSERT_FALSE(after.empty());
    for (const std::uint8_t command : after)
        EXPECT_TRUE(command == device::CMD_READ_KEY_MATRIX ||
                    command == device::CMD_READ_MACRO_MEMORY)
            << int(command);
    const auto layerReads = std::count(after.begin(), after.end(), device::CMD_READ_KEY_MATRIX);
    EXPECT_EQ(static_cast<std::size_t>(layerReads),
              (rig.state.matrixLayerBytes.load() + 55) / 56); // one layer
}

TEST(WriteVerify, AKeyLayerTheKeyboardDidNotKeepIsNamedAndStaysPending) {
    VerifyRig rig;
    rig.edit();
    rig.garble(device::CMD_WRITE_KEY_MATRIX);
    EXPECT_FALSE(rig.sync.applyPendingChanges());

    EXPECT_TRUE(rig.view.applyEnabled); // never reported as applied
    ASSERT_TRUE(rig.prompt.informed("APPLY_VERIFY_PROFILE"));
    EXPECT_NE(rig.prompt.messages.back().text.find("Profile 2 "), std::string::npos)
        << rig.prompt.messages.back().text;
    const WriteCheck check = rig.sync.lastWriteCheck();
    EXPECT_FALSE(check.ok());
    EXPECT_EQ(check.layersDiffer, std::vector<int>{kActive});
    EXPECT_FALSE(check.macrosDiffer);
    ASSERT_FALSE(check.differences.keys.empty());
    EXPECT_EQ(check.differences.keys.front().profile, kActive);

    // The applied state is what the keyboard really holds; the edits stay in
    // the working configuration and show as pending.
    const ProfileImage applied = rig.sync.appliedConfigCopy();
    EXPECT_EQ(applied.tables[kActive], decodeMatrixLayer(rig.keyboard.keyMatrixLayer(kActive),
                                                         rig.defaultMatrix(), rig.state.keyCount));
    EXPECT_EQ(rig.sync.workingConfigCopy().slot(kActive, rig.keyA).type, ASSIGN_KEY);
    const ConfigurationDifferences pending = rig.sync.pendingDifferences();
    EXPECT_EQ(pending.profilesWithKeyDifferences(), std::vector<int>{kActive});
    EXPECT_TRUE(pending.macros.empty()); // the macros did take
    // The working copy mirrors the keyboard, not what was meant for it.
    const auto file = loadProfileFile(rig.sync.workingCopyPath());
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(file->tables[kActive], applied.tables[kActive]);

    // The next Apply on a healthy keyboard writes it again and succeeds.
    rig.prompt.messages.clear();
    EXPECT_TRUE(rig.sync.applyPendingChanges());
    EXPECT_TRUE(rig.sync.pendingDifferences().same());
    EXPECT_TRUE(rig.prompt.messages.empty());
}

TEST(WriteVerify, FailuresOfEachKindAreReportedAndNeverAsSuccess) {
    struct Case {
        const char* name;
        sim::SimFault fault;
        const char* message;
    };
    const Case cases[] = {
        {"macro image kept other bytes",
         {.action = sim::SimFault::Action::Garble,
          .command = device::CMD_WRITE_MACRO_MEMORY,
          .nth = 1,
          .count = 1},
         "APPLY_VERIFY_MACROS"},
        {"layer read back fails",
         {.action = sim::SimFault::Action::Status,
          .command = device::CMD_READ_KEY_MATRIX,
          .nth = 1,
          .count = 1,
          .status = 0xFE},
         "APPLY_VERIFY_UNREAD"},
        {"macro read back fails",
         {.action = sim::SimFault::Action::Status,
          .command = device::CMD_READ_MACRO_MEMORY,
          .nth = 1,
          .count = 1,
          .status = 0xFF},
         "APPLY_VERIFY_UNREAD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VerifyRig rig;
        rig.edit();
        // Apply reads the keyboard before it writes (did another program change
        // it?); a fault on a read is meant for the read back after the write.
        sim::SimFault fault = c.fault;
        rig.keyboard.clearTraffic();
        ASSERT_TRUE(rig.sync.readKeyboardConfiguration());
        if (fault.command != device::CMD_WRITE_MACRO_MEMORY)
            fault.nth += static_cast<int>(
                rig.keyboard.framesOfCommand(static_cast<std::uint8_t>(fault.command)).size());
        rig.keyboard.addFault(fault);
        EXPECT_EQ(rig.sync.applyConfiguration(false), ApplyResult::VerifyFailed);
        EXPECT_EQ(rig.prompt.keys(), std::vector<std::string>{c.message});
        EXPECT_FALSE(rig.sync.lastWriteCheck().ok());
        EXPECT_TRUE(rig.view.applyEnabled);
    }
}

TEST(WriteVerify, RestoreAndResetThatDidNotTakeFail) {
    VerifyRig rig;
    rig.edit();
    const auto file = rig.folder.parent_path() / "wanted.kbp";
    ASSERT_TRUE(writeProfileFile(file, rig.sync.workingConfigCopy()));

    rig.garble(device::CMD_WRITE_KEY_MATRIX);
    EXPECT_FALSE(rig.sync.restoreFromFile(file));
    EXPECT_EQ(rig.prompt.keys(), std::vector<std::string>{"APPLY_VERIFY_PROFILE"});
    EXPECT_EQ(rig.sync.lastWriteCheck().layersDiffer, std::vector<int>{0}); // restore: 0 first
    EXPECT_TRUE(rig.view.applyEnabled);

    rig.prompt.messages.clear();
    rig.prompt.answer = true; // "reset the keys of this profile?"
    rig.garble(device::CMD_WRITE_KEY_MATRIX);
    const KeyId pictureKeys[] = {rowToKeyId(static_cast<unsigned>(rig.keyA))};
    EXPECT_FALSE(rig.sync.resetActiveProfileToDefaults(pictureKeys));
    EXPECT_TRUE(rig.prompt.informed("APPLY_VERIFY_PROFILE"));
    EXPECT_TRUE(rig.view.applyEnabled);
}

TEST(WriteVerify, TurnedOffNothingIsReadBack) {
    VerifyRig rig;
    rig.sync.setVerifyAfterWrite(false);
    rig.edit();
    rig.garble(device::CMD_WRITE_KEY_MATRIX);
    rig.keyboard.clearTraffic();
    EXPECT_EQ(rig.sync.applyConfiguration(false), ApplyResult::Ok);
    EXPECT_EQ(rig.sentCommands().back(), device::CMD_END_TRANSFER);
    EXPECT_TRUE(rig.sync.lastWriteCheck().ok());
}

// A file compares with the keyboard as the keyboard holds it after the file
// was written: the model's idea of that is the keyboard's own.
TEST(KeyboardForm, IsWhatTheKeyboardReadsBackAfterTheWrite) {
    SimRig rig({}, "form");
    ProfileImage file = emptyProfileImage();
    const std::size_t keyA = slotAt(rig, 0);
    const std::size_t keyB = slotAt(rig, 1);
    file.macros = {macroNamed(5, u"five"), macroNamed(7, u"seven")};
    file.slot(0, keyA) = {ASSIGN_MACRO, 0, 7, 0, 0};
    file.slot(1, keyA) = {ASSIGN_PROGRAM, 0, 0, 0, 0};
    file.slotString(1, keyA) = u"/usr/bin/true";
    file.slot(2, keyB) = {ASSIGN_TEXT, 0, 0, 0, 0};
    file.slotString(2, keyB) = u"typed";
    file.slot(2, 500) = {ASSIGN_KEY, 0, 0x1E, 0, 0}; // no key of this keyboard has slot 500
    file.slot(3, keyA) = {ASSIGN_DISABLED, 0, 0, 0, 0};
    rig.sync.replaceWorkingConfig(file);
    ASSERT_EQ(rig.sync.applyConfiguration(true), ApplyResult::Ok);
    const auto held = rig.sync.readKeyboardConfiguration();
    ASSERT_TRUE(held.has_value());

    const ProfileImage form = asKeyboardHolds(file, rig.defaultMatrix(), rig.geometry());
    EXPECT_TRUE(compareConfigurations(*held, form).same());
    EXPECT_EQ(form.slot(0, keyA).value, 2u); // the second macro, numbered by its place
    EXPECT_EQ(form.macros[1].id, 2);
    EXPECT_FALSE(compareConfigurations(*held, file).same()); // the file as written differs
}

} // namespace
} // namespace qv71t::model
