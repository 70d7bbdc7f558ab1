/*
 * Expands a printf-like format against a list of typed arguments without calling printf.
 * formatText copies plain text and has parseConversion turn a '%' sequence into a Conversion.
 * render then chooses the output by the type the argument really has as well as by the letter, and
 * its branches end in padded, which fills the field up to its width. Arguments are taken in order
 * through a checked index, so a format that asks for too many cannot read past the list.
 */
#include "common/text_format.h"

#include <algorithm>
#include <cstddef>

namespace qv71t {
namespace {

constexpr std::size_t kMaxWidth = 1024; // a width from a file stays small

// One parsed conversion. hasPrecision is kept apart from precision because "%.0s" (show nothing)
// differs from "%s" (show the whole text), though both hold the number 0.
struct Conversion {
    bool leftAlign = false;
    bool zeroPad = false;
    bool plus = false;
    bool space = false;
    bool alternate = false;
    std::size_t width = 0;
    bool hasPrecision = false;
    std::size_t precision = 0;
    char type = 0;
};

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

std::size_t characterCount(std::string_view text) {
    // Counts the bytes that start a character, so C3 A9 (one accented letter) counts as 1.
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return !isContinuationByte(c); }));
}

// Byte length of the first `count` characters of `text`.
std::size_t prefixBytes(std::string_view text, std::size_t count) {
    std::size_t pos = 0;
    for (std::size_t n = 0; n < count && pos < text.size(); ++n) {
        // Steps over one byte whatever it is, then over its continuation bytes, so a cut never
        // falls inside a character. A stray continuation byte at the front still moves the
        // position on.
        ++pos;
        while (pos < text.size() && isContinuationByte(text[pos]))
            ++pos;
    }
    return pos;
}

std::size_t readNumber(std::string_view format, std::size_t& pos) {
    std::size_t value = 0;
    while (pos < format.size() && isDigit(format[pos])) {
        // The cap is applied after every digit, so the product cannot overflow however long the
        // number is. "99999" runs 9, 99, 999, 1024, 1024.
        value = std::min(kMaxWidth, value * 10 + static_cast<std::size_t>(format[pos] - '0'));
        ++pos;
    }
    return value;
}

// Parses the conversion that follows a '%'; `pos` is just after the '%' and
// ends after the conversion letter. type stays 0 when the format ends first.
Conversion parseConversion(std::string_view format, std::size_t& pos) {
    Conversion c;
    // Flags may come in any order and repeat. A leading 0 is taken here, so "%05d" gives zeroPad
    // and width 5, not width 05.
    for (; pos < format.size(); ++pos) {
        const char flag = format[pos];
        if (flag == '-')
            c.leftAlign = true;
        else if (flag == '0')
            c.zeroPad = true;
        else if (flag == '+')
            c.plus = true;
        else if (flag == ' ')
            c.space = true;
        else if (flag == '#')
            c.alternate = true;
        else
            break;
    }
    c.width = readNumber(format, pos);
    if (pos < format.size() && format[pos] == '.') {
        ++pos;
        // A point without digits counts as precision 0, so "%.s" shows an empty text.
        c.hasPrecision = true;
        c.precision = readNumber(format, pos);
    }
    // Length letters are skipped because each argument carries its own type.
    while (pos < format.size() &&
           std::string_view("hlLqjztw").find(format[pos]) != std::string_view::npos)
        ++pos;
    if (pos < format.size())
        c.type = format[pos++];
    return c;
}

std::string toBase(std::uint64_t value, unsigned base, bool upper) {
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string out;
    // Digits come out lowest first and are put in front: 26 in base 16 gives "a", then "1a".
    // Testing at the end of the loop makes 0 come out as "0" instead of an empty text.
    do {
        out.insert(out.begin(), digits[value % base]);
        value /= base;
    } while (value != 0);
    return out;
}

std::string utf8OfCodePoint(std::int64_t value) {
    // Zero, surrogates and numbers above the Unicode range give an empty text, so %c then shows
    // only its padding.
    if (value <= 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return {};
    const auto cp = static_cast<std::uint32_t>(value);
    std::string out;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return out;
}

// Sign (or prefix) and digits of a number, before padding.
struct NumberText {
    std::string prefix;
    std::string digits;
};

NumberText numberText(const Conversion& c, std::int64_t value) {
    // The unsigned conversions see the low 32 bits, so -1 under %x shows as ffffffff. The default
    // branch keeps all 64 bits.
    const auto low32 = static_cast<std::uint32_t>(value);
    switch (c.type) {
    case 'u':
        return {"", toBase(low32, 10, false)};
    case 'x':
    case 'X':
        // As in C, a zero gets no 0x prefix.
        return {c.alternate && low32 != 0 ? (c.type == 'x' ? "0x" : "0X") : "",
                toBase(low32, 16, c.type == 'X')};
    case 'o':
        return {c.alternate && low32 != 0 ? "0" : "", toBase(low32, 8, false)};
    default: {
        const bool negative = value < 0;
        // Negating through the unsigned type also works for the smallest 64-bit value, whose
        // positive counterpart does not fit the signed type.
        const std::uint64_t magnitude =
            negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
        // A plus flag wins over a space flag when both are given.
        return {negative ? "-" : c.plus ? "+" : c.space ? " " : "", toBase(magnitude, 10, false)};
    }
    }
}

std::string padded(std::string body, const Conversion& c) {
    const std::size_t length = characterCount(body);
    // The width is a minimum: a longer text is returned whole, never cut.
    if (length >= c.width)
        return body;
    const std::string fill(c.width - length, ' ');
    return c.leftAlign ? body + fill : fill + body;
}

std::string renderNumber(const Conversion& c, std::int64_t value) {
    NumberText n = numberText(c, value);
    // For numbers the precision is the least number of digits, sign not counted: "%.3d" with -7
    // gives -007.
    if (c.hasPrecision && n.digits.size() < c.precision)
        n.digits.insert(0, c.precision - n.digits.size(), '0');
    const std::size_t length = n.prefix.size() + n.digits.size();
    // The zeros go between sign and digits: "%05d" with -42 has length 3, gets two zeros and
    // becomes -0042. Left alignment or a precision switches zero padding off, as in C.
    if (c.zeroPad && !c.leftAlign && !c.hasPrecision && length < c.width)
        n.digits.insert(0, c.width - length, '0');
    return padded(n.prefix + n.digits, c);
}

std::string renderText(const Conversion& c, std::string_view text) {
    // %c is tested before the precision, so "%.0c" still shows one character.
    if (c.type == 'c')
        text = text.substr(0, prefixBytes(text, 1));
    else if (c.hasPrecision)
        text = text.substr(0, prefixBytes(text, c.precision));
    return padded(std::string(text), c);
}

std::string render(const Conversion& c, const FormatArg& arg) {
    if (const auto* text = std::get_if<std::string_view>(&arg))
        return renderText(c, *text);
    const std::int64_t number = std::get<std::int64_t>(arg);
    if (c.type == 'c')
        return padded(utf8OfCodePoint(number), c);
    // A number under %s comes here too and falls into the default branch of numberText, which
    // writes it in decimal.
    return renderNumber(c, number);
}

} // namespace

std::string formatText(std::string_view format, std::span<const FormatArg> args) {
    std::string out;
    std::size_t next = 0;
    std::size_t pos = 0;
    while (pos < format.size()) {
        const char ch = format[pos];
        if (ch != '%') {
            out.push_back(ch);
            ++pos;
            continue;
        }
        // Remembers where the '%' stood, so that a conversion not understood can be copied from
        // there.
        const std::size_t start = pos++;
        if (pos < format.size() && format[pos] == '%') {
            out.push_back('%');
            ++pos;
            continue;
        }
        const Conversion c = parseConversion(format, pos);
        if (c.type == 0 || std::string_view("diuxXosc").find(c.type) == std::string_view::npos) {
            // No argument is used up here, so in "%y %d" the first argument still goes to %d.
            out += format.substr(start, pos - start);
            continue;
        }
        // Without an argument left, not even the padding of the field is written.
        if (next < args.size())
            out += render(c, args[next++]);
    }
    return out;
}

} // namespace qv71t
