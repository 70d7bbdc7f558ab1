/*
 * Follows the focused window under GNOME Shell from two feeds that share one rate-limiting gate:
 * the reports a Shell extension sends to the program's bus object, and an X11 source that serves
 * while the extension is silent. connect() picks the extension's UUID from the Shell's version,
 * start() wires up both feeds, and a flag shared by their callbacks decides whether X11 reports
 * still pass. How the extension stands is not kept: support() and gap() ask the Shell anew, with a
 * blocking bus call.
 */
#include "focus/gnome_shell_source.h"

#include "focus/x11_focus_source.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QLoggingCategory>
#include <QStandardPaths>

namespace qv71t::focus {
namespace {

Q_LOGGING_CATEGORY(lcGnome, "qv71t.appprofiles.focus", QtInfoMsg)

constexpr char kShellPath[] = "/org/gnome/Shell";
constexpr char kExtensionsInterface[] = "org.gnome.Shell.Extensions";
// The calls block the calling thread, so this bounds how long a Shell that does not answer can
// hold it up: three seconds for each call.
constexpr int kCallTimeoutMs = 3000;
constexpr int kFirstModuleShell = 45; // extensions are ES modules from here on

// The Shell's extension states (js/misc/extensionUtils.js).
constexpr int kStateEnabled = 1;
constexpr int kStateDisabled = 2;
constexpr int kStateError = 3;
constexpr int kStateOutOfDate = 4;
constexpr int kStateInitialized = 6;

QDBusMessage extensionsCall(const char* method, const QString& uuid) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QString::fromLatin1(GnomeShellSource::kShellService), QString::fromLatin1(kShellPath),
        QString::fromLatin1(kExtensionsInterface), QString::fromLatin1(method));
    call << uuid;
    return call;
}

// Gives an empty string when the Shell does not answer in time; extensionUuidFor() then falls back
// to the ES module extension.
QString shellVersion(const QDBusConnection& connection) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QString::fromLatin1(GnomeShellSource::kShellService), QString::fromLatin1(kShellPath),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    call << QStringLiteral("org.gnome.Shell") << QStringLiteral("ShellVersion");
    const QDBusReply<QDBusVariant> reply = connection.call(call, QDBus::Block, kCallTimeoutMs);
    return reply.isValid() ? reply.value().variant().toString() : QString();
}

// GenericDataLocation covers the user's own data folder as well as the system's, so an extension
// installed either way counts.
bool installedInDataFolders(const QString& uuid) {
    return !QStandardPaths::locate(
                QStandardPaths::GenericDataLocation,
                QStringLiteral("gnome-shell/extensions/%1/metadata.json").arg(uuid))
                .isEmpty();
}

} // namespace

// Only a leading number below 45 selects the older extension: "43.9" gives 43 and the gnome43
// UUID, "45.1" gives 45 and the module's. Text without a leading number, the empty string
// included, fails toInt() and gets the module's UUID too.
QString GnomeShellSource::extensionUuidFor(const QString& version) {
    bool ok = false;
    const int major = version.section(QLatin1Char('.'), 0, 0).toInt(&ok);
    return ok && major < kFirstModuleShell
               ? QStringLiteral("qv71t-keyboard-focus-gnome43@qv71t.org")
               : QStringLiteral("qv71t-keyboard-focus@qv71t.org");
}

FocusGap GnomeShellSource::gapOf(const QVariantMap& info, bool installed) {
    if (info.isEmpty()) {
        // Known to the Shell only after a new login (a Wayland Shell cannot restart).
        return installed ? FocusGap::GnomeExtensionNeedsLogin : FocusGap::GnomeExtensionMissing;
    }
    bool ok = false;
    // Read as a double and cut to an int below, so the state may arrive as any numeric type. An
    // answer without a state leaves `ok` false and counts as a failed extension.
    const double state = info.value(QStringLiteral("state")).toDouble(&ok);
    if (!ok) {
        return FocusGap::GnomeExtensionFailed;
    }
    switch (static_cast<int>(state)) {
    case kStateEnabled:
        return FocusGap::None;
    case kStateDisabled:
    case kStateInitialized:
        return FocusGap::GnomeExtensionOff;
    case kStateError:
    case kStateOutOfDate:
        return FocusGap::GnomeExtensionFailed;
    // A state not listed here is judged like an extension the Shell does not know: by whether its
    // files are there.
    default:
        return installed ? FocusGap::GnomeExtensionNeedsLogin : FocusGap::GnomeExtensionMissing;
    }
}

bool GnomeShellSource::onBus(const QDBusConnection& bus) {
    QDBusConnectionInterface* daemon = bus.interface();
    return daemon != nullptr &&
           daemon->isServiceRegistered(QString::fromLatin1(kShellService)).value();
}

QString GnomeShellSource::extensionUuidOnBus(const QDBusConnection& bus) {
    return extensionUuidFor(shellVersion(bus));
}

FocusGap GnomeShellSource::queryGap(const QDBusConnection& bus, const QString& uuid) {
    const QDBusReply<QVariantMap> info =
        bus.call(extensionsCall("GetExtensionInfo", uuid), QDBus::Block, kCallTimeoutMs);
    // A failed call goes on as an empty map, so it ends as "needs login" or "missing", depending
    // on the files, and not as an error of its own.
    if (!info.isValid()) {
        qCDebug(lcGnome, "GNOME Shell did not tell the extension's state: %s",
                qPrintable(info.error().message()));
    }
    return gapOf(info.isValid() ? info.value() : QVariantMap(), installedInDataFolders(uuid));
}

std::unique_ptr<GnomeShellSource>
GnomeShellSource::connect(BusFocusReports& reports, SwitchClock& clock, FocusSupport xwayland) {
    if (!onBus(reports.connection())) {
        return nullptr;
    }
    return std::unique_ptr<GnomeShellSource>(
        new GnomeShellSource(reports, clock, extensionUuidOnBus(reports.connection()), xwayland));
}

// The gate's callback looks changed_ up at each delivery, because start() sets it only later;
// until then a delivery goes nowhere.
GnomeShellSource::GnomeShellSource(BusFocusReports& reports, SwitchClock& clock, QString uuid,
                                   FocusSupport xwayland)
    : reports_(reports), xwayland_(std::make_unique<X11FocusSource>(xwayland)),
      uuid_(std::move(uuid)), gate_(clock, [this](const FocusReport& report) {
          if (changed_) {
              changed_(report);
          }
      }) {}

GnomeShellSource::~GnomeShellSource() = default;

FocusSupport GnomeShellSource::support() const {
    return gap() == FocusGap::None ? FocusSupport::Full : xwayland_->support();
}

FocusGap GnomeShellSource::gap() const {
    return queryGap(reports_.connection(), uuid_);
}

// False both when the call fails and when the Shell answers no; only the log tells the two apart.
bool GnomeShellSource::enable() {
    const QDBusReply<bool> reply = reports_.connection().call(
        extensionsCall("EnableExtension", uuid_), QDBus::Block, kCallTimeoutMs);
    const bool enabled = reply.isValid() && reply.value();
    qCInfo(lcGnome, "enabling the GNOME Shell extension %s: %s", qPrintable(uuid_),
           enabled
               ? "done"
               : qPrintable(reply.isValid() ? QStringLiteral("refused") : reply.error().message()));
    return enabled;
}

bool GnomeShellSource::start(std::function<void(const FocusReport&)> changed) {
    changed_ = std::move(changed);
    // Reports count from whenever the extension is enabled, now or later.
    reports_.listen(QString::fromLatin1(kShellService), [this](const WindowReport& report) {
        const std::optional<settings::WindowClass> window = windowClassOfReport(report);
        if (!window) {
            qCDebug(lcGnome, "a focus report without a usable class is dropped");
            return;
        }
        if (!extensionReported_) {
            extensionReported_ = true;
            qCInfo(lcGnome, "the GNOME Shell extension reports: XWayland is no longer asked");
        }
        gate_.report(window);
    });
    const FocusGap now = gap();
    qCInfo(lcGnome, "GNOME Shell extension %s: %s", qPrintable(uuid_), focusGapName(now));
    // An extension that is already on silences XWayland at once, before its first report.
    // Otherwise X11 reports pass the check below until the listener above sets the flag.
    extensionReported_ = now == FocusGap::None; // it reports from the next focus change on
    // XWayland tells nothing of Wayland windows: only while the extension is silent.
    xwayland_->start([this](const FocusReport& report) {
        if (!extensionReported_) {
            gate_.report(report);
        }
    });
    // The result of the X11 start does not count: the bus listener is in place, so reports can
    // still come once the extension is enabled.
    return true;
}

} // namespace qv71t::focus
