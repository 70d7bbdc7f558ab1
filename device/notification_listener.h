// Reads the keyboard's consumer-control interface and turns the codes the
// keyboard sends on its own into timers of the main window and tray icon changes.
//
// Each tray icon change runs on a short-lived thread of its own; those threads
// take turns (one change at a time) in the order of the codes, so that the icon
// ends as the last code asks. stop() ends the listener and joins every
// thread it started.
#pragma once

#include "device/connection_state.h"
#include "device/device_events.h"
#include "device/hid_device.h"
#include "device/interruptible_wait.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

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

    // The dispatch table: 0x0401/0x0402/0x0403 start timers 1051/1053/1054,
    // 0x1811 shows tray icon 142, 0x1810 restores the connection icon, anything
    // else does nothing.
    void dispatch(std::uint16_t code);
    // Waits until every tray icon change started so far has run (for tests).
    void waitForIconChanges();

private:
    struct IconThread {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };

    void run();
    // One enumeration and, when the interface is found, listening until it goes;
    // false when the interfaces could not be listed.
    bool listenPass();
    void listen(const std::string& path);
    void changeTrayIcon(int icon);
    void joinIconThreads(bool onlyFinished);

    ConnectionState& state_;
    DeviceEvents& events_;
    HidDevice device_;
    InterruptibleWait wait_;
    std::thread thread_;

    // Tickets of the tray icon changes: a change runs when its ticket is served.
    std::atomic<std::uint64_t> nextIconTicket_{0};
    std::atomic<std::uint64_t> servingIconTicket_{0};
    std::mutex iconThreadsMutex_;
    std::vector<IconThread> iconThreads_;
};

} // namespace qv71t::device
