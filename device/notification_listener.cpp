#include "device/notification_listener.h"

#include "device/interface_matching.h"

#include <cstdio>
#include <exception>

namespace qv71t::device {

NotificationListener::NotificationListener(HidBackend& backend, ConnectionState& state,
                                           DeviceEvents& events)
    : state_(state), events_(events), device_(backend), wait_(backend) {}

NotificationListener::~NotificationListener() {
    stop();
}

void NotificationListener::start() {
    if (!thread_.joinable()) {
        wait_.watchChanges();
        thread_ = std::thread([this] { run(); });
    }
}

void NotificationListener::stop() {
    wait_.requestStop();
    device_.close(); // ends a read that waits without a timeout
    if (thread_.joinable()) {
        thread_.join();
    }
    joinIconThreads(false);
}

void NotificationListener::run() {
    while (!wait_.stopRequested()) {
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
        wait_.waitFor(kRetryInterval);
    }
}

bool NotificationListener::listenPass() {
    if (!device_.enumeratePaths()) {
        return false;
    }
    while (auto path = device_.nextPath()) {
        if (wait_.stopRequested() || !pathNamesKeyboard(*path)) {
            continue;
        }
        if (!device_.open(*path, true, false, true, false)) {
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
    while (!wait_.stopRequested()) {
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
        events_.startTimer(TIMER_LIGHTING_REREAD);
        break;
    case 0x0402:
        events_.startTimer(TIMER_FIXED_MODE);
        break;
    case 0x0403:
        events_.startTimer(TIMER_FULL_REREAD);
        break;
    case 0x1811:
        changeTrayIcon(TRAY_ICON_NOTICE);
        break;
    case 0x1810:
        changeTrayIcon(state_.connectionIcon.load());
        break;
    default:
        break;
    }
}

void NotificationListener::changeTrayIcon(int icon) {
    joinIconThreads(true);
    auto done = std::make_shared<std::atomic<bool>>(false);
    const std::uint64_t ticket = nextIconTicket_++;
    std::thread thread([this, icon, done, ticket] {
        // Wait while earlier changes run; the turns follow the order of the codes.
        while (servingIconTicket_.load() != ticket) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        events_.setTrayIcon(icon);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ++servingIconTicket_;
        *done = true;
    });
    std::scoped_lock lock(iconThreadsMutex_);
    iconThreads_.push_back(IconThread{std::move(thread), std::move(done)});
}

void NotificationListener::waitForIconChanges() {
    joinIconThreads(false);
}

void NotificationListener::joinIconThreads(bool onlyFinished) {
    std::vector<IconThread> joining;
    {
        std::scoped_lock lock(iconThreadsMutex_);
        for (auto it = iconThreads_.begin(); it != iconThreads_.end();) {
            if (!onlyFinished || it->done->load()) {
                joining.push_back(std::move(*it));
                it = iconThreads_.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (IconThread& t : joining) {
        t.thread.join();
    }
}

} // namespace qv71t::device
