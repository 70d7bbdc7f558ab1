/*
 * Cuts the first layout and variant out of two desktop settings formats. Both readers slice views
 * of the caller's text and pass over what they don't recognise. Both end in checked(), which tests
 * the names with isPlainLayoutName() before copying them into strings.
 */
#include "keylegends/layout_name.h"

#include <algorithm>
#include <cctype>

namespace qv71t::keylegends {
namespace {

std::string_view trim(std::string_view s) {
    // isspace() is undefined for negative values, which a plain char can hold for non-ASCII bytes,
    // hence the casts.
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

std::string_view firstItem(std::string_view list) {
    // Without a comma find() gives npos and the whole list is the item; ",nodeadkeys" gives an
    // empty one.
    return trim(list.substr(0, list.find(',')));
}

std::optional<LayoutName> checked(std::string_view layout, std::string_view variant) {
    // An empty variant is fine, but a bad one refuses the layout too.
    if (!isPlainLayoutName(layout) || (!variant.empty() && !isPlainLayoutName(variant)))
        return std::nullopt;
    return LayoutName{std::string(layout), std::string(variant)};
}

} // namespace

bool isPlainLayoutName(std::string_view name) {
    return !name.empty() && name.size() <= 64 && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    });
}

std::optional<LayoutName> layoutFromKxkbrc(std::string_view text) {
    bool inLayout = false;
    std::string_view layouts, variants;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = trim(text.substr(0, end));
        // Moves on before any continue below, so the loop ends.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.starts_with('[')) {
            inLayout = line == "[Layout]";
            continue;
        }
        const std::size_t eq = line.find('=');
        if (!inLayout || eq == std::string_view::npos)
            continue;
        const std::string_view key = trim(line.substr(0, eq));
        const std::string_view value = trim(line.substr(eq + 1));
        if (key == "LayoutList")
            layouts = value;
        else if (key == "VariantList")
            variants = value;
    }
    // The two lists pair up by position, so an empty first variant must not be skipped in favour
    // of a later one.
    const std::string_view layout = firstItem(layouts);
    if (layout.empty())
        return std::nullopt;
    return checked(layout, firstItem(variants));
}

std::optional<LayoutName> layoutFromGnomeSources(std::string_view text) {
    // Each source is "('kind', 'name')"; the first of kind xkb counts.
    while (true) {
        const std::size_t open = text.find('(');
        if (open == std::string_view::npos)
            return std::nullopt;
        const std::size_t close = text.find(')', open);
        if (close == std::string_view::npos)
            return std::nullopt;
        std::string_view pair = text.substr(open + 1, close - open - 1);
        text = text.substr(close + 1);
        const std::size_t comma = pair.find(',');
        // An empty source list prints as "@a(ss) []", whose "(ss)" is passed over here.
        if (comma == std::string_view::npos)
            continue;
        auto unquote = [](std::string_view s) {
            s = trim(s);
            if (s.size() >= 2 && s.front() == '\'' && s.back() == '\'')
                return s.substr(1, s.size() - 2);
            // Unquoted text becomes empty, which neither equals "xkb" nor passes checked().
            return std::string_view();
        };
        if (unquote(pair.substr(0, comma)) != "xkb")
            continue;
        const std::string_view name = unquote(pair.substr(comma + 1));
        // 'de+nodeadkeys' splits into "de" and "nodeadkeys"; a refused name ends the search
        // without trying later sources.
        const std::size_t plus = name.find('+');
        if (plus == std::string_view::npos)
            return checked(name, {});
        return checked(name.substr(0, plus), name.substr(plus + 1));
    }
}

} // namespace qv71t::keylegends
