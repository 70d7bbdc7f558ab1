// qv71t-keyboard: the desktop configurator.
#include "app/app_shell.h"
#include "settings/settings_store.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("QV71T RurarIZE Keyboard"));

    qv71t::app::AppShell shell(QCoreApplication::applicationFilePath(), qv71t::app::instanceRuntimeDir(),
                               qv71t::app::AppShell::openAppKey(), qv71t::app::AppShell::openProfileStore());
    if (shell.start(QCoreApplication::arguments().mid(1)) == qv71t::app::InstanceDecision::HandedOver) {
        return 0;
    }

    QWidget window;
    window.setWindowTitle(shell.texts().text(u"MAIN_CAPTION"));
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("QV71T RurarIZE Keyboard configurator"), &window));
    window.resize(480, 160);
    window.show();
    shell.initUserData(qv71t::app::userDataHome());

    using qv71t::app::ExitStep;
    shell.exitSequence().setHook(ExitStep::HideMainWindow, [&window] { window.hide(); });
    shell.exitSequence().setHook(ExitStep::EndMainDialog, [] { QCoreApplication::quit(); });
    QObject::connect(&shell, &qv71t::app::AppShell::openRequested, &window, [&window] {
        window.show();
        window.raise();
        window.activateWindow();
    });
    // Closing the window is an exit command like any other.
    QApplication::setQuitOnLastWindowClosed(false);
    QObject::connect(&app, &QApplication::lastWindowClosed, &shell, [&shell] { shell.requestExit(); });

    // Whole-program tests end the configurator after a while.
    bool ok = false;
    const int exitAfterMs = qEnvironmentVariableIntValue("QV71T_EXIT_AFTER_MS", &ok);
    if (ok && exitAfterMs > 0) {
        QTimer::singleShot(exitAfterMs, &shell, [&shell] { shell.requestExit(); });
    }
    return QApplication::exec();
}
