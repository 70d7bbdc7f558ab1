/*
 * Makes a simulated keyboard appear as hidraw nodes in a umockdev device tree, next to a decoy
 * device that has no keyboard behind it. A client's write goes to the simulated keyboard, and the
 * reply, like the keyboard's own notifications, is delivered to the node's current clients. A read
 * that finds no report is parked until one arrives or the node's pump thread ends it with EAGAIN.
 * One mutex per node guards its clients and late reports, since several threads touch them.
 * Unplugging raises a node's generation, which fails the old clients but lets later ones in.
 */
#include "tests/hidraw/emulated_keyboard_tree.h"

#include "sim/sim_interfaces.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <linux/hidraw.h>
#include <map>
#include <mutex>
#include <optional>
#include <sys/ioctl.h>
#include <thread>
#include <umockdev.h>

namespace qv71t::testing {
namespace {

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<std::uint8_t>;

// How long a read waits for a report before it answers EAGAIN. The emulated
// node is a plain file, which poll() always finds ready, so this hold is what
// keeps an idle reader from spinning.
constexpr std::chrono::milliseconds kReadHold{10};

// The IDs of the decoy device. Its node offers the same command descriptor as the simulated
// keyboard does, but a write to it gets no reply.
constexpr std::uint16_t kCrossedVendor = 0x320F;
constexpr std::uint16_t kCrossedProduct = 0x7903;

// Goes both into the tree's text and into the node that answers the descriptor ioctls, so a
// program gets the same bytes either way.
Bytes bootKeyboardDescriptor() {
    return {0x05, 0x01, 0x09, 0x06, 0xA1, 0x01,             // generic desktop, keyboard
            0x05, 0x07, 0x19, 0xE0, 0x29, 0xE7, 0x15, 0x00, // modifiers
            0x25, 0x01, 0x75, 0x01, 0x95, 0x08, 0x81, 0x02, 0x95,
            0x01, 0x75, 0x08, 0x81, 0x01,                   // reserved byte
            0x95, 0x05, 0x75, 0x01, 0x05, 0x08, 0x19, 0x01, // LEDs
            0x29, 0x05, 0x91, 0x02, 0x95, 0x01, 0x75, 0x03, 0x91,
            0x01, 0x95, 0x06, 0x75, 0x08, 0x15, 0x00, 0x25, 0x65, // six key codes
            0x05, 0x07, 0x19, 0x00, 0x29, 0x65, 0x81, 0x00, 0xC0};
}

// Two digits for each byte, with the leading zero kept, so the text can be split back into bytes:
// 0x05, 0xA1 gives "05A1". The buffer has room for the two digits and the closing zero.
std::string hexOf(const Bytes& bytes) {
    std::string text;
    char pair[3];
    for (std::uint8_t b : bytes) {
        std::snprintf(pair, sizeof pair, "%02X", b);
        text += pair;
    }
    return text;
}

// Pads to four digits, so 0x0100 becomes "0100". The callers pass 16-bit values, which do not need
// more.
std::string hex4(unsigned value) {
    char text[8];
    std::snprintf(text, sizeof text, "%04X", value);
    return text;
}

} // namespace

// One hidraw node: its identity and descriptor, its clients, and the reports
// waiting for them. Handlers run on umockdev's worker thread; reports also
// arrive from the simulated keyboard's threads and the node's own pump thread.
class EmulatedNode {
public:
    EmulatedNode(UMockdevTestbed* testbed, std::string devnode, std::uint16_t vendor,
                 std::uint16_t product, Bytes descriptor, sim::SimKeyboard* keyboard)
        : devnode_(std::move(devnode)), vendor_(vendor), product_(product),
          descriptor_(std::move(descriptor)), keyboard_(keyboard) {
        handler_ = umockdev_ioctl_base_new();
        // The signals are connected before the handler is attached to the node, so there is no
        // moment at which a client could come and find no callback.
        connect("client-connected", reinterpret_cast<GCallback>(&EmulatedNode::onConnected));
        connect("client-vanished", reinterpret_cast<GCallback>(&EmulatedNode::onVanished));
        connect("handle-ioctl", reinterpret_cast<GCallback>(&EmulatedNode::onIoctl));
        connect("handle-read", reinterpret_cast<GCallback>(&EmulatedNode::onRead));
        connect("handle-write", reinterpret_cast<GCallback>(&EmulatedNode::onWrite));
        GError* error = nullptr;
        if (!umockdev_testbed_attach_ioctl(testbed, devnode_.c_str(), handler_, &error)) {
            std::fprintf(stderr, "cannot attach the ioctl handler of %s: %s\n", devnode_.c_str(),
                         error != nullptr ? error->message : "?");
            g_clear_error(&error);
        }
        // Started last, when the members that pump() uses are all set up.
        pump_ = std::thread([this] { pump(); });
    }

    ~EmulatedNode() {
        {
            // The flag is set under the lock, so the pump cannot check it, miss the notification
            // and then go to sleep.
            std::scoped_lock lock(mutex_);
            stopping_ = true;
            wake_.notify_all();
        }
        // Joined without the lock, because the pump must take the mutex again to come out of its
        // wait.
        pump_.join();
        // The testbed (and with it umockdev's worker) is gone by now.
        std::scoped_lock lock(mutex_);
        // Reads still parked here will not be completed any more, but the reference taken for each
        // of them has to be given back.
        for (auto& [handle, client] : clients_) {
            if (client.readPending) {
                g_object_unref(handle);
            }
        }
        g_object_unref(handler_);
    }

    const std::string& devnode() const { return devnode_; }

    // An input report for every client of the node.
    void deliver(const Bytes& report, std::chrono::milliseconds delay = {}) {
        std::scoped_lock lock(mutex_);
        // A late report is left to the pump, which is woken because this one may be due before
        // whatever it is waiting for. Without a delay the report goes out on the caller's thread.
        if (delay.count() > 0) {
            delayed_.push_back({Clock::now() + delay, report});
            wake_.notify_all();
            return;
        }
        deliverLocked(report);
    }

    // Blocks without a time limit until a client of the present generation has a read parked. It
    // tells of that moment only: the hold may end soon after, and the client then has to read
    // again.
    void waitUntilReading() {
        std::unique_lock lock(mutex_);
        reading_.wait(lock, [this] {
            return std::any_of(clients_.begin(), clients_.end(), [this](const auto& entry) {
                return entry.second.readPending && entry.second.generation == generation_;
            });
        });
    }

    // Every open client fails from now on; later opens are new clients.
    void remove() {
        std::scoped_lock lock(mutex_);
        // Clients keep the number they were opened with, so from here on liveClient() finds none
        // of them: their reads fail with EIO, their ioctls and writes with ENODEV.
        ++generation_;
        delayed_.clear();
        for (auto& [handle, client] : clients_) {
            client.queue.clear();
            if (client.readPending) {
                // A parked read gets no further call that could notice the new generation, so it
                // is failed here and its reference released.
                client.readPending = false;
                umockdev_ioctl_client_complete(handle, -1, EIO);
                g_object_unref(handle);
            }
        }
    }

private:
    // While `readPending` is set, the queue is empty and the node holds one reference to the
    // handle. Whoever completes the read clears the flag and drops that reference.
    struct Client {
        std::uint64_t generation = 0;
        std::deque<Bytes> queue;
        bool readPending = false;
        // Has a meaning only while a read is parked.
        Clock::time_point holdUntil;
    };
    // Entries are in order of arrival, not of `due`, since replies can have different delays; the
    // pump therefore looks through the whole list.
    struct Delayed {
        Clock::time_point due;
        Bytes report;
    };

    // `this` travels as the user data and comes back as the `self` argument of the static
    // callbacks.
    void connect(const char* signal, GCallback callback) {
        g_signal_connect_data(handler_, signal, callback, this, nullptr,
                              static_cast<GConnectFlags>(0));
    }

    static void onConnected(UMockdevIoctlBase*, UMockdevIoctlClient* handle, gpointer self) {
        auto* node = static_cast<EmulatedNode*>(self);
        std::scoped_lock lock(node->mutex_);
        // Creates the entry and stamps it with the generation of the moment. A client that
        // connects after a removal gets the new number and works normally.
        node->clients_[handle].generation = node->generation_;
    }

    static void onVanished(UMockdevIoctlBase*, UMockdevIoctlClient* handle, gpointer self) {
        auto* node = static_cast<EmulatedNode*>(self);
        std::scoped_lock lock(node->mutex_);
        const auto it = node->clients_.find(handle);
        if (it == node->clients_.end()) {
            return;
        }
        // A client can go away while its read is parked; the reference held for that read is
        // released with it.
        if (it->second.readPending) {
            g_object_unref(handle);
        }
        node->clients_.erase(it);
    }

    // Under mutex_: the client's entry when it belongs to the node as it is now.
    Client* liveClient(UMockdevIoctlClient* handle) {
        // The pointer returned is good only while the lock is held, because onVanished() may erase
        // the entry.
        const auto it = clients_.find(handle);
        return it != clients_.end() && it->second.generation == generation_ ? &it->second : nullptr;
    }

    // Returning TRUE means that the request was handled, even when the client is given an error.
    // The lock is needed for the check of the client alone; the answers below come from constant
    // members.
    static gboolean onIoctl(UMockdevIoctlBase*, UMockdevIoctlClient* handle, gpointer self) {
        auto* node = static_cast<EmulatedNode*>(self);
        {
            std::scoped_lock lock(node->mutex_);
            if (node->liveClient(handle) == nullptr) {
                umockdev_ioctl_client_complete(handle, -1, ENODEV);
                return TRUE;
            }
        }
        const unsigned long request = umockdev_ioctl_client_get_request(handle);
        UMockdevIoctlData* arg = umockdev_ioctl_client_get_arg(handle);
        GError* error = nullptr;
        if (request == HIDIOCGRDESCSIZE) {
            // The argument is a pointer in the client's memory. Resolving it gives a local copy,
            // and completing the call writes changes back, so the value has to be stored before
            // the completion.
            if (UMockdevIoctlData* size =
                    umockdev_ioctl_data_resolve(arg, 0, sizeof(int), &error)) {
                const int value = static_cast<int>(node->descriptor_.size());
                std::memcpy(size->data, &value, sizeof value);
                umockdev_ioctl_client_complete(handle, 0, 0);
                g_object_unref(size);
                return TRUE;
            }
        } else if (request == HIDIOCGRDESC) {
            if (UMockdevIoctlData* out =
                    umockdev_ioctl_data_resolve(arg, 0, sizeof(hidraw_report_descriptor), &error)) {
                hidraw_report_descriptor descriptor{};
                // The client's structure is read first because its `size` is an input: it says how
                // many descriptor bytes are wanted.
                std::memcpy(&descriptor, out->data, sizeof descriptor);
                // Keeps the copy below within `value`, which has room for this many bytes.
                if (descriptor.size > HID_MAX_DESCRIPTOR_SIZE) {
                    umockdev_ioctl_client_complete(handle, -1, EINVAL);
                } else {
                    // A client that asks for more than there is gets the whole descriptor, one
                    // that asks for less gets the beginning. `size` goes back as the client sent
                    // it.
                    const std::size_t n =
                        std::min<std::size_t>(descriptor.size, node->descriptor_.size());
                    std::copy_n(node->descriptor_.begin(), n, descriptor.value);
                    std::memcpy(out->data, &descriptor, sizeof descriptor);
                    umockdev_ioctl_client_complete(handle, 0, 0);
                }
                g_object_unref(out);
                return TRUE;
            }
        } else if (request == HIDIOCGRAWINFO) {
            if (UMockdevIoctlData* out =
                    umockdev_ioctl_data_resolve(arg, 0, sizeof(hidraw_devinfo), &error)) {
                hidraw_devinfo info{};
                info.bustype = 3; // USB
                // The kernel's structure has signed 16-bit fields. The bits stay the same, but an
                // ID of 0x8000 or more reads as negative until it is cast back to unsigned.
                info.vendor = static_cast<__s16>(node->vendor_);
                info.product = static_cast<__s16>(node->product_);
                std::memcpy(out->data, &info, sizeof info);
                umockdev_ioctl_client_complete(handle, 0, 0);
                g_object_unref(out);
                return TRUE;
            }
        } else {
            // The usual error for a request that a device does not know.
            umockdev_ioctl_client_complete(handle, -1, ENOTTY);
            return TRUE;
        }
        // Reached only when the client's argument could not be resolved; the branches that
        // succeeded have returned.
        g_clear_error(&error);
        umockdev_ioctl_client_complete(handle, -1, EFAULT);
        return TRUE;
    }

    static gboolean onRead(UMockdevIoctlBase*, UMockdevIoctlClient* handle, gpointer self) {
        auto* node = static_cast<EmulatedNode*>(self);
        std::scoped_lock lock(node->mutex_);
        Client* client = node->liveClient(handle);
        if (client == nullptr) {
            umockdev_ioctl_client_complete(handle, -1, EIO);
        } else if (!client->queue.empty()) {
            // Reports that came between two reads are handed out oldest first, one for each read.
            complete(handle, client->queue.front());
            client->queue.pop_front();
        } else {
            client->readPending = true;
            client->holdUntil = Clock::now() + kReadHold;
            // The callback returns with the read still open, so the handle must be kept alive
            // until deliverLocked(), pump(), remove(), onVanished() or the destructor lets go of
            // it.
            g_object_ref(handle);
            // The pump may be asleep without a time limit and has to learn of the new hold;
            // otherwise an idle read would not end after 10 ms.
            node->wake_.notify_all();
            node->reading_.notify_all();
        }
        return TRUE;
    }

    // The reply is passed on before the write completes, so a reply without delay is queued, or
    // has ended a parked read, by the time the client's write returns.
    static gboolean onWrite(UMockdevIoctlBase*, UMockdevIoctlClient* handle, gpointer self) {
        auto* node = static_cast<EmulatedNode*>(self);
        {
            std::scoped_lock lock(node->mutex_);
            if (node->liveClient(handle) == nullptr) {
                umockdev_ioctl_client_complete(handle, -1, ENODEV);
                return TRUE;
            }
        }
        UMockdevIoctlData* arg = umockdev_ioctl_client_get_arg(handle);
        const Bytes report(arg->data, arg->data + arg->data_len);
        // Without the node's lock: the keyboard runs its listeners, which may deliver.
        if (node->keyboard_ != nullptr) {
            const sim::SimReply reply = node->keyboard_->handleOutputReport(report);
            if (reply.report) {
                const std::span<const std::uint8_t> bytes = reply.bytes();
                node->deliver(Bytes(bytes.begin(), bytes.end()), reply.delay);
            }
        }
        // Reported as fully written whether or not the keyboard had a reply, and also on nodes
        // with no keyboard.
        umockdev_ioctl_client_complete(handle, static_cast<glong>(report.size()), 0);
        return TRUE;
    }

    // Fills the client's read buffer with one report and lets the read return.
    static void complete(UMockdevIoctlClient* handle, const Bytes& report) {
        UMockdevIoctlData* arg = umockdev_ioctl_client_get_arg(handle);
        // A report longer than the client's buffer is cut, and the rest is dropped rather than
        // kept for the next read: 64 bytes into a buffer of 32 return 32.
        const std::size_t n = std::min<std::size_t>(arg->data_len, report.size());
        std::copy_n(report.begin(), n, arg->data);
        umockdev_ioctl_client_complete(handle, static_cast<glong>(n), 0);
    }

    // The caller holds mutex_. Each current client gets the report, either as the answer to its
    // parked read or as a copy in its own queue, so readers do not take reports from each other.
    void deliverLocked(const Bytes& report) {
        for (auto& [handle, client] : clients_) {
            // Clients from before a removal stay in the map until they vanish, but they must not
            // see reports sent after a replug.
            if (client.generation != generation_) {
                continue;
            }
            if (client.readPending) {
                client.readPending = false;
                complete(handle, report);
                g_object_unref(handle);
            } else {
                client.queue.push_back(report);
            }
        }
    }

    // Ends the holds of idle reads and delivers late reports when they are due.
    void pump() {
        std::unique_lock lock(mutex_);
        while (!stopping_) {
            const auto now = Clock::now();
            // The earliest time at which something is left to do; it stays empty when no read is
            // parked and no report is late.
            std::optional<Clock::time_point> next;
            for (auto& [handle, client] : clients_) {
                if (!client.readPending) {
                    continue;
                }
                // EAGAIN tells the client that there is nothing yet. A read parked at 100 ms is
                // answered so at about 110 ms if no report came first.
                if (client.holdUntil <= now) {
                    client.readPending = false;
                    umockdev_ioctl_client_complete(handle, -1, EAGAIN);
                    g_object_unref(handle);
                } else if (!next || client.holdUntil < *next) {
                    next = client.holdUntil;
                }
            }
            // Holds are ended before late reports are looked at. When both are due in one pass,
            // the read gets EAGAIN and the report waits in the queue for the next read.
            for (auto it = delayed_.begin(); it != delayed_.end();) {
                if (it->due <= now) {
                    const Bytes report = std::move(it->report);
                    it = delayed_.erase(it);
                    // May complete reads whose holds already went into `next`. The pump then wakes
                    // once with nothing to do, which does no harm.
                    deliverLocked(report);
                    continue;
                }
                if (!next || it->due < *next) {
                    next = it->due;
                }
                ++it;
            }
            if (next) {
                // Both waits release the mutex, so callbacks can run meanwhile. A notification or
                // a chance wake-up just leads to another pass, which works out the times afresh.
                wake_.wait_until(lock, *next);
            } else {
                wake_.wait(lock);
            }
        }
    }

    const std::string devnode_;
    const std::uint16_t vendor_;
    const std::uint16_t product_;
    const Bytes descriptor_;
    // Null for the nodes that have no keyboard behind them: they take writes and do not answer.
    // The node does not own the keyboard.
    sim::SimKeyboard* const keyboard_;
    UMockdevIoctlBase* handler_ = nullptr;

    std::mutex mutex_;                // guards everything below
    std::condition_variable wake_;    // the pump's
    std::condition_variable reading_; // a read began to wait
    // Being in the map does not keep a handle alive; only a parked read holds a reference.
    std::map<UMockdevIoctlClient*, Client> clients_;
    std::deque<Delayed> delayed_;
    // Goes up with each removal and tells the clients of before from those of after.
    std::uint64_t generation_ = 0;
    bool stopping_ = false;
    std::thread pump_;
};

namespace {

// The sysfs paths of the keyboard's USB device and of the decoy device.
constexpr const char* kKeyboardUsb = "/devices/pci0000:00/0000:00:14.0/usb1/1-3";
constexpr const char* kDecoyUsb = "/devices/pci0000:00/0000:00:14.0/usb1/1-4";

// A record in umockdev's text format: P is the path, E a uevent property, A a sysfs attribute, and
// the blank line ends the record. The IDs appear as property and as attributes, since programs may
// look at either.
std::string usbDevice(const std::string& syspath, std::uint16_t vendor, std::uint16_t product,
                      std::uint16_t release) {
    return "P: " + syspath +
           "\nE: SUBSYSTEM=usb\nE: DEVTYPE=usb_device\nE: PRODUCT=" + hex4(vendor) + "/" +
           hex4(product) + "/" + hex4(release) + "\nA: idVendor=" + hex4(vendor) +
           "\nA: idProduct=" + hex4(product) + "\nA: bcdDevice=" + hex4(release) + "\n\n";
}

// A USB interface with its HID device and hidraw node.
std::string hidInterface(const std::string& usb, int interface, std::uint16_t vendor,
                         std::uint16_t product, int sequence, int minor, const Bytes& descriptor) {
    // The last part of the path names the device on the bus. From ".../usb1/1-3", interface 1
    // becomes "1-3:1.1".
    const std::string busId = usb.substr(usb.rfind('/') + 1);
    const std::string usbInterface = usb + "/" + busId + ":1." + std::to_string(interface);
    char hidName[32];
    // For the decoy, with sequence 3, the name is "0003:320F:7903.0003". hidrawSyspath() builds
    // the same name and must be changed together with this.
    std::snprintf(hidName, sizeof hidName, "0003:%04X:%04X.%04X", vendor, product, sequence);
    const std::string hid = usbInterface + "/" + hidName;
    const std::string node = "hidraw" + std::to_string(minor);
    char hidId[32];
    // The IDs have eight digits here, not four as in the directory name: "0003:0000320F:00007903".
    std::snprintf(hidId, sizeof hidId, "0003:%08X:%08X", vendor, product);
    // Three records, parents before children: USB interface, HID device, hidraw node. The
    // interface number is written with a fixed leading zero, so it has to be a single digit.
    return "P: " + usbInterface +
           "\nE: SUBSYSTEM=usb\nE: DEVTYPE=usb_interface\nA: bInterfaceClass=03\n" +
           // Interface 0 is a boot keyboard (subclass 1, protocol 1), as on the real keyboard.
           (interface == 0 ? "A: bInterfaceSubClass=01\nA: bInterfaceProtocol=01\n"
                           : "A: bInterfaceSubClass=00\nA: bInterfaceProtocol=00\n") +
           "A: bInterfaceNumber=0" + std::to_string(interface) + "\n\n" + //
           "P: " + hid + "\nE: SUBSYSTEM=hid\nE: HID_ID=" + hidId +
           "\nE: HID_NAME=Emulated keyboard\n" + "H: report_descriptor=" + hexOf(descriptor) +
           "\n\n" + //
           "P: " + hid + "/hidraw/" + node + "\nN: " + node +
           "=00\nE: SUBSYSTEM=hidraw\nE: DEVNAME=/dev/" + node +
           "\nE: MAJOR=240\nE: MINOR=" + std::to_string(minor) +
           "\nA: dev=240:" + std::to_string(minor) + "\n\n";
}

// Puts the command and notification descriptors one after the other, because both kinds of report
// travel over the same hidraw node.
Bytes keyboardInterfaceDescriptor() {
    Bytes descriptor = sim::commandReportDescriptor();
    const Bytes notification = sim::notificationReportDescriptor();
    descriptor.insert(descriptor.end(), notification.begin(), notification.end());
    return descriptor;
}

// The last numbers of each call, sequence and minor, give interface 0 the node hidraw0 and
// interface 1 the node hidraw1. keyboardHidrawSyspaths() repeats them and has to stay in step.
std::string keyboardDescription(const sim::SimKeyboard& keyboard) {
    const std::uint16_t vendor = keyboard.vendorId();
    const std::uint16_t product = keyboard.productId();
    return usbDevice(kKeyboardUsb, vendor, product, keyboard.version()) +
           hidInterface(kKeyboardUsb, 0, vendor, product, 1, 0, bootKeyboardDescriptor()) +
           hidInterface(kKeyboardUsb, 1, vendor, product, 2, 1, keyboardInterfaceDescriptor());
}

// Uses minor 2 and sequence 3, the next free after the keyboard's, and a USB path of its own, so
// unplugging the keyboard does not touch it.
std::string decoyDescription() {
    return usbDevice(kDecoyUsb, kCrossedVendor, kCrossedProduct, 0x0100) +
           hidInterface(kDecoyUsb, 1, kCrossedVendor, kCrossedProduct, 3, 2,
                        sim::commandReportDescriptor());
}

// The hidraw device of an interface that hidInterface() describes.
std::string hidrawSyspath(const std::string& usb, int interface, std::uint16_t vendor,
                          std::uint16_t product, int sequence, int minor) {
    // Follows the path layout of hidInterface() but puts "/sys" in front, which the testbed's
    // calls expect and the P lines leave out.
    const std::string busId = usb.substr(usb.rfind('/') + 1);
    char hidName[32];
    std::snprintf(hidName, sizeof hidName, "0003:%04X:%04X.%04X", vendor, product, sequence);
    return "/sys" + usb + "/" + busId + ":1." + std::to_string(interface) + "/" + hidName +
           "/hidraw/hidraw" + std::to_string(minor);
}

std::vector<std::string> keyboardHidrawSyspaths(const sim::SimKeyboard& keyboard) {
    return {hidrawSyspath(kKeyboardUsb, 0, keyboard.vendorId(), keyboard.productId(), 1, 0),
            hidrawSyspath(kKeyboardUsb, 1, keyboard.vendorId(), keyboard.productId(), 2, 1)};
}

} // namespace

// The nodes attach their handlers before the devices are described to the testbed, so a hidraw
// device does not show up without something to answer for it.
EmulatedKeyboardTree::EmulatedKeyboardTree(sim::SimKeyboard& keyboard) : keyboard_(keyboard) {
    testbed_ = umockdev_testbed_new();
    const Bytes keyboardDescriptor = keyboardInterfaceDescriptor();
    nodes_.push_back(std::make_unique<EmulatedNode>(testbed_, bootKeyboardNode(),
                                                    keyboard.vendorId(), keyboard.productId(),
                                                    bootKeyboardDescriptor(), nullptr));
    nodes_.push_back(std::make_unique<EmulatedNode>(testbed_, commandNode(), keyboard.vendorId(),
                                                    keyboard.productId(), keyboardDescriptor,
                                                    &keyboard));
    nodes_.push_back(std::make_unique<EmulatedNode>(testbed_, crossedIdsNode(), kCrossedVendor,
                                                    kCrossedProduct, sim::commandReportDescriptor(),
                                                    nullptr));
    addDevices(keyboardDescription(keyboard_) + decoyDescription());
    // Relies on the order above: the second node is the command node, the one connected to the
    // simulated keyboard.
    EmulatedNode* command = nodes_[1].get();
    // Notifications come from the keyboard unasked, so they need this path beside the replies that
    // onWrite() delivers. The listener holds a plain pointer to the node and has to be removed
    // before the node goes.
    notificationListener_ =
        keyboard_.addNotificationListener([command](std::span<const std::uint8_t> report) {
            command->deliver(Bytes(report.begin(), report.end()));
        });
}

EmulatedKeyboardTree::~EmulatedKeyboardTree() {
    // The order matters: first no more notifications, then the testbed with its worker thread,
    // whose callbacks use the nodes, and the nodes last.
    keyboard_.removeListener(notificationListener_);
    g_object_unref(testbed_);
    nodes_.clear();
}

void EmulatedKeyboardTree::addDevices(const std::string& description) {
    GError* error = nullptr;
    if (!umockdev_testbed_add_from_string(testbed_, description.c_str(), &error)) {
        std::fprintf(stderr, "cannot build the device tree: %s\n",
                     error != nullptr ? error->message : "?");
        g_clear_error(&error);
    }
}

// Returns at once when no node has that name.
void EmulatedKeyboardTree::waitUntilReading(const std::string& node) {
    for (const auto& emulated : nodes_) {
        if (emulated->devnode() == node) {
            emulated->waitUntilReading();
        }
    }
}

// Fails the open clients first, then announces the removal, then takes the devices out of the
// tree, so a program that reacts to the event finds its old handle already dead.
void EmulatedKeyboardTree::unplug() {
    keyboard_.unplug();
    for (const auto& node : nodes_) {
        // The decoy is a device of its own and stays plugged in, with its clients working.
        if (node->devnode() != crossedIdsNode()) {
            node->remove();
        }
    }
    for (const std::string& hidraw : keyboardHidrawSyspaths(keyboard_)) {
        umockdev_testbed_uevent(testbed_, hidraw.c_str(), "remove");
    }
    // Children first: the testbed removes only the device's own links.
    for (const std::string& hidraw : keyboardHidrawSyspaths(keyboard_)) {
        std::string path = hidraw;
        // From ".../<HID device>/hidraw/hidraw0" the first cut leaves the "hidraw" folder, which
        // is not a device, so the first round cuts twice to reach the HID device. The next cut
        // leads to the interface.
        for (int level = 0; level < 3; ++level) { // hidraw node, HID device, USB interface
            umockdev_testbed_remove_device(testbed_, path.c_str());
            path = path.substr(0, path.rfind('/'));
            if (level == 0) {
                path = path.substr(0, path.rfind('/')); // past the "hidraw" folder
            }
        }
    }
    // The USB device is the parent of both interfaces, so it goes after the loop has removed them.
    umockdev_testbed_remove_device(testbed_, (std::string("/sys") + kKeyboardUsb).c_str());
}

// The reverse of unplug(): the keyboard answers again and the devices exist before the events tell
// programs to look. The node objects are kept, and clients that open them now get the generation
// that unplug() began.
void EmulatedKeyboardTree::replug() {
    keyboard_.replug();
    addDevices(keyboardDescription(keyboard_));
    for (const std::string& hidraw : keyboardHidrawSyspaths(keyboard_)) {
        umockdev_testbed_uevent(testbed_, hidraw.c_str(), "add");
    }
}

} // namespace qv71t::testing
