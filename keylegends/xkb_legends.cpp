#include "keylegends/xkb_legends.h"

#include "model/key_table.h"
#include "model/lighting/key_positions.h"
#include "model/scan_codes.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <memory>
#include <xkbcommon/xkbcommon.h>

namespace qv71t::keylegends {
namespace {

// evdev codes of the keys whose symbols decide the shape and the AltGr column.
constexpr unsigned kBackslashKey = 43; // KEY_BACKSLASH, <BKSL>
constexpr unsigned kRightAltKey = 100; // KEY_RIGHTALT, <RALT>
constexpr unsigned kXkbOffset = 8;     // xkb key codes are evdev codes + 8

struct ContextFree {
    void operator()(xkb_context* c) const { xkb_context_unref(c); }
};
struct KeymapFree {
    void operator()(xkb_keymap* k) const { xkb_keymap_unref(k); }
};
using Context = std::unique_ptr<xkb_context, ContextFree>;
using Keymap = std::unique_ptr<xkb_keymap, KeymapFree>;

Context newContext() {
    // The environment's RMLVO defaults must not change what a name means.
    Context context(xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES));
    if (context)
        xkb_context_set_log_level(context.get(), XKB_LOG_LEVEL_CRITICAL);
    return context;
}

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string utf8(char32_t c) {
    std::string s;
    appendUtf8(s, c);
    return s;
}

bool printable(char32_t c) {
    // Space and control characters are keys with names, not symbols; so are
    // the surrogates and anything outside Unicode.
    return c > 0x20 && c != 0x7F && !(c >= 0x80 && c < 0xA0) && !(c >= 0xD800 && c < 0xE000) &&
           c <= 0x10FFFF;
}

// Dead keys print the accent they put on the next letter.
char32_t deadKeySymbol(xkb_keysym_t sym) {
    switch (sym) {
    case XKB_KEY_dead_grave:
        return U'`';
    case XKB_KEY_dead_acute:
        return U'\u00B4';
    case XKB_KEY_dead_circumflex:
        return U'^';
    case XKB_KEY_dead_tilde:
        return U'~';
    case XKB_KEY_dead_macron:
        return U'\u00AF';
    case XKB_KEY_dead_breve:
        return U'\u02D8';
    case XKB_KEY_dead_abovedot:
        return U'\u02D9';
    case XKB_KEY_dead_diaeresis:
        return U'\u00A8';
    case XKB_KEY_dead_abovering:
        return U'\u00B0';
    case XKB_KEY_dead_doubleacute:
        return U'\u02DD';
    case XKB_KEY_dead_caron:
        return U'\u02C7';
    case XKB_KEY_dead_cedilla:
        return U'\u00B8';
    case XKB_KEY_dead_ogonek:
        return U'\u02DB';
    default:
        return 0;
    }
}

xkb_keysym_t keysymAt(xkb_keymap* keymap, xkb_keycode_t code, xkb_layout_index_t layout,
                      xkb_level_index_t level) {
    if (level >= xkb_keymap_num_levels_for_key(keymap, code, layout))
        return XKB_KEY_NoSymbol;
    const xkb_keysym_t* syms = nullptr;
    const int count = xkb_keymap_key_get_syms_by_level(keymap, code, layout, level, &syms);
    return count == 1 && syms != nullptr ? syms[0] : XKB_KEY_NoSymbol;
}

char32_t symbolOf(xkb_keysym_t sym) {
    if (sym == XKB_KEY_NoSymbol)
        return 0;
    if (const char32_t dead = deadKeySymbol(sym))
        return dead;
    const char32_t c = xkb_keysym_to_utf32(sym);
    return printable(c) ? c : 0;
}

// Layouts give most keys a third level, but keycaps print only the few that
// people type with AltGr: ASCII symbols and a handful of others (@ and € in
// German, ~ and # in French). Accents of dead keys stay off the cap.
char32_t printedAltGrSymbol(xkb_keysym_t sym) {
    if (deadKeySymbol(sym) != 0)
        return 0;
    const char32_t c = symbolOf(sym);
    constexpr char32_t kPrinted[] = {U'\u20AC', U'\u00B5', U'\u00B2', U'\u00B3',
                                     U'\u00A3', U'\u00A4', U'\u00AC', U'\u00A6'};
    if (c < 0x7F || std::find(std::begin(kPrinted), std::end(kPrinted), c) != std::end(kPrinted))
        return c;
    return 0;
}

LegendSet legendsOf(xkb_keymap* keymap, xkb_layout_index_t layout) {
    LegendSet set;
    if (const char* name = xkb_keymap_layout_get_name(keymap, layout))
        set.layoutName = name;
    const bool hasAltGr =
        keysymAt(keymap, kRightAltKey + kXkbOffset, layout, 0) == XKB_KEY_ISO_Level3_Shift;
    // ANSI boards print backslash on the key above Enter; ISO layouts give
    // that key another symbol (# in UK and German, * in French, ' in Nordic).
    set.shape = keysymAt(keymap, kBackslashKey + kXkbOffset, layout, 0) == XKB_KEY_backslash
                    ? KeyboardShape::Ansi
                    : KeyboardShape::Iso;
    for (const model::KeyPosition& key : model::keyPositionTable()) {
        const unsigned evdev = evdevCodeOfSlot(key.slot);
        if (evdev == 0)
            continue;
        const xkb_keycode_t code = evdev + kXkbOffset;
        const xkb_keysym_t base = keysymAt(keymap, code, layout, 0);
        const xkb_keysym_t shift = keysymAt(keymap, code, layout, 1);
        const xkb_keysym_t third = hasAltGr ? keysymAt(keymap, code, layout, 2) : XKB_KEY_NoSymbol;
        const bool letter = base != shift && xkb_keysym_to_upper(base) == shift &&
                            xkb_keysym_to_lower(shift) == base;
        if (auto legend = legendFromSymbols(symbolOf(base), symbolOf(shift),
                                            printedAltGrSymbol(third), letter))
            set.bySlot.emplace(key.slot, std::move(*legend));
    }
    return set;
}

} // namespace

std::optional<KeyLegend> legendFromSymbols(char32_t base, char32_t shift, char32_t altGr,
                                           bool baseIsLowerOfShift) {
    if (base == 0 && shift == 0)
        return std::nullopt;
    KeyLegend legend;
    if (base == 0) {
        // Keypad keys: the base level moves the cursor, Num Lock's level prints.
        legend.main = utf8(shift);
        return legend;
    }
    if (baseIsLowerOfShift || shift == 0 || shift == base) {
        legend.main = utf8(baseIsLowerOfShift ? shift : base);
    } else {
        legend.main = utf8(base);
        legend.shifted = utf8(shift);
    }
    if (altGr != 0 && altGr != base && altGr != shift)
        legend.altGr = utf8(altGr);
    return legend;
}

unsigned evdevCodeOfSlot(int slot) {
    // The inverse of the capture table: the one evdev code whose key id names the slot.
    static const std::array<std::uint16_t, 512> bySlot = [] {
        std::array<std::uint16_t, 512> table{};
        for (unsigned evdev = 1; evdev < 256; ++evdev) {
            const model::KeyId id = model::keyIdFromEvdevCode(evdev);
            if (id == 0)
                continue;
            const unsigned row = model::keyIdToRow(id);
            if (row < table.size() && table[row] == 0)
                table[row] = static_cast<std::uint16_t>(evdev);
        }
        return table;
    }();
    return slot > 0 && slot < static_cast<int>(bySlot.size())
               ? bySlot[static_cast<std::size_t>(slot)]
               : 0;
}

std::optional<LegendSet> legendsFromName(const LayoutName& name) {
    if (!isPlainLayoutName(name.layout) ||
        (!name.variant.empty() && !isPlainLayoutName(name.variant)))
        return std::nullopt;
    const Context context = newContext();
    if (!context)
        return std::nullopt;
    const xkb_rule_names names{"evdev", "pc105", name.layout.c_str(),
                               name.variant.empty() ? nullptr : name.variant.c_str(), nullptr};
    const Keymap keymap(
        xkb_keymap_new_from_names(context.get(), &names, XKB_KEYMAP_COMPILE_NO_FLAGS));
    if (!keymap)
        return std::nullopt;
    // libxkbcommon falls back to "us" for a layout it cannot find; a name it
    // did not know is no legend set.
    if (xkb_keymap_num_layouts(keymap.get()) == 0)
        return std::nullopt;
    LegendSet set = legendsOf(keymap.get(), 0);
    return set;
}

std::optional<LegendSet> legendsFromKeymapText(std::string_view keymapText, int layoutIndex) {
    const Context context = newContext();
    if (!context || keymapText.empty())
        return std::nullopt;
    const Keymap keymap(xkb_keymap_new_from_buffer(context.get(), keymapText.data(),
                                                   keymapText.size(), XKB_KEYMAP_FORMAT_TEXT_V1,
                                                   XKB_KEYMAP_COMPILE_NO_FLAGS));
    if (!keymap)
        return std::nullopt;
    const xkb_layout_index_t layouts = xkb_keymap_num_layouts(keymap.get());
    const auto layout = layoutIndex >= 0 && static_cast<xkb_layout_index_t>(layoutIndex) < layouts
                            ? static_cast<xkb_layout_index_t>(layoutIndex)
                            : 0;
    return legendsOf(keymap.get(), layout);
}

} // namespace qv71t::keylegends
