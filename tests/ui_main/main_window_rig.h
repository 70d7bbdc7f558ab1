// The configurator as the program builds it, over an in-process simulated
// keyboard, with the program's own skins and language files (the build's
// output folder) and a private settings, data and runtime folder.
#pragma once

#include "app/app_shell.h"
#include "app/configurator.h"
#include "settings/setting_names.h"
#include "settings/settings_store.h"
#include "sim/in_process_backend.h"
#include "sim/sim_keyboard.h"
#include "tests/support/recording_prompt.h"
#include "tests/support/sim_memory.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace qv71t::ui::test {

// Messages and questions of the window, recorded; questions get `answer`.
using test_support::RecordingPrompt;

// Records what the main window asks of the key-assignment dialog.
class RecordingKeyDialog final : public KeyDialogOpener {
public:
    struct Opened {
        int controlId;
        int slot;
        int profile;
    };
    void openForKey(int controlId, int slot, int profile) override {
        opened.push_back({controlId, slot, profile});
    }
    bool isOpen() const override { return open; }
    void closeIfOpen() override {
        ++closeCalls;
        open = false;
    }
    std::vector<Opened> opened;
    bool open = false;
    int closeCalls = 0;
};

struct RigOptions {
    sim::SimOptions keyboard{};
    bool plugged = true;
    // The key dialog the window opens; the rig's recording one when null.
    KeyDialogOpener* keyDialog = nullptr;
    // Wraps the backend over the simulated keyboard (e.g. to refuse access).
    std::function<std::unique_ptr<device::HidBackend>(std::unique_ptr<device::HidBackend>)>
        wrapBackend{};
    // The "VerifyAfterWrite" setting at start (on unless turned off).
    bool verifyAfterWrite = true;
    // What the "no access" note offers to show (nothing when empty).
    std::function<void()> explainAccess{};
};

// The in-process backend, refusing what a test tells it to (as a virtual HID
// folder that others may write to). Read on the user-interface thread only.
class RefusingBackend final : public sim::InProcessBackend {
public:
    RefusingBackend(sim::SimKeyboard& keyboard, const std::string& refusal)
        : sim::InProcessBackend(keyboard), refusal_(refusal) {}
    std::string refusal() const override { return refusal_; }

private:
    const std::string& refusal_;
};

class MainWindowRig {
public:
    explicit MainWindowRig(RigOptions options = {}) : keyboard(options.keyboard) {
        if (!options.plugged)
            keyboard.unplug();
        shell = std::make_unique<app::AppShell>(
            QStringLiteral(QV71T_TEST_OUTPUT_DIR "/qv71t-keyboard"),
            dir.filePath(QStringLiteral("rt")),
            settings::SettingsStore::openFile(dir.filePath(QStringLiteral("appkey.ini"))),
            settings::SettingsStore::openFile(dir.filePath(QStringLiteral("profiles.ini"))));
        shell->initUserData(dir.filePath(QStringLiteral("data")));
        if (!options.verifyAfterWrite)
            settings::ProfileSettings(shell->profileStore()).setVerifyAfterWrite(false);
        std::unique_ptr<device::HidBackend> backend =
            std::make_unique<RefusingBackend>(keyboard, refusal);
        if (options.wrapBackend)
            backend = options.wrapBackend(std::move(backend));
        configurator = std::make_unique<app::Configurator>(
            *shell, std::move(backend), prompt,
            options.keyDialog != nullptr ? *options.keyDialog : keyDialog,
            std::move(options.explainAccess));
    }
    ~MainWindowRig() { configurator.reset(); }

    CVantorDlg& window() { return configurator->window(); }
    CPngButton* button(const char* layoutKey) {
        return window().button(QString::fromLatin1(layoutKey));
    }

    // Starts the device threads and waits until the window has shown what the
    // first sync read (the keyboard plugged in), or until the monitor's first
    // report (unplugged).
    // A tray holds the program, as on most desktops (the offscreen platform has none).
    void startAndWaitForSync() {
        QSignalSpy done(&window(), &CVantorDlg::keyboardWorkDone);
        configurator->start(true);
        ASSERT_TRUE(done.wait(20000)) << "no sync";
    }
    // Waits until the device worker has finished every queued job.
    void waitForWorker() {
        if (window().deviceWorker().pending() == 0)
            return;
        QSignalSpy idle(&window().deviceWorker(), &DeviceWorker::idle);
        ASSERT_TRUE(idle.wait(20000)) << "the device worker did not finish";
    }
    // Output reports' command bytes since the last clearTraffic().
    std::vector<std::uint8_t> sentCommands() const { return test_support::hostCommands(keyboard); }

    QTemporaryDir dir;
    sim::SimKeyboard keyboard;
    std::string refusal; // what the backend refuses; "" for nothing
    RecordingPrompt prompt;
    RecordingKeyDialog keyDialog;
    std::unique_ptr<app::AppShell> shell;
    std::unique_ptr<app::Configurator> configurator;
};

} // namespace qv71t::ui::test
