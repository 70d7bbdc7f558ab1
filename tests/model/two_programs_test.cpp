// The configurator's Apply beside a restore by another program (as qv71tctl
// does it: its own connection, its own profile operations) on one keyboard
// that offers the programs' exclusive lock. Each is one turn, so the keyboard
// ends as one of them left it, never as a mixture of both.
#include "model/key_matrix.h"
#include "model/macro_bank.h"
#include "model/profile_file.h"
#include "model/profile_sync.h"
#include "sim_rig.h"

#include <future>
#include <gtest/gtest.h>

namespace qv71t::model {
namespace {

using testing::RecordingView;
using testing::SimRig;
using Bytes = std::vector<std::uint8_t>;

constexpr int kRounds = 8;

MacroRecord macro(std::uint16_t id, std::u16string_view name, std::size_t actions) {
    MacroRecord r;
    r.id = id;
    r.setName(name);
    for (std::size_t i = 0; i < actions; ++i)
        r.appendAction({10, static_cast<KeyId>(0x01E + i), static_cast<std::uint16_t>(i % 2)});
    return r;
}

unsigned slotAtPosition(const SimRig& rig, std::size_t position) {
    return keyIdToRow(keyIdOfDefaultEntry(matrixEntryAt(rig.defaultMatrix(), position)));
}

// The file the other program restores: keys in every profile and two macros.
WorkingConfig restoredConfig(const SimRig& rig) {
    WorkingConfig c = emptyProfileImage();
    for (std::size_t t = 0; t < 3; ++t) {
        initAssignmentTable(c.tables[t]);
        c.tables[t][slotAtPosition(rig, 10 + t)] = {ASSIGN_KEY, 0, 0x138};
        c.tables[t][slotAtPosition(rig, 20)] = {ASSIGN_MACRO, 0, 2};
        c.tables[t][slotAtPosition(rig, 30)] = {ASSIGN_DISABLED, 0, 0};
    }
    c.macros = {macro(1, u"one", 12), macro(2, u"two", 30)};
    return c;
}

// Another program on the same keyboard: its own connection and sync.
struct OtherProgram {
    explicit OtherProgram(SimRig& rig)
        : link(std::make_unique<sim::InProcessBackend>(rig.keyboard), events, prompt,
               testing::testTexts),
          sync(link.protocol(), prompt, testing::testTexts, view,
               rig.folder.parent_path() / "ctl") {
        std::filesystem::create_directories(rig.folder.parent_path() / "ctl");
        connected = link.monitor().scan() && link.state().deviceConnected.load() == 1;
        sync.setVerifyAfterWrite(true);
    }
    test_support::RecordingPrompt prompt;
    device::DeviceEvents events;
    device::KeyboardLink link;
    RecordingView view;
    ProfileSync sync;
    bool connected = false;
};

struct KeyMemory {
    Bytes layers;
    Bytes macros;
    bool operator==(const KeyMemory&) const = default;
};

KeyMemory memoryOf(const SimRig& rig) {
    return {rig.keyboard.memory(sim::MemoryArea::KeyMatrix), rig.keyboard.macroMemory()};
}

void setMemory(SimRig& rig, const KeyMemory& contents) {
    ASSERT_TRUE(rig.keyboard.writeMemory(sim::MemoryArea::KeyMatrix, 0, contents.layers));
    ASSERT_TRUE(rig.keyboard.writeMemory(sim::MemoryArea::MacroMemory, 0, contents.macros));
}

TEST(TwoPrograms, ApplyBesideARestoreNeverLeavesAMixedConfiguration) {
    SimRig rig({}, "two-programs");
    rig.keyboard.offerHostLock(true);
    rig.sync.setVerifyAfterWrite(true);
    OtherProgram other(rig);
    ASSERT_TRUE(other.connected);
    const auto file = rig.folder.parent_path() / "a.kbp";
    ASSERT_TRUE(writeProfileFile(file, restoredConfig(rig)));

    const KeyMemory factory = memoryOf(rig);
    ASSERT_TRUE(other.sync.restoreFromFile(file));
    const KeyMemory restored = memoryOf(rig);
    ASSERT_NE(restored, factory);

    const unsigned edited = slotAtPosition(rig, 40);
    int applied = 0;
    for (int round = 0; round < kRounds; ++round) {
        setMemory(rig, factory);
        ASSERT_EQ(rig.sync.syncFromKeyboard(), 1);
        rig.sync.withWorkingConfig([&](WorkingConfig& w) {
            w.tables[0][edited] = {ASSIGN_KEY, 0, 0x139};
            w.macros = {macro(1, u"mine", 40)};
        });
        rig.view.applyEnabled = true;
        rig.prompt.answer = false; // the configurator's user keeps the other program's change
        rig.prompt.questions.clear();

        auto apply = std::async(std::launch::async, [&] { return rig.sync.applyPendingChanges(); });
        auto restore =
            std::async(std::launch::async, [&] { return other.sync.restoreFromFile(file); });
        const bool applyDone = apply.get();
        const bool restoreDone = restore.get();

        // The restore is whole whichever came first: after an Apply it writes
        // over it; before one, the Apply finds the change and (told No)
        // writes nothing.
        EXPECT_TRUE(restoreDone) << "round " << round;
        EXPECT_TRUE(memoryOf(rig) == restored) << "round " << round << ": a mixed configuration";
        EXPECT_TRUE(other.sync.lastWriteCheck().ok()) << "round " << round;
        if (applyDone) {
            ++applied;
            EXPECT_TRUE(rig.prompt.questions.empty()) << "round " << round;
        } else {
            ASSERT_EQ(rig.prompt.questions.size(), 1u) << "round " << round;
            EXPECT_EQ(rig.prompt.questions[0].textKey, "APPLY_KEYBOARD_CHANGED");
        }
    }
    RecordProperty("appliedFirst", applied);
}

// Apply, restore and the profile switch while another program keeps the
// keyboard: each waits its turn wait out, sends nothing and says so.
TEST(TwoPrograms, AnOperationThatNeverGetsTheKeyboardSendsNothingAndSaysSo) {
    SimRig rig({}, "busy");
    rig.keyboard.offerHostLock(true);
    ASSERT_EQ(rig.sync.syncFromKeyboard(), 1);
    const auto file = rig.folder.parent_path() / "a.kbp";
    ASSERT_TRUE(writeProfileFile(file, restoredConfig(rig)));
    const KeyMemory before = memoryOf(rig);
    const int anotherProgram = 0;
    ASSERT_TRUE(rig.keyboard.tryLockHosts(&anotherProgram));
    rig.protocol.setTurnWait(20);
    rig.keyboard.clearTraffic();

    rig.sync.withWorkingConfig([&](WorkingConfig& w) {
        w.tables[0][slotAtPosition(rig, 40)] = {ASSIGN_DISABLED, 0, 0};
    });
    EXPECT_EQ(rig.sync.applyConfiguration(true), ApplyResult::Busy);
    rig.view.applyEnabled = true;
    EXPECT_FALSE(rig.sync.applyPendingChanges());
    EXPECT_TRUE(rig.view.applyEnabled) << "the edit stays pending";
    EXPECT_FALSE(rig.sync.restoreFromFile(file));
    EXPECT_FALSE(rig.sync.setActiveProfile(1));
    EXPECT_TRUE(rig.sentCommands().empty()) << "a frame was sent without the keyboard";
    EXPECT_EQ(memoryOf(rig), before);
    EXPECT_TRUE(rig.prompt.informed("KEYBOARD_BUSY"));
    EXPECT_FALSE(rig.prompt.informed("RESTORE_WRITE_FAILED"));

    rig.keyboard.unlockHosts(&anotherProgram);
    EXPECT_TRUE(rig.sync.restoreFromFile(file));
}

} // namespace
} // namespace qv71t::model
