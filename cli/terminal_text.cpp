/*
 * Turns control characters and malformed bytes into visible escapes so that a text can be printed
 * on a terminal. terminalSafe works from the front of the text: utf8Length decodes and measures
 * the next character, appendEscape writes the numeric escapes, and ordinary characters are copied
 * byte for byte. Each pass removes at least one byte, so the loop ends on any input.
 */
#include "cli/terminal_text.h"

#include <cstdint>

namespace qv71t::cli {
namespace {

// "\xNN" for a byte, "\uNNNN" for a code point of two bytes.
void appendEscape(std::string& out, char kind, std::uint32_t value) {
    static constexpr char kDigits[] = "0123456789abcdef";
    out += '\\';
    out += kind;
    // Digits go out highest first: 'u' starts at bit 12 and gives four, 'x' starts at bit 4 and
    // gives two. Value 0x1B with 'x' becomes \x1b.
    for (int shift = kind == 'u' ? 12 : 4; shift >= 0; shift -= 4)
        out += kDigits[(value >> shift) & 0xFu];
}

// Length of the well-formed UTF-8 sequence at the start of `text`; 0 when
// it is none (a stray continuation byte, an overlong form, a surrogate, a cut-off end).
std::size_t utf8Length(std::string_view text, std::uint32_t& codePoint) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    // Reads the first byte unchecked, so the text must not be empty; the loop in terminalSafe
    // ensures that.
    const std::uint8_t lead = byte(0);
    std::size_t length = 0;
    std::uint32_t min = 0;
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    }
    if ((lead & 0xE0) == 0xC0) {
        length = 2, min = 0x80, codePoint = lead & 0x1Fu;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, min = 0x800, codePoint = lead & 0x0Fu;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, min = 0x10000, codePoint = lead & 0x07u;
    } else {
        return 0;
    }
    if (text.size() < length) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) {
            return 0;
        }
        // Each continuation byte adds six bits. E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        codePoint = (codePoint << 6) | (byte(i) & 0x3Fu);
    }
    const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
    // The minimum catches overlong forms: C0 AF decodes to 0x2F, which is below the 0x80 that two
    // bytes must reach.
    if (codePoint < min || codePoint > 0x10FFFF || surrogate) {
        return 0;
    }
    return length;
}

} // namespace

std::string terminalSafe(std::string_view text, Newlines newlines) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        std::uint32_t codePoint = 0;
        const std::size_t length = utf8Length(text, codePoint);
        if (length == 0) {
            appendEscape(out, 'x', static_cast<std::uint8_t>(text[0]));
            // Drops one byte only, so a good character right behind a bad byte survives: C3 41
            // gives \xc3A.
            text.remove_prefix(1);
            continue;
        }
        if (codePoint == '\n' && newlines == Newlines::Kept) {
            out += '\n';
        } else if (codePoint == '\n') {
            out += "\\n";
        } else if (codePoint == '\r') {
            out += "\\r";
        } else if (codePoint == '\t') {
            out += "\\t";
        } else if (codePoint < 0x20 || codePoint == 0x7F) {
            appendEscape(out, 'x', codePoint);
        } else if (codePoint >= 0x80 && codePoint <= 0x9F) {
            appendEscape(out, 'u', codePoint);
        } else {
            out.append(text.substr(0, length));
        }
        text.remove_prefix(length);
    }
    return out;
}

} // namespace qv71t::cli
