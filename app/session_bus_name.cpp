#include "app/session_bus_name.h"

#include <QDBusConnectionInterface>
#include <QFileInfo>
#include <QLoggingCategory>

namespace qv71t::app {
namespace {

Q_LOGGING_CATEGORY(lcBus, "qv71t.app.bus", QtInfoMsg)

} // namespace

namespace {

// Whether a session bus can be found without starting one: its address, or
// the user bus of the runtime folder. (With neither, libdbus would try to
// autolaunch a bus through X11.)
bool sessionBusAdvertised() {
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
        return true;
    }
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus"));
}

QDBusConnection sessionBusIfAny() {
    return sessionBusAdvertised() ? QDBusConnection::sessionBus()
                                  : QDBusConnection(QStringLiteral("qv71t-no-session-bus"));
}

} // namespace

SessionBusName::SessionBusName() : connection_(sessionBusIfAny()) {
    if (!connection_.isConnected() || connection_.interface() == nullptr) {
        qCInfo(lcBus, "no session bus: %s", qPrintable(connection_.lastError().message()));
        return;
    }
    // The running copy is the only one that gets here; a name held by some
    // other program is left to it.
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply =
        connection_.interface()->registerService(QString::fromLatin1(kName),
                                                 QDBusConnectionInterface::DontQueueService,
                                                 QDBusConnectionInterface::DontAllowReplacement);
    owned_ = reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered;
    if (owned_) {
        qCInfo(lcBus, "session bus name %s taken", kName);
    } else {
        qCWarning(lcBus, "the session bus name %s is held by another program", kName);
    }
}

SessionBusName::~SessionBusName() {
    if (owned_) {
        connection_.unregisterService(QString::fromLatin1(kName));
    }
}

bool SessionBusName::addObject(const QString& subPath, QObject* object) {
    return owned_ && connection_.registerObject(QString::fromLatin1(kRootPath) + subPath, object,
                                                QDBusConnection::ExportScriptableSlots);
}

} // namespace qv71t::app
