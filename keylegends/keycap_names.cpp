/*
 * Maps a key's table legend to its language-file key by scanning one fixed array, which is also
 * handed out whole.
 */
#include "keylegends/keycap_names.h"

#include <algorithm>
#include <array>

namespace qv71t::keylegends {
namespace {

// Fewer entries than the stated size would still compile and leave blank ones at the end, so the
// 26 must follow the list.
constexpr std::array<KeycapName, 26> kNames{{
    {"Esc", "KEYCAP_ESC"},     {"PrtSc", "KEYCAP_PRTSC"}, {"ScrLk", "KEYCAP_SCRLK"},
    {"Pause", "KEYCAP_PAUSE"}, {"Bksp", "KEYCAP_BKSP"},   {"Ins", "KEYCAP_INS"},
    {"Home", "KEYCAP_HOME"},   {"PgUp", "KEYCAP_PGUP"},   {"Num", "KEYCAP_NUM"},
    {"Tab", "KEYCAP_TAB"},     {"Del", "KEYCAP_DEL"},     {"End", "KEYCAP_END"},
    {"PgDn", "KEYCAP_PGDN"},   {"Caps", "KEYCAP_CAPS"},   {"Enter", "KEYCAP_ENTER"},
    {"Shift", "KEYCAP_SHIFT"}, {"Ctrl", "KEYCAP_CTRL"},   {"Win", "KEYCAP_WIN"},
    {"Alt", "KEYCAP_ALT"},     {"App", "KEYCAP_APP"},     {"Space", "KEYCAP_SPACE"},
    {"Up", "KEYCAP_UP"},       {"Down", "KEYCAP_DOWN"},   {"Left", "KEYCAP_LEFT"},
    {"Right", "KEYCAP_RIGHT"}, {"Fn", "KEYCAP_FN"},
}};

} // namespace

std::span<const KeycapName> keycapNames() {
    return kNames;
}

std::string_view keycapNameKey(std::string_view tableLegend) {
    const auto it = std::find_if(kNames.begin(), kNames.end(), [tableLegend](const KeycapName& n) {
        return n.legend == tableLegend;
    });
    // The match is exact and case-sensitive: "Bksp" gives "KEYCAP_BKSP", while "F1" runs to the
    // end and gives an empty view.
    return it == kNames.end() ? std::string_view() : it->textKey;
}

} // namespace qv71t::keylegends
