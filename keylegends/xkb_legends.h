// Keycap legends from an XKB keymap through libxkbcommon: for each key of the
// key position table its evdev code, the keysyms of its first shift levels
// (base, Shift, and AltGr where the layout has an AltGr key), turned into what
// a keycap prints. The keymap comes from layout names (the manual choice, the
// desktop's settings) or as keymap text (the X server's, platform/x11_keymap.h).
#pragma once

#include "keylegends/key_legend.h"
#include "keylegends/layout_name.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qv71t::keylegends {

// The legend of one key from the code points of its levels (0: none).
// `hasAltGr`: the layout has an AltGr key, so the third level is printed.
// Nothing when the key prints no symbol (Space, Tab, modifiers, dead-key-free
// function keys).
std::optional<KeyLegend> legendFromSymbols(char32_t base, char32_t shift, char32_t altGr,
                                           bool baseIsLowerOfShift);

// The keymap of `name` from the system's XKB data (model pc105, rules evdev);
// nothing when libxkbcommon knows no such layout.
std::optional<LegendSet> legendsFromName(const LayoutName& name);

// The keymap written out in XKB's text format; `layoutIndex` picks the
// keymap's layout (group) in use, 0 when out of range.
std::optional<LegendSet> legendsFromKeymapText(std::string_view keymapText, int layoutIndex = 0);

// The evdev code of an assignment slot; 0 for slots without a key.
unsigned evdevCodeOfSlot(int slot);

} // namespace qv71t::keylegends
