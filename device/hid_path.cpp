/*
 * Converts between numbers and the hexadecimal markers inside interface paths, without any shared
 * state. Reading finds a marker regardless of case and accumulates the digits behind it; writing
 * produces padded lower-case digits. Both directions use the marker texts from the header, so
 * hexNumberAfter reads back what formatInterfaceMarkers writes.
 */
#include "device/hid_path.h"

namespace qv71t::device {
namespace {

char lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    c = lower(c);
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

std::size_t findCaseInsensitive(std::string_view text, std::string_view needle) {
    if (needle.size() > text.size()) {
        return std::string_view::npos;
    }
    // An empty needle matches at index 0, even in an empty text; hexNumberAt depends on this.
    for (std::size_t i = 0; i + needle.size() <= text.size(); ++i) {
        bool same = true;
        for (std::size_t j = 0; j < needle.size() && same; ++j) {
            same = lower(text[i + j]) == lower(needle[j]);
        }
        if (same) {
            return i;
        }
    }
    return std::string_view::npos;
}

} // namespace

std::optional<std::uint32_t> hexNumberAfter(std::string_view path, std::string_view marker) {
    const std::size_t at = findCaseInsensitive(path, marker);
    if (at == std::string_view::npos) {
        return std::nullopt;
    }
    // 64 bits wide, so that multiplying a value of up to 0xFFFFFFFF by 16 cannot wrap before the
    // range check below sees it.
    std::uint64_t value = 0;
    std::size_t digits = 0;
    for (std::size_t i = at + marker.size(); i < path.size(); ++i) {
        const int digit = hexDigit(path[i]);
        if (digit < 0) {
            break;
        }
        value = value * 16 + static_cast<std::uint64_t>(digit);
        if (value > 0xFFFFFFFFu) {
            return std::nullopt;
        }
        ++digits;
    }
    // Counting digits tells a real zero ("vid_0000") from a marker with nothing readable behind it
    // ("vid_&").
    if (digits == 0) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

std::optional<std::uint32_t> hexNumberAt(std::string_view text) {
    return hexNumberAfter(text, {});
}

std::string hexDigits(std::uint32_t value, int digits) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    // The body runs at least once, so that 0 gives "0" and not an empty text.
    do {
        text.insert(text.begin(), kDigits[value % 16]);
        value /= 16;
    } while (value != 0);
    // Pads but never cuts: 0xC45 with 4 digits becomes "0c45", while 0x123 with 2 digits stays
    // "123".
    if (static_cast<int>(text.size()) < digits) {
        text.insert(0, static_cast<std::size_t>(digits) - text.size(), '0');
    }
    return text;
}

std::string formatInterfaceMarkers(const InterfaceMarkers& markers) {
    std::string text = std::string(kVendorMarker) + hexDigits(markers.vendorId, 4) + '&' +
                       std::string(kProductMarker) + hexDigits(markers.productId, 4);
    // Tests presence, not value: interface 0 is still written, as "&mi_00".
    if (markers.interfaceNumber) {
        text += std::string(kInterfaceMarker) + hexDigits(*markers.interfaceNumber, 2);
    }
    if (markers.collection) {
        text += std::string(kCollectionMarker) + hexDigits(*markers.collection, 2);
    }
    return text;
}

} // namespace qv71t::device
