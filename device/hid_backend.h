// The seam between HidDevice and the places HID interfaces come from: the
// system's hidraw nodes, the virtual HID sockets, or an in-process simulator.
//
// Methods added later must have default implementations so that every backend
// keeps building.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace qv71t::device {

// What the OS tells about one interface, before its descriptor is parsed.
struct HidInterfaceInfo {
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    std::uint16_t version = 0;
    std::vector<std::uint8_t> reportDescriptor;
};

enum class TransferResult {
    Ok,
    TimedOut,  // nothing moved within the timeout
    Cancelled, // cancel() was called while waiting
    Gone,      // the device went away (hang-up, no such device, closed connection)
    Failed,    // any other error
};

// The outcome of taking a keyboard's exclusive lock.
enum class LockResult {
    Locked,      // held until unlockExclusive() or until the connection ends
    Busy,        // another connection held it for the whole wait
    Cancelled,   // cancel() was called while waiting
    Unsupported, // this kind of interface has no such lock
    Failed,      // any other error
};

struct OpenMode {
    bool read = true;
    bool write = true;
    bool overlapped = true;
    bool exclusive = false;
};

// One open interface. read/write may block; cancel() may be called from any
// thread and makes a waiting or later transfer return Cancelled until the
// connection is destroyed.
class HidConnection {
public:
    virtual ~HidConnection() = default;

    virtual HidInterfaceInfo info() const = 0;
    // `report` starts with the report id byte.
    virtual TransferResult write(std::span<const std::uint8_t> report, int timeoutMs) = 0;
    // A negative timeout waits without limit. `received` is the report's byte count.
    virtual TransferResult read(std::span<std::uint8_t> buffer, std::size_t& received,
                                int timeoutMs) = 0;
    virtual void cancel() = 0;
    // Drops input reports that are already waiting, without blocking.
    virtual void discardPendingInput() = 0;
    // The keyboard's one exclusive lock, shared by every process of every user
    // that can open the interface: programs that talk to the keyboard take
    // turns with it, since a reply may reach every open connection. Waits up
    // to timeoutMs (0: one try). Ends with the connection at the latest.
    virtual LockResult lockExclusive(int /*timeoutMs*/) { return LockResult::Unsupported; }
    virtual void unlockExclusive() {}
};

// Wakes a waiting thread when interfaces arrive or leave (udev events, changes
// of the virtual HID folder). Both calls are safe from any thread.
class HidChangeWatcher {
public:
    virtual ~HidChangeWatcher() = default;
    // Waits up to timeoutMs for a change; true when one was seen (several
    // changes may be folded into one wake-up). Returns false at once after interrupt().
    virtual bool waitForChange(int timeoutMs) = 0;
    // Makes the current and every later waitForChange return at once.
    virtual void interrupt() = 0;
};

// Whether this user may open an interface for reading and writing.
enum class InterfaceAccess {
    Granted,
    Denied,  // the interface is there, but the system refuses this user
    Gone,    // no such interface
    Unknown, // the backend cannot tell
};

class HidBackend {
public:
    virtual ~HidBackend() = default;

    // Paths of all present interfaces, in a stable order; nullopt when listing failed.
    // Every path carries "vid_XXXX", "pid_XXXX" and, where they apply, "&mi_XX" and "&colXX".
    virtual std::optional<std::vector<std::string>> enumeratePaths() = 0;
    // nullptr when the interface cannot be opened with that mode.
    virtual std::unique_ptr<HidConnection> open(const std::string& path, const OpenMode& mode) = 0;
    // The presence check: does the interface still exist? Never opens it for I/O.
    virtual bool isPresent(const std::string& path) = 0;
    // Tries whether the interface can be opened, without keeping it open.
    virtual InterfaceAccess checkAccess(const std::string& /*path*/) {
        return InterfaceAccess::Unknown;
    }
    // A watcher for arrivals and removals; nullptr when the backend has none, in
    // which case callers poll.
    virtual std::unique_ptr<HidChangeWatcher> watchChanges() { return nullptr; }
    // Why interfaces that may be there are not used, such as a folder or socket
    // that another user could have planted (one line); "" when nothing is
    // refused. Safe from any thread.
    virtual std::string refusal() const { return {}; }
};

} // namespace qv71t::device
