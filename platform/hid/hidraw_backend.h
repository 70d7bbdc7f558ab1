// HID backend over the kernel's hidraw nodes, found through libudev.
//
// Paths look like "hid#vid_0c45&pid_7903&mi_01&col02#/dev/hidraw3": one path
// per top-level collection of a node ("&col" only when the node has several),
// "&mi_" from the USB interface number. Reports of a node without report ids
// get a 0 id byte in front when read, as Windows delivers them.
#pragma once

#include "device/hid_backend.h"

namespace qv71t::platform {

class HidrawBackend final : public device::HidBackend {
public:
    std::optional<std::vector<std::string>> enumeratePaths() override;
    std::unique_ptr<device::HidConnection> open(const std::string& path,
                                                const device::OpenMode& mode) override;
    // The node still exists and still belongs to the vendor/product the path names.
    bool isPresent(const std::string& path) override;
    // Opens the node for reading and writing and closes it again.
    device::InterfaceAccess checkAccess(const std::string& path) override;
    // udev add/remove events of hidraw nodes.
    std::unique_ptr<device::HidChangeWatcher> watchChanges() override;

    // The device node named by a path ("" when the path is not one of ours).
    static std::string nodeOf(const std::string& path);
};

} // namespace qv71t::platform
