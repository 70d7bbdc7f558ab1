// How the model reaches the language texts and formats them.
//
// The model never reads language files itself: its callers pass a lookup
// (normally the settings text table for the user's language). Texts from
// language files are outside input, so they are never handed to printf as a
// format; formatText substitutes one argument itself.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace qv71t::model {

// Returns the text stored under `key` in the "TEXT" section of the current
// language ("#Error" when it is missing, as the text table does).
using TextLookup = std::function<std::string(std::string_view key)>;

// The text under `key`, or `fallback` when no lookup is given, the key is
// missing ("#Error") or its text is empty.
std::string textOr(const TextLookup& lookup, std::string_view key, std::string_view fallback);

// printf-like substitution of a single argument into a language text. The
// first conversion (%d %i %u %x %X %o %c %s, with flags, width and precision,
// and the length modifiers h l ll) takes the argument; "%%" is a literal
// percent; every later conversion is dropped. Never reads past `format`.
std::string formatText(std::string_view format, std::uint32_t number);
std::string formatText(std::string_view format, std::string_view text);

} // namespace qv71t::model
