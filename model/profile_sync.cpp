/*
 * Moves a key configuration between the keyboard, profile files and the in-memory state the user
 * edits. Reading keeps the raw bytes in held_ and decodes them into a ProfileImage. Applying
 * freezes working_ into snapshot_, builds an ApplyPlan from it, sends that, verifies it when asked
 * to, and only then makes the snapshot applied_. Multi-step keyboard work runs inside a protocol
 * turn, and turns nest: helpers take one while their caller holds one. Where two of the image
 * locks are held together, the order is assignmentLock_, applyLock_, appliedMutex_.
 */
#include "model/profile_sync.h"

#include "common/text_format.h"
#include "common/text_keys.h"
#include "model/key_matrix.h"
#include "model/macro_bank.h"
#include "model/macro_transfer.h"
#include "model/profile_file.h"
#include "model/utf16.h"

#include <algorithm>
#include <system_error>

namespace qv71t::model {

namespace {
constexpr int kStatusOk = device::STATUS_OK;
// Error text for callers that pass a string; the user's own message for the same case comes from
// informNoDefaultMatrix().
constexpr char kNoDefaultMatrix[] = "the keyboard's default key matrix could not be read";
} // namespace

ProfileSync::ProfileSync(device::CommandProtocol& protocol, UserPrompt& prompt, TextLookup texts,
                         ProfileView& view, std::filesystem::path dataFolder)
    : protocol_(protocol), prompt_(prompt), texts_(std::move(texts)), view_(view),
      dataFolder_(std::move(dataFolder)) {}

void ProfileSync::inform(std::string_view key, std::string_view fallback, bool topmost) {
    prompt_.inform(UserMessage{std::string(key), textOr(texts_, key, fallback), topmost});
}

// Decoding the macro bank and checking a written one both take the prefix from here, so the two
// agree on it.
std::u16string ProfileSync::newMacroNamePrefix() const {
    return utf8ToUtf16(textOr(texts_, "MACRO_NEW_PREFIX", "Macro"));
}

// ---- active profile -------------------------------------------------------

int ProfileSync::activeProfile() {
    // -1 means nothing is cached. A failed read leaves it at -1, so the next call asks the
    // keyboard again instead of repeating the failure.
    if (const int cached = currentProfileIndex_; cached != -1)
        return cached;
    device::DeviceInfo info;
    if (protocol_.readDeviceInfo(info.bytes) != kStatusOk)
        return -1;
    {
        std::scoped_lock lock(deviceInfoMutex_);
        lastDeviceInfo_ = info.bytes;
    }
    const int profile = info.activeProfile();
    currentProfileIndex_ = profile;
    // Reached only after a real read: a call answered from the cache does not touch the notice.
    view_.showFixedModeNotice(profile >= kFixedModeProfile);
    return profile;
}

// Reads the whole block, changes the profile in it and writes the block back, so its other fields
// keep what the keyboard reported. A negative index fails before the keyboard or the cache is
// touched.
bool ProfileSync::setActiveProfile(int index) {
    if (index < 0)
        return false;
    // Read and write of the block are one turn: no other program's change
    // in between is written over.
    const device::CommandProtocol::Turn turn = protocol_.takeTurn();
    device::DeviceInfo info;
    if (protocol_.readDeviceInfo(info.bytes) != kStatusOk) {
        // Which profile is active is no longer known, so the cache is emptied and the next
        // activeProfile() reads it from the keyboard.
        currentProfileIndex_ = -1;
        return false;
    }
    const auto wanted = static_cast<std::uint8_t>(std::min(index, 0xFF));
    // Already active: nothing is written (the block lives in memory that may
    // wear, and a program may ask for the profile it has again and again).
    const bool unchanged = info.activeProfile() == int{wanted};
    info.setActiveProfile(wanted);
    if (!unchanged && protocol_.writeDeviceInfo(info.bytes) != kStatusOk) {
        // A failed write does not tell whether the keyboard took the new profile, so neither the
        // old nor the new index may stay cached.
        currentProfileIndex_ = -1;
        return false;
    }
    {
        std::scoped_lock lock(deviceInfoMutex_);
        lastDeviceInfo_ = info.bytes;
    }
    currentProfileIndex_ = index;
    return true;
}

std::array<std::uint8_t, device::kDeviceInfoBytes> ProfileSync::lastDeviceInfo() const {
    std::scoped_lock lock(deviceInfoMutex_);
    return lastDeviceInfo_;
}

// ---- working configuration -----------------------------------------------

WorkingConfig ProfileSync::workingConfigCopy(std::uint64_t* replacements) const {
    std::scoped_lock lock(assignmentLock_);
    // Taken under the same lock as the copy, so the number belongs to exactly this configuration.
    // A caller can compare it later to see whether the whole configuration was replaced in the
    // meantime.
    if (replacements != nullptr)
        *replacements = workingReplacements_;
    return working_;
}

void ProfileSync::replaceWorkingConfig(WorkingConfig config) {
    std::scoped_lock lock(assignmentLock_);
    working_ = std::move(config);
    ++workingReplacements_;
    // Set for every replacement, an empty configuration included. A caller that installs a
    // placeholder has to clear it afterwards, as syncFromKeyboard() does.
    configurationLoaded_ = true;
}

// The caller must hold assignmentLock_, because working_ is read during the whole write. The copy
// is only refreshed, not created: without an existing file, or when its existence cannot be
// determined, the result is false.
bool ProfileSync::saveWorkingCopyLocked() {
    std::error_code ec;
    if (!std::filesystem::exists(workingCopyPath(), ec))
        return false;
    return writeProfileFile(workingCopyPath(), working_);
}

bool ProfileSync::saveWorkingCopy() {
    std::scoped_lock lock(assignmentLock_);
    return saveWorkingCopyLocked();
}

// Drops unsaved edits by taking the file's content as both the applied and the working
// configuration. If the file does not load, both stay as they were.
bool ProfileSync::reloadWorkingCopy() {
    auto image = loadProfileFile(workingCopyPath());
    if (!image)
        return false;
    // Must come before the next line, which moves the image away.
    setApplied(*image); // the file mirrors the keyboard
    replaceWorkingConfig(std::move(*image));
    return true;
}

void ProfileSync::setApplied(const ProfileImage& image) {
    std::scoped_lock lock(appliedMutex_);
    applied_ = image;
}

ProfileImage ProfileSync::appliedConfigCopy() const {
    std::scoped_lock lock(appliedMutex_);
    return applied_;
}

ConfigurationDifferences ProfileSync::pendingDifferences() const {
    // Copied before appliedMutex_ is taken, so assignmentLock_ is already released and the two are
    // not held together here.
    const WorkingConfig working = workingConfigCopy();
    std::scoped_lock lock(appliedMutex_);
    return compareConfigurations(working, applied_);
}

WriteCheck ProfileSync::lastWriteCheck() const {
    std::scoped_lock lock(checkMutex_);
    return lastWriteCheck_;
}

bool ProfileSync::writeWorkingConfigToFile(const std::filesystem::path& path, std::string* error) {
    if (!configurationLoaded_) {
        // The empty configuration is not the user's: a file of it would only
        // look like a backup.
        if (error != nullptr)
            *error = "the keyboard's settings have not been read";
        return false;
    }
    // Only the stored state is looked at; unlike ensureDefaultMatrix(), this does not try to read
    // the matrix from the keyboard.
    if (!protocol_.state().defaultMatrixRead()) {
        informNoDefaultMatrix();
        if (error != nullptr)
            *error = kNoDefaultMatrix;
        return false;
    }
    std::scoped_lock lock(assignmentLock_);
    return writeProfileFile(path, working_, error);
}

// ---- keyboard to file ----------------------------------------------------

bool ProfileSync::ensureDefaultMatrix() {
    device::ConnectionState& state = protocol_.state();
    if (state.defaultMatrixRead())
        return true;
    std::array<std::uint8_t, device::kDefaultMatrixBytes> matrix{};
    if (protocol_.readDefaultMatrix(matrix) != kStatusOk)
        return false;
    state.setDefaultMatrix(matrix);
    return true;
}

void ProfileSync::informBusy() {
    inform(text_key::KEYBOARD_BUSY,
           "Another program kept the keyboard busy, so nothing was written. The settings are not "
           "applied yet: press Apply to try again when it is done.",
           true);
}

void ProfileSync::informNoDefaultMatrix() {
    inform("MAIN_DEFAULT_MATRIX_PROMPT",
           "The keyboard's default key layout could not be read. Reconnect the keyboard and try "
           "again.",
           true);
}

// Reads the keyboard afresh rather than using working_, so unapplied edits are not in the backup.
bool ProfileSync::backupKeyboardToFile(const std::filesystem::path& path, std::string* error) {
    const std::optional<ProfileImage> image = readKeyboardConfiguration(error);
    return image && writeProfileFile(path, *image, error);
}

// Builds an image from the keyboard's layers and macros and, on the way, refreshes held_ with the
// raw bytes. That side effect is what the outside-change check and the layer comparison in
// takeSnapshotAndPlan() rely on. A failure part way returns nullopt but keeps what was already
// stored: if layer 2 fails, layers 0 and 1 in held_ are new.
std::optional<ProfileImage> ProfileSync::readKeyboardConfiguration(std::string* error) {
    // Layers and macros of one moment: no other program writes in between.
    const device::CommandProtocol::Turn turn = protocol_.takeTurn();
    if (!ensureDefaultMatrix()) {
        if (error != nullptr)
            *error = kNoDefaultMatrix;
        return std::nullopt;
    }
    const int profile = activeProfile();
    // The fixed mode itself is accepted here, since reading works in it; only values beyond it are
    // refused.
    if (profile < 0 || profile > kFixedModeProfile) {
        if (error != nullptr)
            *error = profile < 0 ? "the keyboard does not answer"
                                 : "the keyboard reports an unknown profile (" +
                                       std::to_string(profile) + ")";
        return std::nullopt;
    }
    device::ConnectionState& state = protocol_.state();
    // takeSnapshotAndPlan() limits the layer size in the same way. The two must match, or a built
    // layer could not equal the bytes kept here.
    const std::size_t layerBytes = std::min<std::size_t>(state.matrixLayerBytes, kMaxLayerBytes);
    const std::size_t keyCount = state.keyCount;
    const std::size_t capacity = state.macroCapacity;
    const auto defaultMatrix = state.defaultMatrix();

    ProfileImage image = emptyProfileImage();
    for (int layer = 0; layer < kProfileCount; ++layer) {
        std::vector<std::uint8_t> bytes(layerBytes, 0);
        if (protocol_.readKeyMatrix(bytes, layer) != kStatusOk) {
            if (error != nullptr)
                *error = "reading key matrix layer " + std::to_string(layer) + " failed";
            return std::nullopt;
        }
        // Stored raw, before decoding, because later comparisons are made on bytes and not on
        // decoded assignments.
        held_.setLayer(layer, bytes);
        image.tables[static_cast<std::size_t>(layer)] =
            decodeMatrixLayer(bytes, defaultMatrix, keyCount);
    }
    // No layer is read for the fixed mode, so its table holds plain default assignments.
    image.tables[kFixedModeProfile].fill(KeyAssignment{});

    const auto macroBytes = readMacroBank(protocol_, capacity, error);
    if (!macroBytes)
        return std::nullopt;
    held_.setMacroImage(*macroBytes);
    // With an empty bank the image keeps the empty macro set it started with.
    if (!macroBytes->empty())
        image.macros = decodeMacroBank(*macroBytes, newMacroNamePrefix()).macros;
    return image;
}

// Loads the keyboard's configuration by way of the working copy: it is read, written to the file
// when different, and then loaded from that file. If any of these steps fails, the working and
// applied states both become the empty configuration. The return value is 1 in either case;
// configurationLoaded_ tells whether the load worked.
int ProfileSync::syncFromKeyboard(bool keepApplyEnabled) {
    std::error_code ec;
    // create_directories() returns true only when it made a directory, so the view is not told
    // about a folder that was already there.
    if (std::filesystem::create_directories(dataFolder_, ec) && !ec)
        view_.dataFolderCreated(dataFolder_);

    std::optional<ProfileImage> loaded;
    {
        // The active profile and the configuration of one moment; the window
        // is told afterwards, without the keyboard held. A re-read that finds
        // what the file holds already writes nothing.
        const device::CommandProtocol::Turn turn = protocol_.takeTurn();
        if (activeProfile() >= 0) {
            const std::optional<ProfileImage> read = readKeyboardConfiguration();
            if (read && updateProfileFile(workingCopyPath(), *read))
                loaded = loadProfileFile(workingCopyPath());
        }
    }
    const bool wasLoaded = loaded.has_value();
    // Copies the image, so it has to precede the next line, which moves it out.
    setApplied(loaded ? *loaded : emptyProfileImage());
    replaceWorkingConfig(loaded ? std::move(*loaded) : emptyProfileImage());
    // replaceWorkingConfig() has just set this to true, even for the empty placeholder. Putting
    // the real outcome back afterwards is what stops applyPendingChanges() from writing an empty
    // configuration over the keyboard.
    configurationLoaded_ = wasLoaded;

    view_.refreshKeyPictures();
    if (!keepApplyEnabled)
        view_.setApplyEnabled(false);
    return 1;
}

// ---- Apply ------------------------------------------------------------------

std::optional<ApplyPlan> ProfileSync::takeSnapshotAndPlan(const std::vector<int>& profiles,
                                                          ApplyResult* refusal,
                                                          bool otherChangedLayers) {
    device::ConnectionState& state = protocol_.state();
    const MatrixGeometry geometry{state.keyCount,
                                  std::min<std::size_t>(state.matrixLayerBytes, kMaxLayerBytes)};
    const auto defaultMatrix = state.defaultMatrix();
    const std::size_t capacity = state.macroCapacity;

    // Both locks stay held until the plan is complete: the first keeps working_ steady while it is
    // copied, the second keeps snapshot_ steady while layers are built from it. Edits made after
    // the copy do not reach this plan.
    std::scoped_lock assignmentGuard(assignmentLock_);
    std::scoped_lock applyGuard(applyLock_);
    snapshot_ = working_;

    // Tested before any layer is built, so macros that do not fit refuse the whole plan.
    std::optional<MacroBankWrite> macros = macroBankForCapacity(snapshot_.macros, capacity);
    if (!macros) {
        if (refusal != nullptr)
            *refusal = ApplyResult::MacrosTooLong;
        return std::nullopt;
    }
    ApplyPlan plan;
    plan.namesDropped = macros->namesDropped;
    plan.macroImage = std::move(macros->image);
    // Finds macro slots in the snapshot, the same set the macro image was built from, so the
    // references in the layers match the macros sent with them.
    const MacroSlotLookup slots = [this](std::uint32_t id) {
        return macroSlotOf(snapshot_.macros, id);
    };
    for (const int profile : profiles) {
        // profiles and layers are parallel lists: send() writes layers[i] to profiles[i], so both
        // must grow together.
        plan.profiles.push_back(profile);
        plan.layers.push_back(buildMatrixLayer(snapshot_.tables[static_cast<std::size_t>(profile)],
                                               defaultMatrix, geometry, slots));
    }
    // A macro commit repairs or moves the macro references of every profile: a
    // layer of another profile that still named the old macro slots would play
    // other macros. Such layers are written too; so are the other profiles'
    // edits still pending, and layers that a failed write may have left half
    // written, so that the working copy, which takes the whole snapshot, holds
    // what the keyboard holds.
    if (otherChangedLayers) {
        // For example, with profile 1 requested, profiles 0 and 2 are built as well. If layer 0
        // equals the bytes in held_ and layer 2 does not, layer 2 is added and the plan covers
        // profiles 1 and 2.
        for (int profile = 0; profile < kProfileCount; ++profile) {
            if (std::find(profiles.begin(), profiles.end(), profile) != profiles.end())
                continue;
            std::vector<std::uint8_t> layer =
                buildMatrixLayer(snapshot_.tables[static_cast<std::size_t>(profile)], defaultMatrix,
                                 geometry, slots);
            if (held_.layerHolds(profile, layer))
                continue;
            plan.profiles.push_back(profile);
            plan.layers.push_back(std::move(layer));
        }
    }
    return plan;
}

// Works out what an apply would send, without sending it and without messages; refusals come back
// through the pointer. It takes a new snapshot just as a real apply does, so snapshot_ changes
// here too.
std::optional<ApplyPlan> ProfileSync::planApply(bool allProfiles, ApplyResult* refusal) {
    if (!protocol_.state().defaultMatrixRead()) {
        if (refusal != nullptr)
            *refusal = ApplyResult::NoDefaultMatrix;
        return std::nullopt;
    }
    std::vector<int> profiles = {0, 1, 2};
    if (!allProfiles) {
        const int profile = activeProfile();
        if (profile < 0 || profile >= kFixedModeProfile) {
            if (refusal != nullptr)
                *refusal = profile < 0 ? ApplyResult::NotConnected : ApplyResult::FixedMode;
            return std::nullopt;
        }
        profiles = {profile};
    }
    // With all profiles requested there are no others left to look for, hence the negation.
    return takeSnapshotAndPlan(profiles, refusal, !allProfiles);
}

// Sends the macros first, then the layers, as one transfer group. Success needs every command to
// succeed, the closing one included.
ApplyResult ProfileSync::send(const ApplyPlan& plan) {
    // Stop at the first command that fails; only endTransfer closes the group.
    const auto failed = [this] {
        // Runs after a failed beginTransfer() too; its own result is ignored because the send has
        // failed already.
        protocol_.endTransfer();
        return ApplyResult::WriteFailed;
    };
    if (protocol_.beginTransfer() != kStatusOk)
        return failed();
    if (protocol_.writeMacroMemory(plan.macroImage) != kStatusOk)
        return failed();
    for (std::size_t i = 0; i < plan.layers.size(); ++i)
        if (protocol_.writeKeyMatrix(plan.layers[i], plan.profiles[i]) != kStatusOk)
            return failed();
    return protocol_.endTransfer() == kStatusOk ? ApplyResult::Ok : ApplyResult::WriteFailed;
}

// Shows one message, the first that fits: unreadable, then macros only, then profiles. When macros
// and layers both differ, only the profiles are named.
void ProfileSync::informVerifyFailure(const WriteCheck& check) {
    if (check.readFailed) {
        inform(text_key::APPLY_VERIFY_UNREAD,
               "What was written could not be read back from the keyboard, so it is not known "
               "whether the keyboard kept it. Press Apply to write it again.",
               true);
        return;
    }
    if (check.layersDiffer.empty()) {
        inform(text_key::APPLY_VERIFY_MACROS,
               "The keyboard did not keep the macros that were written. Press Apply to write "
               "them again.",
               true);
        return;
    }
    std::string profiles; // as the profile buttons number them, from 1
    // Indexes 0 and 2 become "1, 3".
    for (const int profile : check.layersDiffer)
        profiles += (profiles.empty() ? "" : ", ") + std::to_string(profile + 1);
    const std::string format =
        textOr(texts_, text_key::APPLY_VERIFY_PROFILE,
               "Profile %s did not keep what was written to the keyboard. The keys that did not "
               "take are not applied yet: press Apply to write them again.");
    prompt_.inform(UserMessage{std::string(text_key::APPLY_VERIFY_PROFILE),
                               formatText(format, {std::string_view(profiles)}), true});
}

// Compares what the keyboard now holds with the plan. The caller must still hold its turn, or
// another program's write could be taken for a failed one. The result is recorded for
// lastWriteCheck() whether it is good or bad.
ApplyResult ProfileSync::verifyWritten(const ApplyPlan& plan) {
    WriteCheck check = checkWrittenImages(protocol_, {plan.macroImage, plan.profiles, plan.layers},
                                          newMacroNamePrefix());
    const bool ok = check.ok();
    {
        std::scoped_lock lock(checkMutex_);
        lastWriteCheck_ = check;
    }
    if (ok)
        return ApplyResult::Ok;
    informVerifyFailure(check);
    // The send recorded the plan's bytes in held_, and those have just proved wrong or unreadable.
    // Clearing them first means that a part the next read cannot reach stays unknown and is not
    // taken for already written.
    held_.setMacroImage(std::nullopt); // unless the read below finds them
    for (const int profile : plan.profiles)
        held_.setLayer(profile, std::nullopt);
    // The applied state (and the working copy that mirrors it) becomes what
    // the keyboard really holds; the working configuration keeps the edits.
    if (const std::optional<ProfileImage> held = readKeyboardConfiguration()) {
        setApplied(*held);
        std::error_code ec;
        if (std::filesystem::exists(workingCopyPath(), ec))
            writeProfileFile(workingCopyPath(), *held);
    }
    view_.setApplyEnabled(true);
    view_.refreshKeyPictures();
    return ApplyResult::VerifyFailed;
}

// Writes snapshot_ and not working_, because working_ may have been edited since the snapshot and
// the file has to match what was sent. Returns false when there is no working copy to refresh.
bool ProfileSync::saveSnapshotAsWorkingCopy() {
    std::error_code ec;
    if (!std::filesystem::exists(workingCopyPath(), ec))
        return false;
    std::scoped_lock lock(applyLock_);
    return writeProfileFile(workingCopyPath(), snapshot_);
}

// The one path by which settings reach the keyboard, used by Apply, Default and Restore. `saved`
// may be null; the working copy is then not written, even with saveAfter set. WriteFailed and
// NotConnected are returned without a message, so a caller that wants one must show it.
ApplyResult ProfileSync::applyInternal(bool allProfiles, bool saveAfter, bool* saved) {
    if (saved != nullptr)
        *saved = false;
    if (protocol_.state().deviceConnected == 0)
        return ApplyResult::NotConnected;
    // The check, the write and the read back are one turn: no other program
    // writes between what was checked and what is written, or between the
    // write and its verification. The turn ends only for a question.
    device::CommandProtocol::Turn turn = protocol_.takeTurn();
    if (!ensureDefaultMatrix()) {
        // Without it every key would be sent without its identity: all keys dead.
        informNoDefaultMatrix();
        return ApplyResult::NoDefaultMatrix;
    }
    std::vector<int> profiles = {0, 1, 2};
    if (!allProfiles) {
        const int profile = activeProfile();
        if (profile < 0)
            return ApplyResult::NotConnected;
        if (profile >= kFixedModeProfile) {
            // The keyboard has key matrix layers for profiles 0-2 only.
            inform("APPLY_FIXED_MODE",
                   "The keyboard is in its fixed mode: key settings cannot be written now.", true);
            return ApplyResult::FixedMode;
        }
        profiles = {profile};
        // Only the single-profile apply asks about outside changes. Writing all profiles replaces
        // every layer and the macros, so nothing there is compared first.
        if (const ApplyResult check = checkNoOutsideChange(turn); check != ApplyResult::Ok) {
            if (check == ApplyResult::Busy)
                informBusy();
            return check;
        }
    }
    ApplyResult refusal = ApplyResult::MacrosTooLong;
    const std::optional<ApplyPlan> plan = takeSnapshotAndPlan(profiles, &refusal, !allProfiles);
    if (!plan) {
        inform("EXTRA_MACRO_TOO_LONG", "The macros do not fit in the keyboard's memory.", true);
        return refusal;
    }
    {
        std::scoped_lock lock(checkMutex_);
        // Cleared before sending, so a write that fails or is not verified does not leave the
        // previous apply's result on show.
        lastWriteCheck_ = WriteCheck{};
    }
    ApplyResult result = send(*plan);
    if (result == ApplyResult::WriteFailed && turn.status() == device::STATUS_BUSY)
        result = ApplyResult::Busy; // nothing was sent
    // A failed write may have left a part half written: its content is not known.
    const bool sent = result == ApplyResult::Ok;
    // Must precede verifyWritten(), which clears these entries again and rereads them when the
    // check fails.
    held_.setMacroImage(sent ? std::optional(plan->macroImage) : std::nullopt);
    for (std::size_t i = 0; i < plan->profiles.size(); ++i)
        held_.setLayer(plan->profiles[i], sent ? std::optional(plan->layers[i]) : std::nullopt);
    if (result == ApplyResult::Ok && verifyAfterWrite_)
        result = verifyWritten(*plan);
    // The working copy mirrors the keyboard: it takes what was written, and
    // only once the keyboard took it.
    if (result == ApplyResult::Ok) {
        // Guards snapshot_ while it is copied; setApplied() takes its own lock inside this one.
        std::scoped_lock lock(applyLock_);
        setApplied(snapshot_);
    }
    if (result == ApplyResult::Ok && saveAfter && saved != nullptr)
        *saved = saveSnapshotAsWorkingCopy();
    if (result == ApplyResult::Busy)
        informBusy();
    if (plan->namesDropped)
        inform("EXTRA_PROFILE_SPACE_TIGHT",
               "The keyboard's memory is nearly full: the macros were written without their names.",
               true);
    return result;
}

// Decides whether an apply may go on: Ok to write, KeyboardChanged when the user says no, Busy or
// WriteFailed when the keyboard cannot be read. The turn is passed by reference because it is
// given up and taken again here; the caller holds one in every case on return.
ApplyResult ProfileSync::checkNoOutsideChange(device::CommandProtocol::Turn& turn) {
    for (;;) {
        const ApplyResult check = checkOnce(turn);
        if (check != ApplyResult::KeyboardChanged)
            return check;
        // The user is asked without the keyboard held, or every other
        // program would wait for the answer; after a Yes the keyboard is
        // taken again and checked again, since it may have changed meanwhile.
        turn.end();
        const bool overwrite = askOverwriteOutsideChange();
        // Taken before the answer is looked at, so the caller gets a held turn back after a No as
        // well.
        turn = protocol_.takeTurn();
        if (!overwrite)
            return ApplyResult::KeyboardChanged;
        // The read on the next line overwrites held_, so the state the user was asked about has to
        // be kept first. Comparing against it shows whether the keyboard changed while the
        // question was open.
        const HeldKeyMemory::Contents answered = held_.contents();
        const std::optional<ProfileImage> now = readKeyboardConfiguration();
        if (!now)
            return turn.status() == device::STATUS_BUSY ? ApplyResult::Busy
                                                        : ApplyResult::WriteFailed;
        if (!held_.changedSince(answered))
            return ApplyResult::Ok;
        adoptOutsideChange(*now);
    }
}

// KeyboardChanged when another program changed the keys or macros since they
// were read or written here; they are then adopted as the applied state.
ApplyResult ProfileSync::checkOnce(const device::CommandProtocol::Turn& turn) {
    // Has to come before the read, which replaces the contents of held_; afterwards there would be
    // nothing older to compare with.
    const HeldKeyMemory::Contents before = held_.contents();
    const std::optional<ProfileImage> now = readKeyboardConfiguration();
    if (!now)
        return turn.status() == device::STATUS_BUSY ? ApplyResult::Busy : ApplyResult::WriteFailed;
    if (!held_.changedSince(before))
        return ApplyResult::Ok;
    adoptOutsideChange(*now);
    return ApplyResult::KeyboardChanged;
}

// working_ is left alone, so the user's edits stay pending and are now compared with what the
// other program wrote.
void ProfileSync::adoptOutsideChange(const ProfileImage& now) {
    // The working copy mirrors the keyboard, whoever wrote it.
    setApplied(now);
    std::error_code ec;
    if (std::filesystem::exists(workingCopyPath(), ec))
        writeProfileFile(workingCopyPath(), now);
}

bool ProfileSync::askOverwriteOutsideChange() {
    const UserMessage question{
        std::string(text_key::APPLY_KEYBOARD_CHANGED),
        textOr(texts_, text_key::APPLY_KEYBOARD_CHANGED,
               "Another program changed the keyboard's keys or macros since they were read here. "
               "Write your changes over what the keyboard holds now?"),
        false};
    return prompt_.askYesNo(question);
}

// Updates the applied state on success but does not write the working copy.
ApplyResult ProfileSync::applyConfiguration(bool allProfiles) {
    return applyInternal(allProfiles, false, nullptr);
}

// True means nothing is left pending: either there were no changes, or they reached the keyboard
// and the working copy was saved. If the keyboard took them but the file was not saved, the result
// is false and Apply stays enabled.
bool ProfileSync::applyPendingChanges() {
    if (!view_.hasUnappliedChanges())
        return true;
    if (!configurationLoaded_)
        return false; // an empty configuration would wipe the keyboard's keys and macros
    view_.setBusy(true);
    bool saved = false;
    const bool applied = applyInternal(false, true, &saved) == ApplyResult::Ok;
    if (saved && applied)
        view_.setApplyEnabled(false);
    view_.setBusy(false);
    return saved && applied;
}

// ---- profile switching, reset, restore ----------------------------------

int ProfileSync::switchProfile(int index) {
    // Lets a caller step past the last profile: 3 becomes 0.
    if (index >= kFixedModeProfile)
        index = 0;
    if (view_.compositeDialogOpen()) {
        inform("PROFILE_SEELCT_PROMPT2", "Close the key settings before switching profiles.",
               false);
        return 0;
    }
    bool switched = false;
    if (view_.hasUnappliedChanges()) {
        const UserMessage question{
            "PROFILE_SELECT_PROMPT",
            textOr(texts_, "PROFILE_SELECT_PROMPT",
                   "There are unapplied changes. Apply them before switching?"),
            false};
        // The question is settled before the switch, because an apply targets the profile that is
        // active when it runs. After a No, the edits are dropped by loading the working copy
        // again.
        if (prompt_.askYesNo(question)) {
            applyPendingChanges();
        } else {
            view_.setApplyEnabled(false);
            reloadWorkingCopy();
        }
        switched = setActiveProfile(index);
    } else {
        switched = setActiveProfile(index);
        if (switched && view_.profileManagerOpen())
            view_.profileManagerShowProfile(index);
    }
    view_.refreshKeyPictures();
    view_.rebuildProfileMenu();
    return switched ? 1 : 0;
}

bool ProfileSync::resetActiveProfileToDefaults(std::span<const KeyId> pictureKeys) {
    if (!configurationLoaded_) {
        // The working configuration is the empty one: writing it would also
        // clear the other profiles' keys and every macro.
        inform(text_key::MAIN_DEFAULT_NOT_LOADED_PROMPT,
               "The keyboard's settings could not be read, so Default cannot reset them.", false);
        return false;
    }
    const UserMessage question{
        "MAIN_PROMPT_DEFAULT",
        textOr(texts_, "MAIN_PROMPT_DEFAULT", "Reset the keys of this profile to their defaults?"),
        false};
    if (!prompt_.askYesNo(question))
        return false;
    const int profile = activeProfile();
    if (profile < 0 || profile > kFixedModeProfile)
        return false;
    // Changes the working configuration only; the apply below sends it. If that apply fails, the
    // defaults stay pending and Apply stays enabled.
    withWorkingConfig([&](WorkingConfig& config) {
        AssignmentTable& table = config.tables[static_cast<std::size_t>(profile)];
        for (std::size_t slot = kFirstExtraKeySlot; slot < kFirstExtraKeySlot + 9; ++slot)
            table[slot] = KeyAssignment{};
        // A key whose row lies outside the table is skipped rather than written past its end.
        for (const KeyId key : pictureKeys)
            if (const unsigned slot = keyIdToRow(key); slot < table.size())
                table[slot] = KeyAssignment{};
    });
    view_.refreshKeyPictures();
    view_.setApplyEnabled(true);
    view_.setBusy(true);
    bool saved = false;
    const bool applied = applyInternal(false, true, &saved) == ApplyResult::Ok;
    if (saved && applied)
        view_.setApplyEnabled(false);
    view_.setBusy(false);
    return applied;
}

// Loads the file into the working configuration and writes all profiles. The file is checked and
// loaded before anything is replaced, so a bad file leaves the current settings as they are.
bool ProfileSync::restoreFromFile(const std::filesystem::path& path) {
    if (!ensureDefaultMatrix()) {
        informNoDefaultMatrix();
        return false;
    }
    if (validateProfileFile(path, prompt_, texts_) != PROFILE_VALID) {
        inform("MAIN_PROMPT_INPORT", "The file could not be restored.", false);
        return false;
    }
    // Opens the file a second time, so it can still fail after a good check, for instance if the
    // file was removed in between.
    std::optional<ProfileImage> image = loadProfileFile(path);
    if (!image) {
        inform("MAIN_PROMPT_INPORT", "The file could not be restored.", false);
        return false;
    }
    // Must come before the apply, which takes its snapshot from the working configuration.
    replaceWorkingConfig(std::move(*image));
    bool saved = false;
    const ApplyResult result = applyInternal(true, true, &saved);
    view_.refreshKeyPictures();
    if (result != ApplyResult::Ok) {
        // The file's content is loaded but not on the keyboard: it stays pending.
        view_.setApplyEnabled(true);
        // Only these two results come back from applyInternal() without a message; the others that
        // can occur here have already been explained to the user.
        if (result == ApplyResult::WriteFailed || result == ApplyResult::NotConnected)
            inform("RESTORE_WRITE_FAILED",
                   "The file was loaded, but the keyboard could not be written. Press Apply to try "
                   "again.",
                   false);
        return false;
    }
    view_.setApplyEnabled(false);
    return true;
}

} // namespace qv71t::model
