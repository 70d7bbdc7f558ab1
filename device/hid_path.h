// The markers that every interface path carries ("vid_0c45", "pid_7903",
// "&mi_01", "&col02"): written here for every HID backend, and read here for
// the interface matching. Reading is case-insensitive.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qv71t::device {

inline constexpr std::string_view kVendorMarker = "vid_";
inline constexpr std::string_view kProductMarker = "pid_";
inline constexpr std::string_view kInterfaceMarker = "&mi_";
inline constexpr std::string_view kCollectionMarker = "&col";

// The hexadecimal number right behind the first occurrence of `marker`; it ends
// at the first non-hexadecimal character. nullopt when the marker is missing,
// no digit follows, or the number does not fit 32 bits.
std::optional<std::uint32_t> hexNumberAfter(std::string_view path, std::string_view marker);

// The hexadecimal number at the start of `text`, by the same rules.
std::optional<std::uint32_t> hexNumberAt(std::string_view text);

// `value` in lower-case hexadecimal, zero-padded to at least `digits` digits.
std::string hexDigits(std::uint32_t value, int digits);

struct InterfaceMarkers {
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    std::optional<std::uint32_t> interfaceNumber; // "&mi_", left out when unknown
    std::optional<std::uint32_t> collection;      // "&col", left out for a single collection
};

// "vid_0c45&pid_7903&mi_01&col02".
std::string formatInterfaceMarkers(const InterfaceMarkers& markers);

} // namespace qv71t::device
