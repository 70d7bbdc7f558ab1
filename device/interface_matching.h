// Which HID interfaces belong to the keyboard, and the sizes that depend on its model.
#pragma once

#include "device/keyboard_models.h"

#include <cstdint>
#include <string_view>

namespace qv71t::device {

inline constexpr std::uint16_t kCommandUsagePage = 0xFF1C;
inline constexpr std::uint16_t kCommandUsage = 0x92;
inline constexpr std::uint16_t kConsumerUsagePage = 0x000C;
inline constexpr std::uint16_t kConsumerControlUsage = 0x0001;

// The vendor/product pairs of the keyboard models (device/keyboard_models.h).
bool isKeyboardIdPair(std::uint32_t vendorId, std::uint32_t productId);
// The pair named by an interface path's "vid_" and "pid_" markers is one of them.
bool pathNamesKeyboard(std::string_view path);
// The model with these ids; any other pair gets the sizes of the table's last
// (128-key) model.
KeyboardModel keyboardModel(std::uint16_t vendorId, std::uint16_t productId);

bool isCommandCollection(std::uint16_t usagePage, std::uint16_t usage);
bool isNotificationCollection(std::uint16_t usagePage, std::uint16_t usage);

} // namespace qv71t::device
