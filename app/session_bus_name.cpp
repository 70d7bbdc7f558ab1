/*
 * Takes the session bus name once, in the constructor, and keeps the outcome in owned_, which
 * addObject and the destructor test before they touch the bus.
 */
#include "app/session_bus_name.h"

#include "focus/desktop_session.h"

#include <QDBusConnectionInterface>
#include <QLoggingCategory>

namespace qv71t::app {
namespace {

Q_LOGGING_CATEGORY(lcBus, "qv71t.app.bus", QtInfoMsg)

} // namespace

SessionBusName::SessionBusName() : connection_(focus::sessionBusIfAdvertised()) {
    // interface() is dereferenced below, so a null one ends here too, with owned_ still at its
    // initial false.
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
    // An error reply carries no usable value, so validity is tested first.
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
    // No separator is inserted, so subPath must bring its own slash: "/Focus" gives
    // "/org/qv71t/Keyboard/Focus". Slots not marked Q_SCRIPTABLE stay unreachable from the bus.
    return owned_ && connection_.registerObject(QString::fromLatin1(kRootPath) + subPath, object,
                                                QDBusConnection::ExportScriptableSlots);
}

} // namespace qv71t::app
