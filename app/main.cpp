// qv71t-keyboard: the desktop configurator.
#include "app/app_shell.h"
#include "device/command_protocol.h"
#include "platform/hid/hid_backend_factory.h"
#include "settings/settings_store.h"
#include "ui/main/device_session.h"
#include "ui/main/status_window.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <array>

namespace {

using qv71t::ui::KeyboardStatus;

// Reads what the window shows; runs on the UI thread when the monitor asks for a sync.
KeyboardStatus readStatus(qv71t::ui::DeviceSession& session) {
    KeyboardStatus status;
    auto& state = session.state();
    status.connected = state.deviceConnected.load() != 0;
    if (!status.connected) {
        return status;
    }
    status.keyCount = static_cast<int>(state.keyCount.load());
    status.macroCapacity = static_cast<int>(state.macroCapacity.load());
    std::array<std::uint8_t, qv71t::device::kDeviceInfoBytes> block{};
    if (session.protocol().readDeviceInfo(block) == qv71t::device::STATUS_OK) {
        status.activeProfile = block[10];
    }
    return status;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("QV71T RurarIZE Keyboard"));

    qv71t::app::AppShell shell(QCoreApplication::applicationFilePath(), qv71t::app::instanceRuntimeDir(),
                               qv71t::app::AppShell::openAppKey(), qv71t::app::AppShell::openProfileStore());
    if (shell.start(QCoreApplication::arguments().mid(1)) == qv71t::app::InstanceDecision::HandedOver) {
        return 0;
    }

    qv71t::ui::StatusWindow window(shell.texts().text(u"MAIN_CAPTION"));
    window.show();
    shell.initUserData(qv71t::app::userDataHome());

    const qv71t::settings::TextTable& texts = shell.texts();
    qv71t::device::MonitorOptions options;
    options.startedWithStart = shell.state().autoOpenDone.load() != 0;
    qv71t::ui::DeviceSession session(
        qv71t::platform::makeHidBackend(),
        [&texts](std::string_view key) {
            return texts.text(QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()))).toStdString();
        },
        options);
    auto& bridge = session.bridge();
    QObject::connect(&bridge, &qv71t::ui::DeviceBridge::profileSyncRequested, &window,
                     [&] { window.showStatus(readStatus(session)); });
    QObject::connect(&bridge, &qv71t::ui::DeviceBridge::deviceLostReported, &window,
                     [&] { window.showStatus({}); });
    QObject::connect(&bridge, &qv71t::ui::DeviceBridge::timerRequested, &window,
                     [&](int) { window.showStatus(readStatus(session)); });
    QObject::connect(&bridge, &qv71t::ui::DeviceBridge::messageRequested, &window,
                     [&](const QString& text) { QMessageBox::information(&window, QString(), text); });
    QObject::connect(&bridge, &qv71t::ui::DeviceBridge::questionRequested, &window,
                     [&](const QString& text, bool* answer) {
                         *answer = QMessageBox::question(&window, QString(), text, QMessageBox::Yes | QMessageBox::No,
                                                         QMessageBox::No) == QMessageBox::Yes;
                     }, Qt::DirectConnection);

    using qv71t::app::ExitStep;
    shell.exitSequence().setHook(ExitStep::HideMainWindow, [&window] { window.hide(); });
    // The device threads are stopped and joined before anything they use is freed.
    shell.exitSequence().setHook(ExitStep::StopDeviceThreads, [&session] { session.stop(); });
    shell.exitSequence().setHook(ExitStep::EndMainDialog, [] { QCoreApplication::quit(); });
    QObject::connect(&shell, &qv71t::app::AppShell::openRequested, &window, [&window] {
        window.show();
        window.raise();
        window.activateWindow();
    });
    // Closing the window is an exit command like any other.
    QApplication::setQuitOnLastWindowClosed(false);
    QObject::connect(&app, &QApplication::lastWindowClosed, &shell, [&shell] { shell.requestExit(); });

    session.start();

    // Whole-program tests end the configurator after a while.
    bool ok = false;
    const int exitAfterMs = qEnvironmentVariableIntValue("QV71T_EXIT_AFTER_MS", &ok);
    if (ok && exitAfterMs > 0) {
        QTimer::singleShot(exitAfterMs, &shell, [&shell] { shell.requestExit(); });
    }
    return QApplication::exec();
}
