/*
 * Carries out profile switches asked for over D-Bus and tells listeners which keyboard properties
 * changed. A valid SetActiveProfile call goes from the slot into switchCalls_, which runs
 * operations_.setActiveProfile and hands the result back to reply(). The state kept by update() is
 * both what the property getters return and what the next update is compared with. Change signals
 * go out only after publish() has succeeded, and endCalls() closes the queue for good.
 */
#include "bus/keyboard_bus.h"

#include <QDBusMessage>
#include <QLoggingCategory>
#include <QPointer>
#include <QVariantMap>

namespace qv71t::bus {

namespace {

// The calls other programs make ("qv71t.bus.info=true" shows them).
Q_LOGGING_CATEGORY(lcBus, "qv71t.bus", QtWarningMsg)

constexpr char kPropertiesInterface[] = "org.freedesktop.DBus.Properties";

// Sends the answer to `request` when its operation is done.
void reply(QDBusConnection connection, const QDBusMessage& request, const BusResult& result) {
    if (result.error == BusError::None) {
        // An empty method return tells the caller that the switch succeeded; result.message is not
        // sent in this case.
        connection.send(request.createReply());
    } else {
        connection.send(request.createErrorReply(busErrorName(result.error), result.message));
    }
}

} // namespace

QString busErrorName(BusError error) {
    const QString prefix = QStringLiteral("org.qv71t.Keyboard1.Error.");
    switch (error) {
    case BusError::None:
        return {};
    case BusError::NotConnected:
        return prefix + QStringLiteral("NotConnected");
    case BusError::Busy:
        return prefix + QStringLiteral("Busy");
    case BusError::InvalidArgument:
        return prefix + QStringLiteral("InvalidArgument");
    case BusError::Failed:
        return prefix + QStringLiteral("Failed");
    }
    // Reached only by a value outside the enumeration. The switch has no default case, so a
    // compiler can still warn when a new BusError is left out.
    return prefix + QStringLiteral("Failed");
}

KeyboardBus::KeyboardBus(QDBusConnection connection, KeyboardBusOperations operations,
                         QObject* parent)
    : QObject(parent), connection_(std::move(connection)), operations_(std::move(operations)),
      switchCalls_([this](int profile, std::function<void(BusResult)> done) {
          // Looked up at each start, not once at construction. Calling done before returning is
          // allowed here: the queue has already stored the running switch.
          if (!operations_.setActiveProfile) {
              done({BusError::NotConnected, QStringLiteral("no keyboard is connected")});
              return;
          }
          // The work may end after this object: its answer then goes nowhere.
          operations_.setActiveProfile(profile, [self = QPointer<KeyboardBus>(this),
                                                 done = std::move(done)](BusResult result) {
              if (self)
                  done(std::move(result));
          });
      }) {}

KeyboardBus::~KeyboardBus() {
    // Closing comes first, while connection_ and the queue still exist, so that waiting callers
    // get an error reply instead of running into their timeout.
    endCalls(QStringLiteral("the configurator is ending"));
    if (published_)
        connection_.unregisterObject(QString::fromLatin1(kObjectPath));
}

bool KeyboardBus::publish(QString& why) {
    if (!connection_.isConnected()) {
        why = QStringLiteral("no session bus: %1").arg(connection_.lastError().message());
        return false;
    }
    if (!connection_.registerObject(QString::fromLatin1(kObjectPath), this,
                                    QDBusConnection::ExportAllSlots |
                                        QDBusConnection::ExportAllProperties)) {
        why = QStringLiteral("the object %1 is taken on the session bus")
                  .arg(QString::fromLatin1(kObjectPath));
        return false;
    }
    // From here on update() sends signals and the destructor has an object to unregister; a failed
    // publish() leaves both off.
    published_ = true;
    return true;
}

// Compares field by field, so a state that moves only from profile 0 to 1 sends ActiveProfile
// alone, and an equal state sends nothing.
void KeyboardBus::update(const KeyboardBusState& state) {
    QVariantMap changed;
    if (state.connected != state_.connected)
        changed.insert(QStringLiteral("Connected"), state.connected);
    if (state.activeProfile != state_.activeProfile)
        changed.insert(QStringLiteral("ActiveProfile"), state.activeProfile);
    if (state.model != state_.model)
        changed.insert(QStringLiteral("Model"), state.model);
    if (state.pendingEdits != state_.pendingEdits)
        changed.insert(QStringLiteral("PendingEdits"), state.pendingEdits);
    // Stored before the early return, so changes made before publish() are still what a later
    // property read returns.
    state_ = state;
    if (changed.isEmpty() || !published_)
        return;
    QDBusMessage signal = QDBusMessage::createSignal(QString::fromLatin1(kObjectPath),
                                                     QString::fromLatin1(kPropertiesInterface),
                                                     QStringLiteral("PropertiesChanged"));
    // PropertiesChanged takes the interface, the new values and the names of invalidated
    // properties. That last list is empty because each changed property travels with its value.
    signal << QString::fromLatin1(kInterfaceName) << changed << QStringList();
    connection_.send(signal);
}

void KeyboardBus::endCalls(const QString& why) {
    switchCalls_.close({BusError::Failed, why});
}

void KeyboardBus::SetActiveProfile(int profile) {
    // message() is valid only while a D-Bus call is being delivered, so a direct C++ call ends
    // here.
    if (!calledFromDBus())
        return;
    const QDBusMessage request = message();
    qCInfo(lcBus, "SetActiveProfile(%d) from %s", profile, qUtf8Printable(request.service()));
    if (profile < 0 || profile > 2) {
        reply(connection_, request,
              {BusError::InvalidArgument,
               QStringLiteral("profile %1 does not exist (the keyboard has profiles 0, 1 and 2)")
                   .arg(profile)});
        return;
    }
    if (!state_.connected || !operations_.setActiveProfile) {
        reply(connection_, request,
              {BusError::NotConnected, QStringLiteral("no keyboard is connected")});
        return;
    }
    // Without this Qt would send an empty success reply as soon as the slot returns, before the
    // keyboard has switched.
    setDelayedReply(true);
    // Captures the connection and the request by value and not this object, since the answer may
    // come long after the slot has returned.
    switchCalls_.take(profile, [connection = connection_, request](const BusResult& result) {
        reply(connection, request, result);
    });
}

} // namespace qv71t::bus
