#include "device/notification_listener.h"

#include "device/interface_matching.h"

#include <cstdio>
#include <exception>

namespace qv71t::device {

NotificationListener::NotificationListener(HidBackend& backend, ConnectionState& state,
                                           DeviceEvents& events)
    : state_(state), events_(events), device_(backend), thread_(backend) {}

NotificationListener::~NotificationListener() {
    stop();
}

void NotificationListener::start() {
    thread_.start([this] { run(); });
}

void NotificationListener::stop() {
    thread_.stop([this] { device_.close(); }); // ends a read that waits without a timeout
}

void NotificationListener::run() {
    while (!thread_.stopRequested()) {
        // Nothing a device sends may end this thread unseen: a failure of one
        // pass is reported and the next pass starts after the usual pause.
        try {
            if (!listenPass()) {
                return;
            }
        } catch (const std::exception& error) {
            device_.close();
            device_.freePaths();
            std::fprintf(stderr, "qv71t: notification listener: %s; trying again\n", error.what());
        }
        thread_.wait().waitFor(kRetryInterval);
    }
}

bool NotificationListener::listenPass() {
    if (!device_.enumeratePaths()) {
        return false;
    }
    while (auto path = device_.nextPath()) {
        if (thread_.stopRequested() || !pathNamesKeyboard(*path)) {
            continue;
        }
        if (!device_.open(*path, device::OpenMode{.write = false})) {
            continue;
        }
        if (!isKeyboardIdPair(device_.vendorId(), device_.productId()) ||
            !isNotificationCollection(device_.usagePage(), device_.usage())) {
            device_.close();
            continue;
        }
        listen(*path);
        break;
    }
    device_.freePaths();
    return true;
}

void NotificationListener::listen(const std::string&) {
    std::vector<std::uint8_t> report(
        std::max<std::size_t>(device_.reportLength(ReportType::Input), 1));
    // stop() sets the flag before it closes the device: either the check sees it,
    // or the close cancels the read below.
    while (!thread_.stopRequested()) {
        std::size_t received = 0;
        if (!device_.read(report, &received, -1)) {
            break; // unplugged or stopped
        }
        if (!device_.unpackReport(std::span<const std::uint8_t>(report).first(received),
                                  ReportType::Input)) {
            continue;
        }
        for (const HidDataItem& item : device_.dataItems(ReportType::Input)) {
            if (item.isButtonData) {
                if (item.isDataSet && !item.usages.empty()) {
                    dispatch(item.usages[0]);
                }
                break;
            }
        }
    }
    device_.close();
}

void NotificationListener::dispatch(std::uint16_t code) {
    switch (code) {
    case 0x0401:
        events_.keyboardRequest(KeyboardRequest::RereadLighting);
        break;
    case 0x0402:
        events_.keyboardRequest(KeyboardRequest::LockedState);
        break;
    case 0x0403:
        events_.keyboardRequest(KeyboardRequest::RereadEverything);
        break;
    // The events deliver icon changes in the order they are given (the
    // configurator's bridge queues them onto the user-interface thread), so the
    // listener never waits for the tray.
    case 0x1811:
        events_.setTrayIcon(TRAY_ICON_NOTICE);
        break;
    case 0x1810:
        events_.setTrayIcon(state_.connectionIcon.load());
        break;
    default:
        break;
    }
}

} // namespace qv71t::device
