// The configurator's connection to the keyboard: the device graph of a
// KeyboardLink with both device threads, their events brought onto the
// user-interface thread by a DeviceBridge.
#pragma once

#include "common/text_lookup.h"
#include "device/keyboard_link.h"
#include "ui/main/device_bridge.h"

#include <memory>
#include <string>

namespace qv71t::ui {

class DeviceSession {
public:
    // Build it on the thread that runs the windows: the protocol refuses that
    // thread (CommandProtocol::refuseCallsFromThisThread).
    DeviceSession(std::unique_ptr<device::HidBackend> backend, TextLookup texts,
                  device::MonitorOptions options);
    ~DeviceSession(); // stops the threads if stop() was not called
    DeviceSession(const DeviceSession&) = delete;
    DeviceSession& operator=(const DeviceSession&) = delete;

    void start();
    // Stops and joins both threads; the bridge stops waiting for the UI first so
    // that the UI thread may call this.
    void stop();

    DeviceBridge& bridge() { return bridge_; }
    device::CommandProtocol& protocol() { return link_.protocol(); }
    device::ConnectionState& state() { return link_.state(); }
    // Why the backend does not use interfaces that are there ("" when it uses them).
    std::string interfaceRefusal() const { return link_.backend().refusal(); }

private:
    DeviceBridge bridge_; // before the link: its threads report to the bridge
    device::KeyboardLink link_;
};

} // namespace qv71t::ui
