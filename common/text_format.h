// printf-like formatting of a language text used as a format.
//
// Texts from language files are outside input, so they are never handed to
// printf: this formatter understands %d %i %u %x %X %o %c %s and "%%", with
// the flags "-0+ #", a width, a precision and the length letters h l L q j z t
// w (ignored). Each conversion takes the next argument; a conversion without
// its argument gives nothing; an unknown or cut-off conversion is copied as
// written. Widths and precisions stop at 1024. Texts are UTF-8; widths count
// characters, not bytes.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace qv71t {

// A number (%u, %x, %X and %o show its low 32 bits) or a text. A text shows
// as itself under any conversion but %c (its first character); a number under
// %s shows in decimal.
using FormatArg = std::variant<std::int64_t, std::string_view>;

std::string formatText(std::string_view format, std::span<const FormatArg> args);
inline std::string formatText(std::string_view format, std::initializer_list<FormatArg> args) {
    return formatText(format, std::span<const FormatArg>(args.begin(), args.size()));
}

} // namespace qv71t
