// What the configurator shows of the keyboard on the session bus, and what an
// operation asked for over the bus comes back with. Plain values: the bus
// object diffs them, the configurator fills them.
#pragma once

#include <QString>

namespace qv71t::bus {

// The well-known name, the object and the interface (the desktop entry's
// application id). The interface only ever grows; ApiVersion counts its versions.
inline constexpr char kServiceName[] = "org.qv71t.Keyboard";
inline constexpr char kObjectPath[] = "/org/qv71t/Keyboard";
inline constexpr char kInterfaceName[] = "org.qv71t.Keyboard1";
inline constexpr unsigned kApiVersion = 1;

struct KeyboardBusState {
    bool connected = false;
    int activeProfile = -1; // 0-2, or -1 while unknown
    QString model;          // empty while no keyboard is connected
    bool pendingEdits = false;

    friend bool operator==(const KeyboardBusState&, const KeyboardBusState&) = default;
};

// How an operation ended; every value but None is a named error on the bus
// (org.qv71t.Keyboard1.Error.<name>) with `message`.
enum class BusError { None, NotConnected, Busy, InvalidArgument, Failed };

struct BusResult {
    BusError error = BusError::None;
    QString message;
};

// The bus error name of `error` ("" for None).
QString busErrorName(BusError error);

} // namespace qv71t::bus
