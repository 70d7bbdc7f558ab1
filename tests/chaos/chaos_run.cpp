/*
 * Plays random user steps against a rig and checks after each that what the program reported is
 * what the keyboard and the files hold. step() draws an operation and its faults, runs it with the
 * faults armed only around the program's own calls, then lets the connection settle and checks the
 * lasting promises. confirmed_ runs through all of it: the configuration the keyboard last
 * confirmed, which the working copy on disk must match after every step. All choices come from
 * random_, so adding or moving a draw changes every later step of a given seed.
 */
#include "tests/chaos/chaos_run.h"

#include "device/command_protocol.h"
#include "model/macro.h"
#include "model/profile_file.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace qv71t::chaos {
namespace {

using Bytes = std::vector<std::uint8_t>;
using namespace device; // command numbers

// Keys the run assigns and records in macros: letters, modifiers, mouse functions
// (what ASSIGN_KEY may name; a system key such as Power has no key entry).
constexpr model::KeyId kKeys[] = {0x01E, 0x030, 0x02A, 0x138, 0x162, 0x172};

// Makes a real copy: in lightingWrite the record from before the write must not change along with
// the keyboard's memory, as a span could.
Bytes toBytes(std::span<const std::uint8_t> bytes) {
    return {bytes.begin(), bytes.end()};
}

} // namespace

// Empty when both are equal, otherwise the first difference only. The macro counts are compared
// before the macros, so the loop over them stays inside both lists.
std::string firstDifference(const model::ProfileImage& actual,
                            const model::ProfileImage& expected) {
    for (std::size_t t = 0; t < model::kAssignmentTableCount; ++t)
        for (std::size_t s = 0; s < model::kAssignmentSlots; ++s)
            if (actual.tables[t][s] != expected.tables[t][s])
                return "table " + std::to_string(t) + " slot " + std::to_string(s) +
                       " holds type " + std::to_string(actual.tables[t][s].type) + " value " +
                       std::to_string(actual.tables[t][s].value) + ", expected type " +
                       std::to_string(expected.tables[t][s].type) + " value " +
                       std::to_string(expected.tables[t][s].value);
    if (actual.macros.size() != expected.macros.size())
        return std::to_string(actual.macros.size()) + " macros, expected " +
               std::to_string(expected.macros.size());
    for (std::size_t i = 0; i < actual.macros.size(); ++i)
        if (!(actual.macros[i] == expected.macros[i]))
            return "macro " + std::to_string(i) + " differs";
    if (actual.slotStrings != expected.slotStrings)
        return "slot strings differ";
    return {};
}

// confirmed_ starts from the keyboard's memory, which the rig has already read in its constructor,
// so the first step has something to compare the working copy with.
ChaosRun::ChaosRun(ChaosRig& rig, std::uint64_t seed, bool verbose)
    : rig_(rig), random_(seed), verbose_(verbose), confirmed_(rig.keyboardImage()) {}

const char* ChaosRun::opName(Op op) {
    switch (op) {
    case Op::KeyEdit:
        return "key edit + Apply";
    case Op::MacroCommit:
        return "macro commit + Apply";
    case Op::Lighting:
        return "lighting write";
    case Op::LightingRead:
        return "lighting read";
    case Op::ProfileSwitch:
        return "profile switch";
    case Op::Backup:
        return "backup of the keyboard";
    case Op::WorkingBackup:
        return "backup of the working configuration";
    case Op::Restore:
        return "restore";
    case Op::Resync:
        return "re-read of the keyboard";
    case Op::Replug:
        return "unplug, replug and re-read";
    }
    return "?";
}

// The list only aims the faults. A command listed here that the step happens not to send leaves
// its fault unfired, which does no harm.
std::vector<std::uint8_t> ChaosRun::commandsOf(Op op) {
    switch (op) {
    case Op::KeyEdit:
    case Op::MacroCommit:
    case Op::Restore:
        return {CMD_BEGIN_TRANSFER, CMD_WRITE_MACRO_MEMORY, CMD_WRITE_KEY_MATRIX, CMD_END_TRANSFER,
                CMD_READ_DEVICE_INFO};
    case Op::Lighting:
        return {CMD_BEGIN_TRANSFER, CMD_WRITE_PARAMETERS, CMD_END_TRANSFER};
    case Op::LightingRead:
        return {CMD_READ_DEVICE_INFO, CMD_READ_PARAMETERS, CMD_BEGIN_TRANSFER, CMD_END_TRANSFER};
    case Op::ProfileSwitch:
        return {CMD_READ_DEVICE_INFO, CMD_WRITE_DEVICE_INFO, CMD_READ_PARAMETERS,
                CMD_WRITE_MACRO_MEMORY, CMD_WRITE_KEY_MATRIX};
    case Op::Backup:
    case Op::WorkingBackup:
    case Op::Resync:
        return {CMD_READ_DEVICE_INFO, CMD_READ_KEY_MATRIX, CMD_READ_MACRO_MEMORY,
                CMD_READ_PARAMETERS};
    case Op::Replug:
        return {CMD_READ_DEFAULT_MATRIX, CMD_READ_DEVICE_INFO, CMD_READ_KEY_MATRIX,
                CMD_READ_MACRO_MEMORY};
    }
    return {};
}

// Draws 0 to 99, so chance(30) holds for 0 to 29, 30 draws in 100; 0 never holds and 100 always
// does.
bool ChaosRun::chance(int percent) {
    return pick(0, 99) < percent;
}

int ChaosRun::pick(int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random_);
}

// `size` must be at least 1: for 0, size - 1 wraps round to the largest std::size_t.
std::size_t ChaosRun::index(std::size_t size) {
    return std::uniform_int_distribution<std::size_t>(0, size - 1)(random_);
}

model::KeyId ChaosRun::randomKey() {
    return kKeys[index(std::size(kKeys))];
}

unsigned ChaosRun::randomSlot() {
    return rig_.editableSlots()[index(rig_.editableSlots().size())];
}

// Keeps the first broken promise of a step, since later ones are often its consequences. It does
// not end the step; callers return themselves where going on makes no sense.
void ChaosRun::expect(bool holds, const std::string& what) {
    if (!holds && broken_.empty())
        broken_ = what;
}

// Counts what the program said, not whether it was right. A step that calls this for neither
// outcome shows as "nothing" in the verbose line.
void ChaosRun::reported(bool success) {
    ++(success ? summary_.successes : summary_.reportedFailures);
}

void ChaosRun::arm() {
    for (const PlannedFault& planned : faults_)
        rig_.keyboard.addFault(planned.fault);
}

// Also drops faults that never fired; left in place they would strike settle() or the checks,
// which count on a keyboard without faults.
void ChaosRun::disarm() {
    rig_.keyboard.clearFaults();
}

std::string ChaosRun::step(int index) {
    broken_.clear();
    // The cast needs Op's values to run from 0 to kOps - 1 without gaps.
    const auto op = static_cast<Op>(pick(0, kOps - 1));
    faults_ = pickFaults(random_, commandsOf(op));
    // Counted when planned, so the totals include faults that never fire.
    for (const PlannedFault& planned : faults_)
        ++summary_.faults[static_cast<std::size_t>(planned.kind)];
    // The counters from before the run tell the outcome afterwards: whichever has grown names it,
    // and if neither has, the step did nothing.
    const int successes = summary_.successes;
    const int failures = summary_.reportedFailures;
    run(op);
    if (verbose_)
        std::printf("step %d: %s; %s -> %s (shown %d, keyboard on %d)\n", index, opName(op),
                    describe(faults_).c_str(),
                    summary_.successes > successes         ? "done"
                    : summary_.reportedFailures > failures ? "failed"
                                                           : "nothing",
                    rig_.shownProfile, rig_.keyboard.activeProfile());
    // Settling must come first: the promises are checked over a live connection, and its re-read
    // may move confirmed_ to what the keyboard now holds.
    settle();
    checkPromises();
    ++summary_.steps;
    if (broken_.empty())
        return {};
    return "step " + std::to_string(index) + " (" + opName(op) + "; " + describe(faults_) +
           "): " + broken_;
}

void ChaosRun::run(Op op) {
    switch (op) {
    case Op::KeyEdit:
        return keyEdit();
    case Op::MacroCommit:
        return macroCommit();
    case Op::Lighting:
        return lightingWrite();
    case Op::LightingRead:
        return lightingRead();
    case Op::ProfileSwitch:
        return profileSwitch();
    case Op::Backup:
        return backup(false);
    case Op::WorkingBackup:
        return backup(true);
    case Op::Restore:
        return restore();
    case Op::Resync:
        return resync(false);
    case Op::Replug:
        return resync(true);
    }
}

// ---- key configuration ------------------------------------------------------------

model::KeyAssignment ChaosRun::randomAssignment(const model::MacroSet& macros) {
    switch (pick(0, 5)) {
    case 0:
        return {model::ASSIGN_DEFAULT, 0, 0};
    case 1:
        return {model::ASSIGN_DISABLED, 0, 0};
    case 2:
        return {model::ASSIGN_MEDIA, 0,
                static_cast<std::uint32_t>(pick(0, model::kMediaCount - 1))};
    case 3:
        return {model::ASSIGN_FUNCTION, 0,
                static_cast<std::uint32_t>(pick(0, static_cast<int>(model::kFunctionCount) - 1))};
    case 4:
        // Only ids from the given set are used, so a macro assignment names a macro that exists.
        // With no macros this case becomes a key, which then has two chances in six instead of
        // one.
        if (!macros.empty())
            return {model::ASSIGN_MACRO, 0, macros[index(macros.size())].id};
        [[fallthrough]];
    default:
        return {model::ASSIGN_KEY, 0, randomKey()};
    }
}

void ChaosRun::keyEdit() {
    // Without a shown profile there is no layer to edit, so the step ends without reporting
    // anything.
    if (rig_.shownProfile < 0)
        return;
    const auto table = static_cast<std::size_t>(rig_.shownProfile);
    const int edits = pick(1, 4);
    rig_.sync.withWorkingConfig([&](model::WorkingConfig& config) {
        for (int i = 0; i < edits; ++i) {
            // Two edits may draw the same slot, in which case the later one stays, and an edit may
            // repeat what was there. Apply must cope with a change that changes nothing.
            const unsigned slot = randomSlot();
            config.tables[table][slot] = randomAssignment(config.macros);
        }
    });
    rig_.view.applyEnabled = true;
    applyEdits();
}

void ChaosRun::macroCommit() {
    if (rig_.shownProfile < 0)
        return;
    model::MacroSet edited = rig_.sync.workingConfigCopy().macros;
    const int choice = pick(0, 9);
    // Draws 0 to 4 add a macro, 5 to 7 erase one and 8 or 9 alter one. With 12 macros a draw of 3
    // falls through to erasing; with none, a draw of 6 changes nothing and Apply still runs.
    if (choice < 5 && edited.size() < 12) {
        const std::u16string name =
            u"Chaos " + std::u16string(1, static_cast<char16_t>(u'A' + pick(0, 25)));
        model::MacroRecord record = model::newMacroRecord(name, edited);
        // Now and then one long enough that the names or the whole set no longer fit.
        const int actions = chance(5) ? pick(300, 700) : pick(1, 40);
        // The action type alternates 0, 1, 0 and so on while each key is drawn afresh, so
        // neighbouring actions need not belong to the same key.
        for (int i = 0; i < actions; ++i)
            record.appendAction({pick(0, 200), randomKey(), static_cast<std::uint16_t>(i % 2)});
        record.cycles = static_cast<std::uint8_t>(pick(1, 3));
        edited.push_back(record);
    } else if (choice < 8 && !edited.empty()) {
        edited.erase(edited.begin() + static_cast<std::ptrdiff_t>(index(edited.size())));
    } else if (!edited.empty()) {
        model::MacroRecord& record = edited[index(edited.size())];
        record.cycles = static_cast<std::uint8_t>(pick(1, 5));
        record.appendAction({pick(0, 50), randomKey(), 0});
    }
    rig_.sync.withWorkingConfig([&](model::WorkingConfig& config) {
        // The tables go in with the macros because assignments name macros by id, and an erased
        // macro may still be assigned to a key.
        model::commitMacroSet(config.tables, config.macros, edited);
        // Done after the commit, so that the id comes from the committed set and a new macro can
        // get a key at once.
        if (!config.macros.empty() && chance(50)) {
            const unsigned slot = randomSlot();
            config.tables[static_cast<std::size_t>(rig_.shownProfile)][slot] = {
                model::ASSIGN_MACRO, 0, config.macros.back().id};
        }
    });
    rig_.view.applyEnabled = true;
    applyEdits();
}

// The Apply button: the shown profile's layer, the macros, and any other
// layer the edits changed; on success the working copy takes the applied
// configuration, and the keyboard holds all of it.
void ChaosRun::applyEdits() {
    // Copied before the call, because the check needs what was asked for, whatever the call does
    // to the working configuration.
    const model::WorkingConfig wanted = rig_.sync.workingConfigCopy();
    arm();
    const bool applied = rig_.sync.applyPendingChanges();
    disarm();
    reported(applied);
    // After a failure the keyboard may hold part of the new data, so its memory is not compared.
    // confirmed_ stays as it was, which makes checkWorkingCopy() insist that the file still holds
    // the old configuration unless a re-read replaces it.
    if (!applied) {
        expect(rig_.view.applyEnabled, "a failed Apply turned the Apply button off");
        return;
    }
    expect(!rig_.view.applyEnabled, "a successful Apply left the Apply button on");
    expectKeyboardHolds(wanted, "Apply");
    confirmed_ = wanted;
}

// Builds each layer and the macro image from `wanted` and compares them with the keyboard's memory
// directly, so a lost or forged reply cannot hide a wrong byte.
void ChaosRun::expectKeyboardHolds(const model::ProfileImage& wanted, const std::string& what) {
    for (int layer = 0; layer < model::kProfileCount; ++layer) {
        const Bytes holds = rig_.keyboard.keyMatrixLayer(layer);
        const Bytes built =
            rig_.layerFor(wanted.tables[static_cast<std::size_t>(layer)], wanted.macros);
        const auto [at, unused] =
            std::mismatch(holds.begin(), holds.end(), built.begin(), built.end());
        if (at == holds.end())
            continue;
        // Each position takes three bytes: a mismatch at offset 10 lies in entry 3, and bytes 9 to
        // 11 are printed.
        const std::size_t entry = static_cast<std::size_t>(at - holds.begin()) / 3;
        const auto entryText = [&](const Bytes& bytes) {
            char text[16];
            std::snprintf(text, sizeof text, "%02x %02x %02x", bytes[entry * 3],
                          bytes[entry * 3 + 1], bytes[entry * 3 + 2]);
            return std::string(text);
        };
        expect(false, what + " reported success, but the keyboard's layer " +
                          std::to_string(layer) + " holds " + entryText(holds) + " at position " +
                          std::to_string(entry) + " where " + entryText(built) + " was applied");
    }
    const auto image = rig_.macroImageFor(wanted.macros);
    // A missing image fails too: macros that do not fit the memory cannot have been written, so
    // success was the wrong answer.
    expect(image && rig_.keyboardHoldsMacroImage(*image),
           what + " reported success, but the keyboard's macro memory is not what was applied");
}

// ---- lighting -----------------------------------------------------------------------

void ChaosRun::lightingWrite() {
    if (rig_.shownProfile < 0)
        return;
    model::LightingModel& lighting = rig_.lighting;
    lighting.setShownProfile(rig_.shownProfile);
    // Taken before the faults are armed, as the yardstick for the case where nothing is sent.
    const Bytes before = toBytes(rig_.keyboard.lightingRecord(rig_.shownProfile));
    const int what = pick(0, 7);
    arm();
    int result = 0;
    switch (what) {
    case 0:
        result = lighting.setBrightness(pick(0, 24));
        break;
    case 1:
        result = lighting.setSpeed(pick(0, 24));
        break;
    case 2:
        result =
            lighting.setDirection(chance(50) ? model::kDirectionFirst : model::kDirectionSecond);
        break;
    case 3:
        result = lighting.setColour({static_cast<std::uint8_t>(pick(0, 255)),
                                     static_cast<std::uint8_t>(pick(0, 255)),
                                     static_cast<std::uint8_t>(pick(0, 255))});
        break;
    case 4:
        result = lighting.toggleMulticolour();
        break;
    case 5:
        result = lighting.setColourChoice(pick(0, 3));
        break;
    case 6:
        result = lighting.setReportRate(pick(0, 3));
        break;
    default:
        // An empty index counts as nothing sent; pick(0, -1) would be an invalid range.
        result = lighting.modeIndex().size() > 0
                     ? lighting.selectMode(pick(0, lighting.modeIndex().size() - 1))
                     : 0;
        break;
    }
    disarm();
    const Bytes now = toBytes(rig_.keyboard.lightingRecord(rig_.shownProfile));
    // 1 means the write was accepted, 0 that nothing was sent, anything else that it failed. A
    // failed write is not checked against the record, because the keyboard may have taken it and
    // only the reply was lost. A 0 counts as neither success nor failure.
    if (result == 1) {
        reported(true);
        expect(now == toBytes(lighting.record(rig_.shownProfile).bytes),
               "a lighting write reported success, but the keyboard's record differs from the "
               "model's");
    } else if (result == 0) {
        expect(now == before, "a lighting write said nothing was sent, but the record changed");
    } else {
        reported(false);
    }
}

void ChaosRun::lightingRead() {
    arm();
    const int result = rig_.lighting.readLighting();
    disarm();
    // Here 0 is success, unlike the setters above, where 1 is.
    reported(result == 0);
    if (result != 0)
        return;
    for (int profile = 0; profile < 4; ++profile)
        expect(toBytes(rig_.lighting.record(profile).bytes) ==
                   toBytes(rig_.keyboard.lightingRecord(profile)),
               "a lighting read reported success, but record " + std::to_string(profile) +
                   " differs from the keyboard's");
}

// ---- profiles, backups, restores ------------------------------------------------------

// The main window's profile button: switch unless the keyboard is there already;
// unapplied edits are applied first (Yes) or dropped (No).
void ChaosRun::profileSwitch() {
    const int target = pick(0, 2);
    const int from = rig_.shownProfile;
    const bool hadEdits = rig_.view.applyEnabled;
    const model::WorkingConfig wanted = rig_.sync.workingConfigCopy();
    rig_.prompt.answer = chance(50);
    arm();
    const int active = rig_.sync.activeProfile();
    // Already being on the target counts as success without a switch. The active profile is asked
    // for under the faults as well, so that question can be what goes wrong.
    const int switched = active == target ? 1 : rig_.sync.switchProfile(target);
    disarm();
    reported(switched == 1);
    // Edits that were pending, a Yes, and an Apply button now off together show that the Apply
    // went through. This is checked before the switch's own result, because the Apply can succeed
    // and the switch after it fail.
    if (hadEdits && rig_.prompt.answer && !rig_.view.applyEnabled && from >= 0) {
        // The edits were applied on the way.
        expectKeyboardHolds(wanted, "the Apply before a switch");
        confirmed_ = wanted;
    }
    // A failed switch leaves the shown profile alone; only a re-read may change it then.
    if (switched != 1)
        return;
    expect(rig_.keyboard.activeProfile() == target,
           "the switch to profile " + std::to_string(target) +
               " reported success, but the keyboard is on profile " +
               std::to_string(rig_.keyboard.activeProfile()));
    rig_.shownProfile = target;
    rig_.lighting.setShownProfile(target);
}

void ChaosRun::backup(bool workingConfig) {
    // The number is shared with restore()'s prepared files and never reused, so a path in
    // absentFiles_ cannot be filled by a later step's own file.
    const std::filesystem::path path =
        rig_.backupFolder / ("backup" + std::to_string(++fileNumber_) + ".kbp");
    const model::ProfileImage expected =
        workingConfig ? rig_.sync.workingConfigCopy() : model::ProfileImage{};
    arm();
    const bool written = workingConfig ? rig_.sync.writeWorkingConfigToFile(path)
                                       : rig_.sync.backupKeyboardToFile(path);
    disarm();
    reported(written);
    if (!written) {
        expect(!std::filesystem::exists(path), "a failed backup left a file behind");
        // Remembered for the rest of the run: checkPromises() looks after each step whether the
        // file turned up late.
        absentFiles_.push_back(path);
        return;
    }
    // A keyboard backup is compared with the memory read directly, a working backup with the copy
    // taken before the call.
    checkFile(path, workingConfig ? expected : rig_.keyboardImage(), "a backup");
    backups_.push_back(path);
    restorable_.push_back(path);
}

// A profile file of configurations the keyboard can hold, as another session saved it.
model::ProfileImage ChaosRun::randomProfileFile() {
    // Starts from confirmed_ and changes assignments only, so the macros in the file are ones the
    // keyboard has already held and are sure to fit.
    model::ProfileImage image = confirmed_;
    for (int i = 0; i < 12; ++i) {
        const unsigned slot = randomSlot();
        image.tables[static_cast<std::size_t>(pick(0, 2))][slot] = randomAssignment(image.macros);
    }
    return image;
}

void ChaosRun::restore() {
    std::filesystem::path path;
    // The first restore has to prepare a file unless a backup succeeded earlier; after that about
    // three in ten still do, which keeps new content coming.
    if (restorable_.empty() || chance(30)) {
        path = rig_.root / ("prepared" + std::to_string(++fileNumber_) + ".kbp");
        if (!model::writeProfileFile(path, randomProfileFile())) {
            expect(false, "the run could not prepare a profile file");
            return;
        }
        restorable_.push_back(path);
    } else {
        path = restorable_[index(restorable_.size())];
    }
    // Loaded before the faults are armed, as the yardstick for the keyboard afterwards. A backup
    // of a working configuration may hold macros too big for the keyboard; its restore may then
    // rightly fail, so only a reported success is compared.
    const std::optional<model::ProfileImage> file = model::loadProfileFile(path);
    expect(file.has_value(), "a file to restore from is not a valid profile file");
    if (!file)
        return;
    arm();
    const bool restored = rig_.sync.restoreFromFile(path);
    disarm();
    reported(restored);
    if (!restored) {
        expect(rig_.view.applyEnabled, "a failed restore did not leave the file's content pending");
        return;
    }
    expectKeyboardHolds(*file, "a restore");
    confirmed_ = *file;
}

// A re-read the keyboard asked for, or a replug (the connection handling under
// the faults as well).
void ChaosRun::resync(bool replug) {
    const bool replace = chance(50);
    if (replug) {
        // Out and in again with no monitor turn between, so the monitor may never see the keyboard
        // gone. The faults are armed afterwards and strike the reconnection.
        rig_.keyboard.unplug();
        rig_.keyboard.replug();
    }
    arm();
    const ReconnectResult result = replug
                                       ? rig_.reconnect(replace)
                                       : ReconnectResult{true, true, rig_.resyncAsWindow(replace)};
    disarm();
    // A re-read that keeps unapplied edits returns false and is counted as a failure here,
    // although nothing need have gone wrong.
    reported(result.read);
    // Taken from the keyboard, not from the last Apply: after a failed one its memory can hold a
    // mixture, and a re-read makes that the confirmed configuration.
    if (result.read)
        confirmed_ = rig_.keyboardImage();
}

// ---- after every step -----------------------------------------------------------------

// The faults are over: a keyboard they unplugged comes back, and the program
// notices both as its monitor does.
void ChaosRun::settle() {
    // An Unplug fault leaves the keyboard out after disarm(), so it has to be put back here before
    // anything can be checked.
    if (!rig_.keyboard.isPlugged()) {
        ++summary_.unplugs;
        rig_.keyboard.replug();
    }
    // The coin decides whether unapplied edits survive, so pending edits can carry over into later
    // steps.
    const ReconnectResult result = rig_.reconnect(chance(50));
    expect(result.connected, "the keyboard was not found again after the step");
    if (result.read)
        confirmed_ = rig_.keyboardImage();
}

// Reports an unreadable file and a wrong one separately. The whole content is compared, so a
// readable file that mixes two configurations is caught too.
void ChaosRun::checkFile(const std::filesystem::path& path, const model::ProfileImage& expected,
                         const std::string& what) {
    std::string why;
    const std::optional<model::ProfileImage> file = model::loadProfileFile(path, &why);
    expect(file.has_value(),
           what + " " + path.filename().string() + " is not a valid profile file: " + why);
    if (!file)
        return;
    const std::string difference = firstDifference(*file, expected);
    expect(difference.empty(), what + " " + path.filename().string() + " differs: " + difference);
}

void ChaosRun::checkWorkingCopy() {
    checkFile(rig_.sync.workingCopyPath(), confirmed_,
              "the working copy (what the keyboard last confirmed)");
}

void ChaosRun::checkPromises() {
    // Each save must either finish or clean up after itself, whatever fault cut it short.
    for (const std::filesystem::path& temporary : rig_.temporaryFiles())
        expect(false, "a temporary file was left behind: " + temporary.string());
    checkWorkingCopy();
    // One earlier backup, picked at random, is still whole; failed ones never appear.
    if (!backups_.empty()) {
        // Only whether the file still loads is tested; its content was compared when it was
        // written. One draw per step keeps the cost level as the list grows.
        const auto& path = backups_[index(backups_.size())];
        expect(model::loadProfileFile(path).has_value(),
               "backup " + path.string() + " was damaged");
    }
    for (const std::filesystem::path& path : absentFiles_)
        expect(!std::filesystem::exists(path), "a failed backup appeared later: " + path.string());

    // The next read (no faults now) gives the keyboard's lighting and active
    // profile. A read that finds the connection dead (a replug the presence
    // check could not see) makes the monitor's next turn reconnect; the read
    // after that must work.
    int lightingRead = rig_.lighting.readLighting();
    // One retry, and only when the link itself says the connection is lost; any other failure
    // without faults is a broken promise.
    if (lightingRead != 0 && rig_.link.commandDevice().connectionLost()) {
        settle();
        lightingRead = rig_.lighting.readLighting();
    }
    expect(lightingRead == 0, "the lighting could not be read without faults");
    const int active = rig_.sync.activeProfile();
    expect(active == rig_.keyboard.activeProfile(),
           "the model's active profile is " + std::to_string(active) + ", the keyboard's " +
               std::to_string(rig_.keyboard.activeProfile()));
    // Compared after the retry, so the model's records come from the last read, the one that must
    // have worked.
    for (int profile = 0; profile < 4; ++profile)
        expect(toBytes(rig_.lighting.record(profile).bytes) ==
                   toBytes(rig_.keyboard.lightingRecord(profile)),
               "after a read the model's lighting record " + std::to_string(profile) +
                   " differs from the keyboard's");
}

} // namespace qv71t::chaos
