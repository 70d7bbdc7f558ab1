/*
 * Picks a language text or its fallback, and puts one argument into a text with its own small
 * printf-like scanner. Both formatText overloads run substitute, which copies literal characters,
 * lets parseConversion read each conversion into a Conversion, and calls the given render function
 * for the first complete one. renderNumber and renderText both finish in pad, which applies width
 * and fill. Nothing is kept between calls.
 */
#include "model/text_lookup.h"

#include <cctype>
#include <cstddef>

namespace qv71t::model {

std::string textOr(const TextLookup& lookup, std::string_view key, std::string_view fallback) {
    if (lookup) {
        std::string text = lookup(key);
        if (!text.empty() && text != "#Error")
            return text;
    }
    return std::string(fallback);
}

namespace {

struct Conversion {
    bool leftAlign = false;
    bool zeroPad = false;
    std::size_t width = 0;
    bool hasPrecision = false;
    std::size_t precision = 0;
    char type = 0; // 0 when the conversion is cut off
};

// Parses the conversion that starts after a '%' at `pos`; advances `pos` past it.
Conversion parseConversion(std::string_view format, std::size_t& pos) {
    Conversion c;
    // A leading '0' is taken here as a flag, so "%08x" gives zeroPad and width 8. '+', space and
    // '#' are accepted but change nothing.
    while (pos < format.size() && std::string_view("-+ #0").find(format[pos]) != std::string_view::npos) {
        if (format[pos] == '-')
            c.leftAlign = true;
        if (format[pos] == '0')
            c.zeroPad = true;
        ++pos;
    }
    while (pos < format.size() && std::isdigit(static_cast<unsigned char>(format[pos])) != 0) {
        // The test comes before the multiplication, so the value stops growing once it reaches
        // 1000: "12345" gives 1234, and 9999 is the most it can be. The remaining digits are still
        // consumed, so they don't show up as text.
        if (c.width < 1000)
            c.width = c.width * 10 + static_cast<std::size_t>(format[pos] - '0');
        ++pos;
    }
    if (pos < format.size() && format[pos] == '.') {
        c.hasPrecision = true;
        ++pos;
        while (pos < format.size() && std::isdigit(static_cast<unsigned char>(format[pos])) != 0) {
            if (c.precision < 1000)
                c.precision = c.precision * 10 + static_cast<std::size_t>(format[pos] - '0');
            ++pos;
        }
    }
    while (pos < format.size() && std::string_view("hlwLqjzt").find(format[pos]) != std::string_view::npos)
        ++pos;
    if (pos < format.size()) {
        c.type = format[pos];
        ++pos;
    }
    return c;
}

std::string toBase(std::uint32_t value, unsigned base, bool upper) {
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string out;
    // The body runs before the test so that 0 gives "0" and not an empty string.
    do {
        out.insert(out.begin(), digits[value % base]);
        value /= base;
    } while (value != 0);
    return out;
}

std::string pad(std::string body, const Conversion& c, bool numeric) {
    // For numbers, precision is a minimum digit count, filled before the width: 42 under "%6.4X"
    // becomes "002A", then "  002A".
    if (numeric && c.hasPrecision && body.size() < c.precision)
        body.insert(0, c.precision - body.size(), '0');
    if (body.size() >= c.width)
        return body;
    const std::size_t fill = c.width - body.size();
    if (c.leftAlign)
        return body + std::string(fill, ' ');
    // Left alignment has already returned, so '-' wins over '0'. A precision also turns zero fill
    // off.
    return std::string(fill, numeric && c.zeroPad && !c.hasPrecision ? '0' : ' ') + body;
}

std::string renderNumber(const Conversion& c, std::uint32_t number) {
    switch (c.type) {
    case 'x':
        return pad(toBase(number, 16, false), c, true);
    case 'X':
        return pad(toBase(number, 16, true), c, true);
    case 'o':
        return pad(toBase(number, 8, false), c, true);
    case 'c':
        // The mask keeps the character within ASCII, so no lone byte above 0x7F gets into the
        // text.
        return pad(std::string(1, static_cast<char>(number & 0x7F)), c, false);
    default:
        return pad(toBase(number, 10, false), c, true);
    }
}

std::string renderText(const Conversion& c, std::string_view text) {
    std::string body(text);
    if (c.type == 's' && c.hasPrecision && body.size() > c.precision)
        body.resize(c.precision);
    return pad(std::move(body), c, false);
}

template <typename Render>
std::string substitute(std::string_view format, Render render) {
    std::string out;
    bool used = false;
    std::size_t pos = 0;
    while (pos < format.size()) {
        const char ch = format[pos++];
        if (ch != '%') {
            out.push_back(ch);
            continue;
        }
        if (pos < format.size() && format[pos] == '%') {
            out.push_back('%');
            ++pos;
            continue;
        }
        const Conversion c = parseConversion(format, pos);
        // The conversion is already parsed here, so a dropped one leaves no letters behind: "%d of
        // %d" with 5 gives "5 of ".
        if (c.type == 0 || used)
            continue;
        used = true;
        out += render(c);
    }
    return out;
}

} // namespace

std::string formatText(std::string_view format, std::uint32_t number) {
    return substitute(format, [number](const Conversion& c) { return renderNumber(c, number); });
}

std::string formatText(std::string_view format, std::string_view text) {
    return substitute(format, [text](const Conversion& c) { return renderText(c, text); });
}

} // namespace qv71t::model
