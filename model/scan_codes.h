// Key ids of key events: the native scan code of a Qt key event (an X11 or
// xkb key code, which is the Linux evdev code + 8) converted to the set-1 scan
// code that the key tables use as key id.
#pragma once

#include "model/key_table.h"

#include <cstdint>

namespace qv71t::model {

// The key id of a Linux evdev key code; 0 for codes the keyboard has no key for.
KeyId keyIdFromEvdevCode(unsigned evdevCode);

// The key id of a native scan code as Qt reports it on X11 and Wayland
// (evdev code + 8); 0 below 8 and for codes without a key.
KeyId keyIdFromNativeScanCode(std::uint32_t nativeScanCode);

// Ids that name the same key as another id: Break is Pause, Sys Req is Print
// Screen, the extended right Shift is right Shift.
KeyId canonicalKeyId(KeyId id);

// One of the 18 multimedia keys: captures and recordings leave them to the system.
bool isMediaKeyId(KeyId id);

// Keys whose presses some systems never deliver, only their releases.
inline constexpr KeyId kPrintScreenKeyId = 0x137;
// The Windows (Super) keys and the Menu key, captured even in mouse mode.
bool isSystemKeyId(KeyId id);

} // namespace qv71t::model
