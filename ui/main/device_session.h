// The configurator's connection to the keyboard: the HID backend, the command
// device and protocol, and the two device threads, with their events brought
// onto the user-interface thread by a DeviceBridge.
#pragma once

#include "common/text_lookup.h"
#include "device/command_protocol.h"
#include "device/connection_monitor.h"
#include "device/connection_state.h"
#include "device/hid_backend.h"
#include "device/hid_device.h"
#include "device/notification_listener.h"
#include "ui/main/device_bridge.h"

#include <memory>
#include <string>

namespace qv71t::ui {

class DeviceSession {
public:
    DeviceSession(std::unique_ptr<device::HidBackend> backend, TextLookup texts,
                  device::MonitorOptions options);
    ~DeviceSession(); // stops the threads if stop() was not called
    DeviceSession(const DeviceSession&) = delete;
    DeviceSession& operator=(const DeviceSession&) = delete;

    // The listener starts first, then the monitor.
    void start();
    // Stops and joins both threads; the bridge stops waiting for the UI first so
    // that the UI thread may call this.
    void stop();

    DeviceBridge& bridge() { return bridge_; }
    device::CommandProtocol& protocol() { return protocol_; }
    device::ConnectionState& state() { return state_; }
    // Why the backend does not use interfaces that are there ("" when it uses them).
    std::string interfaceRefusal() const { return backend_->refusal(); }

private:
    std::unique_ptr<device::HidBackend> backend_;
    device::ConnectionState state_;
    device::HidDevice commandDevice_;
    device::CommandProtocol protocol_;
    DeviceBridge bridge_;
    device::ConnectionMonitor monitor_;
    device::NotificationListener listener_;
};

} // namespace qv71t::ui
