// How the simulated keyboard presents itself as HID interfaces: the two
// top-level collections, their report descriptors and hello information.
// Shared by the in-process backend and the virtual HID server.
#pragma once

#include "platform/vhid/vhid_wire.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qv71t::sim {

class SimKeyboard;

enum class SimInterface {
    Command,      // vendor page 0xFF1C usage 0x92, report id 4, 64-byte reports both ways
    Notification, // consumer page usage 0x0001, report id 3, one 16-bit usage in
};

inline constexpr std::uint16_t kInterfaceNumber = 1;        // "&mi_01"
inline constexpr std::uint16_t kCommandCollection = 1;      // "&col01"
inline constexpr std::uint16_t kNotificationCollection = 2; // "&col02"

std::vector<std::uint8_t> commandReportDescriptor();
std::vector<std::uint8_t> notificationReportDescriptor();

platform::vhid::HelloInfo helloInfo(const SimKeyboard& keyboard, SimInterface which);

// The path part that carries the markers the host matches on, e.g.
// "vid_0c45&pid_7903&mi_01&col01".
std::string interfaceMarkers(const SimKeyboard& keyboard, SimInterface which);

} // namespace qv71t::sim
