/*
 * Follows the active window by having KWin run a small script that calls back to the program's bus
 * object. load() writes the script to the runtime folder and registers it under a fixed plugin
 * name, start() listens for reports and then lets KWin run it, and the destructor unloads it and
 * deletes the file. Each report passes a check of its names and a rate-limiting gate before it
 * reaches the caller's callback.
 */
#include "focus/kwin_script_source.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDir>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QStandardPaths>

namespace qv71t::focus {
namespace {

Q_LOGGING_CATEGORY(lcKWin, "qv71t.appprofiles.focus", QtInfoMsg)

constexpr char kScriptingPath[] = "/Scripting";
constexpr char kScriptingInterface[] = "org.kde.kwin.Scripting";
constexpr int kCallTimeoutMs = 3000;

QDBusMessage scriptingCall(const char* method) {
    return QDBusMessage::createMethodCall(
        QString::fromLatin1(KWinScriptSource::kKWinService), QString::fromLatin1(kScriptingPath),
        QString::fromLatin1(kScriptingInterface), QString::fromLatin1(method));
}

// True only when KWin answered and said that it unloaded the script; a failed call and a plain
// "no" both give false.
bool unloadPlugin(const QDBusConnection& connection) {
    QDBusMessage call = scriptingCall("unloadScript");
    call << QString::fromLatin1(KWinScriptSource::kPluginName);
    const QDBusReply<bool> reply = connection.call(call, QDBus::Block, kCallTimeoutMs);
    return reply.isValid() && reply.value();
}

} // namespace

// One arg() call fills all three places, so a percent sign inside a value is not taken for another
// place. The script turns absent names into empty strings, which keeps the signal's four text
// arguments in their places, and it reports the window that is already active as soon as it runs.
QString KWinScriptSource::scriptText(const QString& service, const QString& path) {
    // KWin 5 names the window a "client", KWin 6 a "window"; either works.
    // The report's fourth field, the title, is sent empty: whoever holds the
    // bus name hears it, and Wayland keeps window titles from other programs.
    return QStringLiteral(
               R"js(// Tells the QV71T RurarIZE Keyboard configurator which window is active.
function report(window) {
    if (!window) {
        return; // KWin reports "no window" before every change
    }
    // The title stays here: it is not needed, and may be private.
    callDBus("%1", "%2", "%3", "WindowActivated",
             String(window.resourceClass || ""), String(window.resourceName || ""),
             String(window.desktopFileName || ""), "");
}
if (workspace.windowActivated) {
    workspace.windowActivated.connect(report);
    report(workspace.activeWindow);
} else {
    workspace.clientActivated.connect(report);
    report(workspace.activeClient);
}
)js")
        .arg(service, path, QString::fromLatin1(BusFocusReports::kInterface));
}

std::unique_ptr<KWinScriptSource> KWinScriptSource::load(BusFocusReports& reports,
                                                         SwitchClock& clock) {
    const QDBusConnection connection = reports.connection();
    QDBusConnectionInterface* bus = connection.interface();
    if (bus == nullptr || !bus->isServiceRegistered(QString::fromLatin1(kKWinService)).value()) {
        return nullptr;
    }
    // The script lives in the runtime folder (private to the user) while loaded.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // Without a runtime folder the script is not written elsewhere; the source is simply not
    // available.
    if (folder.isEmpty()) {
        return nullptr;
    }
    const QString path = QDir(folder).filePath(QStringLiteral("qv71t-keyboard-kwin-focus.js"));
    // QSaveFile writes to a temporary file and renames it in commit(), so KWin cannot find a
    // half-written script under this path. A failure before commit() leaves an earlier file as it
    // was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(scriptText(reports.serviceName(), reports.objectPath()).toUtf8()) < 0 ||
        !file.commit()) {
        qCWarning(lcKWin, "the KWin script cannot be written to %s", qPrintable(path));
        return nullptr;
    }
    // A copy that ended without unloading its script left it loaded.
    unloadPlugin(connection);
    QDBusMessage call = scriptingCall("loadScript");
    call << path << QString::fromLatin1(kPluginName);
    const QDBusReply<int> id = connection.call(call, QDBus::Block, kCallTimeoutMs);
    // A failed call and a negative id both mean that nothing was loaded. The file is deleted here
    // because no object exists yet whose destructor would do it.
    if (!id.isValid() || id.value() < 0) {
        qCWarning(lcKWin, "KWin did not load the focus script: %s",
                  qPrintable(id.isValid() ? QStringLiteral("id %1").arg(id.value())
                                          : id.error().message()));
        QFile::remove(path);
        return nullptr;
    }
    // The script is loaded but does not run yet: start() runs it once the listener is set.
    return std::unique_ptr<KWinScriptSource>(new KWinScriptSource(reports, clock, path));
}

KWinScriptSource::KWinScriptSource(BusFocusReports& reports, SwitchClock& clock, QString scriptPath)
    : reports_(reports), scriptPath_(std::move(scriptPath)),
      gate_(clock, [this](const FocusReport& report) {
          if (changed_) {
              changed_(report);
          }
      }) {}

// Makes a blocking call on the connection of reports_, which is held by reference and so must
// outlive this object.
KWinScriptSource::~KWinScriptSource() {
    unload();
}

bool KWinScriptSource::start(std::function<void(const FocusReport&)> changed) {
    changed_ = std::move(changed);
    // Listening comes before the script's start: its first report, for the window already active,
    // would otherwise find nobody to take it.
    reports_.listen(QString::fromLatin1(kKWinService), [this](const WindowReport& report) {
        const std::optional<settings::WindowClass> window = windowClassOfReport(report);
        if (!window) {
            qCDebug(lcKWin, "a focus report without a usable class is dropped");
            return;
        }
        gate_.report(window);
    });
    const QDBusMessage reply =
        reports_.connection().call(scriptingCall("start"), QDBus::Block, kCallTimeoutMs);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        qCWarning(lcKWin, "KWin did not start the focus script: %s",
                  qPrintable(reply.errorMessage()));
        // The script stays loaded and its file stays in place on this path too, until the
        // destructor runs unload().
        return false;
    }
    return true;
}

void KWinScriptSource::unload() {
    if (!unloadPlugin(reports_.connection())) {
        qCDebug(lcKWin, "KWin did not unload the focus script");
    }
    // The file goes even when KWin did not confirm the unloading, so that none is left in the
    // runtime folder.
    QFile::remove(scriptPath_);
}

} // namespace qv71t::focus
