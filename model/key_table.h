// Key ids and the static key code table with its conversions.
//
// Key id scheme: 0x001-0x07F one-byte set-1 scan codes (id = scan code);
// 0x101-0x17F extended scan codes and the multimedia, system, mouse and office
// functions (0x100 + second scan byte, or a free value); 512 + n the
// keyboard's extra key n (no table row); 0 no key.
//
// The table has 256 rows: row r describes key id r for r < 128 and key id
// r + 128 for r >= 128. Every conversion is a pure function over the tables and
// returns 0 (or an empty string) when nothing matches.
#pragma once

#include "common/text_lookup.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qv71t::model {

using KeyId = std::uint16_t;

inline constexpr std::size_t kKeyTableRows = 256;
inline constexpr std::uint16_t kNoListIndex = 0xFFFF;
// List positions from this value up belong to functions the selection list does not show.
inline constexpr std::uint16_t kHiddenListIndexBase = 0x8001;

enum KeyCategory : std::uint8_t {
    CATEGORY_OTHER = 0,
    CATEGORY_LETTER = 1,
    CATEGORY_SHIFTED = 2,    // key with a shifted character
    CATEGORY_NUMPAD_DUAL = 3 // numeric-pad key with a second function
};

// One row of the key code table.
struct KeyInfo {
    std::uint8_t code = 0;       // character or private code
    std::uint8_t virtualKey = 0; // Windows virtual-key code (or private value, 0xFF)
    std::uint16_t listIndex = kNoListIndex;
    std::string_view displayName; // built-in English name (UTF-8)
    std::uint8_t category = CATEGORY_OTHER;
    std::uint8_t altVirtualKey = 0; // second function of a numeric-pad key, else virtualKey
    std::uint8_t usbUsage = 0;      // kept for reference; no conversion reads it
    std::uint8_t deviceCode = 0;    // how the key matrix names the key; 0 for none
    std::string_view shiftedName;   // character with Shift, or the numeric-pad second function
    std::string_view textKey;       // language text key of the display name; empty for empty rows
};

// {code, row, unused} indexed by virtual-key code.
struct VirtualKeyEntry {
    std::uint8_t code = 0;
    std::uint8_t row = 0;
    std::uint16_t unused = 0;
};

// Kinds of deviceCodeOf / keyIdFromDeviceCode.
enum DeviceCodeKind : std::uint8_t {
    DEVICE_KIND_NONE = 0,
    DEVICE_KIND_SYSTEM = 1,    // system power, sleep, wake (0x81-0x83)
    DEVICE_KIND_MOUSE = 2,     // 0xF1-0xF8
    DEVICE_KIND_KEYBOARD = 7,  // HID keyboard usage and the other codes
    DEVICE_KIND_CONSUMER = 12, // consumer usage, only when reading back from the keyboard
};

struct DeviceCode {
    std::uint8_t kind = DEVICE_KIND_NONE;
    std::uint16_t value = 0;
    friend bool operator==(const DeviceCode&, const DeviceCode&) = default;
};

const std::array<KeyInfo, kKeyTableRows>& keyTable();
const std::array<VirtualKeyEntry, 256>& virtualKeyTable();
// Consumer-page usage of multimedia device code 0xC0 + i; entries 18-31 are 0.
const std::array<std::uint16_t, 32>& consumerUsageTable();

KeyId rowToKeyId(unsigned row);
// Table row for ids below 512; for extra keys (>= 512) the assignment-table slot id - 256.
unsigned keyIdToRow(KeyId id);
// The row of a key id below 512; nullptr for extra keys and out-of-range ids.
const KeyInfo* keyInfoOf(KeyId id);

std::uint16_t listIndexOfKey(KeyId id);
KeyId keyIdFromListIndex(std::uint16_t listIndex);
std::string keyNameFromListIndex(std::uint16_t listIndex, const TextLookup& texts);
// The language name of the key; "UNKNOWN_KEY" formatted with the id when there is none.
std::string keyDisplayName(KeyId id, const TextLookup& texts);

DeviceCode deviceCodeOf(KeyId id);
KeyId keyIdFromDeviceCode(DeviceCode code);
KeyId keyIdFromVirtualKey(std::uint8_t virtualKey);
std::uint8_t codeFromVirtualKey(std::uint8_t virtualKey);
// Keys whose presses the capture hook does not see (Sys Req, KL, KR, Print Screen).
bool isSpecialCaptureKey(KeyId id);

} // namespace qv71t::model
