// What the device threads tell the rest of the program. The configurator
// delivers each call on its user-interface thread; the command-line tool and
// tests implement only what they need (every call defaults to nothing).
//
// Calls come from the connection monitor thread and the notification
// listener's threads.
#pragma once

namespace qv71t::device {

// Tray icon resources.
inline constexpr int TRAY_ICON_CONNECTED = 141;
inline constexpr int TRAY_ICON_DISCONNECTED = 128;
inline constexpr int TRAY_ICON_NOTICE = 142;

// What the keyboard asks of the main window through its notifications.
enum class KeyboardRequest {
    RereadLighting,   // code 0x0401: the lighting changed on the keyboard
    LockedState,      // code 0x0402: the keyboard entered its locked (fixed) mode
    RereadEverything, // code 0x0403: read the whole configuration again, as after a reconnection
};

class DeviceEvents {
public:
    virtual ~DeviceEvents() = default;

    // The keyboard is (again) present: re-read its whole configuration. The
    // monitor waits until this returns. After stop has been requested the
    // implementation must not wait for a thread that is joining the monitor.
    virtual void profileSync() {}
    // The keyboard has gone: close the editing dialogs. The monitor waits.
    virtual void deviceLost() {}
    // The keyboard has gone: the cached active profile is unknown again (-1).
    virtual void forgetActiveProfile() {}
    virtual void hideMainWindow() {}
    // Posted: show the main window (first connection of a run not started with "/Start").
    virtual void openRequested() {}
    virtual void setTrayIcon(int /*iconId*/) {}
    // Posted: the window handles the request on its own thread.
    virtual void keyboardRequest(KeyboardRequest /*request*/) {}
};

} // namespace qv71t::device
