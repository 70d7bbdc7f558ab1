/*
 * Builds the HID identity that each of the simulated keyboard's two collections shows: its report
 * descriptor, its hello information and its path markers. The functions keep no state; they read
 * the identity from the keyboard and use the interface choice to pick the collection. The lengths,
 * usages and report ids written out here have to agree with the descriptor bytes.
 */
#include "sim/sim_interfaces.h"

#include "device/hid_path.h"
#include "sim/sim_keyboard.h"

namespace qv71t::sim {

// 63 data fields of 8 bits plus the report id byte make the 64 bytes of kReportBytes. The usage is
// given twice because a HID usage item applies only to the next input or output item.
std::vector<std::uint8_t> commandReportDescriptor() {
    return {0x06, 0x1C, 0xFF,       // usage page 0xFF1C
            0x09, 0x92,             // usage 0x92
            0xA1, 0x01,             // application collection
            0x85, 0x04,             //   report id 4
            0x15, 0x00,             //   logical minimum 0
            0x26, 0xFF, 0x00,       //   logical maximum 255
            0x75, 0x08,             //   8 bits
            0x95, 0x3F,             //   63 fields
            0x09, 0x01, 0x81, 0x02, // input
            0x09, 0x01, 0x91, 0x02, // output
            0xC0};
}

// One 16-bit field after the id byte gives the 3 bytes of kNotificationReportBytes.
std::vector<std::uint8_t> notificationReportDescriptor() {
    return {0x05, 0x0C,       // consumer page
            0x09, 0x01,       // consumer control
            0xA1, 0x01,       // application collection
            0x85, 0x03,       //   report id 3
            0x15, 0x00,       //   logical minimum 0
            0x26, 0xFF, 0x1F, //   logical maximum 0x1FFF
            0x19, 0x00,       //   usage minimum 0
            0x2A, 0xFF, 0x1F, //   usage maximum 0x1FFF
            0x75, 0x10,       //   16 bits
            0x95, 0x01,       //   one field
            0x81, 0x00,       //   input, array
            0xC0};
}

platform::vhid::HelloInfo helloInfo(const SimKeyboard& keyboard, SimInterface which) {
    platform::vhid::HelloInfo info;
    info.vendorId = keyboard.vendorId();
    info.productId = keyboard.productId();
    info.version = keyboard.version();
    info.interfaceNumber = kInterfaceNumber;
    if (which == SimInterface::Command) {
        info.collection = kCommandCollection;
        info.usagePage = 0xFF1C;
        info.usage = 0x92;
        info.inputReportLength = kReportBytes;
        info.outputReportLength = kReportBytes;
        info.reportDescriptor = commandReportDescriptor();
    } else {
        info.collection = kNotificationCollection;
        info.usagePage = 0x000C;
        info.usage = 0x0001;
        info.inputReportLength = kNotificationReportBytes;
        // The notification descriptor has no output item, so there is no output length to report.
        info.outputReportLength = 0;
        info.reportDescriptor = notificationReportDescriptor();
    }
    info.featureReportLength = 0;
    return info;
}

// The ids come from the keyboard, so overridden vendor or product ids show up in the markers too.
std::string interfaceMarkers(const SimKeyboard& keyboard, SimInterface which) {
    return device::formatInterfaceMarkers(
        {keyboard.vendorId(), keyboard.productId(), kInterfaceNumber,
         which == SimInterface::Command ? kCommandCollection : kNotificationCollection});
}

} // namespace qv71t::sim
