#include "common/terminal_text.h"

#include <cstdint>

namespace qv71t {
namespace {

// "\xNN" for a byte, "\uNNNN" for a code point below U+10000, "\UNNNNNNNN" above.
void appendEscape(std::string& out, char kind, std::uint32_t value) {
    static constexpr char kDigits[] = "0123456789abcdef";
    out += '\\';
    out += kind;
    const int top = kind == 'U' ? 28 : kind == 'u' ? 12 : 4;
    for (int shift = top; shift >= 0; shift -= 4)
        out += kDigits[(value >> shift) & 0xFu];
}

struct CodeRange {
    std::uint32_t first;
    std::uint32_t last;
};

// Unicode's format characters (general category Cf) and the line and
// paragraph separators (Zl, Zp). The zero-width joiner and non-joiner
// (U+200C, U+200D) stay: words of Persian and Indian scripts and emoji need
// them, and they move nothing.
constexpr CodeRange kInvisibleFormatting[] = {
    {0x00AD, 0x00AD},   {0x0600, 0x0605},   {0x061C, 0x061C},   {0x06DD, 0x06DD},
    {0x070F, 0x070F},   {0x0890, 0x0891},   {0x08E2, 0x08E2},   {0x180E, 0x180E},
    {0x200B, 0x200B},   {0x200E, 0x200F},   {0x2028, 0x202E},   {0x2060, 0x2064},
    {0x2066, 0x206F},   {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD},
    {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A},
    {0xE0001, 0xE0001}, {0xE0020, 0xE007F},
};

bool isInvisibleFormatting(std::uint32_t codePoint) {
    for (const CodeRange& range : kInvisibleFormatting) {
        if (codePoint >= range.first && codePoint <= range.last)
            return true;
    }
    return false;
}

// Length of the well-formed UTF-8 sequence at the start of `text`; 0 when
// it is none (a stray continuation byte, an overlong form, a surrogate, a cut-off end).
std::size_t utf8Length(std::string_view text, std::uint32_t& codePoint) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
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
        codePoint = (codePoint << 6) | (byte(i) & 0x3Fu);
    }
    const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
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
        } else if ((codePoint >= 0x80 && codePoint <= 0x9F) || isInvisibleFormatting(codePoint)) {
            appendEscape(out, codePoint > 0xFFFF ? 'U' : 'u', codePoint);
        } else {
            out.append(text.substr(0, length));
        }
        text.remove_prefix(length);
    }
    return out;
}

} // namespace qv71t
