/*
 * Lists hidraw nodes as path strings, opens them for timed transfers and reports when nodes come
 * or go. enumeratePaths builds each path from the markers of the device and its node; the other
 * calls take the node back out with nodeOf, and isPresent also compares the vendor and product in
 * it with the device now behind the node. An open connection works on a non-blocking descriptor: a
 * transfer is tried first, and only EAGAIN leads to a wait, which ends on readiness, the deadline
 * or the cancel signal. Reads and writes have separate mutexes, so one of each can run at the same
 * time.
 */
#include "platform/hid/hidraw_backend.h"

#include "device/hid_descriptor.h"
#include "device/hid_path.h"
#include "platform/hid/exclusive_lock.h"
#include "platform/hid/fd_wait.h"
#include "platform/hid/hidraw_nodes.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <libudev.h>
#include <linux/hidraw.h>
#include <memory>
#include <mutex>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv71t::platform {
namespace {

using device::TransferResult;

constexpr std::string_view kPathPrefix = "hid#";
// Four times the 64 reports that a reader's queue can hold, so a full queue is emptied with room
// to spare while the loop stays bounded.
constexpr int kDiscardBudgetReports = 256;

// One deleter for the four udev handle types; the pointer type picks the overload. Each call drops
// one reference, so a UdevPtr must hold a reference of its own, never a borrowed parent device.
struct UdevDeleter {
    void operator()(udev* u) const { udev_unref(u); }
    void operator()(udev_device* d) const { udev_device_unref(d); }
    void operator()(udev_enumerate* e) const { udev_enumerate_unref(e); }
    void operator()(udev_monitor* m) const { udev_monitor_unref(m); }
};
template <typename T> using UdevPtr = std::unique_ptr<T, UdevDeleter>;

// What udev tells about a node without opening it. interfaceNumber stays empty for a device that
// has no USB interface above it.
struct NodeIdentity {
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    std::optional<std::uint32_t> interfaceNumber;
    std::string hidSyspath;
};

// HID_ID is "bus:vendor:product" in hexadecimal, e.g. "0003:00000C45:00007903".
std::optional<NodeIdentity> identityOf(udev_device* hidraw) {
    // A parent belongs to the child device and is released with it, so neither hid nor
    // usbInterface below is wrapped in a UdevPtr. Strings from udev are borrowed too, which is why
    // the syspath is copied.
    udev_device* hid = udev_device_get_parent_with_subsystem_devtype(hidraw, "hid", nullptr);
    if (hid == nullptr) {
        return std::nullopt;
    }
    const char* hidId = udev_device_get_property_value(hid, "HID_ID");
    unsigned bus = 0;
    unsigned vendor = 0;
    unsigned product = 0;
    // All three fields must parse. The example above gives vendor 0x0C45 and product 0x7903, which
    // the casts below narrow to 16 bits.
    if (hidId == nullptr || std::sscanf(hidId, "%x:%x:%x", &bus, &vendor, &product) != 3) {
        return std::nullopt;
    }
    NodeIdentity identity;
    identity.vendorId = static_cast<std::uint16_t>(vendor);
    identity.productId = static_cast<std::uint16_t>(product);
    identity.hidSyspath = udev_device_get_syspath(hid);
    udev_device* usbInterface =
        udev_device_get_parent_with_subsystem_devtype(hidraw, "usb", "usb_interface");
    if (usbInterface != nullptr) {
        if (const char* number = udev_device_get_sysattr_value(usbInterface, "bInterfaceNumber")) {
            identity.interfaceNumber = device::hexNumberAt(number);
        }
    }
    return identity;
}

// The udev device of a device node, by the node's device number.
UdevPtr<udev_device> deviceOfNode(udev* context, const std::string& node) {
    struct stat nodeInfo {};
    if (context == nullptr || ::stat(node.c_str(), &nodeInfo) != 0 || !S_ISCHR(nodeInfo.st_mode)) {
        return nullptr;
    }
    // st_rdev is the device that the node stands for; st_dev would be the file system that holds
    // the node.
    return UdevPtr<udev_device>{udev_device_new_from_devnum(context, 'c', nodeInfo.st_rdev)};
}

// Reads until the stream ends, without relying on a stated size. A file that cannot be opened
// gives an empty vector, not an error.
std::vector<std::uint8_t> readFileBytes(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
}

// One open node. info_ and prependReportId_ are fixed at construction and need no lock; the
// mutexes keep reads apart from reads and writes apart from writes. No method takes both mutexes,
// so there is no lock order to keep.
class HidrawConnection final : public device::HidConnection {
public:
    HidrawConnection(UniqueFd fd, device::HidInterfaceInfo info, bool prependReportId)
        : fd_(std::move(fd)), info_(std::move(info)), prependReportId_(prependReportId) {}

    device::HidInterfaceInfo info() const override { return info_; }

    TransferResult write(std::span<const std::uint8_t> report, int timeoutMs) override {
        std::scoped_lock lock(writeMutex_);
        // Counted from the moment the mutex is held. The remaining time is worked out anew for
        // each wait: with 100 ms given and 30 spent, the next wait gets at most 70.
        const Deadline deadline(timeoutMs);
        for (;;) {
            // Checked before each attempt, so a cancelled connection sends nothing more even if
            // the node could take it.
            if (cancel_.raised()) {
                return TransferResult::Cancelled;
            }
            // hidraw takes the report id byte first (0 when the device uses none) and
            // writes a whole report or nothing.
            const ssize_t n = ::write(fd_.get(), report.data(), report.size());
            if (n >= 0) {
                return static_cast<std::size_t>(n) == report.size() ? TransferResult::Ok
                                                                    : TransferResult::Failed;
            }
            if (errno == EINTR) {
                continue;
            }
            if (errno != EAGAIN) {
                return errno == ENODEV || errno == EIO || errno == EPIPE ? TransferResult::Gone
                                                                         : TransferResult::Failed;
            }
            // Comes after the attempt, so a timeout of 0 still tries once and then returns without
            // waiting.
            if (deadline.passed()) {
                return TransferResult::TimedOut;
            }
            // Ok only means that trying again is worthwhile; the loop goes back to write(), which
            // may meet EAGAIN once more.
            if (const auto result = wait(true, deadline.pollTimeout());
                result != TransferResult::Ok) {
                return result;
            }
        }
    }

    TransferResult read(std::span<std::uint8_t> buffer, std::size_t& received,
                        int timeoutMs) override {
        // Cleared before anything can fail, so every result but Ok leaves the caller with a count
        // of 0.
        received = 0;
        std::scoped_lock lock(readMutex_);
        const Deadline deadline(timeoutMs);
        for (;;) {
            if (cancel_.raised()) {
                return TransferResult::Cancelled;
            }
            // The report lands here first, not in the caller's buffer, because deliver may have to
            // shift it by one byte. One read() returns one report, so nothing has to be split or
            // joined.
            std::array<std::uint8_t, 4097> report{};
            const ssize_t n = ::read(fd_.get(), report.data(), report.size());
            if (n > 0) {
                received = deliver(
                    std::span<const std::uint8_t>(report.data(), static_cast<std::size_t>(n)),
                    buffer);
                return TransferResult::Ok;
            }
            // An end of file is taken as a lost device, like ENODEV and EIO below.
            if (n == 0) {
                return TransferResult::Gone;
            }
            if (errno == EINTR) {
                continue;
            }
            if (errno != EAGAIN) {
                return errno == ENODEV || errno == EIO ? TransferResult::Gone
                                                       : TransferResult::Failed;
            }
            // poll() may call the node ready when no report is there for us
            // (a spurious wake-up): the deadline still holds.
            if (deadline.passed()) {
                return TransferResult::TimedOut;
            }
            if (const auto result = wait(false, deadline.pollTimeout());
                result != TransferResult::Ok) {
                return result;
            }
        }
    }

    // Takes neither mutex, so another thread can call it while a transfer holds one and waits. The
    // signal stays raised: later reads and writes on this connection return Cancelled.
    void cancel() override { cancel_.raise(); }

    // flock() on the node's own descriptor: every program of every user that
    // may open the node can take it, and it ends with the descriptor.
    device::LockResult lockExclusive(int timeoutMs) override {
        return lockDescriptor(fd_.get(), cancel_, timeoutMs);
    }
    void unlockExclusive() override { unlockDescriptor(fd_.get()); }

    void discardPendingInput() override {
        // Shares the mutex with read(), so it waits for a running read to end and does not take
        // reports from under it.
        std::scoped_lock lock(readMutex_);
        std::array<std::uint8_t, 4097> report{};
        // The kernel keeps at most 64 reports per reader; a device that sends
        // faster than we drop them must not hold us here.
        for (int i = 0;
             i<kDiscardBudgetReports&& ::read(fd_.get(), report.data(), report.size())> 0; ++i) {
        }
    }

private:
    TransferResult wait(bool forWrite, int timeoutMs) {
        return waitForTransfer(fd_.get(), forWrite, cancel_, timeoutMs);
    }

    // Copies a report to the caller, with a 0 id byte in front where the device sends none, and
    // returns the bytes filled. A 64-byte report fills a 65-byte buffer whole; a 64-byte buffer
    // gets the 0 and the first 63 bytes, and the rest is dropped. An empty buffer gets nothing and
    // gives 0.
    std::size_t deliver(std::span<const std::uint8_t> report,
                        std::span<std::uint8_t> buffer) const {
        std::size_t at = 0;
        if (prependReportId_ && !buffer.empty()) {
            buffer[at++] = 0;
        }
        const std::size_t n = std::min(report.size(), buffer.size() - at);
        std::copy_n(report.begin(), n, buffer.begin() + static_cast<std::ptrdiff_t>(at));
        return at + n;
    }

    UniqueFd fd_;
    const device::HidInterfaceInfo info_;
    const bool prependReportId_;
    // Shared by read, write and lockExclusive, so one cancel() reaches a wait in any of them.
    Signal cancel_;
    std::mutex writeMutex_;
    std::mutex readMutex_;
};

class UdevWatcher final : public device::HidChangeWatcher {
public:
    UdevWatcher(UdevPtr<udev> context, UdevPtr<udev_monitor> monitor)
        : context_(std::move(context)), monitor_(std::move(monitor)) {}

    // True says only that something changed, not what: the events are thrown away, and a caller
    // has to enumerate again to learn more. A timeout, an interrupt and a failed wait all give
    // false.
    bool waitForChange(int timeoutMs) override {
        if (waitForFd(udev_monitor_get_fd(monitor_.get()), false, interrupt_, timeoutMs) !=
            WaitResult::Ready) {
            return false;
        }
        // Empties the queue so that a burst of events counts as one change; an event left behind
        // would keep the descriptor readable and end the next wait at once.
        while (UdevPtr<udev_device> event{udev_monitor_receive_device(monitor_.get())}) {
        }
        return true;
    }

    void interrupt() override { interrupt_.raise(); }

private:
    // Declared before the monitor and so destroyed after it: members go in reverse order.
    UdevPtr<udev> context_;
    UdevPtr<udev_monitor> monitor_;
    Signal interrupt_;
};

} // namespace

// Returns what follows the second '#': "hid#vid_0c45&pid_7903#/dev/hidraw3" gives "/dev/hidraw3".
// The search starts behind the prefix, whose own '#' would otherwise be found first.
std::string HidrawBackend::nodeOf(const std::string& path) {
    if (path.rfind(kPathPrefix, 0) != 0) {
        return {};
    }
    const std::size_t markersEnd = path.find('#', kPathPrefix.size());
    return markersEnd == std::string::npos ? std::string{} : path.substr(markersEnd + 1);
}

std::optional<std::vector<std::string>> HidrawBackend::enumeratePaths() {
    UdevPtr<udev> context{udev_new()};
    if (!context) {
        // Nothing at all means that udev failed; a system without hidraw nodes gives an empty list
        // instead.
        return std::nullopt;
    }
    UdevPtr<udev_enumerate> enumerate{udev_enumerate_new(context.get())};
    if (!enumerate || udev_enumerate_add_match_subsystem(enumerate.get(), "hidraw") < 0 ||
        udev_enumerate_scan_devices(enumerate.get()) < 0) {
        return std::nullopt;
    }
    std::vector<std::pair<std::string, std::vector<std::string>>> nodes; // syspath, paths
    udev_list_entry* entry = nullptr;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumerate.get())) {
        UdevPtr<udev_device> hidraw{
            udev_device_new_from_syspath(context.get(), udev_list_entry_get_name(entry))};
        const char* node = hidraw ? udev_device_get_devnode(hidraw.get()) : nullptr;
        // A device can vanish between the scan and this lookup; it is left out and the others are
        // still listed.
        if (node == nullptr) {
            continue;
        }
        const auto identity = identityOf(hidraw.get());
        if (!identity) {
            continue;
        }
        // The descriptor from sysfs needs no access to the node itself.
        const auto descriptor = device::parseReportDescriptor(
            readFileBytes(identity->hidSyspath + "/report_descriptor"));
        // A descriptor that cannot be parsed counts as one collection, so the node stays in the
        // list, without a collection marker.
        const std::size_t collections =
            descriptor.descriptor ? descriptor.descriptor->collections.size() : 1;
        device::InterfaceMarkers markers{
            identity->vendorId, identity->productId, identity->interfaceNumber, {}};
        std::vector<std::string> paths;
        if (collections <= 1) {
            paths.push_back(std::string(kPathPrefix) + device::formatInterfaceMarkers(markers) +
                            "#" + node);
        } else {
            // Collections are numbered from 1, and numbers above 0xFF are not listed. The paths of
            // one node differ only in this marker and all lead to the same device node.
            for (std::size_t c = 1; c <= collections && c <= 0xFF; ++c) {
                markers.collection = static_cast<std::uint32_t>(c);
                paths.push_back(std::string(kPathPrefix) + device::formatInterfaceMarkers(markers) +
                                "#" + node);
            }
        }
        nodes.emplace_back(udev_list_entry_get_name(entry), std::move(paths));
    }
    // Orders nodes by syspath as text, so the result does not hang on the order of the scan. The
    // paths of a node move together and keep their collection order.
    std::sort(nodes.begin(), nodes.end());
    std::vector<std::string> result;
    for (auto& node : nodes) {
        result.insert(result.end(), node.second.begin(), node.second.end());
    }
    return result;
}

std::unique_ptr<device::HidConnection> HidrawBackend::open(const std::string& path,
                                                           const device::OpenMode& mode) {
    const std::string node = nodeOf(path);
    if (node.empty()) {
        return nullptr;
    }
    // Stays read-write when the mode asks for both directions, and also when it asks for neither.
    int access = O_RDWR;
    if (mode.read && !mode.write) {
        access = O_RDONLY;
    } else if (!mode.read && mode.write) {
        access = O_WRONLY;
    }
    // The connection's transfers depend on O_NONBLOCK: without it read() and write() could block
    // in the kernel, where neither the deadline nor the cancel signal is looked at.
    UniqueFd fd(::open(node.c_str(), access | O_NONBLOCK | O_CLOEXEC));
    if (!fd.valid()) {
        return nullptr;
    }
    hidraw_devinfo rawInfo{};
    int descriptorSize = 0;
    // The size is checked against the fixed array in hidraw_report_descriptor, since it later
    // decides how many bytes are copied out of that array.
    if (::ioctl(fd.get(), HIDIOCGRAWINFO, &rawInfo) < 0 ||
        ::ioctl(fd.get(), HIDIOCGRDESCSIZE, &descriptorSize) < 0 || descriptorSize < 0 ||
        descriptorSize > HID_MAX_DESCRIPTOR_SIZE) {
        return nullptr;
    }
    hidraw_report_descriptor descriptor{};
    // HIDIOCGRDESC reads this field to learn how many bytes to hand over, so it must be set before
    // the call.
    descriptor.size = static_cast<std::uint32_t>(descriptorSize);
    if (::ioctl(fd.get(), HIDIOCGRDESC, &descriptor) < 0) {
        return nullptr;
    }
    device::HidInterfaceInfo info;
    // The kernel struct holds signed 16-bit ids; the cast gives an id of 0x8000 or above its
    // unsigned value back.
    info.vendorId = static_cast<std::uint16_t>(rawInfo.vendor);
    info.productId = static_cast<std::uint16_t>(rawInfo.product);
    info.reportDescriptor.assign(descriptor.value, descriptor.value + descriptor.size);
    // The release number lives on the USB device, found through the node just opened.
    UdevPtr<udev> context{udev_new()};
    const UdevPtr<udev_device> hidraw = deviceOfNode(context.get(), node);
    udev_device* usb =
        hidraw ? udev_device_get_parent_with_subsystem_devtype(hidraw.get(), "usb", "usb_device")
               : nullptr;
    // A device without a USB parent, or without this attribute, keeps the default version; text
    // that is no hexadecimal number gives 0.
    if (const char* bcd = usb ? udev_device_get_sysattr_value(usb, "bcdDevice") : nullptr) {
        info.version = static_cast<std::uint16_t>(device::hexNumberAt(bcd).value_or(0));
    }
    const auto parsed = device::parseReportDescriptor(info.reportDescriptor);
    // Only a descriptor that was parsed and declares no report ids turns the extra byte on; with
    // an unparsed one, reports are passed on as they come.
    const bool prependReportId = parsed.descriptor && !parsed.descriptor->usesReportIds;
    return std::make_unique<HidrawConnection>(std::move(fd), std::move(info), prependReportId);
}

bool HidrawBackend::isPresent(const std::string& path) {
    const std::string node = nodeOf(path);
    if (node.empty()) {
        return false;
    }
    // Node numbers are reused: make sure the node still belongs to the same keyboard.
    UdevPtr<udev> context{udev_new()};
    const UdevPtr<udev_device> hidraw = deviceOfNode(context.get(), node);
    const auto identity = hidraw ? identityOf(hidraw.get()) : std::nullopt;
    if (!identity) {
        return false;
    }
    // If the keyboard was /dev/hidraw3 and another device has that number now, its ids differ and
    // the old path counts as gone. Only vendor and product are compared.
    return device::hexNumberAfter(path, device::kVendorMarker) == identity->vendorId &&
           device::hexNumberAfter(path, device::kProductMarker) == identity->productId;
}

device::InterfaceAccess HidrawBackend::checkAccess(const std::string& path) {
    const std::string node = nodeOf(path);
    if (node.empty()) {
        return device::InterfaceAccess::Gone;
    }
    return accessOfNode(node);
}

std::unique_ptr<device::HidChangeWatcher> HidrawBackend::watchChanges() {
    UdevPtr<udev> context{udev_new()};
    if (!context) {
        return nullptr;
    }
    // "udev" selects events sent after udev has handled the device, when its rules have been
    // applied to the node; "kernel" events come earlier.
    UdevPtr<udev_monitor> monitor{udev_monitor_new_from_netlink(context.get(), "udev")};
    if (!monitor ||
        udev_monitor_filter_add_match_subsystem_devtype(monitor.get(), "hidraw", nullptr) < 0 ||
        udev_monitor_enable_receiving(monitor.get()) < 0) {
        return nullptr;
    }
    return std::make_unique<UdevWatcher>(std::move(context), std::move(monitor));
}

} // namespace qv71t::platform
