// What a keycap prints: one key's legend and the keyboard's shape, worked out
// from a keyboard layout (keylegends/xkb_legends.h). Plain values, no Qt.
#pragma once

#include <map>
#include <string>

namespace qv71t::keylegends {

// A printing key's symbols as keycaps show them, UTF-8.
struct KeyLegend {
    // The big symbol: the capital of a letter key, the base symbol of any other.
    std::string main;
    // Above `main` on keys with two symbols ("!" over "1"); empty on letters.
    std::string shifted;
    // The AltGr (third level) symbol, bottom right; empty when there is none.
    std::string altGr;

    bool operator==(const KeyLegend&) const = default;
};

// ANSI: wide left Shift, one-row Enter, the backslash key above Enter.
// ISO: the extra key beside left Shift, the tall Enter and its key to the left.
enum class KeyboardShape { Ansi, Iso };

struct LegendSet {
    // Legends of the printing keys by assignment slot ("KEY_%03X"); keys not
    // here (Esc, Shift, the arrows...) keep their names.
    std::map<int, KeyLegend> bySlot;
    KeyboardShape shape = KeyboardShape::Ansi;
    // The layout's own name ("German"), for logs and the menu's tooltip.
    std::string layoutName;

    [[nodiscard]] const KeyLegend* find(int slot) const {
        const auto it = bySlot.find(slot);
        return it == bySlot.end() ? nullptr : &it->second;
    }
};

} // namespace qv71t::keylegends
