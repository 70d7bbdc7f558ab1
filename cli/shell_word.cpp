/*
 * Prepares names for printed shell commands: one function turns a name into a single word, the
 * other tells whether it fits on one line at all.
 */
#include "cli/shell_word.h"

namespace qv71t::cli {

std::string shellWord(std::string_view text) {
    // Empty text takes the quoted path and gives '', since an empty word would vanish from the
    // command.
    if (!text.empty() &&
        text.find_first_not_of(
            "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/._-+:@") ==
            std::string_view::npos) {
        return std::string(text);
    }
    std::string quoted = "'";
    for (const char c : text) {
        if (c == '\'') {
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

bool fitsOneCommandLine(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        // char may be signed; without the cast 0xC2 could compare as negative.
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x20 || byte == 0x7F) {
            return false;
        }
        // C1 controls, U+0080 to U+009F: 0xC2 0x80 to 0xC2 0x9F in UTF-8.
        if (byte == 0xC2 && i + 1 < text.size()) {
            const auto next = static_cast<unsigned char>(text[i + 1]);
            if (next >= 0x80 && next <= 0x9F) {
                return false;
            }
        }
    }
    return true;
}

} // namespace qv71t::cli
