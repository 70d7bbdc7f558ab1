// The configurator's model layer wired to an in-process simulated keyboard as
// the chaos run drives it: the profile operations, the lighting model, single
// steps of the connection monitor, and what the keyboard really holds (read
// from its memory, past every fault) to check them against.
#pragma once

#include "device/device_events.h"
#include "device/keyboard_link.h"
#include "model/key_matrix.h"
#include "model/lighting/lighting_model.h"
#include "model/lighting/protocol_link.h"
#include "model/profile_image.h"
#include "model/profile_sync.h"
#include "sim/sim_keyboard.h"
#include "tests/support/recording_prompt.h"

#include <filesystem>
#include <optional>
#include <vector>

namespace qv71t::chaos {

// The main window as the profile operations see it: Apply on or off.
class RigView final : public model::ProfileView {
public:
    void setApplyEnabled(bool enabled) override { applyEnabled = enabled; }
    bool hasUnappliedChanges() const override { return applyEnabled; }
    bool applyEnabled = false;
};

// What the monitor tells the window, kept until the rig acts on it.
class RigEvents final : public device::DeviceEvents {
public:
    void profileSync() override { syncRequested = true; }
    void forgetActiveProfile() override { forgetRequested = true; }
    bool syncRequested = false;
    bool forgetRequested = false;
};

struct ReconnectResult {
    bool connected = false; // the keyboard is connected afterwards
    bool resynced = false;  // the window re-read the keyboard
    bool read = false;      // and the configuration was read again (and is loaded)
};

class ChaosRig {
public:
    // Everything the run writes goes below `root`, which must be empty or absent.
    explicit ChaosRig(const std::filesystem::path& root);
    ~ChaosRig();
    ChaosRig(const ChaosRig&) = delete;
    ChaosRig& operator=(const ChaosRig&) = delete;

    // The monitor's presence check and scan, then what the main window does
    // when the keyboard asks for a re-read: `replaceEdits` answers its
    // question whether the keyboard's copy replaces unapplied edits.
    ReconnectResult reconnect(bool replaceEdits);
    // The main window's re-read: the configuration (unless unapplied edits
    // stay), the active profile, the lighting. True when the configuration was
    // read again (and is loaded).
    bool resyncAsWindow(bool replaceEdits);

    // ---- what the keyboard holds, read past the protocol -------------------------
    std::vector<std::uint8_t> defaultMatrix() const;
    model::MatrixGeometry geometry() const;
    // The key configuration as a backup of it holds it (three layers decoded,
    // the fixed mode's table empty, the macros decoded).
    model::ProfileImage keyboardImage() const;
    // The layer and the macro image Apply writes for a configuration.
    std::vector<std::uint8_t> layerFor(const model::AssignmentTable& table,
                                       const model::MacroSet& macros) const;
    std::optional<std::vector<std::uint8_t>> macroImageFor(const model::MacroSet& macros) const;
    // Does the keyboard's macro memory start with `image`?
    bool keyboardHoldsMacroImage(const std::vector<std::uint8_t>& image) const;
    // Slots of the keys that have a matrix position (an edit of one changes the layer).
    const std::vector<unsigned>& editableSlots() const { return editableSlots_; }

    // Files a profile operation left half-written: names starting with '.'.
    std::vector<std::filesystem::path> temporaryFiles() const;

    std::filesystem::path root;
    std::filesystem::path dataFolder;   // the per-user data folder (working copy)
    std::filesystem::path backupFolder; // where backups go
    sim::SimKeyboard keyboard;
    test_support::RecordingPrompt prompt;
    RigEvents events;
    device::KeyboardLink link;
    RigView view;
    model::ProfileSync sync;
    model::CommandProtocolLink lightingLink;
    model::LightingModel lighting;
    // The profile the window shows (-1: the keyboard's fixed mode or unknown).
    int shownProfile = -1;

private:
    std::vector<unsigned> editableSlots_;
};

// The shortened protocol timing of the run: lost and late replies cost tens
// of milliseconds instead of hundreds.
device::ProtocolTiming chaosTiming();

} // namespace qv71t::chaos
