#include "app/configurator.h"

#include "app/app_log.h"
#include "common/text_keys.h"
#include "device/command_protocol.h"
#include "device/keyboard_models.h"
#include "focus/desktop_session.h"
#include "settings/setting_names.h"

#include <QCoreApplication>
#include <QDir>
#include <array>
#include <chrono>
#include <utility>

namespace qv71t::app {

// The composition names the windows' types throughout.
using namespace ui;

namespace {

// How often a program without a tray looks whether one has appeared.
constexpr std::chrono::milliseconds kTrayWatchInterval{3000};

device::MonitorOptions monitorOptions(AppShell& shell) {
    device::MonitorOptions options;
    options.startedWithStart = shell.state().autoOpenDone.load() != 0;
    return options;
}

model::LightingPaths lightingPaths(const settings::AppPaths& paths) {
    return {paths.userLightingPrefix, paths.defaultLightingPrefix, paths.userSettingsIni};
}

// "QV71T RurarIZE Keyboard 0c45:7903": the product and the USB ids of the
// model with `keyCount` keys.
QString modelName(std::uint32_t keyCount) {
    for (const device::KeyboardModel& model : device::kKeyboardModels) {
        if (model.keyCount == keyCount) {
            return QStringLiteral("QV71T RurarIZE Keyboard %1:%2")
                .arg(model.vendorId, 4, 16, QLatin1Char('0'))
                .arg(model.productId, 4, 16, QLatin1Char('0'));
        }
    }
    return QStringLiteral("QV71T RurarIZE Keyboard");
}

} // namespace

Configurator::Configurator(AppShell& shell, std::unique_ptr<device::HidBackend> backend,
                           UserPrompt& prompt, KeyDialogOpener& keyDialog,
                           std::function<void()> explainAccess)
    : shell_(shell), prompt_(prompt),
      session_(std::move(backend), shell.texts().asLookup(), monitorOptions(shell)),
      link_(session_.protocol()),
      deferredLink_([this] { return static_cast<int>(session_.state().keyCount.load()); }),
      lighting_(deferredLink_, lightingPaths(shell.paths())),
      // Profile operations run on the window's worker: their questions go
      // through the bridge, which waits for the user-interface thread.
      sync_(session_.protocol(), session_.bridge(), shell.texts().asLookup(), profileView_,
            shell.paths().userDataDir.toStdString()),
      keyboard_(KeyboardSessionServices{
          sync_, lighting_, deferredLink_, link_,
          [this] { return session_.protocol().enterUpdateMode() == device::STATUS_OK; },
          [this] {
              std::array<std::uint8_t, device::kDeviceInfoBytes> info{};
              return session_.protocol().readDeviceInfo(info) == device::STATUS_OK;
          }}),
      window_(MainWindowServices{
          shell.texts(), shell.profileStore(), sync_, profileView_, lighting_, keyboard_,
          session_.state(), prompt, keyDialog, QDir::cleanPath(shell.paths().mainSkinDir),
          [this] { return session_.interfaceRefusal(); }, std::move(explainAccess)}),
      tray_(QDir::cleanPath(shell.paths().mainSkinDir), shell.texts()),
      bus_(
          focus::sessionBusIfAdvertised(),
          bus::KeyboardBusOperations{[this](int profile, std::function<void(bus::BusResult)> done) {
              setActiveProfileForBus(profile, std::move(done));
          }}) {
    sync_.setVerifyAfterWrite(settings::ProfileSettings(shell.profileStore()).verifyAfterWrite());
    if (!window_.skinLoaded()) {
        return;
    }
    connectDeviceEvents();
    setExitHooks();
    connectKeyboardBus();
    connect(&shell_, &AppShell::openRequested, &window_, &CVantorDlg::openFromTray);
    connect(&tray_, &CTrayIcon::openRequested, &window_, &CVantorDlg::openFromTray);
    // The user's Exit asks about unapplied edits first; "kill" and the end
    // of the session do not wait for an answer.
    connect(&tray_, &CTrayIcon::exitRequested, &window_, &CVantorDlg::requestQuit);
    connect(&window_, &CVantorDlg::exitRequested, &window_, &CVantorDlg::requestQuit);
    connect(&window_, &CVantorDlg::quitConfirmed, &shell_, &AppShell::requestExit);
    // Whole-program tests and the start-up benchmark wait for these lines.
    connect(&window_, &CVantorDlg::firstPainted, this,
            [] { qCInfo(lcApp, "main window painted"); });
    connect(&window_, &CVantorDlg::keyboardWorkDone, this,
            [this] { qCInfo(lcApp, "main window shows profile %d", window_.shownProfileIndex()); });
}

Configurator::~Configurator() {
    // The threads use the window's view and the protocol: they end first.
    keyboard_.stop();
    session_.stop();
}

void Configurator::connectDeviceEvents() {
    DeviceBridge& bridge = session_.bridge();
    connect(&bridge, &DeviceBridge::profileSyncRequested, &window_, [this] {
        // The window the unplug hid comes back with its keyboard, before any
        // question the read may ask about it.
        if (std::exchange(hiddenByUnplug_, false)) {
            window_.openFromTray();
        }
        window_.syncFromKeyboard();
    });
    connect(&bridge, &DeviceBridge::deviceLostReported, &window_, &CVantorDlg::deviceLost);
    connect(&bridge, &DeviceBridge::activeProfileForgotten, &window_,
            [this] { sync_.forgetActiveProfile(); });
    connect(&bridge, &DeviceBridge::hideRequested, &window_, [this] {
        // Without a tray the window is the only way back: it stays.
        if (tray_.iconPresent()) {
            // The window does not vanish without a word.
            if (window_.isVisible()) {
                hiddenByUnplug_ = true;
                tray_.notify(shell_.texts().text(text_key::MAIN_CAPTION),
                             shell_.texts().text(text_key::MAIN_UNPLUGGED_NOTE));
            }
            window_.hide();
        }
    });
    connect(&bridge, &DeviceBridge::openWindowRequested, &window_, &CVantorDlg::openFromTray);
    connect(&bridge, &DeviceBridge::trayIconChanged, &tray_, &CTrayIcon::setIcon);
    connect(&bridge, &DeviceBridge::keyboardRequested, &window_,
            &CVantorDlg::handleKeyboardRequest);
    connect(&bridge, &DeviceBridge::messageRequested, &window_,
            [this](const QString& key, const QString& text) {
                prompt_.inform({key.toStdString(), text.toStdString(), false});
            });
    connect(
        &bridge, &DeviceBridge::questionRequested, &window_,
        [this](const QString& key, const QString& text, bool* answer) {
            *answer = prompt_.askYesNo({key.toStdString(), text.toStdString(), false});
        },
        Qt::DirectConnection);
}

void Configurator::connectKeyboardBus() {
    // Without a session bus (SSH, a service) other programs reach the keyboard
    // only directly: nothing to warn about. The name itself is the program's
    // (SessionBusName); this is its keyboard object.
    if (QString why; !bus_.publish(why)) {
        qCInfo(lcApp, "no keyboard interface on the session bus: %s", qUtf8Printable(why));
    } else {
        qCInfo(lcApp, "keyboard interface on the session bus at %s", bus::kObjectPath);
    }
    DeviceBridge& bridge = session_.bridge();
    connect(&bridge, &DeviceBridge::profileSyncRequested, this, [this] { showStateOnBus(); });
    connect(&bridge, &DeviceBridge::deviceLostReported, this, [this] {
        busActiveProfile_ = -1;
        showStateOnBus();
    });
    connect(&bridge, &DeviceBridge::trayIconChanged, this, [this] { showStateOnBus(); });
    connect(&keyboard_, &KeyboardSession::keyboardRead, this, [this](int active, bool) {
        busActiveProfile_ = active;
        showStateOnBus();
    });
    connect(&keyboard_, &KeyboardSession::profileSwitched, this, [this](int, bool, int active) {
        busActiveProfile_ = active;
        showStateOnBus();
    });
    connect(&window_, &CVantorDlg::pendingEditsShown, this, [this](bool pending) {
        busPendingEdits_ = pending;
        showStateOnBus();
    });
}

void Configurator::showStateOnBus() {
    bus::KeyboardBusState state;
    state.connected = session_.state().deviceConnected.load() != 0;
    if (state.connected) {
        state.activeProfile = busActiveProfile_ >= 0 && busActiveProfile_ < model::kProfileCount
                                  ? busActiveProfile_
                                  : -1;
        state.model = modelName(session_.state().keyCount.load());
        state.pendingEdits = busPendingEdits_;
    }
    bus_.update(state);
}

void Configurator::setActiveProfileForBus(int profile, std::function<void(bus::BusResult)> done) {
    if (session_.state().deviceConnected.load() == 0) {
        done({bus::BusError::NotConnected, QStringLiteral("no keyboard is connected")});
        return;
    }
    keyboard_.setActiveProfileOnly(profile, [this, profile, done = std::move(done)](int active) {
        if (active != profile) {
            done({bus::BusError::Failed,
                  QStringLiteral("the keyboard did not switch to profile %1").arg(profile)});
            return;
        }
        busActiveProfile_ = active;
        showStateOnBus();
        // The window shows the profile the keyboard has now; its edits stay.
        keyboard_.readKeyboard(false, window_.configurationLoaded());
        done({});
    });
}

void Configurator::setExitHooks() {
    using app::ExitStep;
    app::ExitSequence& exit = shell_.exitSequence();
    exit.setHook(ExitStep::HideMainWindow, [this] { window_.hide(); });
    exit.setHook(ExitStep::CloseDialogs, [this] { window_.closeDialogs(); });
    exit.setHook(ExitStep::RemoveTrayIcon, [this] {
        tray_.removeIcon();
        window_.setEnabled(false);
    });
    // Keyboard work and the device threads end before anything they use is freed.
    exit.setHook(ExitStep::StopDeviceThreads, [this] {
        keyboard_.stop();
        session_.stop();
        // Work dropped with the worker never answers: the callers hear it now.
        bus_.endCalls(QStringLiteral("the configurator is ending"));
    });
    exit.setHook(ExitStep::EndMainDialog, [this] {
        window_.releaseSkin();
        QCoreApplication::quit();
    });
}

void Configurator::start(bool trayAvailable, std::function<bool()> hasTray) {
    if (trayAvailable) {
        tray_.create(device::TRAY_ICON_DISCONNECTED);
        window_.setTrayAvailable(true);
    } else {
        // No tray to come back from: the window is shown, and closing it asks
        // whether to quit.
        window_.setTrayAvailable(false);
        window_.showWithoutTray();
        // Qt does not tell when a tray appears later: look now and then.
        trayWatch_ = new QTimer(this);
        trayWatch_->setInterval(kTrayWatchInterval);
        connect(trayWatch_, &QTimer::timeout, this, [this, hasTray = std::move(hasTray)] {
            if (!hasTray || !hasTray())
                return;
            trayWatch_->stop();
            tray_.create(session_.state().connectionIcon.load());
            window_.setTrayAvailable(true);
        });
        trayWatch_->start();
    }
    session_.start();
}

} // namespace qv71t::app
