// The configurator's keyboard on the user's session bus: other programs read
// whether a keyboard is there, which profile is active and whether the window
// holds unapplied edits, and switch the active profile, through the same
// keyboard work as the window's. The object at kObjectPath; the name
// (kServiceName) is the program's, taken once by the running copy.
#pragma once

#include "bus/keyboard_bus_state.h"
#include "bus/switch_call_queue.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <functional>

namespace qv71t::bus {

// The keyboard work behind the bus methods. Each runs `done` on the thread
// that called it, once, when the keyboard has answered (or never, once the
// keyboard work has ended: see KeyboardBus::endCalls).
struct KeyboardBusOperations {
    // `profile` is 0-2 (checked before the call).
    std::function<void(int profile, std::function<void(BusResult)> done)> setActiveProfile;
};

class KeyboardBus final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.qv71t.Keyboard1")
    Q_PROPERTY(uint ApiVersion READ apiVersion)
    Q_PROPERTY(bool Connected READ connected)
    Q_PROPERTY(int ActiveProfile READ activeProfile)
    Q_PROPERTY(QString Model READ model)
    Q_PROPERTY(bool PendingEdits READ pendingEdits)
public:
    KeyboardBus(QDBusConnection connection, KeyboardBusOperations operations,
                QObject* parent = nullptr);
    ~KeyboardBus() override;

    // Puts the object on the bus at kObjectPath; false with the reason in
    // `why` (no session bus, or the path taken).
    bool publish(QString& why);

    // The keyboard's state changed: the properties that differ are sent in
    // one PropertiesChanged signal.
    void update(const KeyboardBusState& state);

    // The keyboard work has ended (the program is ending): every call still
    // waiting, and every later one, is answered with Failed and `why`.
    void endCalls(const QString& why);

    [[nodiscard]] uint apiVersion() const { return kApiVersion; }
    [[nodiscard]] bool connected() const { return state_.connected; }
    [[nodiscard]] int activeProfile() const { return state_.activeProfile; }
    [[nodiscard]] QString model() const { return state_.model; }
    [[nodiscard]] bool pendingEdits() const { return state_.pendingEdits; }

public slots:
    // Makes `profile` (0-2) the keyboard's active profile. The window's
    // unapplied edits stay unapplied. Calls that come faster than the
    // keyboard switches are joined or refused with Busy (SwitchCallQueue).
    void SetActiveProfile(int profile);

private:
    QDBusConnection connection_;
    KeyboardBusOperations operations_;
    KeyboardBusState state_;
    SwitchCallQueue switchCalls_;
    bool published_ = false;
};

} // namespace qv71t::bus
