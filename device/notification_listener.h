// Reads the keyboard's consumer-control interface and turns the codes the
// keyboard sends on its own into timers of the main window and tray icon changes.
// Tray icon changes go to the events in the order of the codes, so that the
// icon ends as the last code asks. stop() ends the listener and joins its thread.
#pragma once

#include "device/connection_state.h"
#include "device/device_events.h"
#include "device/device_thread.h"
#include "device/hid_device.h"

#include <cstdint>

namespace qv71t::device {

class NotificationListener {
public:
    static constexpr std::chrono::milliseconds kRetryInterval{1000};

    NotificationListener(HidBackend& backend, ConnectionState& state, DeviceEvents& events);
    ~NotificationListener();
    NotificationListener(const NotificationListener&) = delete;
    NotificationListener& operator=(const NotificationListener&) = delete;

    void start();
    void stop();

    // The dispatch table: 0x0401/0x0402/0x0403 are the keyboard's requests
    // (re-read the lighting, locked state, re-read everything),
    // 0x1811 shows tray icon 142, 0x1810 restores the connection icon, anything
    // else does nothing.
    void dispatch(std::uint16_t code);

private:
    void run();
    // One enumeration and, when the interface is found, listening until it goes;
    // false when the interfaces could not be listed.
    bool listenPass();
    void listen(const std::string& path);

    ConnectionState& state_;
    DeviceEvents& events_;
    HidDevice device_;
    DeviceThread thread_;
};

} // namespace qv71t::device
