#include "device/connection_monitor.h"

#include "device/device_info.h"
#include "device/interface_matching.h"

#include <array>
#include <cstdio>
#include <exception>

namespace qv71t::device {

ConnectionMonitor::ConnectionMonitor(HidBackend& backend, HidDevice& commandDevice,
                                     CommandProtocol& protocol, ConnectionState& state,
                                     DeviceEvents& events, UserPrompt& prompt, TextLookup texts,
                                     MonitorOptions options)
    : backend_(backend), device_(commandDevice), protocol_(protocol), state_(state),
      events_(events), prompt_(prompt), texts_(std::move(texts)), options_(options),
      autoOpenDone_(options.startedWithStart), thread_(backend) {}

// Stopping here matters because DeviceThread's own destructor passes no interrupt: an exchange in
// flight would then hold up the join until it ended by itself.
ConnectionMonitor::~ConnectionMonitor() {
    stop();
}

void ConnectionMonitor::start() {
    thread_.start([this] { run(); });
}

void ConnectionMonitor::stop() {
    // An exchange in flight (e.g. the default matrix read of a connection)
    // returns at once when its device closes.
    thread_.stop([this] { device_.close(); });
}

std::string ConnectionMonitor::connectedPath() const {
    std::scoped_lock lock(pathMutex_);
    return connectedPath_;
}

void ConnectionMonitor::run() {
    if (options_.startedWithStart) {
        thread_.wait().waitFor(kStartDelay);
    }
    // Nothing a device sends may end this thread unseen: a failed step is
    // reported and tried again after the usual pause.
    const auto guarded = [](const char* step, auto&& work) {
        // An exception counts as true, like success, so the thread carries on; false is left to
        // mean that the interface list could not be read, which ends run().
        try {
            return work();
        } catch (const std::exception& error) {
            std::fprintf(stderr, "qv71t: connection monitor (%s): %s; trying again\n", step,
                         error.what());
            return true;
        }
    };
    if (!guarded("probe", [this] { return probe(); })) {
        return;
    }
    while (!thread_.stopRequested()) {
        if (state_.deviceConnected.load() != 0) {
            guarded("presence check", [this] {
                checkPresence();
                return true;
            });
        } else if (!guarded("scan", [this] { return scan(); })) {
            return;
        }
        // The pause is chosen after the step, so a scan that has just connected is followed by 100
        // ms, not 1000 ms.
        thread_.wait().waitFor(state_.deviceConnected.load() != 0 ? kPresenceInterval
                                                                  : kScanInterval);
    }
}

// On true the device stays open and the caller must close it; on false it is closed again. The
// path test comes first, so interfaces that do not name the keyboard are not opened at all.
bool ConnectionMonitor::openIfCommandInterface(const std::string& path) {
    if (!pathNamesKeyboard(path)) {
        return false;
    }
    if (!device_.open(path)) {
        return false;
    }
    if (!isKeyboardIdPair(device_.vendorId(), device_.productId()) ||
        !isCommandCollection(device_.usagePage(), device_.usage())) {
        device_.close();
        return false;
    }
    return true;
}

// Exchanges one information block and discards it, then ends disconnected with the device closed;
// the lasting connection is left to scan().
bool ConnectionMonitor::probe() {
    if (!device_.enumeratePaths()) {
        return false;
    }
    while (auto path = device_.nextPath()) {
        if (thread_.stopRequested()) {
            break;
        }
        if (openIfCommandInterface(*path)) {
            state_.deviceConnected = 1;
            std::array<std::uint8_t, kDeviceInfoBytes> ignored{};
            protocol_.readDeviceInfo(ignored);
            device_.close();
            break;
        }
    }
    device_.freePaths();
    state_.deviceConnected = 0;
    return true;
}

bool ConnectionMonitor::scan() {
    if (!device_.enumeratePaths()) {
        return false;
    }
    // A keyboard whose interfaces the system shows but refuses this user is
    // not "no keyboard": the user needs to hear how to get access instead.
    bool keyboardDenied = false;
    bool keyboardOpenable = false;
    while (auto path = device_.nextPath()) {
        if (thread_.stopRequested()) {
            break;
        }
        if (!openIfCommandInterface(*path)) {
            if (pathNamesKeyboard(*path)) {
                // Other interfaces of the same keyboard land here too. One that can be opened
                // outweighs refused ones: Denied for one path and Granted for another leaves
                // keyboardAccessDenied false.
                const InterfaceAccess access = backend_.checkAccess(*path);
                keyboardDenied = keyboardDenied || access == InterfaceAccess::Denied;
                keyboardOpenable = keyboardOpenable || access == InterfaceAccess::Granted;
            }
        } else {
            if (thread_.stopRequested()) { // stop() may have closed the device before this open
                device_.close();
                break;
            }
            // The model sizes and the path are stored before deviceConnected becomes 1, so a
            // thread that sees the flag set finds them filled in.
            const KeyboardModel model = keyboardModel(device_.vendorId(), device_.productId());
            state_.keyCount = model.keyCount;
            state_.matrixLayerBytes = model.matrixLayerBytes;
            {
                std::scoped_lock lock(pathMutex_);
                connectedPath_ = *path;
            }
            state_.deviceConnected = 1;
            onConnectionChanged(1);
            break;
        }
    }
    state_.keyboardAccessDenied =
        state_.deviceConnected.load() == 0 && keyboardDenied && !keyboardOpenable;
    // If the first scan connected, this call repeats state 1 and returns early. If it found
    // nothing, the automatic opening is used up, so a keyboard plugged in later does not bring up
    // the window.
    if (!firstScanDone_) {
        firstScanDone_ = true;
        onConnectionChanged(state_.deviceConnected.load());
        if (state_.deviceConnected.load() == 0) {
            autoOpenDone_ = true;
        }
    }
    device_.freePaths();
    return true;
}

void ConnectionMonitor::checkPresence() {
    if (state_.deviceConnected.load() == 0) {
        return;
    }
    // A connection that found its device gone stays dead even when the
    // device is back under the same path (replugged between two checks).
    if (backend_.isPresent(connectedPath()) && !device_.connectionLost()) {
        return;
    }
    state_.deviceConnected = 0;
    // A command still waiting on the gone keyboard fails now rather than after its timeouts.
    device_.close();
    onConnectionChanged(0);
}

void ConnectionMonitor::setTrayIcon(int icon) {
    state_.connectionIcon = icon;
    events_.setTrayIcon(icon);
}

int ConnectionMonitor::onConnectionChanged(int newState) {
    stateChangeInProgress_ = true;
    if (newState == reportedState_.load()) {
        stateChangeInProgress_ = false;
        return 0;
    }
    if (newState == 1) {
        state_.markDefaultMatrixUnread();
        bool matrixRead = false;
        {
            // One turn for the connection's reads, ended before the window is
            // told: its sync takes turns of its own on another thread.
            const CommandProtocol::Turn turn = protocol_.takeTurn();
            std::array<std::uint8_t, kDefaultMatrixBytes> matrix{};
            matrixRead = protocol_.readDefaultMatrix(matrix) == STATUS_OK;
            if (matrixRead) {
                state_.setDefaultMatrix(matrix);
            }
            DeviceInfo info;
            if (protocol_.readDeviceInfo(info.bytes) == STATUS_OK) {
                state_.macroCapacity = info.macroCapacity();
            }
        }
        if (!matrixRead) {
            const std::string key = "MAIN_DEFAULT_MATRIX_PROMPT";
            prompt_.inform(UserMessage{key, texts_ ? texts_(key) : key, false});
        }
        events_.profileSync();
        setTrayIcon(TRAY_ICON_CONNECTED);
    } else {
        state_.markDefaultMatrixUnread();
        events_.deviceLost();
        events_.forgetActiveProfile();
        events_.hideMainWindow();
        setTrayIcon(TRAY_ICON_DISCONNECTED);
    }
    reportedState_ = newState;
    if (!autoOpenDone_.load()) {
        if (newState == 1) {
            events_.openRequested();
        }
        autoOpenDone_ = true;
    }
    stateChangeInProgress_ = false;
    return 0;
}

} // namespace qv71t::device
