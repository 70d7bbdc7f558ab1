// Finds the keyboard's command interface, keeps the command device open while
// the keyboard is present, notices when it goes, and reports each change.
//
// start() runs the monitor on its own thread: a probe pass, then a loop that
// checks presence every 100 ms while connected and scans every 1000 ms while
// not (a scan also runs at once when the backend reports new interfaces).
// stop() ends and joins the thread. The command-line tool calls scan() itself
// and needs no thread.
#pragma once

#include "common/text_lookup.h"
#include "common/user_prompt.h"
#include "device/command_protocol.h"
#include "device/connection_state.h"
#include "device/device_events.h"
#include "device/device_thread.h"
#include "device/hid_device.h"
#include "device/interruptible_wait.h"

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

namespace qv71t::device {

struct MonitorOptions {
    bool startedWithStart =
        false; // "/Start": stay in the tray, never open the window automatically
};

class ConnectionMonitor {
public:
    static constexpr std::chrono::milliseconds kPresenceInterval{100};
    static constexpr std::chrono::milliseconds kScanInterval{1000};
    static constexpr std::chrono::milliseconds kStartDelay{10};

    // Every reference must outlive the monitor. `commandDevice` is the device
    // `protocol` talks through; the monitor is the only one that opens and closes it.
    ConnectionMonitor(HidBackend& backend, HidDevice& commandDevice, CommandProtocol& protocol,
                      ConnectionState& state, DeviceEvents& events, UserPrompt& prompt,
                      TextLookup texts, MonitorOptions options = {});
    ~ConnectionMonitor();
    ConnectionMonitor(const ConnectionMonitor&) = delete;
    ConnectionMonitor& operator=(const ConnectionMonitor&) = delete;

    void start();
    // Asks the thread to stop, cuts short a command in flight and joins the thread.
    void stop();

    // Single steps (the thread is made of these; the command-line tool uses them
    // directly). Each returns false when the interface list could not be read.
    bool probe();
    bool scan(); // connects to the first matching keyboard; reports the change
    void checkPresence();

    // The connection-change handler; 0 or 1. Runs on the monitor's thread (or the
    // caller's when no thread is running).
    int onConnectionChanged(int newState);

    int reportedState() const { return reportedState_.load(); }
    bool stateChangeInProgress() const { return stateChangeInProgress_.load(); }
    bool autoOpenDone() const { return autoOpenDone_.load(); }
    void setAutoOpenDone() { autoOpenDone_ = true; }
    std::string connectedPath() const;

private:
    void run();
    bool openIfCommandInterface(const std::string& path);
    void setTrayIcon(int icon);

    HidBackend& backend_;
    HidDevice& device_;
    CommandProtocol& protocol_;
    ConnectionState& state_;
    DeviceEvents& events_;
    UserPrompt& prompt_;
    TextLookup texts_;
    const MonitorOptions options_;

    std::atomic<int> reportedState_{0};
    std::atomic<bool> stateChangeInProgress_{false};
    std::atomic<bool> autoOpenDone_{false};
    bool firstScanDone_ = false; // monitor thread only

    mutable std::mutex pathMutex_;
    std::string connectedPath_;

    DeviceThread thread_;
};

} // namespace qv71t::device
