// The device graph of one program: the HID backend, the command device and its
// protocol, the connection state, the connection monitor and the notification
// listener, built and torn down in the one order that is safe (the threads stop
// before anything they use goes). The configurator runs both threads; the
// command-line tool and tests run single steps of the monitor instead.
#pragma once

#include "common/text_lookup.h"
#include "common/user_prompt.h"
#include "device/command_protocol.h"
#include "device/connection_monitor.h"
#include "device/connection_state.h"
#include "device/device_events.h"
#include "device/hid_backend.h"
#include "device/hid_device.h"
#include "device/notification_listener.h"

#include <memory>

namespace qv71t::device {

class KeyboardLink {
public:
    // `events` and `prompt` must outlive the link.
    KeyboardLink(std::unique_ptr<HidBackend> backend, DeviceEvents& events, UserPrompt& prompt,
                 TextLookup texts, MonitorOptions options = {});
    ~KeyboardLink(); // stops the threads if stop() was not called
    KeyboardLink(const KeyboardLink&) = delete;
    KeyboardLink& operator=(const KeyboardLink&) = delete;

    // The listener starts first, then the monitor, so that no notification of
    // a fresh connection is missed.
    void start();
    // Stops and joins the monitor, then the listener, and closes the command device.
    void stop();

    HidBackend& backend() { return *backend_; }
    const HidBackend& backend() const { return *backend_; }
    HidDevice& commandDevice() { return commandDevice_; }
    const HidDevice& commandDevice() const { return commandDevice_; }
    CommandProtocol& protocol() { return protocol_; }
    ConnectionState& state() { return state_; }
    const ConnectionState& state() const { return state_; }
    ConnectionMonitor& monitor() { return monitor_; }
    NotificationListener& listener() { return listener_; }

private:
    std::unique_ptr<HidBackend> backend_;
    ConnectionState state_;
    HidDevice commandDevice_;
    CommandProtocol protocol_;
    ConnectionMonitor monitor_;
    NotificationListener listener_;
};

} // namespace qv71t::device
