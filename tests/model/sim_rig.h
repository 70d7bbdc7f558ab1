// A ProfileSync wired to an in-process simulated keyboard, with a prompt and
// a view that record what they are told.
#pragma once

#include "common/user_prompt.h"
#include "device/command_protocol.h"
#include "device/device_events.h"
#include "device/hid_device.h"
#include "device/keyboard_link.h"
#include "model/key_matrix.h"
#include "model/profile_sync.h"
#include "sim/in_process_backend.h"
#include "sim/sim_keyboard.h"
#include "tests/support/recording_prompt.h"
#include "tests/support/sim_memory.h"

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace qv71t::model::testing {

using test_support::RecordingPrompt;

class RecordingView final : public ProfileView {
public:
    void showFixedModeNotice(bool shown) override { fixedModeNotice = shown; }
    void refreshKeyPictures() override { ++refreshes; }
    void setApplyEnabled(bool enabled) override { applyEnabled = enabled; }
    bool hasUnappliedChanges() const override { return applyEnabled; }
    bool compositeDialogOpen() const override { return compositeOpen; }
    bool profileManagerOpen() const override { return managerOpen; }
    void profileManagerShowProfile(int profile) override { managerProfile = profile; }
    void rebuildProfileMenu() override { ++menuRebuilds; }
    void dataFolderCreated(const std::filesystem::path&) override { ++folderCreations; }

    int fixedModeNotice = -1;
    int refreshes = 0;
    bool applyEnabled = true;
    bool compositeOpen = false;
    bool managerOpen = false;
    int managerProfile = -1;
    int menuRebuilds = 0;
    int folderCreations = 0;
};

inline std::string testTexts(std::string_view key) {
    if (key == "MACRO_NEW_PREFIX")
        return "Macro";
    return "#Error";
}

// The keyboard is reached as the programs reach it: through a KeyboardLink
// whose monitor runs one scan, so the connection work (key count, default
// key matrix, macro capacity) is the real one.
struct SimRig {
    explicit SimRig(sim::SimOptions options = {}, const std::string& folderTag = "rig")
        : keyboard(options),
          link(std::make_unique<sim::InProcessBackend>(keyboard), events, prompt, testTexts),
          device(link.commandDevice()), state(link.state()), protocol(link.protocol()),
          folder(std::filesystem::temp_directory_path() /
                 ("qv71t_sync_" + std::to_string(::getpid()) + "_" + folderTag) /
                 "QV71T RurarIZE Keyboard"),
          sync(protocol, prompt, testTexts, view, folder) {
        std::filesystem::remove_all(folder.parent_path());
        std::filesystem::create_directories(folder.parent_path());
        if (!link.monitor().scan() || state.deviceConnected.load() == 0)
            throw std::runtime_error("the simulated keyboard was not found");
        prompt.messages.clear(); // what the connection said is not the test's business
    }
    ~SimRig() {
        std::error_code ec;
        std::filesystem::remove_all(folder.parent_path(), ec);
    }

    std::vector<std::uint8_t> defaultMatrix() const {
        const auto m = state.defaultMatrix();
        return {m.begin(), m.end()};
    }
    MatrixGeometry geometry() const { return {state.keyCount, state.matrixLayerBytes}; }
    // The layer Apply writes for profile `layer` of `config`.
    std::vector<std::uint8_t> layerFor(const WorkingConfig& config, int layer) const {
        return test_support::layerFor(keyboard, config.tables.at(static_cast<std::size_t>(layer)),
                                      config.macros);
    }
    // Commands of the host-to-device frames logged since the last clearTraffic().
    std::vector<std::uint8_t> sentCommands() const { return test_support::hostCommands(keyboard); }

    sim::SimKeyboard keyboard;
    RecordingPrompt prompt;
    device::DeviceEvents events; // no window to tell
    device::KeyboardLink link;
    device::HidDevice& device;
    device::ConnectionState& state;
    device::CommandProtocol& protocol;
    RecordingView view;
    std::filesystem::path folder;
    ProfileSync sync;
};

} // namespace qv71t::model::testing
