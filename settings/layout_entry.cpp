/*
 * Turns an INI value of four comma-separated integers into a LayoutEntry. Parsing is all or
 * nothing: a missing comma or a bad number gives a default-constructed entry, never a partly
 * filled one.
 */
#include "settings/layout_entry.h"

#include "settings/ini_file.h"

#include <array>
#include <cstdint>
#include <limits>
#include <optional>

namespace qv71t::settings {
namespace {

// One "%d": blanks, optional sign, at least one digit. Advances `pos`.
std::optional<int> scanInt(QStringView text, qsizetype& pos) {
    while (pos < text.size() && text[pos].isSpace()) {
        ++pos;
    }
    bool negative = false;
    if (pos < text.size() && (text[pos] == u'-' || text[pos] == u'+')) {
        negative = text[pos] == u'-';
        ++pos;
    }
    const qsizetype firstDigit = pos;
    std::int64_t number = 0;
    while (pos < text.size() && text[pos] >= u'0' && text[pos] <= u'9') {
        number = number * 10 + (text[pos].unicode() - u'0');
        // Lets 2147483648 through for now, since with a minus sign it is the lowest int; the check
        // after the loop refuses it when positive. Unlike leadingProfileInt, excess is refused,
        // not clamped.
        if (number > std::int64_t{std::numeric_limits<int>::max()} + 1) {
            return std::nullopt;
        }
        ++pos;
    }
    if (pos == firstDigit) {
        return std::nullopt;
    }
    const std::int64_t signedNumber = negative ? -number : number;
    if (signedNumber > std::numeric_limits<int>::max()) {
        return std::nullopt;
    }
    return static_cast<int>(signedNumber);
}

} // namespace

LayoutEntry parseLayoutEntry(QStringView value) {
    std::array<int, 4> numbers{};
    qsizetype pos = 0;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        if (i > 0) {
            // The comma must follow the digits directly, while scanInt skips blanks after it: "1,
            // 2,3,4" parses, "1 ,2,3,4" does not.
            if (pos >= value.size() || value[pos] != u',') {
                return LayoutEntry{};
            }
            ++pos;
        }
        const std::optional<int> number = scanInt(value, pos);
        if (!number) {
            return LayoutEntry{};
        }
        numbers[i] = *number;
    }
    // Text after the fourth number is not looked at.
    return LayoutEntry{numbers[0], numbers[1], numbers[2], numbers[3]};
}

LayoutEntry readLayoutEntry(const QString& dialogFile, QStringView section, QStringView key) {
    // The default text replaces only a missing key; a malformed value does not fall back to it.
    return parseLayoutEntry(
        readProfileString(dialogFile, section, key, QString::fromLatin1(kDefaultLayoutValue)));
}

} // namespace qv71t::settings
