/*
 * Counts the characters that can introduce a JSON value, with two flags to skip strings. For
 * example, {"a,b":[1,2]} gives 3: the brace, the bracket and the last comma.
 */
#include "cli/json_value_count.h"

namespace qv71t::cli {

std::uint64_t countJsonValues(std::span<const std::uint8_t> text, std::uint64_t stopAbove) {
    std::uint64_t count = 0;
    bool inString = false;
    bool escaped = false;
    for (const std::uint8_t byte : text) {
        if (inString) {
            // An escaped quote must not end the string.
            if (escaped) {
                escaped = false;
            } else if (byte == '\\') {
                escaped = true;
            } else if (byte == '"') {
                inString = false;
            }
            continue;
        }
        if (byte == '"') {
            inString = true;
        } else if (byte == '{' || byte == '[' || byte == ',') {
            // Returns `stopAbove` + 1 at most.
            if (++count > stopAbove)
                return count;
        }
    }
    return count;
}

} // namespace qv71t::cli
