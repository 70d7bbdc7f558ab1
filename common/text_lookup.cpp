/*
 * Turns a lookup that may be unset, or may yield the missing-text marker, into a string with a
 * fallback.
 */
#include "common/text_lookup.h"

namespace qv71t {

std::string textOr(const TextLookup& lookup, std::string_view key, std::string_view fallback) {
    if (lookup) {
        std::string text = lookup(key);
        if (!text.empty() && text != kMissingText)
            return text;
    }
    return std::string(fallback);
}

} // namespace qv71t
