#include "model/key_matrix.h"
#include "model/macro_bank.h"
#include "model/profile_file.h"
#include "model/profile_sync.h"
#include "platform/file_read.h"
#include "sim_rig.h"

#include <fstream>
#include <gtest/gtest.h>
#include <thread>

namespace qv71t::model {
namespace {

using testing::SimRig;
using Bytes = std::vector<std::uint8_t>;
using device::CMD_BEGIN_TRANSFER;
using device::CMD_END_TRANSFER;
using device::CMD_WRITE_KEY_MATRIX;
using device::CMD_WRITE_MACRO_MEMORY;

MacroRecord makeMacro(std::uint16_t id, std::u16string_view name, std::size_t actions,
                      std::uint8_t cycles = 1) {
    // Macros are built by formula, so equal arguments give equal records and a test can rebuild
    // the expected one.
    MacroRecord r;
    r.id = id;
    r.cycles = cycles;
    r.setName(name);
    const KeyId keys[] = {0x01E, 0x02A, 0x172, 0x162, 0x15E, 0x138};
    // Delays run from 0 to 490 in steps of 10 and start again, keys repeat after six, and the last
    // field alternates between 0 and 1. Action 7 gets delay 70, key 0x02A and 1.
    for (std::size_t i = 0; i < actions; ++i)
        r.appendAction({static_cast<std::int32_t>(10 * (i % 50)), keys[i % 6],
                        static_cast<std::uint16_t>(i % 2)});
    return r;
}

// A slot of a key that the default matrix has at some position.
unsigned slotAtPosition(const SimRig& rig, std::size_t position) {
    // The way goes from matrix position to default entry, to key id, to table row. Several
    // positions may give the same row, and a row of 0 is possible, so callers that need distinct
    // keys must filter.
    const auto m = rig.defaultMatrix();
    return keyIdToRow(keyIdOfDefaultEntry(matrixEntryAt(m, position)));
}

// Every key matrix layer on the keyboard is the one Apply builds for `config`.
::testing::AssertionResult keyboardHoldsLayersOf(const SimRig& rig, const WorkingConfig& config) {
    // The comparison uses bytes, not decoded tables, because a layer can hold a macro reference
    // that decoding can't express. It stops at the first layer that differs.
    for (int layer = 0; layer < 3; ++layer)
        if (rig.keyboard.keyMatrixLayer(layer) != rig.layerFor(config, layer))
            return ::testing::AssertionFailure() << "layer " << layer << " differs";
    return ::testing::AssertionSuccess();
}

// Macros "one" and "two" applied (all layers) and saved, with profile
// `profile`'s key at matrix position 30 playing "two" (slot 1); then a macro
// commit drops "one", which moves "two" to slot 0, and waits for Apply.
void applyTwoMacrosThenDropTheFirst(SimRig& rig, std::size_t profile) {
    // The position is turned into a table row here because the tables are indexed by row, while
    // tests that inspect the layer use position 30 directly.
    const unsigned macroKey = slotAtPosition(rig, 30);
    rig.sync.withWorkingConfig([&](WorkingConfig& w) {
        w.macros = {makeMacro(1, u"one", 3), makeMacro(2, u"two", 4)};
        // The 2 is the macro's id, not its slot. Ids stay the same when macros move, so this entry
        // still means "two" after the commit, while the slot number in the layer goes from 1 to 0.
        w.tables[profile][macroKey] = {ASSIGN_MACRO, 0, 2};
    });
    // A fatal failure here returns from this helper only, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE to stop as well.
    ASSERT_EQ(rig.sync.applyConfiguration(true), ApplyResult::Ok);
    ASSERT_TRUE(rig.sync.saveWorkingCopy());
    rig.sync.withWorkingConfig([](WorkingConfig& w) {
        // The new set is a copy, so the commit can compare it with the old macros while it
        // replaces them.
        const MacroSet edited = {w.macros[1]};
        commitMacroSet(w.tables, w.macros, edited);
    });
    // No editor runs in the test, so the switch that marks edits as pending is set by hand.
    rig.view.applyEnabled = true;
}

// A configuration whose layers and macros survive a trip through the keyboard unchanged.
WorkingConfig sampleConfig(const SimRig& rig) {
    WorkingConfig c = emptyProfileImage();
    std::vector<unsigned> slots;
    // Takes the first eight different non-zero rows in matrix order. Eight are needed because the
    // loop below uses fixed indices up to 7.
    for (std::size_t p = 0; p < rig.state.keyCount && slots.size() < 8; ++p)
        if (const unsigned s = slotAtPosition(rig, p);
            s != 0 && std::find(slots.begin(), slots.end(), s) == slots.end())
            slots.push_back(s);
    EXPECT_EQ(slots.size(), 8u);
    // Only tables 0 to 2 are filled, one for each layer the keyboard has. Entries 0 to 2 carry the
    // key assignment, a different one per table, and never meet the indices 3 to 7 used for the
    // other types. Together with the media value of 5, 6 or 7, this makes the three layers differ,
    // so mixed-up layers are noticed.
    for (std::size_t t = 0; t < 3; ++t) {
        initAssignmentTable(c.tables[t]);
        c.tables[t][slots[t]] = {ASSIGN_KEY, 0, 0x138};
        c.tables[t][slots[3]] = {ASSIGN_MACRO, 0, 2};
        c.tables[t][slots[4]] = {ASSIGN_MEDIA, 0, static_cast<std::uint32_t>(t + 5)};
        c.tables[t][slots[5]] = {ASSIGN_DISABLED, 0, 0};
        c.tables[t][slots[6]] = {ASSIGN_FUNCTION, 0, 9};
        c.tables[t][slots[7]] = {ASSIGN_STOP_MACRO, 0, 0};
    }
    c.macros = {makeMacro(1, u"one", 3, 2), makeMacro(2, u"two", 5, 1)};
    return c;
}

TEST(ProfileSync, SyncAtConnectionFillsWorkingCopyAndConfig) {
    SimRig rig({}, "sync");
    const WorkingConfig expected = sampleConfig(rig);
    for (int layer = 0; layer < 3; ++layer) {
        const auto bytes = rig.layerFor(expected, layer);
        // The layers lie one behind the other in the matrix memory, so layer 2 starts at twice the
        // layer size. Writing the memory directly leaves the sync code unaware of it, as at a real
        // connection.
        rig.keyboard.writeMemory(sim::MemoryArea::KeyMatrix,
                                 static_cast<std::size_t>(layer) * bytes.size(), bytes);
    }
    // The bank is written with names, since the names are compared after the sync.
    rig.keyboard.writeMemory(sim::MemoryArea::MacroMemory, 0,
                             *encodeMacroBank(expected.macros, true));

    EXPECT_EQ(rig.sync.syncFromKeyboard(), 1);
    EXPECT_EQ(rig.view.folderCreations, 1);
    EXPECT_FALSE(rig.view.applyEnabled);
    EXPECT_EQ(rig.view.fixedModeNotice, 0);
    ASSERT_TRUE(std::filesystem::exists(rig.sync.workingCopyPath()));
    EXPECT_EQ(rig.sync.workingCopyPath().filename(), "$Profile0");

    const WorkingConfig got = rig.sync.workingConfigCopy();
    for (std::size_t t = 0; t < 3; ++t)
        EXPECT_EQ(got.tables[t], expected.tables[t]) << t;
    // An ASSERT, because both macros are indexed next.
    ASSERT_EQ(got.macros.size(), 2u);
    EXPECT_EQ(got.macros[0].nameText(), u"one");
    EXPECT_EQ(got.macros[1].usedActions().size(), 5u);
    EXPECT_EQ(loadProfileFile(rig.sync.workingCopyPath())->tables, got.tables);
    EXPECT_EQ(rig.sync.lastDeviceInfo(), rig.keyboard.deviceInfo());
}

// A burst of "read everything again" notifications re-reads the keyboard each
// time; a re-read that finds what the working copy holds leaves the file
// alone (no rewrite, no flush). A change on the keyboard, or a damaged file,
// is written.
TEST(ProfileSync, AReReadThatFindsNothingNewWritesNoFile) {
    SimRig rig({}, "reread");
    ASSERT_EQ(rig.sync.syncFromKeyboard(), 1);
    const auto first = platform::regularFileStamp(rig.sync.workingCopyPath());
    ASSERT_TRUE(first);
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(rig.sync.syncFromKeyboard(), 1);
        EXPECT_EQ(platform::regularFileStamp(rig.sync.workingCopyPath()), first) << i;
    }
    EXPECT_TRUE(rig.sync.configurationLoaded());

    const WorkingConfig changed = sampleConfig(rig);
    const auto layer = rig.layerFor(changed, 0);
    rig.keyboard.writeMemory(sim::MemoryArea::KeyMatrix, 0, layer);
    ASSERT_EQ(rig.sync.syncFromKeyboard(), 1);
    const auto second = platform::regularFileStamp(rig.sync.workingCopyPath());
    ASSERT_TRUE(second);
    EXPECT_NE(second->inode, first->inode); // replaced
    EXPECT_EQ(loadProfileFile(rig.sync.workingCopyPath())->tables[0], changed.tables[0]);

    std::filesystem::resize_file(rig.sync.workingCopyPath(), 100);
    ASSERT_EQ(rig.sync.syncFromKeyboard(), 1);
    ASSERT_TRUE(loadProfileFile(rig.sync.workingCopyPath()));
    EXPECT_EQ(rig.sync.workingConfigCopy().tables[0], changed.tables[0]);
}

TEST(ProfileSync, SyncWithoutKeyboardGivesAnEmptyConfig) {
    SimRig rig({}, "nokbd");
    // Fills the configuration first, so that the empty result below shows the old content was
    // really dropped.
    rig.sync.replaceWorkingConfig(sampleConfig(rig));
    rig.state.deviceConnected = 0;
    // The return value is 1 although nothing was read, so it must not be taken as proof of a
    // keyboard. Nothing is saved to disk in this case.
    EXPECT_EQ(rig.sync.syncFromKeyboard(true), 1);
    EXPECT_TRUE(rig.view.applyEnabled); // kept as asked
    EXPECT_EQ(rig.sync.workingConfigCopy().tables, emptyProfileImage().tables);
    EXPECT_TRUE(rig.sync.workingConfigCopy().macros.empty());
    EXPECT_FALSE(std::filesystem::exists(rig.sync.workingCopyPath()));
}

TEST(ProfileSync, ApplyWritesMacroMemoryAndTheActiveLayerExactly) {
    sim::SimOptions options;
    // A profile other than 0 shows that the layer is picked by the active profile and not just
    // taken as the first.
    options.activeProfile = 1;
    SimRig rig(options, "apply");
    ASSERT_EQ(rig.sync.syncFromKeyboard(), 1);
    // Profile 1 edited; profiles 0 and 2 as the keyboard holds them.
    WorkingConfig config = rig.sync.workingConfigCopy();
    const WorkingConfig sample = sampleConfig(rig);
    // Tables 0 and 2 stay as read, so Apply has no reason to write those layers, and the
    // comparison further down can demand that they are unchanged.
    config.tables[1] = sample.tables[1];
    config.macros = sample.macros;
    rig.sync.replaceWorkingConfig(config);
    const Bytes layer0 = rig.keyboard.keyMatrixLayer(0);
    const Bytes layer2 = rig.keyboard.keyMatrixLayer(2);
    rig.keyboard.clearTraffic();

    rig.view.applyEnabled = true;
    EXPECT_TRUE(rig.sync.applyPendingChanges());
    EXPECT_FALSE(rig.view.applyEnabled);

    const Bytes image = *encodeMacroBank(config.macros, true);
    const Bytes memory = rig.keyboard.macroMemory();
    EXPECT_EQ(Bytes(memory.begin(), memory.begin() + static_cast<std::ptrdiff_t>(image.size())),
              image);
    // The bytes behind the image must still be 0xFF, which shows that the write stopped at the
    // image's end.
    EXPECT_TRUE(std::all_of(memory.begin() + static_cast<std::ptrdiff_t>(image.size()),
                            memory.end(), [](std::uint8_t b) { return b == 0xFF; }));
    const Bytes expectedLayer = rig.layerFor(config, 1);
    EXPECT_EQ(rig.keyboard.keyMatrixLayer(1), expectedLayer);
    EXPECT_NE(expectedLayer, rig.defaultMatrix()); // the test changes something
    EXPECT_EQ(rig.keyboard.keyMatrixLayer(0), layer0);
    EXPECT_EQ(rig.keyboard.keyMatrixLayer(2), layer2);

    // Reads only (did another program change the keyboard?), then begin, the
    // macro chunks, the layer chunks, end.
    auto commands = rig.sentCommands();
    const auto begin = std::find(commands.begin(), commands.end(), CMD_BEGIN_TRANSFER);
    EXPECT_TRUE(std::all_of(commands.begin(), begin, [](std::uint8_t command) {
        return command == device::CMD_READ_KEY_MATRIX || command == device::CMD_READ_MACRO_MEMORY;
    }));
    EXPECT_NE(begin, commands.begin()) << "nothing was read before the write";
    commands.erase(commands.begin(), begin);
    // A write carries at most 56 bytes, so the number of chunks is the size divided by 56, rounded
    // up. A layer of 378 bytes needs (378 + 55) / 56 = 7.
    const std::size_t macroChunks = (image.size() + 55) / 56;
    const std::size_t layerChunks = (expectedLayer.size() + 55) / 56;
    // The 2 stands for the begin and end commands. A further layer written without need would
    // raise the count and fail here.
    ASSERT_EQ(commands.size(), 2 + macroChunks + layerChunks);
    EXPECT_EQ(commands.front(), CMD_BEGIN_TRANSFER);
    EXPECT_EQ(std::count(commands.begin(), commands.end(), CMD_WRITE_MACRO_MEMORY),
              static_cast<long>(macroChunks));
    // With begin at index 0 and the macro chunks behind it, this is the first layer chunk. The
    // macros go first because the layers refer to them by slot.
    EXPECT_EQ(commands[1 + macroChunks], CMD_WRITE_KEY_MATRIX);
    EXPECT_EQ(commands.back(), CMD_END_TRANSFER);
    EXPECT_EQ(loadProfileFile(rig.sync.workingCopyPath())->tables, config.tables); // saved first
}

// A macro commit that removes a macro moves the later ones down a slot, and
// profile 2's key that plays one of them must follow, although Apply is for
// profile 0: otherwise the keyboard's layer 2 plays another macro, and the
// working copy says something the keyboard does not hold.
TEST(ProfileSync, ApplyAlsoWritesOtherLayersWhoseMacroReferencesMoved) {
    SimRig rig({}, "macromove");
    ASSERT_EQ(rig.sync.syncFromKeyboard(), 1);
    ASSERT_NO_FATAL_FAILURE(applyTwoMacrosThenDropTheFirst(rig, 2));
    // The moved reference sits in profile 2, so the test means something only while another
    // profile is active.
    ASSERT_EQ(rig.keyboard.activeProfile(), 0);
    EXPECT_TRUE(rig.sync.applyPendingChanges());

    const WorkingConfig applied = rig.sync.workingConfigCopy();
    // Confirms that the macro with id 2 really moved to slot 0; without the move, layer 2 would
    // need no new write.
    ASSERT_EQ(macroSlotOf(applied.macros, 2), 0u);
    EXPECT_TRUE(keyboardHoldsLayersOf(rig, applied));
    EXPECT_EQ(loadProfileFile(rig.sync.workingCopyPath())->tables, applied.tables);
}

TEST(ProfileSync, ApplyOnTheLargeModelWritesAllThreeLayers) {
    sim::SimOptions options;
    options.model = sim::SimModel::Keys128;
    SimRig rig(options, "large");
    const WorkingConfig config = sampleConfig(rig);
    rig.sync.replaceWorkingConfig(config);
    EXPECT_EQ(rig.sync.applyConfiguration(true), ApplyResult::Ok);
    for (int layer = 0; layer < 3; ++layer) {
        const Bytes expected = rig.layerFor(config, layer);
        // The size differs from the 378 bytes of the default model, so code with a fixed layer
        // size would fail here.
        ASSERT_EQ(expected.size(), 512u);
        EXPECT_EQ(rig.keyboard.keyMatrixLayer(layer), expected) << layer;
    }
}

struct FaultCase {
    const char* name;
    std::uint8_t command;
    // Counts from 1 and looks at commands of this kind alone, so 3 with the layer command means
    // the third layer chunk.
    int nth;
};

TEST(ProfileSync, ApplyStopsAtTheFirstFailedCommand) {
    // The sample macros take 16 + 2 * 2 + 16 + 24 = 60 bytes and 12 more for the names, 72 in all,
    // so there is a second macro chunk. A layer has seven chunks, which makes the seventh the last
    // of profile 0.
    const FaultCase cases[] = {
        {"begin", CMD_BEGIN_TRANSFER, 1},
        {"first macro chunk", CMD_WRITE_MACRO_MEMORY, 1},
        {"second macro chunk", CMD_WRITE_MACRO_MEMORY, 2},
        {"first layer chunk", CMD_WRITE_KEY_MATRIX, 1},
        {"third layer chunk", CMD_WRITE_KEY_MATRIX, 3},
        {"last layer chunk of profile 0", CMD_WRITE_KEY_MATRIX, 7},
    };
    for (const FaultCase& c : cases) {
        SimRig rig({}, "fault");
        rig.sync.replaceWorkingConfig(sampleConfig(rig));
        // The numbers after the command say which occurrence is hit first and how many times the
        // fault strikes. The keyboard then answers with the given status.
        rig.keyboard.addFault({sim::SimFault::Action::Status, c.command, c.nth, 1, 0xFE, {}});
        rig.keyboard.clearTraffic();
        rig.view.applyEnabled = true;
        EXPECT_EQ(rig.sync.applyConfiguration(true), ApplyResult::WriteFailed) << c.name;
        EXPECT_FALSE(rig.sync.applyPendingChanges()) << c.name;

        // Only the first Apply matters here: find its failing frame.
        const auto commands = rig.sentCommands();
        // The counter moves only on commands of the wanted kind, because the && tests the kind
        // first. Begin, end and read commands do not disturb the count.
        int seen = 0;
        std::size_t failedAt = commands.size();
        for (std::size_t i = 0; i < commands.size(); ++i)
            if (commands[i] == c.command && ++seen == c.nth) {
                failedAt = i;
                break;
            }
        // Must be an ASSERT, since the next line reads the command after the failed one.
        ASSERT_LT(failedAt + 1, commands.size()) << c.name;
        // The end command follows at once, with no further chunk between. This holds even when the
        // begin command itself failed, so the keyboard is not left in a transfer.
        EXPECT_EQ(commands[failedAt + 1], CMD_END_TRANSFER) << c.name;
        EXPECT_TRUE(rig.view.applyEnabled) << c.name; // stays enabled after a failure
    }
}

TEST(ProfileSync, NamesAreDroppedWhenOnlyTheBareImageFits) {
    SimRig rig({}, "tight");
    WorkingConfig config = emptyProfileImage();
    // 16 + 2*2 + (4 + 4*34) * 2 = 300 bytes without names, + 2*50 = 400 with.
    config.macros = {makeMacro(1, std::u16string(25, u'a'), 34),
                     makeMacro(2, std::u16string(25, u'b'), 34)};
    ASSERT_EQ(macroImageSizes(config.macros).withoutNames, 300u);
    ASSERT_EQ(macroImageSizes(config.macros).withNames, 400u);
    rig.sync.replaceWorkingConfig(config);

    // 384 lies between 300 and 400, so the image fits without names but not with them. The names
    // are given up and the user is told, but the Apply still succeeds.
    rig.state.macroCapacity = 384; // byte 11 = 3
    EXPECT_EQ(rig.sync.applyConfiguration(false), ApplyResult::Ok);
    EXPECT_EQ(rig.prompt.keys(), std::vector<std::string>{"EXTRA_PROFILE_SPACE_TIGHT"});
    EXPECT_TRUE(rig.prompt.messages[0].topmost);
    const Bytes bare = *encodeMacroBank(config.macros, false);
    const Bytes memory = rig.keyboard.macroMemory();
    // Only the first 300 bytes are compared, because the memory is larger than the image.
    EXPECT_EQ(Bytes(memory.begin(), memory.begin() + 300), bare);

    // Old messages would otherwise be counted again, and the second Apply must give none.
    rig.prompt.messages.clear();
    rig.state.macroCapacity = 400; // exactly the size with names
    EXPECT_EQ(rig.sync.applyConfiguration(false), ApplyResult::Ok);
    EXPECT_TRUE(rig.prompt.messages.empty());
    EXPECT_EQ(rig.keyboard.macroMemory()[6], 1); // hasNames
}

TEST(ProfileSync, NoRoomEvenWithoutNamesSendsNothing) {
    SimRig rig({}, "toolong");
    // With no capacity at all, even the 16 fixed bytes of an image without macros are too many.
    rig.state.macroCapacity = 0;
    rig.keyboard.clearTraffic();
    EXPECT_EQ(rig.sync.applyConfiguration(false), ApplyResult::MacrosTooLong);
    EXPECT_EQ(rig.prompt.keys(), std::vector<std::string>{"EXTRA_MACRO_TOO_LONG"});
    // Individual commands are counted instead of asking for silence, because reads are allowed
    // before the refusal.
    const auto commands = rig.sentCommands();
    EXPECT_EQ(std::count(commands.begin(), commands.end(), CMD_BEGIN_TRANSFER), 0);
    EXPECT_EQ(std::count(commands.begin(), commands.end(), CMD_WRITE_MACRO_MEMORY), 0);
    EXPECT_EQ(std::count(commands.begin(), commands.end(), CMD_WRITE_KEY_MATRIX), 0);
}

TEST(ProfileSync, FixedModeIsReportedAndApplyRefused) {
    sim::SimOptions options;
    // The keyboard has layers 0 to 2, so 3 names no layer that Apply could write. Reading and
    // backup still work.
    options.activeProfile = 3;
    SimRig rig(options, "fixed");
    EXPECT_EQ(rig.sync.activeProfile(), 3);
    EXPECT_EQ(rig.view.fixedModeNotice, 1);
    // The backup still reads layers 0-2.
    EXPECT_TRUE(rig.sync.backupKeyboardToFile(rig.folder.parent_path() / "fixed.kbp"));
    rig.sync.replaceWorkingConfig(sampleConfig(rig));
    rig.keyboard.clearTraffic();
    EXPECT_EQ(rig.sync.applyConfiguration(false), ApplyResult::FixedMode);
    EXPECT_EQ(rig.prompt.keys(), std::vector<std::string>{"APPLY_FIXED_MODE"});
    // The active profile is already known from the call above, so the refusal needs no traffic,
    // not even a read.
    EXPECT_TRUE(rig.sentCommands().empty());
}

TEST(ProfileSync, BackupThenRestoreLeavesTheKeyboardUnchanged) {
    SimRig rig({}, "restore");
    rig.sync.replaceWorkingConfig(sampleConfig(rig));
    ASSERT_EQ(rig.sync.applyConfiguration(true), ApplyResult::Ok);
    // The reference is the raw memory of all layers, so a byte that the profile file failed to
    // carry would show up after the restore.
    const Bytes layers = rig.keyboard.memory(sim::MemoryArea::KeyMatrix);
    const Bytes macros = rig.keyboard.macroMemory();

    const auto file = rig.folder.parent_path() / "backup.kbp";
    ASSERT_TRUE(rig.sync.backupKeyboardToFile(file));
    rig.sync.replaceWorkingConfig(emptyProfileImage());
    ASSERT_EQ(rig.sync.applyConfiguration(true), ApplyResult::Ok);
    // Makes sure the keyboard was really changed in between; otherwise the restore could do
    // nothing and still pass.
    ASSERT_NE(rig.keyboard.memory(sim::MemoryArea::KeyMatrix), layers);

    EXPECT_TRUE(rig.sync.restoreFromFile(file));
    EXPECT_EQ(rig.keyboard.memory(sim::MemoryArea::KeyMatrix), layers);
    EXPECT_EQ(rig.keyboard.macroMemory(), macros);
    EXPECT_FALSE(rig.view.applyEnabled);
    EXPECT_TRUE(rig.prompt.messages.empty());

    // A file that is not a profile is refused with a message and changes nothing.
    const auto junk = rig.folder.parent_path() / "junk.kbp";
    std::ofstream(junk) << "not a profile";
    EXPECT_FALSE(rig.sync.restoreFromFile(junk));
    // Exactly one message, since the list was empty before. The check that follows shows that the
    // refusal came before any write to the layers.
    EXPECT_EQ(rig.prompt.keys(), std::vector<std::string>{"MAIN_PROMPT_INPORT"});
    EXPECT_EQ(rig.keyboard.memory(sim::MemoryArea::KeyMatrix), layers);
}

TEST(ProfileSync, WithoutTheDefaultMatrixApplyBackupAndRestoreAreRefused) {
    SimRig rig({}, "nomatrix");
    const auto file = rig.folder.parent_path() / "good.kbp";
    // A good backup is made while the matrix is still known, so the later restore is refused for
    // the missing matrix and not for a bad file.
    ASSERT_TRUE(rig.sync.backupKeyboardToFile(file));
    // The read at connection failed, and every further read fails too.
    rig.state.markDefaultMatrixUnread();
    // A count of 0 makes the fault permanent, so that every new attempt to read the default matrix
    // fails until clearFaults.
    rig.keyboard.addFault(
        {sim::SimFault::Action::Status, device::CMD_READ_DEFAULT_MATRIX, 1, 0, 0xFF, {}});
    const WorkingConfig edited = sampleConfig(rig);
    rig.sync.replaceWorkingConfig(edited);
    rig.keyboard.clearTraffic();
    const Bytes layers = rig.keyboard.memory(sim::MemoryArea::KeyMatrix);

    // Layers are built and decoded against the default matrix. Without it, neither direction would
    // give a meaningful result, so each path refuses before it touches the keyboard's layers or a
    // file.
    EXPECT_EQ(rig.sync.applyConfiguration(true), ApplyResult::NoDefaultMatrix);
    ApplyResult refusal = ApplyResult::Ok;
    // planApply gives no plan and puts its reason into the second argument. The variable starts as
    // Ok, so the check proves that it was set.
    EXPECT_FALSE(rig.sync.planApply(true, &refusal));
    EXPECT_EQ(refusal, ApplyResult::NoDefaultMatrix);
    std::string why;
    const auto other = rig.folder.parent_path() / "other.kbp";
    EXPECT_FALSE(rig.sync.backupKeyboardToFile(other, &why));
    EXPECT_NE(why.find("default key matrix"), std::string::npos) << why;
    EXPECT_FALSE(rig.sync.writeWorkingConfigToFile(other));
    // Neither of the two refused writers may leave an empty or partial file behind.
    EXPECT_FALSE(std::filesystem::exists(other));
    EXPECT_FALSE(rig.sync.restoreFromFile(file));
    // A refused restore must not replace the edits with the file's content.
    EXPECT_EQ(rig.sync.workingConfigCopy().tables, edited.tables);

    // Five calls were refused but three messages came, so not every refusal talks to the user. A
    // caller must look at the result as well.
    EXPECT_EQ(rig.prompt.keys(), std::vector<std::string>(3, "MAIN_DEFAULT_MATRIX_PROMPT"));
    const auto commands = rig.sentCommands();
    EXPECT_FALSE(commands.empty()) << "each refusal first tries the read again";
    EXPECT_TRUE(std::all_of(commands.begin(), commands.end(),
                            [](std::uint8_t c) { return c == device::CMD_READ_DEFAULT_MATRIX; }));
    EXPECT_EQ(rig.keyboard.memory(sim::MemoryArea::KeyMatrix), layers);

    // Once the keyboard answers again, the next sync reads the matrix and all works.
    rig.keyboard.clearFaults();
    ASSERT_EQ(rig.sync.syncFromKeyboard(), 1);
    EXPECT_TRUE(rig.state.defaultMatrixRead());
    rig.sync.replaceWorkingConfig(edited);
    EXPECT_EQ(rig.sync.applyConfiguration(true), ApplyResult::Ok);
}

TEST(ProfileSync, FailedApplyLeavesTheWorkingCopyAsTheKeyboardHasIt) {
    SimRig rig({}, "failcopy");
    ASSERT_EQ(rig.sync.syncFromKeyboard(), 1);
    const auto keyboardTables = loadProfileFile(rig.sync.workingCopyPath())->tables;
    const WorkingConfig edited = sampleConfig(rig);
    // If the edits matched what the keyboard has, the saved copy would look right even if it had
    // been overwritten.
    ASSERT_NE(edited.tables, keyboardTables);

    rig.sync.replaceWorkingConfig(edited);
    rig.view.applyEnabled = true;
    // Failing the very first layer chunk leaves all layers as they were, so the saved copy must
    // still show the old tables.
    rig.keyboard.addFault({sim::SimFault::Action::Status, CMD_WRITE_KEY_MATRIX, 1, 1, 0xFE, {}});
    EXPECT_FALSE(rig.sync.applyPendingChanges());
    EXPECT_TRUE(rig.view.applyEnabled);
    EXPECT_EQ(loadProfileFile(rig.sync.workingCopyPath())->tables, keyboardTables);

    // "No" on a profile switch drops the edits: what is shown is what the keyboard has.
    rig.prompt.answer = false;
    // The switch itself still succeeds. Saying no reloads the saved copy, which is why that copy
    // must not contain edits that never reached the keyboard.
    EXPECT_EQ(rig.sync.switchProfile(1), 1);
    EXPECT_FALSE(rig.view.applyEnabled);
    EXPECT_EQ(rig.sync.workingConfigCopy().tables, keyboardTables);
}

// A failed Apply may leave a layer half written. Even when its edits are then
// dropped, the next Apply (of another profile) writes that layer again as the
// keyboard last confirmed it.
TEST(ProfileSync, ALayerAFailedApplyLeftHalfWrittenIsWrittenAgainByTheNextApply) {
    SimRig rig({}, "halfwritten");
    ASSERT_EQ(rig.sync.syncFromKeyboard(), 1);
    const Bytes confirmedLayer0 = rig.keyboard.keyMatrixLayer(0);
    WorkingConfig edited = rig.sync.workingConfigCopy();
    // Only profile 0 is changed, so the layer that gets damaged is layer 0 and no other.
    edited.tables[0] = sampleConfig(rig).tables[0];
    rig.sync.replaceWorkingConfig(edited);
    rig.view.applyEnabled = true;
    // The third chunk fails after two were accepted, so 2 * 56 = 112 bytes of the new layer are on
    // the keyboard and the rest is old.
    rig.keyboard.addFault({sim::SimFault::Action::Status, CMD_WRITE_KEY_MATRIX, 3, 1, 0xFE, {}});
    EXPECT_FALSE(rig.sync.applyPendingChanges());
    ASSERT_NE(rig.keyboard.keyMatrixLayer(0), confirmedLayer0) << "the first chunks were taken";

    rig.prompt.answer = false; // the edits are dropped
    EXPECT_EQ(rig.sync.switchProfile(1), 1);
    rig.sync.withWorkingConfig([&](WorkingConfig& w) {
        // A small edit in profile 1 gives the next Apply something to do there. Nothing in the
        // tables points to layer 0 any more, so the code has to remember that this layer is in
        // doubt.
        w.tables[1][slotAtPosition(rig, 40)] = {ASSIGN_DISABLED, 0, 0};
    });
    rig.view.applyEnabled = true;
    EXPECT_TRUE(rig.sync.applyPendingChanges());
    // The expected bytes are those from before the failed Apply, because the edits were dropped.
    EXPECT_EQ(rig.keyboard.keyMatrixLayer(0), confirmedLayer0);
    const WorkingConfig applied = rig.sync.workingConfigCopy();
    EXPECT_EQ(rig.keyboard.keyMatrixLayer(1), rig.layerFor(applied, 1));
}

// An Apply that wrote the macro memory and stopped before the layers leaves a
// layer naming a macro slot the new memory lacks. Read back, such a reference
// names no macro, so the tables cannot say what the layer holds: the next
// Apply compares with the bytes the keyboard holds and writes that layer too,
// and then every layer plays what the working configuration says.
TEST(ProfileSync, ALayerLeftNamingAMissingMacroIsWrittenByTheNextApply) {
    SimRig rig({}, "stalemacro");
    // The rig's keyboard is read first, so that the sync code has a confirmed state to compare
    // with later.
    ASSERT_EQ(rig.sync.syncFromKeyboard(), 1);
    // Macro "one" goes: "two" moves to slot 0; the write stops at the first layer.
    ASSERT_NO_FATAL_FAILURE(applyTwoMacrosThenDropTheFirst(rig, 1));
    rig.keyboard.addFault({sim::SimFault::Action::Status, CMD_WRITE_KEY_MATRIX, 1, 1, 0xFE, {}});
    ASSERT_FALSE(rig.sync.applyPendingChanges());
    // Entries have three bytes and the third holds the macro slot, so position 30 is at byte 30 *
    // 3 + 2 = 92. The new macro memory has slot 0 only, so the 1 points to nothing.
    ASSERT_EQ(rig.keyboard.keyMatrixLayer(1)[30 * 3 + 2], 1) << "layer 1 still names slot 1";

    // The keyboard's copy replaces the edits; then an edit of profile 0 is applied.
    rig.sync.syncFromKeyboard();
    ASSERT_EQ(rig.keyboard.activeProfile(), 0);
    rig.sync.withWorkingConfig([&](WorkingConfig& w) {
        w.tables[0][slotAtPosition(rig, 40)] = {ASSIGN_DISABLED, 0, 0};
    });
    rig.view.applyEnabled = true;
    ASSERT_TRUE(rig.sync.applyPendingChanges());

    const WorkingConfig applied = rig.sync.workingConfigCopy();
    // Covers layer 1 too, although the edit was made in profile 0.
    EXPECT_TRUE(keyboardHoldsLayersOf(rig, applied));
    const auto file = loadProfileFile(rig.sync.workingCopyPath());
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(file->tables, applied.tables);
    EXPECT_EQ(file->macros, applied.macros);
}

// Another program (qv71tctl) changes the keyboard while edits made before are
// pending: Apply finds it, says so and writes only when the user agrees. The
// working copy follows the keyboard either way; refused, the edits stay pending.
TEST(ProfileSync, AnApplyOverAnotherProgramsChangeAsksFirst) {
    const struct {
        const char* name;
        bool macros; // the other program changed the macros, else a key of profile 2
        bool answer;
    } cases[] = {{"key, no", false, false},
                 {"key, yes", false, true},
                 {"macros, no", true, false},
                 {"macros, yes", true, true}};
    for (const auto& c : cases) {
        SimRig rig({}, "outside");
        ASSERT_EQ(rig.sync.syncFromKeyboard(), 1);
        const unsigned editedKey = slotAtPosition(rig, 40);
        const auto edit = [&](KeyAssignment assignment) {
            rig.sync.withWorkingConfig(
                [&](WorkingConfig& w) { w.tables[0][editedKey] = assignment; });
            // Each edit switches Apply on again, because a successful Apply switches it off.
            rig.view.applyEnabled = true;
        };
        // An Apply with nobody else writing asks nothing.
        edit({ASSIGN_DISABLED, 0, 0});
        // This also shows that the code's own writes become the new known state; otherwise the
        // next Apply would take them for someone else's change.
        ASSERT_TRUE(rig.sync.applyPendingChanges()) << c.name;
        ASSERT_TRUE(rig.prompt.questions.empty()) << c.name;

        edit({ASSIGN_KEY, 0, 0x138});
        if (c.macros) {
            const std::vector<std::uint8_t> image =
                *encodeMacroBank({makeMacro(1, u"outside", 4)}, true);
            // Written straight into the simulator's memory, so the sync code learns nothing of it
            // until it reads the keyboard again.
            ASSERT_TRUE(rig.keyboard.writeMemory(sim::MemoryArea::MacroMemory, 0, image));
        } else {
            // Three zero bytes make one entry disabled. It is position 50 of layer 2, so the
            // change lies outside the profile being applied, and the check has to cover every
            // layer.
            const std::uint8_t disabled[3] = {0, 0, 0};
            ASSERT_TRUE(rig.keyboard.writeMemory(
                sim::MemoryArea::KeyMatrix, 2 * rig.state.matrixLayerBytes + 50 * 3, disabled));
        }
        // Taken after the outside change and before Apply, these are the bytes that must still be
        // there when the user says no.
        const Bytes outsideLayer2 = rig.keyboard.keyMatrixLayer(2);
        const Bytes outsideMacros = rig.keyboard.macroMemory();
        const Bytes layer0Before = rig.keyboard.keyMatrixLayer(0);
        rig.prompt.answer = c.answer;
        // The return value follows the answer: refusing counts as not applied.
        EXPECT_EQ(rig.sync.applyPendingChanges(), c.answer) << c.name;
        ASSERT_EQ(rig.prompt.questions.size(), 1u) << c.name;
        EXPECT_EQ(rig.prompt.questions[0].textKey, "APPLY_KEYBOARD_CHANGED") << c.name;

        const WorkingConfig working = rig.sync.workingConfigCopy();
        EXPECT_EQ(working.tables[0][editedKey].type, ASSIGN_KEY) << c.name << ": edits kept";
        const auto file = loadProfileFile(rig.sync.workingCopyPath());
        ASSERT_TRUE(file.has_value()) << c.name;
        if (c.answer) {
            // Written over, as the user said: the keyboard holds the working configuration.
            EXPECT_FALSE(rig.view.applyEnabled) << c.name;
            // Saying yes also undoes the outside change in layer 2, since the working
            // configuration still has the earlier assignment there.
            EXPECT_TRUE(keyboardHoldsLayersOf(rig, working)) << c.name;
            EXPECT_EQ(file->tables, working.tables) << c.name;
        } else {
            // Nothing written; the working copy holds what the keyboard holds now.
            EXPECT_TRUE(rig.view.applyEnabled) << c.name;
            EXPECT_EQ(rig.keyboard.keyMatrixLayer(0), layer0Before) << c.name;
            EXPECT_EQ(rig.keyboard.keyMatrixLayer(2), outsideLayer2) << c.name;
            EXPECT_EQ(rig.keyboard.macroMemory(), outsideMacros) << c.name;
            // The saved layer is compared with the outside bytes decoded here independently, which
            // shows that the refused Apply still took the other program's change into the file.
            EXPECT_EQ(file->tables[2],
                      decodeMatrixLayer(outsideLayer2, rig.defaultMatrix(), rig.state.keyCount))
                << c.name;
            EXPECT_EQ(file->macros.size(), c.macros ? 1u : 0u) << c.name;
        }
    }
}

TEST(ProfileSync, FailedRestoreKeepsApplyOnAndSaysSo) {
    SimRig rig({}, "failrestore");
    ASSERT_EQ(rig.sync.syncFromKeyboard(), 1);
    rig.sync.replaceWorkingConfig(sampleConfig(rig));
    const auto file = rig.folder.parent_path() / "edited.kbp";
    // The edits are saved as a profile file without being applied, so the restore has something
    // that differs from the keyboard.
    ASSERT_TRUE(rig.sync.writeWorkingConfigToFile(file));
    const auto keyboardTables = loadProfileFile(rig.sync.workingCopyPath())->tables;

    // Apply starts off, so finding it on afterwards proves that the failed restore switched it on.
    rig.view.applyEnabled = false;
    rig.keyboard.addFault({sim::SimFault::Action::Status, CMD_WRITE_KEY_MATRIX, 2, 1, 0xFE, {}});
    EXPECT_FALSE(rig.sync.restoreFromFile(file));
    EXPECT_TRUE(rig.view.applyEnabled) << "the file's content is still to be applied";
    EXPECT_EQ(rig.prompt.keys(), std::vector<std::string>{"RESTORE_WRITE_FAILED"});
    // The file's content has already become the working configuration, so the user can try again
    // with Apply. The saved copy stays with the keyboard's old tables.
    EXPECT_EQ(rig.sync.workingConfigCopy().tables, loadProfileFile(file)->tables);
    EXPECT_EQ(loadProfileFile(rig.sync.workingCopyPath())->tables, keyboardTables);

    // Restored for real: Apply goes off and the working copy follows the keyboard.
    rig.keyboard.clearFaults();
    EXPECT_TRUE(rig.sync.restoreFromFile(file));
    EXPECT_FALSE(rig.view.applyEnabled);
    EXPECT_EQ(loadProfileFile(rig.sync.workingCopyPath())->tables, loadProfileFile(file)->tables);
}

TEST(ProfileSync, ActiveProfileIsCachedAndSwitched) {
    sim::SimOptions options;
    options.activeProfile = 2;
    SimRig rig(options, "switch");
    EXPECT_EQ(rig.sync.activeProfile(), 2);
    rig.keyboard.clearTraffic();
    EXPECT_EQ(rig.sync.activeProfile(), 2);
    EXPECT_TRUE(rig.sentCommands().empty()); // cached

    rig.sync.setActiveProfile(-1);
    EXPECT_TRUE(rig.sentCommands().empty());

    // The profile the keyboard has already: read, and nothing written.
    EXPECT_TRUE(rig.sync.setActiveProfile(2));
    EXPECT_EQ(rig.sentCommands(), std::vector<std::uint8_t>{device::CMD_READ_DEVICE_INFO});
    EXPECT_EQ(rig.sync.activeProfile(), 2);
    rig.keyboard.clearTraffic();

    rig.view.applyEnabled = false;
    EXPECT_EQ(rig.sync.switchProfile(5), 1);
    EXPECT_EQ(rig.keyboard.activeProfile(), 0);
    EXPECT_EQ(rig.sync.activeProfile(), 0);
    auto info = rig.keyboard.deviceInfo();
    info[device::DeviceInfo::kActiveProfileOffset] = 2;
    auto before = rig.sync.lastDeviceInfo();
    before[device::DeviceInfo::kActiveProfileOffset] = 2;
    EXPECT_EQ(info, before); // every other byte written back as read
    EXPECT_EQ(rig.view.menuRebuilds, 1);

    rig.view.managerOpen = true;
    EXPECT_EQ(rig.sync.switchProfile(1), 1);
    EXPECT_EQ(rig.view.managerProfile, 1);

    rig.keyboard.addFault(
        {sim::SimFault::Action::Status, device::CMD_WRITE_DEVICE_INFO, 1, 1, 0xFF, {}});
    rig.sync.setActiveProfile(2);
    EXPECT_EQ(rig.keyboard.activeProfile(), 1);
    rig.keyboard.addFault(
        {sim::SimFault::Action::Status, device::CMD_READ_DEVICE_INFO, 1, 1, 0xFF, {}});
    EXPECT_EQ(rig.sync.activeProfile(), -1); // read failed: nothing cached
    EXPECT_EQ(rig.sync.activeProfile(), 1);
}

TEST(ProfileSync, SwitchWithUnappliedChanges) {
    SimRig rig({}, "pending");
    ASSERT_EQ(rig.sync.syncFromKeyboard(), 1);
    const WorkingConfig edited = sampleConfig(rig);

    // No: the edits are dropped by reloading the working copy.
    rig.sync.replaceWorkingConfig(edited);
    rig.view.applyEnabled = true;
    rig.prompt.answer = false;
    // Saying no is not a cancel: the edits go, and the switch is still made.
    EXPECT_EQ(rig.sync.switchProfile(1), 1);
    EXPECT_EQ(rig.prompt.questions.back().textKey, "PROFILE_SELECT_PROMPT");
    EXPECT_FALSE(rig.view.applyEnabled);
    EXPECT_NE(rig.sync.workingConfigCopy().tables, edited.tables);
    EXPECT_EQ(rig.keyboard.activeProfile(), 1);

    // Yes: applied to the profile still active, then switched.
    rig.sync.replaceWorkingConfig(edited);
    rig.view.applyEnabled = true;
    rig.prompt.answer = true;
    EXPECT_EQ(rig.sync.switchProfile(2), 1);
    EXPECT_FALSE(rig.view.applyEnabled);
    // Layer 1 gets the edits because profile 1 was active when the question came. Switching first
    // would have put them into layer 2.
    EXPECT_EQ(rig.keyboard.keyMatrixLayer(1), rig.layerFor(edited, 1));
    EXPECT_EQ(rig.keyboard.activeProfile(), 2);

    // The composite dialog is open: refused.
    rig.view.compositeOpen = true;
    // Here the return value is 0 and nothing is sent that changes the profile, so the open dialog
    // keeps the profile it was opened for.
    EXPECT_EQ(rig.sync.switchProfile(0), 0);
    EXPECT_EQ(rig.prompt.keys().back(), "PROFILE_SEELCT_PROMPT2");
    EXPECT_EQ(rig.keyboard.activeProfile(), 2);
}

// A switch the keyboard did not take (its device information could not be
// read or written) says so, instead of reporting a switch that did not happen.
TEST(ProfileSync, ASwitchTheKeyboardDidNotTakeIsNotReportedAsDone) {
    SimRig rig({}, "switchfail");
    // Fills the cache before the faults are set. The first fault is therefore met by the switch
    // itself, which needs the device information to write it back with one byte changed.
    ASSERT_EQ(rig.sync.activeProfile(), 0);
    rig.view.applyEnabled = false;
    for (const std::uint8_t command :
         {device::CMD_READ_DEVICE_INFO, device::CMD_WRITE_DEVICE_INFO}) {
        rig.keyboard.addFault({sim::SimFault::Action::Status, command, 1, 1, 0xFE, {}});
        // Either half of the exchange may fail, the read or the write, and both must give 0.
        EXPECT_EQ(rig.sync.switchProfile(2), 0) << int(command);
        EXPECT_EQ(rig.keyboard.activeProfile(), 0);
        EXPECT_EQ(rig.sync.activeProfile(), 0) << "read again";
        rig.keyboard.clearFaults();
    }
    EXPECT_EQ(rig.sync.switchProfile(2), 1);
    EXPECT_EQ(rig.keyboard.activeProfile(), 2);
}

TEST(ProfileSync, ResetToDefaults) {
    SimRig rig({}, "reset");
    ASSERT_EQ(rig.sync.syncFromKeyboard(), 1);
    WorkingConfig config = sampleConfig(rig);
    // Slot 256 gets an entry of its own, to show that the reset also clears table entries beyond
    // those in sampleConfig.
    config.tables[0][256] = {ASSIGN_DISABLED, 0x0301, 0};
    rig.sync.replaceWorkingConfig(config);
    std::vector<KeyId> pictureKeys;
    // Collects the key ids from the default matrix. Positions without a key give 0 and are left
    // out, as are ids from 0x200 up, which lie past the 512 rows of a table.
    for (std::size_t p = 0; p < rig.state.keyCount; ++p)
        if (const KeyId k = keyIdOfDefaultEntry(matrixEntryAt(rig.defaultMatrix(), p));
            k != 0 && k < 0x200)
            pictureKeys.push_back(k);

    rig.prompt.answer = false;
    // Saying no returns false and must leave the configuration alone.
    EXPECT_FALSE(rig.sync.resetActiveProfileToDefaults(pictureKeys));
    EXPECT_EQ(rig.sync.workingConfigCopy().tables, config.tables);

    rig.prompt.answer = true;
    EXPECT_TRUE(rig.sync.resetActiveProfileToDefaults(pictureKeys));
    const WorkingConfig after = rig.sync.workingConfigCopy();
    EXPECT_EQ(after.tables[0][256], KeyAssignment{});
    EXPECT_EQ(after.tables[1], config.tables[1]); // other profiles untouched
    const Bytes def = rig.defaultMatrix();
    // The reset is applied at once, without a separate Apply. A layer of this model is 378 bytes,
    // or 126 entries of three bytes, and equals the default matrix byte for byte.
    EXPECT_EQ(rig.keyboard.keyMatrixLayer(0), Bytes(def.begin(), def.begin() + 378));
    EXPECT_FALSE(rig.view.applyEnabled);
}

TEST(ProfileSync, EditsAndAppliesFromTwoThreads) {
    SimRig rig({}, "threads");
    rig.sync.replaceWorkingConfig(sampleConfig(rig));
    std::thread editor([&rig] {
        for (std::uint32_t i = 0; i < 200; ++i)
            rig.sync.withWorkingConfig([i](WorkingConfig& c) {
                // The value runs through 0 to 10 again and again, so the table keeps changing
                // while the other thread applies it.
                c.tables[0][0x1E] = {ASSIGN_FUNCTION, 0, i % 11};
            });
    });
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(rig.sync.applyConfiguration(false), ApplyResult::Ok);
    // The editor must have finished before the result is read, and a thread that is still joinable
    // when destroyed would end the program.
    editor.join();
    // The last edit has i = 199, and 199 = 18 * 11 + 1, so the value is 1. An Apply that wrote an
    // older snapshot back into the working configuration could lose this edit.
    EXPECT_EQ(rig.sync.workingConfigCopy().tables[0][0x1E].value, 199u % 11);
}

} // namespace
} // namespace qv71t::model
