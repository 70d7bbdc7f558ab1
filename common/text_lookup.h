// How the layers below the windows reach the language texts.
//
// The device link and the model never read language files themselves: their
// callers pass a lookup (normally the text table of the user's language).
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace qv71t {

// Shown in place of a text whose language file or key is missing.
inline constexpr char kMissingText[] = "#Error";

// Returns the text stored under `key` in the "TEXT" section of the current
// language ("#Error" when it is missing, as the text table does).
using TextLookup = std::function<std::string(std::string_view key)>;

// The text under `key`, or `fallback` when no lookup is given, the key is
// missing ("#Error") or its text is empty.
std::string textOr(const TextLookup& lookup, std::string_view key, std::string_view fallback);

} // namespace qv71t
