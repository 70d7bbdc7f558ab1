// The working configuration and its synchronisation with the keyboard: the
// active profile, the copy of the keyboard taken at each connection, Apply,
// profile switching, reset to defaults, backup and restore.
//
// Locks: assignmentLock guards the working configuration (WorkingConfig),
// applyLock the snapshot that Apply writes from (ApplySnapshot). When both are
// needed, assignmentLock is taken first; no path takes them the other way
// round. Neither lock is held while the keyboard is written, while a message
// is shown or while the view is called back. The protocol serialises the
// device traffic itself.
#pragma once

#include "common/text_lookup.h"
#include "common/user_prompt.h"
#include "device/command_protocol.h"
#include "device/device_info.h"
#include "model/held_key_memory.h"
#include "model/key_table.h"
#include "model/profile_image.h"
#include "model/write_check.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace qv71t::model {

using WorkingConfig = ProfileImage;
using ApplySnapshot = ProfileImage;

inline constexpr int kProfileCount = 3;
inline constexpr int kFixedModeProfile = 3; // active profile 3 and up: settings cannot be edited
inline constexpr char kWorkingCopyFileName[] = "$Profile0";

// What the profile operations need from the window that shows them. The
// configurator's main window implements it; every call defaults to nothing, so
// the command-line tool and tests implement only what they watch.
class ProfileView {
public:
    virtual ~ProfileView() = default;
    // After a fresh read of the active profile: the fixed-mode notice is shown
    // (3 and up) or hidden (0-2), then the window repaints.
    virtual void showFixedModeNotice(bool /*shown*/) {}
    virtual void refreshKeyPictures() {}
    virtual void setApplyEnabled(bool /*enabled*/) {}
    virtual void setBusy(bool /*busy*/) {}
    // Unapplied changes in the main window or the profile manager.
    virtual bool hasUnappliedChanges() const { return false; }
    virtual bool compositeDialogOpen() const { return false; }
    virtual bool profileManagerOpen() const { return false; }
    // The profile manager selects the row of `profile` and disables its Apply button.
    virtual void profileManagerShowProfile(int /*profile*/) {}
    virtual void rebuildProfileMenu() {}
    // The per-user data folder was just created: prepare the lighting user files in it.
    virtual void dataFolderCreated(const std::filesystem::path& /*folder*/) {}
};

enum class ApplyResult {
    Ok,
    NotConnected,    // no keyboard, or its active profile could not be read; nothing sent
    FixedMode,       // the keyboard is in its fixed mode; nothing sent ("APPLY_FIXED_MODE")
    MacrosTooLong,   // not even the image without names fits ("EXTRA_MACRO_TOO_LONG"); nothing sent
    NoDefaultMatrix, // the keyboard's default key matrix is not known
                     // ("MAIN_DEFAULT_MATRIX_PROMPT"); nothing sent
    WriteFailed,     // a command failed; nothing after it was sent but endTransfer
    VerifyFailed,    // everything was acknowledged, but what was read back differs from what
                     // was written (or could not be read); see lastWriteCheck()
    KeyboardChanged, // another program changed the keys or macros since they were read, and
                     // the user chose not to write over that; nothing sent
    Busy,            // another program kept the keyboard for the whole wait; nothing sent
};

// Device traffic of one Apply, for tests and benchmarks.
struct ApplyPlan {
    std::vector<std::uint8_t> macroImage;
    bool namesDropped = false;
    std::vector<int> profiles;
    std::vector<std::vector<std::uint8_t>> layers; // one per profile
};

class ProfileSync {
public:
    // `dataFolder` is the per-user data folder ("QV71T RurarIZE Keyboard" in
    // the user's data home); the working copy file lives in it.
    ProfileSync(device::CommandProtocol& protocol, UserPrompt& prompt, TextLookup texts,
                ProfileView& view, std::filesystem::path dataFolder);
    ProfileSync(const ProfileSync&) = delete;
    ProfileSync& operator=(const ProfileSync&) = delete;

    static constexpr int profileCount() { return kProfileCount; }

    // The cached active profile; reads the device information block when
    // nothing is cached. -1 when the read fails (and nothing is cached).
    int activeProfile();
    // Ignored for negative indices; otherwise writes byte 10 of the block read
    // just before (all other bytes as read) and caches the index, or -1 on
    // failure. True when the keyboard took it.
    bool setActiveProfile(int index);
    // Forgets the cached profile (start, disconnection).
    void forgetActiveProfile() { currentProfileIndex_ = -1; }
    // The last device information block read; all zero before the first.
    std::array<std::uint8_t, device::kDeviceInfoBytes> lastDeviceInfo() const;

    // Key layers can be built and decoded only against the default key matrix
    // of the keyboard now connected. True when it is known; otherwise reads it
    // again (the read at connection failed) and says whether that worked.
    bool ensureDefaultMatrix();

    // At connection: backs the keyboard up into the working copy file and loads
    // it as the working configuration (an empty one when that fails). Returns 1.
    int syncFromKeyboard(bool keepApplyEnabled = false);
    // Whether the working configuration holds what the last sync read from the
    // keyboard (or a restored file). False before the first sync and after a
    // failed one: the working configuration is then empty, and writing it
    // would wipe the keyboard's keys and macros.
    bool configurationLoaded() const { return configurationLoaded_.load(); }
    // 1 when switched, 0 when refused (composite dialog open) or when the
    // keyboard did not take the switch (its active profile is read again then).
    int switchProfile(int index);
    // Writes macros and key matrix layers: all three, or the active profile's
    // and those of the other profiles whose layer differs from what the
    // keyboard holds (as last read or written), such as layers whose macro
    // references a macro commit moved, layers that a failed write may have
    // left half written, and layers whose content is not known.
    ApplyResult applyConfiguration(bool allProfiles);

    // Verify after writing (off until turned on; the configurator turns it on
    // from its setting, which is on by default): every Apply, restore and
    // reset to defaults reads back the layers and the macro image it wrote.
    // A mismatch is a failure that names the profile; the keyboard's real
    // state is then read again as the applied state, while the working
    // configuration keeps the edits, which stay pending.
    void setVerifyAfterWrite(bool on) { verifyAfterWrite_ = on; }
    bool verifyAfterWrite() const { return verifyAfterWrite_.load(); }
    // The read back of the last verified write (ok() when none was made).
    WriteCheck lastWriteCheck() const;

    // What the keyboard holds as far as the program knows: the configuration
    // of the last sync, of the last write that the keyboard took, or read
    // again after a write it did not keep. The working copy file holds it.
    ProfileImage appliedConfigCopy() const;
    // The profiles (0-2) whose keys in the working configuration differ from
    // the applied state, and whether the macros do.
    ConfigurationDifferences pendingDifferences() const;
    // The Apply button: when there are unapplied changes, applies the active
    // profile and then saves the working copy, so that the file never holds
    // what the keyboard did not take; the Apply button goes off when both worked.
    bool applyPendingChanges();
    // Rewrites the working copy file from the working configuration, only when
    // the file exists already.
    bool saveWorkingCopy();
    // Asks "MAIN_PROMPT_DEFAULT"; on Yes clears the active profile's slots of
    // the extra keys and of `pictureKeys`, then applies. False on No, and
    // refused without asking ("MAIN_DEFAULT_NOT_LOADED_PROMPT") while the
    // configuration is not loaded.
    bool resetActiveProfileToDefaults(std::span<const KeyId> pictureKeys);
    // Reloads the working copy file, dropping unapplied changes.
    bool reloadWorkingCopy();

    // The keyboard's key configuration (three layers and the macros) as a
    // backup file holds it. Refused while the default key matrix is unknown.
    std::optional<ProfileImage> readKeyboardConfiguration(std::string* error = nullptr);
    // The same, written to a file.
    bool backupKeyboardToFile(const std::filesystem::path& path, std::string* error = nullptr);
    // The working configuration to a file (Backup in the menu). Refused, with
    // "MAIN_DEFAULT_MATRIX_PROMPT", while the default key matrix is unknown:
    // the working configuration then is not the keyboard's; refused as well
    // while the configuration is not loaded (see configurationLoaded).
    bool writeWorkingConfigToFile(const std::filesystem::path& path, std::string* error = nullptr);
    // Restore: validates the file, loads it and applies all three profiles,
    // then saves the working copy. "MAIN_PROMPT_INPORT" when the file is not
    // usable; "RESTORE_WRITE_FAILED" with Apply left on when the keyboard
    // write failed; refused while the default key matrix is unknown.
    bool restoreFromFile(const std::filesystem::path& path);

    // The working configuration, under assignmentLock.
    template <typename Function> auto withWorkingConfig(Function&& function) {
        std::scoped_lock lock(assignmentLock_);
        return function(working_);
    }
    // With `replacements`, also the number of replacements so far, read
    // together, so that an undo history can tell an edit from a replacement
    // (sync, restore).
    WorkingConfig workingConfigCopy(std::uint64_t* replacements = nullptr) const;
    // Counts as loaded (see configurationLoaded).
    void replaceWorkingConfig(WorkingConfig config);

    std::filesystem::path workingCopyPath() const { return dataFolder_ / kWorkingCopyFileName; }
    const std::filesystem::path& dataFolder() const { return dataFolder_; }

    // The commands Apply would send for the current working configuration
    // (nullopt with the reason when it would send nothing). No traffic.
    std::optional<ApplyPlan> planApply(bool allProfiles, ApplyResult* refusal = nullptr);

private:
    ApplyResult applyInternal(bool allProfiles, bool saveAfter, bool* saved);
    // Plans `profiles`, and with `otherChangedLayers` also every other profile
    // whose layer the keyboard does not hold as built (see held_).
    std::optional<ApplyPlan> takeSnapshotAndPlan(const std::vector<int>& profiles,
                                                 ApplyResult* refusal, bool otherChangedLayers);
    // Before Apply writes over them: reads the keyboard's layers and macros.
    // When another program changed them since they were last read or written,
    // the applied state and the working copy take what the keyboard holds
    // and "APPLY_KEYBOARD_CHANGED" asks whether to write over it. Ok to go on,
    // WriteFailed when the read failed, KeyboardChanged when the user said no.
    ApplyResult checkNoOutsideChange(device::CommandProtocol::Turn& turn);
    ApplyResult checkOnce(const device::CommandProtocol::Turn& turn);
    void adoptOutsideChange(const ProfileImage& now);
    bool askOverwriteOutsideChange();
    ApplyResult send(const ApplyPlan& plan);
    // After an acknowledged write: reads it back; on a mismatch says so and
    // reads the keyboard's real state as the applied state.
    ApplyResult verifyWritten(const ApplyPlan& plan);
    void informVerifyFailure(const WriteCheck& check);
    void setApplied(const ProfileImage& image);
    bool saveWorkingCopyLocked();     // caller holds assignmentLock_
    bool saveSnapshotAsWorkingCopy(); // what the last Apply wrote; takes applyLock_
    void informNoDefaultMatrix();
    void informBusy();
    void inform(std::string_view key, std::string_view fallback, bool topmost);
    std::u16string newMacroNamePrefix() const;

    device::CommandProtocol& protocol_;
    UserPrompt& prompt_;
    TextLookup texts_;
    ProfileView& view_;
    const std::filesystem::path dataFolder_;

    std::atomic<int> currentProfileIndex_{-1};
    std::atomic<bool> configurationLoaded_{false};
    std::atomic<bool> verifyAfterWrite_{false};
    mutable std::mutex checkMutex_; // leaf lock
    WriteCheck lastWriteCheck_;
    mutable std::mutex deviceInfoMutex_; // leaf lock
    std::array<std::uint8_t, device::kDeviceInfoBytes> lastDeviceInfo_{};

    mutable std::mutex assignmentLock_; // 1st
    WorkingConfig working_ = emptyProfileImage();
    std::uint64_t workingReplacements_ = 0; // under assignmentLock_
    mutable std::mutex applyLock_;          // 2nd
    ApplySnapshot snapshot_ = emptyProfileImage();
    mutable std::mutex appliedMutex_; // leaf lock
    ProfileImage applied_ = emptyProfileImage();
    HeldKeyMemory held_;
};

} // namespace qv71t::model
