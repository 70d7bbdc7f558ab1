/*
 * Chooses the HID backend in a fixed order: the folder argument, then the environment variable,
 * then hidraw; an empty argument or an empty variable counts as not given.
 */
#include "platform/hid/hid_backend_factory.h"

#include "platform/hid/hidraw_backend.h"
#include "platform/hid/vhid_backend.h"

#include <cstdlib>

namespace qv71t::platform {

std::unique_ptr<device::HidBackend>
makeHidBackend(const std::optional<std::filesystem::path>& vhidFolder) {
    if (vhidFolder && !vhidFolder->empty()) {
        return std::make_unique<VhidBackend>(*vhidFolder);
    }
    const char* folder = std::getenv(kVhidDirVariable);
    if (folder != nullptr && *folder != '\0') {
        return std::make_unique<VhidBackend>(folder);
    }
    return std::make_unique<HidrawBackend>();
}

} // namespace qv71t::platform
