// Picks the HID backend: the virtual HID folder named by QV71T_VHID_DIR when
// that variable is set, the system's hidraw nodes otherwise.
#pragma once

#include "device/hid_backend.h"

#include <filesystem>
#include <memory>
#include <optional>

namespace qv71t::platform {

inline constexpr const char* kVhidDirVariable = "QV71T_VHID_DIR";

// `vhidFolder` (e.g. from a command-line option) wins over the environment.
std::unique_ptr<device::HidBackend>
makeHidBackend(const std::optional<std::filesystem::path>& vhidFolder = std::nullopt);

} // namespace qv71t::platform
