// The hidraw nodes the system shows, with the USB ids and interface number of
// each and whether this user can open it: what `qv71tctl doctor` explains.
//
// A folder can stand in for the system (tests, and checking the explanation
// without a keyboard): its file "nodes" has a line "<file name> <vendor hex>
// <product hex> <interface number>" per node, and the node files beside it
// carry the permissions to check. A fifth word "boot" marks the node of the
// keyboard's boot-keyboard interface.
#pragma once

#include "device/hid_backend.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace qv71t::platform {

// Names the stand-in folder when set.
inline constexpr const char* kDeviceTreeVariable = "QV71T_DEVICE_TREE";

struct HidrawNode {
    std::string node; // "/dev/hidraw3"
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    std::optional<std::uint32_t> interfaceNumber;
    device::InterfaceAccess access = device::InterfaceAccess::Unknown;
    // The USB interface is a boot keyboard (class 3, subclass 1, protocol 1):
    // it carries what is typed, the tools never open it and the access rule
    // leaves it to root on purpose.
    bool bootKeyboard = false;
};

// Whether this user can open the node for reading and writing (opens and closes it).
device::InterfaceAccess accessOfNode(const std::string& node);

// Every hidraw node of the system, through libudev, in node order.
std::vector<HidrawNode> listHidrawNodes();
// Every node of a stand-in folder, in the order of its list; malformed lines are skipped.
std::vector<HidrawNode> listStandInNodes(const std::filesystem::path& folder);

// udev rule folders, most specific first.
std::vector<std::filesystem::path> udevRuleFolders();
// The first *.rules file in `folders` that gives access to the USB id pair
// (a line naming both ids), or nullopt.
std::optional<std::filesystem::path>
findAccessRule(const std::vector<std::filesystem::path>& folders, std::uint16_t vendorId,
               std::uint16_t productId);

} // namespace qv71t::platform
