// The configurator's own name on the session bus, "org.qv71t.Keyboard": what
// desktop scripts and tools talk to. Taken once by the running copy; each
// service of the program adds its object under /org/qv71t/Keyboard.
#pragma once

#include "bus/keyboard_bus_state.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>

namespace qv71t::app {

class SessionBusName {
public:
    static constexpr const char* kName = bus::kServiceName;
    static constexpr const char* kRootPath = bus::kObjectPath;

    // Connects to the session bus (when there is one) and asks for the name.
    SessionBusName();
    ~SessionBusName();
    SessionBusName(const SessionBusName&) = delete;
    SessionBusName& operator=(const SessionBusName&) = delete;

    // Whether the bus is there and the name is ours.
    [[nodiscard]] bool owned() const { return owned_; }
    [[nodiscard]] QDBusConnection connection() const { return connection_; }
    // Offers `object`'s scriptable slots at kRootPath + `subPath` ("/Focus");
    // false when the name is not ours or the path is taken.
    bool addObject(const QString& subPath, QObject* object);

private:
    QDBusConnection connection_;
    bool owned_ = false;
};

} // namespace qv71t::app
