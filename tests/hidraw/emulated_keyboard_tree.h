// The keyboard as the kernel shows it, emulated in a umockdev testbed: a USB
// device with its interfaces, HID devices and hidraw nodes, next to decoys,
// with an ioctl/read/write handler per node that serves the report
// descriptor and carries reports to and from an in-process simulated keyboard.
//
// Needs the process to run under umockdev-wrapper (see umockdev_main.cpp).
//
// Nodes, for the keyboard's ids:
//   /dev/hidraw0  interface 0, a boot keyboard (usage page 1, usage 6): decoy
//   /dev/hidraw1  interface 1, two collections: the command collection (col01)
//                 and the consumer-control notification collection (col02)
// and a second USB device with the command collection under a crossed id pair:
//   /dev/hidraw2  interface 1, vendor 0x320F product 0x7903: decoy
//
// Each open of a node is a client with its own input queue; an input report
// goes to every client of the node, as hidraw delivers it. A read finds a
// report or, after a short hold, EAGAIN (the emulated node is always "ready"
// for poll()); after unplug() reads fail with EIO and writes with ENODEV, as
// on a removed hidraw node.
#pragma once

#include "sim/sim_keyboard.h"

#include <memory>
#include <string>
#include <vector>

typedef struct _UMockdevTestbed UMockdevTestbed;

namespace qv71t::testing {

class EmulatedNode;

class EmulatedKeyboardTree {
public:
    // The keyboard must outlive the tree.
    explicit EmulatedKeyboardTree(sim::SimKeyboard& keyboard);
    ~EmulatedKeyboardTree();
    EmulatedKeyboardTree(const EmulatedKeyboardTree&) = delete;
    EmulatedKeyboardTree& operator=(const EmulatedKeyboardTree&) = delete;

    // Removes the keyboard's USB device: remove uevents, then the sysfs
    // entries and nodes go; open nodes fail from now on.
    void unplug();
    // Adds it again with the same node names, then sends add uevents.
    void replug();

    // Returns once a read of `node` waits for a report.
    void waitUntilReading(const std::string& node);

    static std::string commandNode() { return "/dev/hidraw1"; }
    static std::string bootKeyboardNode() { return "/dev/hidraw0"; }
    static std::string crossedIdsNode() { return "/dev/hidraw2"; }

private:
    friend class EmulatedNode;
    void addDevices(const std::string& description);

    sim::SimKeyboard& keyboard_;
    UMockdevTestbed* testbed_ = nullptr;
    std::vector<std::unique_ptr<EmulatedNode>> nodes_;
    int notificationListener_ = 0;
};

} // namespace qv71t::testing
