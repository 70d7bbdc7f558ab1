// qv71t-keyboard: the desktop configurator.
#include "app/app_shell.h"
#include "app/configurator.h"
#include "app/desktop_keyboard_layout.h"
#include "app/session_bus_name.h"
#include "app/termination_signal.h"
#include "cli/doctor.h"
#include "cli/doctor_system_findings.h"
#include "focus/bus_focus_reports.h"
#include "focus/desktop_session.h"
#include "focus/focus_source_choice.h"
#include "focus/switch_clock.h"
#include "focus/x11_window_picker.h"
#include "platform/hid/hid_backend_factory.h"
#include "settings/autostart.h"
#include "settings/settings_store.h"
#include "ui/dialogs/access_help_dialog.h"
#include "ui/dialogs/desktop_seams.h"
#include "ui/main/app_profiles_part.h"
#include "ui/main/autostart_part.h"
#include "ui/main/composite_key_dialog.h"
#include "ui/main/language_part.h"
#include "ui/main/legends_part.h"
#include "ui/main/lighting_part.h"
#include "ui/main/message_box_prompt.h"
#include "ui/main/openrgb_part.h"
#include "ui/main/side_functions_part.h"
#include "ui/toolkit/skin_picture.h"
#include "ui/toolkit/tooltip_colours.h"

#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QMessageBox>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <cstdio>
#include <filesystem>

namespace {

// A broken installation: said on stderr and, where a user can see it, in a box.
void reportSkinError(const QString& error) {
    const QString text =
        QStringLiteral("The program's skin pictures could not be loaded:\n%1").arg(error);
    std::fprintf(stderr, "qv71t-keyboard: %s\n", qPrintable(text));
    // On the offscreen platform nobody could close the modal box, and the program would hang in
    // it.
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) {
        QMessageBox::critical(nullptr, QStringLiteral("QV71T RurarIZE Keyboard"), text);
    }
}

// The doctor's explanation of this machine, as `qv71tctl doctor` prints it, in
// the configurator's language (its commands as they are).
qv71t::ui::AccessExplanation explainAccessHere(const qv71t::settings::AppPaths& paths,
                                               const qv71t::settings::TextTable& texts) {
    const qv71t::cli::DoctorReport report = qv71t::cli::diagnose(
        qv71t::cli::readDoctorFindings(std::filesystem::path(paths.dataDir.toStdString()) /
                                       "70-qv71t-keyboard.rules"),
        texts.asLookup());
    qv71t::ui::AccessExplanation explanation{QString::fromStdString(report.text), {}};
    for (const std::string& command : report.commands) {
        explanation.commands << QString::fromStdString(command);
    }
    return explanation;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("QV71T RurarIZE Keyboard"));
    QApplication::setApplicationVersion(QStringLiteral(QV71T_VERSION)); // shown by the about box

    qv71t::app::AppShell shell(QCoreApplication::applicationFilePath(),
                               qv71t::app::instanceRuntimeDir(), qv71t::app::AppShell::openAppKey(),
                               qv71t::app::AppShell::openProfileStore());
    if (shell.start(QCoreApplication::arguments().mid(1)) ==
        qv71t::app::InstanceDecision::HandedOver) {
        return 0;
    }
    shell.initUserData(qv71t::settings::userDataHome());
    // The icon theme's icon when the program is installed, else the copy beside the data.
    QApplication::setDesktopFileName(QStringLiteral("org.qv71t.Keyboard"));
    // The copy beside the data is read as a skin picture: only a regular file.
    const QImage besideData =
        qv71t::ui::loadPictureFile(shell.paths().dataDir + QStringLiteral("qv71t-keyboard.png"));
    QApplication::setWindowIcon(
        QIcon::fromTheme(QStringLiteral("qv71t-keyboard"),
                         besideData.isNull() ? QIcon() : QIcon(QPixmap::fromImage(besideData))));

    qv71t::ui::useSkinTooltipColours();

    qv71t::ui::MessageBoxPrompt prompt(
        [&shell](std::string_view key) { return shell.texts().text(key); });
    qv71t::ui::CompositeKeyDialog keyDialog(shell.paths());
    qv71t::ui::LightingPart lightingPart; // the parts outlive the window they are part of
    qv71t::ui::SideFunctionsPart sideFunctionsPart(shell.paths());
    qv71t::ui::AutostartPart autostartPart(shell.texts(), qv71t::settings::userConfigHome(),
                                           shell.paths().exePath);
    qv71t::ui::QtTranslations qtTranslations;
    qv71t::ui::LanguagePart languagePart(shell.texts(), shell.appKey(), qtTranslations);
    qv71t::ui::LegendsPart legendsPart(shell.texts(), shell.appKey(),
                                       qv71t::app::desktopKeyboardLayout);
    // The OpenRGB server; a client's changes show on the lighting panel.
    qv71t::ui::OpenRgbPart openRgbPart(shell.texts(), shell.appKey(), [&lightingPart](int shown) {
        if (lightingPart.panel())
            lightingPart.panel()->refresh(shown);
    });
    // Profiles by application: the focused window as far as the desktop tells it.
    // KWin's script and GNOME Shell's extension report to the program's bus name.
    qv71t::app::SessionBusName busName;
    qv71t::focus::BusFocusReports focusReports(
        busName.connection(), QString::fromLatin1(qv71t::app::SessionBusName::kName),
        QString::fromLatin1(qv71t::app::SessionBusName::kRootPath) + QStringLiteral("/Focus"));
    const bool focusReportsOffered = busName.addObject(QStringLiteral("/Focus"), &focusReports);
    const qv71t::focus::SessionEnvironment session = qv71t::focus::currentSessionEnvironment();
    qv71t::focus::SteadySwitchClock focusReportClock;
    const std::unique_ptr<qv71t::focus::FocusSource> focusSource = qv71t::focus::chooseFocusSource(
        session, focusReportClock, focusReportsOffered ? &focusReports : nullptr);
    qv71t::focus::X11WindowPicker windowPicker(qv71t::focus::focusSupportOf(session));
    qv71t::focus::SteadySwitchClock switchClock;
    qv71t::ui::AppProfilesPart appProfilesPart(
        {shell.appKey(), shell.texts(), prompt, shell.paths().dataDir + QStringLiteral("Skins/"),
         *focusSource, windowPicker, switchClock,
         QFileInfo(QCoreApplication::applicationFilePath()).fileName()});
    // The "no access" note offers the doctor's explanation; one window at a time.
    qv71t::ui::DesktopClipboard clipboard;
    QPointer<qv71t::ui::AccessHelpDialog> accessHelp;
    const auto explainAccess = [&shell, &clipboard, &accessHelp] {
        if (accessHelp.isNull()) {
            accessHelp = new qv71t::ui::AccessHelpDialog(
                shell.texts(), explainAccessHere(shell.paths(), shell.texts()), clipboard);
            accessHelp->setAttribute(Qt::WA_DeleteOnClose);
        }
        accessHelp->show();
        accessHelp->raise();
        accessHelp->activateWindow();
    };
    qv71t::app::Configurator configurator(shell, qv71t::platform::makeHidBackend(), prompt,
                                          keyDialog, explainAccess);
    if (!configurator.skinLoaded()) {
        reportSkinError(configurator.skinError());
        return 3;
    }
    keyDialog.attach(configurator.window());
    if (QString error; !keyDialog.dialog()->checkPictures(&error)) {
        reportSkinError(error);
        return 3;
    }
    prompt.setParentWindow(&configurator.window());
    configurator.window().addPart(lightingPart);
    configurator.window().addPart(sideFunctionsPart);
    autostartPart.addToTray(configurator.tray());
    configurator.window().addPart(autostartPart); // after the side functions, whose menu it joins
    configurator.window().addPart(legendsPart);
    languagePart.addToTray(configurator.tray());
    configurator.window().addPart(languagePart);
    openRgbPart.addToTray(configurator.tray());
    configurator.window().addPart(openRgbPart);
    appProfilesPart.addToTray(configurator.tray());
    configurator.window().addPart(appProfilesPart);
    QObject::connect(&configurator.tray(), &qv71t::ui::CTrayIcon::aboutRequested,
                     &configurator.window(),
                     [&sideFunctionsPart] { sideFunctionsPart.showAbout(); });

    // Every way of ending runs the same orderly exit.
    QApplication::setQuitOnLastWindowClosed(false);
    qv71t::app::TerminationSignal termination;
    QObject::connect(&termination, &qv71t::app::TerminationSignal::terminationRequested, &shell,
                     &qv71t::app::AppShell::requestExit);
    QObject::connect(
        &app, &QGuiApplication::commitDataRequest, &shell, [&shell] { shell.requestExit(); },
        Qt::DirectConnection);

    configurator.start();

    // Whole-program tests end the configurator after a while.
    bool ok = false;
    const int exitAfterMs = qEnvironmentVariableIntValue("QV71T_EXIT_AFTER_MS", &ok);
    if (ok && exitAfterMs > 0) {
        QTimer::singleShot(exitAfterMs, &shell, [&shell] { shell.requestExit(); });
    }
    return QApplication::exec();
}
