#include "model/scan_codes.h"

#include "model/media_keys.h"

#include <algorithm>
#include <array>
#include <utility>

namespace qv71t::model {

namespace {

// evdev code -> key id for the codes that are not simply the set-1 code.
// Codes 1-83 (Esc to the keypad's full stop) equal their set-1 codes except
// Num Lock: set-1 0x45 is Num Lock on a PC, but the key table keeps 0x045 for
// Pause and 0x145 for Num Lock.
constexpr std::array<std::pair<unsigned, KeyId>, 56> kEvdevToKeyId = {{
    {69, 0x145},  // KEY_NUMLOCK
    {86, 0x056},  // KEY_102ND
    {87, 0x057},  // KEY_F11
    {88, 0x058},  // KEY_F12
    {89, 0x073},  // KEY_RO
    {92, 0x079},  // KEY_HENKAN
    {93, 0x070},  // KEY_KATAKANAHIRAGANA
    {94, 0x07B},  // KEY_MUHENKAN
    {96, 0x11C},  // KEY_KPENTER
    {97, 0x11D},  // KEY_RIGHTCTRL
    {98, 0x135},  // KEY_KPSLASH
    {99, 0x137},  // KEY_SYSRQ (Print Screen; Alt+Print Screen too)
    {100, 0x138}, // KEY_RIGHTALT
    {102, 0x147}, // KEY_HOME
    {103, 0x148}, // KEY_UP
    {104, 0x149}, // KEY_PAGEUP
    {105, 0x14B}, // KEY_LEFT
    {106, 0x14D}, // KEY_RIGHT
    {107, 0x14F}, // KEY_END
    {108, 0x150}, // KEY_DOWN
    {109, 0x151}, // KEY_PAGEDOWN
    {110, 0x152}, // KEY_INSERT
    {111, 0x153}, // KEY_DELETE
    {113, 0x120}, // KEY_MUTE
    {114, 0x12E}, // KEY_VOLUMEDOWN
    {115, 0x130}, // KEY_VOLUMEUP
    {116, 0x15E}, // KEY_POWER
    {119, 0x045}, // KEY_PAUSE (Ctrl+Pause, Break, arrives as the same code)
    {121, 0x07E}, // KEY_KPCOMMA
    {122, 0x072}, // KEY_HANGEUL
    {123, 0x071}, // KEY_HANJA
    {124, 0x07D}, // KEY_YEN
    {125, 0x15B}, // KEY_LEFTMETA
    {126, 0x15C}, // KEY_RIGHTMETA
    {127, 0x15D}, // KEY_COMPOSE (Menu)
    {128, 0x168}, // KEY_STOP (browser stop)
    {140, 0x121}, // KEY_CALC
    {142, 0x15F}, // KEY_SLEEP
    {143, 0x163}, // KEY_WAKEUP
    {150, 0x132}, // KEY_WWW
    {155, 0x16C}, // KEY_MAIL
    {156, 0x166}, // KEY_BOOKMARKS
    {157, 0x16B}, // KEY_COMPUTER
    {158, 0x16A}, // KEY_BACK
    {159, 0x169}, // KEY_FORWARD
    {163, 0x119}, // KEY_NEXTSONG
    {164, 0x122}, // KEY_PLAYPAUSE
    {165, 0x110}, // KEY_PREVIOUSSONG
    {166, 0x124}, // KEY_STOPCD
    {172, 0x132}, // KEY_HOMEPAGE
    {173, 0x167}, // KEY_REFRESH
    {183, 0x064}, // KEY_F13
    {217, 0x165}, // KEY_SEARCH
    {226, 0x16D}, // KEY_MEDIA
    {240, 0x000}, // KEY_UNKNOWN
    {0, 0x000},   // KEY_RESERVED
}};

} // namespace

KeyId keyIdFromEvdevCode(unsigned evdevCode) {
    const auto it =
        std::find_if(kEvdevToKeyId.begin(), kEvdevToKeyId.end(),
                     [evdevCode](const auto& entry) { return entry.first == evdevCode; });
    if (it != kEvdevToKeyId.end())
        return it->second;
    if (evdevCode >= 1 && evdevCode <= 83)
        return static_cast<KeyId>(evdevCode);
    return 0;
}

KeyId keyIdFromNativeScanCode(std::uint32_t nativeScanCode) {
    if (nativeScanCode < 8)
        return 0;
    return canonicalKeyId(keyIdFromEvdevCode(nativeScanCode - 8));
}

KeyId canonicalKeyId(KeyId id) {
    switch (id) {
    case 0x146:
        return 0x045;
    case 0x054:
        return 0x137;
    case 0x136:
        return 0x036;
    default:
        return id;
    }
}

bool isMediaKeyId(KeyId id) {
    return std::any_of(model::kMediaKeys.begin(), model::kMediaKeys.end(),
                       [id](const model::MediaKey& key) { return key.keyId == id; });
}

bool isSystemKeyId(KeyId id) {
    return id == 0x15B || id == 0x15C || id == 0x15D;
}

} // namespace qv71t::model
