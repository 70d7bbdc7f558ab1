// Names printed on the keys without a symbol (Esc, Shift, the arrows...), by
// the key position table's legend, as text keys of the language files.
#pragma once

#include <span>
#include <string_view>

namespace qv71t::keylegends {

struct KeycapName {
    std::string_view legend;  // the key position table's legend ("Bksp")
    std::string_view textKey; // "KEYCAP_BKSP"
};

std::span<const KeycapName> keycapNames();
// The text key of a table legend; empty when the legend prints as it is (F1, G1).
std::string_view keycapNameKey(std::string_view tableLegend);

// The menu's entry that holds the legend choices.
inline constexpr std::string_view kLegendsMenuKey = "MENU_LEGENDS";

} // namespace qv71t::keylegends
