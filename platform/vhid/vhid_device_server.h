// The device side of the virtual HID transport: serves one or more interfaces
// as Unix stream sockets in a folder.
//
// Each interface is a socket file "<folder>/<fileName>" (the name must end in
// ".sock"). A host that connects first gets the interface's hello line, then
// frames both ways. Frames from hosts go to the frame handler, which runs on
// the server's I/O thread; replies and notifications are queued with sendTo()
// and broadcast() from any thread and written by that thread.
//
// While the device is present the socket files exist; setPresent(false)
// removes them and closes every connection, setPresent(true) creates them
// again. A socket file is bound under a temporary name and renamed into place
// only once it listens, so a host never finds a file it cannot connect to.
#pragma once

#include "platform/vhid/vhid_wire.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qv71t::platform::vhid {

using ConnectionId = std::uint64_t;

struct InterfaceSpec {
    std::string fileName; // e.g. "qv71t-command.sock"
    HelloInfo hello;
};

class DeviceServer {
public:
    // interfaceIndex is the index into the specs given to the constructor.
    using FrameHandler = std::function<void(std::size_t interfaceIndex, ConnectionId from,
                                            std::vector<std::uint8_t> report)>;

    DeviceServer(std::filesystem::path folder, std::vector<InterfaceSpec> interfaces,
                 FrameHandler onFrame);
    ~DeviceServer(); // stop()
    DeviceServer(const DeviceServer&) = delete;
    DeviceServer& operator=(const DeviceServer&) = delete;

    // Creates the socket files when `present` and starts the I/O thread. Fails
    // (nothing left behind) when a socket cannot be created, e.g. the folder is
    // missing, the path is too long, or another live server owns the name.
    bool start(bool present, std::string* error = nullptr);
    // Joins the I/O thread, closes every connection and removes the socket files.
    void stop();

    // Both take effect on the I/O thread shortly after; they never block, so
    // they may be called from listeners that hold other locks.
    void setPresent(bool present);
    // The report reaches the connection `delay` later, if it is still open.
    void sendTo(ConnectionId to, std::vector<std::uint8_t> report,
                std::chrono::milliseconds delay = std::chrono::milliseconds{0});
    // The report reaches every connection of the interface that is open `delay` later.
    void broadcast(std::size_t interfaceIndex, std::vector<std::uint8_t> report,
                   std::chrono::milliseconds delay = std::chrono::milliseconds{0});

    // Waits until everything requested before the call has been carried out
    // (presence changes done, due reports written). Not from the I/O thread.
    void flush();

    std::filesystem::path socketPath(std::size_t interfaceIndex) const;
    std::size_t connectionCount() const { return connectionCount_.load(); }
    // The last error met on the I/O thread (e.g. a failed re-creation), or "".
    std::string lastError() const;

private:
    class Loop;
    std::unique_ptr<Loop> loop_;
    std::atomic<std::size_t> connectionCount_{0};
};

} // namespace qv71t::platform::vhid
