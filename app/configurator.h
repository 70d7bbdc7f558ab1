// The running configurator: the device threads, the profile operations, the
// lighting model, the main window and the tray icon, wired to each other and
// to the application shell's exit sequence. main() builds one after the
// instance check; tests build one over the in-process simulated keyboard.
#pragma once

#include "app/app_shell.h"
#include "bus/keyboard_bus.h"
#include "common/user_prompt.h"
#include "device/hid_backend.h"
#include "model/lighting/lighting_batch.h"
#include "model/lighting/lighting_model.h"
#include "model/lighting/protocol_link.h"
#include "model/profile_sync.h"
#include "ui/main/device_session.h"
#include "ui/main/keyboard_session.h"
#include "ui/main/main_profile_view.h"
#include "ui/main/main_window.h"
#include "ui/main/tray_icon.h"

#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>

namespace qv71t::app {

class Configurator final : public QObject {
    Q_OBJECT
public:
    // `shell` has passed its instance check and built its per-user paths.
    // `prompt`: the user-interface thread's messages and questions.
    // `explainAccess` shows why this user may not open the keyboard (none:
    // the "no access" note only names the doctor).
    Configurator(AppShell& shell, std::unique_ptr<device::HidBackend> backend, UserPrompt& prompt,
                 ui::KeyDialogOpener& keyDialog, std::function<void()> explainAccess = {});
    ~Configurator() override;

    // False when a skin picture is missing: end the program with skinError().
    [[nodiscard]] bool skinLoaded() const { return window_.skinLoaded(); }
    [[nodiscard]] QString skinError() const { return window_.skinLoadError(); }

    // Shows the tray icon (or, without a tray, the window) and starts the device threads.
    // Without a tray, `hasTray` is asked now and then: a tray that appears later
    // (a panel started after the program) gets the icon, and the window may hide again.
    void start() { start(ui::CTrayIcon::desktopHasTray()); }
    void start(bool trayAvailable, std::function<bool()> hasTray = &ui::CTrayIcon::desktopHasTray);

    [[nodiscard]] ui::CVantorDlg& window() { return window_; }
    [[nodiscard]] ui::CTrayIcon& tray() { return tray_; }
    [[nodiscard]] ui::DeviceSession& session() { return session_; }
    [[nodiscard]] model::ProfileSync& sync() { return sync_; }
    [[nodiscard]] model::LightingModel& lighting() { return lighting_; }
    [[nodiscard]] ui::KeyboardSession& keyboard() { return keyboard_; }
    [[nodiscard]] AppShell& shell() { return shell_; }
    [[nodiscard]] bus::KeyboardBus& keyboardBus() { return bus_; }

private:
    void connectDeviceEvents();
    void setExitHooks();
    // The session bus: what it shows follows the keyboard and the window.
    void connectKeyboardBus();
    void showStateOnBus();
    void setActiveProfileForBus(int profile, std::function<void(bus::BusResult)> done);

    AppShell& shell_;
    UserPrompt& prompt_;
    ui::DeviceSession session_;
    // The lighting model writes through deferredLink_; the keyboard session
    // sends what it wrote through link_, on its worker.
    model::CommandProtocolLink link_;
    model::DeferredLightingLink deferredLink_;
    model::LightingModel lighting_;
    ui::MainProfileView profileView_;
    model::ProfileSync sync_;
    ui::KeyboardSession keyboard_;
    ui::CVantorDlg window_;
    ui::CTrayIcon tray_;
    bus::KeyboardBus bus_;
    int busActiveProfile_ = -1; // as the keyboard last said
    bool busPendingEdits_ = false;
    QTimer* trayWatch_ = nullptr; // runs only while the desktop has no tray
    // The window was open when the keyboard went: it opens again when it is back.
    bool hiddenByUnplug_ = false;
};

} // namespace qv71t::app
