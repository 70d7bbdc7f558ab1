// Conversions between the UTF-8 strings of the program and the UTF-16 strings
// that macro names, program paths and text blocks use in files and images.
#pragma once

#include <string>
#include <string_view>

namespace qv71t::model {

// Invalid sequences become U+FFFD; never reads outside the input.
std::u16string utf8ToUtf16(std::string_view text);
std::string utf16ToUtf8(std::u16string_view text);

} // namespace qv71t::model
