// Reading the markers that every interface path carries ("vid_0c45",
// "pid_7903", "&mi_01", "&col02"). Matching is case-insensitive.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace qv71t::device {

// The hexadecimal number right behind the first occurrence of `marker`; it ends
// at the first non-hexadecimal character. nullopt when the marker is missing,
// no digit follows, or the number does not fit 32 bits.
std::optional<std::uint32_t> hexNumberAfter(std::string_view path, std::string_view marker);

} // namespace qv71t::device
