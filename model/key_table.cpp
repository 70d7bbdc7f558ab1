/*
 * Translates between the ways a key is named: key id, table row, selection-list position, device
 * code, Windows virtual-key code and display text. A hand-written row list is expanded at compile
 * time into the 256-row table, and the virtual-key table is derived from that one plus a few
 * overrides. Lookups from a key id index the row directly, while lookups back from a list position
 * or device code scan the rows upward, so the lower row wins where two keys share a value. The
 * tables are constant and the functions keep no state, so calls need no particular order.
 */
#include "model/key_table.h"

#include "common/text_format.h"
#include "common/text_keys.h"

#include <optional>

namespace qv71t::model {

namespace {

// One row with content, by key id. Every column of the key table comes from
// here; the 256-row table and the virtual-key table are derived from this list.
struct KeyRow {
    // Key id, not row number: Num Enter is written 0x11C here and lands in row 0x9C.
    KeyId id;
    KeyInfo info;
};

// Keeps a device code that lies in 0x04-0xE7 and turns the rest into 0. The test is on the number
// alone, so 0xE0 (Ctrl) stays, 0xF1 (Left Button) becomes 0, and a multimedia code such as 0xCD
// also passes through.
constexpr std::uint8_t usbUsageOf(std::uint8_t deviceCode) {
    return deviceCode >= 0x04 && deviceCode <= 0xE7 ? deviceCode : 0;
}

// Builds a row for a key without a shifted or second function: the alternative virtual key repeats
// the main one and the shifted name stays empty. Leave the last argument out for keys that have no
// code, such as Ctrl or F1; it is then 0.
constexpr KeyRow other(KeyId id, std::string_view textKey, std::string_view name,
                       std::uint16_t list, std::uint8_t device, std::uint8_t vk,
                       std::uint8_t code = 0) {
    return {id,
            {code, vk, list, name, CATEGORY_OTHER, vk, usbUsageOf(device), device, {}, textKey}};
}

// Derives both codes from the one-letter name, which must be an upper-case ASCII letter. Windows
// uses that same value as the letter's virtual-key code, so none is passed in.
constexpr KeyRow letter(KeyId id, std::string_view textKey, std::string_view name,
                        std::uint16_t list, std::uint8_t device) {
    const auto upper = static_cast<std::uint8_t>(name[0]);
    // The two cases are 32 apart in ASCII: "Q" gives upper 0x51 and lower 0x71.
    const auto lower = static_cast<std::uint8_t>(upper + ('a' - 'A'));
    return {id,
            {lower, upper, list, name, CATEGORY_LETTER, upper, usbUsageOf(device), device, name,
             textKey}};
}

// The code is the character without Shift, the first byte of the name. The virtual key has to be
// given separately because it differs for punctuation: "-" has code 0x2D but virtual key 0xBD.
constexpr KeyRow shifted(KeyId id, std::string_view textKey, std::string_view name,
                         std::uint16_t list, std::uint8_t device, std::uint8_t vk,
                         std::string_view shiftedName) {
    const auto code = static_cast<std::uint8_t>(name[0]);
    return {id,
            {code, vk, list, name, CATEGORY_SHIFTED, vk, usbUsageOf(device), device, shiftedName,
             textKey}};
}

// Builds a numeric-pad row with two functions: the digit or point under its own virtual key, and a
// second one under altVk, such as 0x67 and 0x24 (Home) for "Num 7". The name must have at least
// five characters, since the code is read from the fifth; "Num ." gives '.'.
constexpr KeyRow numpad(KeyId id, std::string_view textKey, std::string_view name,
                        std::uint16_t list, std::uint8_t device, std::uint8_t vk,
                        std::uint8_t altVk, std::string_view secondName) {
    const auto code = static_cast<std::uint8_t>(name[4]); // "Num 7" -> '7'
    return {id,
            {code, vk, list, name, CATEGORY_NUMPAD_DUAL, altVk, usbUsageOf(device), device,
             secondName, textKey}};
}

// Each id may appear once, because a later entry would overwrite the row of an earlier one. Other
// columns may repeat: 0x036 and 0x136 share list position 103 and device code 0xE5, and 0x045 and
// 0x146 share device code 0x48. Reverse lookups then give the lower row, here 0x036 and 0x045,
// whatever the order of this list. The names are views of string literals, so they stay valid for
// the whole run.
constexpr KeyRow kRows[] = {
    other(0x001, "IDS_KEYBOARD_ESC", "Esc", 37, 0x29, 0x1B, 0x1B),
    shifted(0x002, "IDS_KEYBOARD_1", "1", 26, 0x1E, 0x31, "!"),
    shifted(0x003, "IDS_KEYBOARD_2", "2", 27, 0x1F, 0x32, "@"),
    shifted(0x004, "IDS_KEYBOARD_3", "3", 28, 0x20, 0x33, "#"),
    shifted(0x005, "IDS_KEYBOARD_4", "4", 29, 0x21, 0x34, "$"),
    shifted(0x006, "IDS_KEYBOARD_5", "5", 30, 0x22, 0x35, "%"),
    shifted(0x007, "IDS_KEYBOARD_6", "6", 31, 0x23, 0x36, "^"),
    shifted(0x008, "IDS_KEYBOARD_7", "7", 32, 0x24, 0x37, "&"),
    shifted(0x009, "IDS_KEYBOARD_8", "8", 33, 0x25, 0x38, "*"),
    shifted(0x00A, "IDS_KEYBOARD_9", "9", 34, 0x26, 0x39, "("),
    shifted(0x00B, "IDS_KEYBOARD_0", "0", 35, 0x27, 0x30, ")"),
    shifted(0x00C, "IDS_KEYBOARD_MINUS", "-", 41, 0x2D, 0xBD, "_"),
    shifted(0x00D, "IDS_KEYBOARD_EQU", "=", 42, 0x2E, 0xBB, "+"),
    other(0x00E, "IDS_KEYBOARD_BS", "Backspace", 38, 0x2A, 0x08, 0x08),
    other(0x00F, "IDS_KEYBOARD_TAB", "Tab", 39, 0x2B, 0x09, 0x09),
    letter(0x010, "IDS_KEYBOARD_Q", "Q", 16, 0x14),
    letter(0x011, "IDS_KEYBOARD_W", "W", 22, 0x1A),
    letter(0x012, "IDS_KEYBOARD_E", "E", 4, 0x08),
    letter(0x013, "IDS_KEYBOARD_R", "R", 17, 0x15),
    letter(0x014, "IDS_KEYBOARD_T", "T", 19, 0x17),
    letter(0x015, "IDS_KEYBOARD_Y", "Y", 24, 0x1C),
    letter(0x016, "IDS_KEYBOARD_U", "U", 20, 0x18),
    letter(0x017, "IDS_KEYBOARD_I", "I", 8, 0x0C),
    letter(0x018, "IDS_KEYBOARD_O", "O", 14, 0x12),
    letter(0x019, "IDS_KEYBOARD_P", "P", 15, 0x13),
    shifted(0x01A, "IDS_KEYBOARD_SB1", "[", 43, 0x2F, 0xDB, "{"),
    shifted(0x01B, "IDS_KEYBOARD_SB2", "]", 44, 0x30, 0xDD, "}"),
    other(0x01C, "IDS_KEYBOARD_ENTER", "Enter", 36, 0x28, 0x0D, 0x0D),
    other(0x01D, "IDS_KEYBOARD_LCTRL", "Ctrl", 98, 0xE0, 0xA2),
    letter(0x01E, "IDS_KEYBOARD_A", "A", 0, 0x04),
    letter(0x01F, "IDS_KEYBOARD_S", "S", 18, 0x16),
    letter(0x020, "IDS_KEYBOARD_D", "D", 3, 0x07),
    letter(0x021, "IDS_KEYBOARD_F", "F", 5, 0x09),
    letter(0x022, "IDS_KEYBOARD_G", "G", 6, 0x0A),
    letter(0x023, "IDS_KEYBOARD_H", "H", 7, 0x0B),
    letter(0x024, "IDS_KEYBOARD_J", "J", 9, 0x0D),
    letter(0x025, "IDS_KEYBOARD_K", "K", 10, 0x0E),
    letter(0x026, "IDS_KEYBOARD_L", "L", 11, 0x0F),
    shifted(0x027, "IDS_KEYBOARD_SEM", ";", 46, 0x33, 0xBA, ":"),
    shifted(0x028, "IDS_KEYBOARD_QUOT", "'", 47, 0x34, 0xDE, "\""),
    shifted(0x029, "IDS_KEYBOARD_AID1", "`", 48, 0x35, 0xC0, "~"),
    other(0x02A, "IDS_KEYBOARD_LSHIFT", "Shift", 99, 0xE1, 0xA0),
    shifted(0x02B, "IDS_KEYBOARD_AV", "\\", 45, 0x31, 0xDC, "|"),
    letter(0x02C, "IDS_KEYBOARD_Z", "Z", 25, 0x1D),
    letter(0x02D, "IDS_KEYBOARD_X", "X", 23, 0x1B),
    letter(0x02E, "IDS_KEYBOARD_C", "C", 2, 0x06),
    letter(0x02F, "IDS_KEYBOARD_V", "V", 21, 0x19),
    letter(0x030, "IDS_KEYBOARD_B", "B", 1, 0x05),
    letter(0x031, "IDS_KEYBOARD_N", "N", 13, 0x11),
    letter(0x032, "IDS_KEYBOARD_M", "M", 12, 0x10),
    shifted(0x033, "IDS_KEYBOARD_COMMA", ",", 49, 0x36, 0xBC, "<"),
    shifted(0x034, "IDS_KEYBOARD_PER", ".", 50, 0x37, 0xBE, ">"),
    shifted(0x035, "IDS_KEYBOARD_VIR", "/", 51, 0x38, 0xBF, "?"),
    other(0x036, "IDS_KEYBOARD_RSHIFT", "Right Shift", 103, 0xE5, 0xA1),
    other(0x037, "IDS_KEYBOARD_S_AST", "Num *", 81, 0x55, 0x6A, '*'),
    other(0x038, "IDS_KEYBOARD_LALT", "Alt", 100, 0xE2, 0xA4),
    other(0x039, "IDS_KEYBOARD_SPACE", "Space", 40, 0x2C, 0x20, ' '),
    other(0x03A, "IDS_KEYBOARD_CAPS", "Caps Lock", 78, 0x39, 0x14),
    other(0x03B, "IDS_KEYBOARD_F1", "F1", 52, 0x3A, 0x70),
    other(0x03C, "IDS_KEYBOARD_F2", "F2", 53, 0x3B, 0x71),
    other(0x03D, "IDS_KEYBOARD_F3", "F3", 54, 0x3C, 0x72),
    other(0x03E, "IDS_KEYBOARD_F4", "F4", 55, 0x3D, 0x73),
    other(0x03F, "IDS_KEYBOARD_F5", "F5", 56, 0x3E, 0x74),
    other(0x040, "IDS_KEYBOARD_F6", "F6", 57, 0x3F, 0x75),
    other(0x041, "IDS_KEYBOARD_F7", "F7", 58, 0x40, 0x76),
    other(0x042, "IDS_KEYBOARD_F8", "F8", 59, 0x41, 0x77),
    other(0x043, "IDS_KEYBOARD_F9", "F9", 60, 0x42, 0x78),
    other(0x044, "IDS_KEYBOARD_F10", "F10", 61, 0x43, 0x79),
    other(0x045, "IDS_KEYBOARD_PAUSE", "Pause", 65, 0x48, 0x13),
    other(0x046, "IDS_KEYBOARD_SCROLL", "Scroll Lock", 77, 0x47, 0x91),
    numpad(0x047, "IDS_KEYBOARD_S_7", "Num 7", 91, 0x5F, 0x67, 0x24, "Home"),
    numpad(0x048, "IDS_KEYBOARD_S_8", "Num 8", 92, 0x60, 0x68, 0x26, "\u2191"),
    numpad(0x049, "IDS_KEYBOARD_S_9", "Num 9", 93, 0x61, 0x69, 0x21, "Page Up"),
    other(0x04A, "IDS_KEYBOARD_S_MINUS", "Num -", 82, 0x56, 0x6D, '-'),
    numpad(0x04B, "IDS_KEYBOARD_S_4", "Num 4", 88, 0x5C, 0x64, 0x25, "\u2190"),
    numpad(0x04C, "IDS_KEYBOARD_S_5", "Num 5", 89, 0x5D, 0x65, 0x0C, "Clear"),
    numpad(0x04D, "IDS_KEYBOARD_S_6", "Num 6", 90, 0x5E, 0x66, 0x27, "\u2192"),
    other(0x04E, "IDS_KEYBOARD_S_PLUS", "Num +", 83, 0x57, 0x6B, '+'),
    numpad(0x04F, "IDS_KEYBOARD_S_1", "Num 1", 85, 0x59, 0x61, 0x23, "End"),
    numpad(0x050, "IDS_KEYBOARD_S_2", "Num 2", 86, 0x5A, 0x62, 0x28, "\u2193"),
    numpad(0x051, "IDS_KEYBOARD_S_3", "Num 3", 87, 0x5B, 0x63, 0x22, "Page Down"),
    numpad(0x052, "IDS_KEYBOARD_S_0", "Num 0", 94, 0x62, 0x60, 0x2D, "Insert"),
    numpad(0x053, "IDS_KEYBOARD_S_DEL", "Num .", 95, 0x63, 0x6E, 0x2E, "Delete"),
    other(0x054, "IDS_KEYBOARD_SYSREQ", "Sys Req", 0x8012, 0x00, 0x2C),
    other(0x056, "IDS_KEYBOARD_K45", "K45", 96, 0x64, 0xE2),
    other(0x057, "IDS_KEYBOARD_F11", "F11", 62, 0x44, 0x7A),
    other(0x058, "IDS_KEYBOARD_F12", "F12", 63, 0x45, 0x7B),
    other(0x064, "", "F13", 0x802D, 0x00, 0x7C),
    other(0x070, "IDS_KEYBOARD_ROMA", "ROMA (133)", 0x8018, 0x88, 0xFF),
    other(0x071, "IDS_KEYBOARD_KL", "KL", 0x8019, 0x91, 0xE9),
    other(0x072, "IDS_KEYBOARD_KR", "KR", 0x801A, 0x90, 0xFF),
    other(0x073, "IDS_KEYBOARD_K56", "K56", 0x8014, 0x87, 0xC1),
    other(0x079, "IDS_KEYBOARD_CHG", "CHG (132)", 0x8017, 0x8A, 0xFF),
    other(0x07B, "IDS_KEYBOARD_N_CHG", "N-CHG (131)", 0x8016, 0x8B, 0xEB),
    other(0x07D, "IDS_KEYBOARD_K14", "K14", 0x8013, 0x89, 0xFF),
    other(0x07E, "IDS_KEYBOARD_K107", "K107", 0x8015, 0x85, 0xC2),
    other(0x110, "MEDIA_PREV_TRACK_4", "Prev Track", 0x8021, 0xD0, 0xB1),
    other(0x119, "MEDIA_Next_TRACK_5", "Next Track", 0x8022, 0xD1, 0xB0),
    other(0x11C, "IDS_KEYBOARD_S_ENTER", "Num Enter", 84, 0x58, 0x0D, 0x0D),
    other(0x11D, "IDS_KEYBOARD_RCTRL", "Right Ctrl", 102, 0xE4, 0xA3),
    other(0x120, "MEDIA_MUTE_8", "Mute", 0x8025, 0xCD, 0xAD),
    other(0x121, "MEDIA_CALC_17", "Calc", 0x801C, 0xC4, 0xB7),
    other(0x122, "MEDIA_PALY_PAUSE_2", "Play/Pause", 0x801F, 0xCE, 0xB3),
    other(0x124, "MEDIA_STOP_PALY_3", "Stop Play", 0x8020, 0xCF, 0xB2),
    other(0x12E, "MEDIA_V_LOW_6", "V-", 0x8024, 0xC1, 0xAE),
    other(0x130, "MEDIA_V_ADD_7", "V+", 0x8023, 0xC0, 0xAF),
    other(0x132, "MEDIA_WWW_HOME_9", "WWW Home", 0x8026, 0xC7, 0xAC),
    other(0x135, "IDS_KEYBOARD_S_VIR", "Num /", 80, 0x54, 0x6F, '/'),
    other(0x136, "IDS_KEYBOARD_RSHIFT", "Right Shift", 103, 0xE5, 0xA1),
    other(0x137, "IDS_KEYBOARD_PRINT", "Print Screen", 64, 0x46, 0x2C),
    other(0x138, "IDS_KEYBOARD_RALT", "Right Alt", 104, 0xE6, 0xA5),
    other(0x145, "IDS_KEYBOARD_NUM", "Num Lock", 79, 0x53, 0x90),
    other(0x146, "IDS_KEYBOARD_BREAK", "Break", 66, 0x48, 0x03),
    other(0x147, "IDS_KEYBOARD_HOME", "Home", 69, 0x4A, 0x24),
    other(0x148, "IDS_KEYBOARD_UP", "\u2191", 73, 0x52, 0x26),
    other(0x149, "IDS_KEYBOARD_PAGE_UP", "Page Up", 71, 0x4B, 0x21),
    other(0x14B, "IDS_KEYBOARD_LEFT", "\u2190", 75, 0x50, 0x25),
    other(0x14D, "IDS_KEYBOARD_RIGHT", "\u2192", 76, 0x4F, 0x27),
    other(0x14F, "IDS_KEYBOARD_END", "End", 70, 0x4D, 0x23),
    other(0x150, "IDS_KEYBOARD_DOWN", "\u2193", 74, 0x51, 0x28),
    other(0x151, "IDS_KEYBOARD_PAGE_DOWN", "Page Down", 72, 0x4E, 0x22),
    other(0x152, "IDS_KEYBOARD_INSERT", "Insert", 67, 0x49, 0x2D),
    other(0x153, "IDS_KEYBOARD_DELETE", "Delete", 68, 0x4C, 0x2E),
    other(0x15B, "IDS_KEYBOARD_LWIN", "Win", 101, 0xE3, 0x5B),
    other(0x15C, "IDS_KEYBOARD_RWIN", "Right Win", 105, 0xE7, 0x5C),
    other(0x15D, "IDS_KEYBOARD_APP", "App", 97, 0x65, 0x5D),
    other(0x15E, "IDS_KEYBOARD_POWER", "Power", 0x8001, 0x81, 0xFF),
    other(0x15F, "IDS_KEYBOARD_SLEEP", "Sleep", 0x8002, 0x82, 0x5F),
    other(0x161, "IDS_KEYBOARD_ROLL_UP", "Roll Up", 109, 0xF4, 0xD1),
    other(0x162, "IDS_KEYBOARD_ROLL_DOWN", "Roll Down", 110, 0xF5, 0xD2),
    other(0x163, "IDS_KEYBOARD_WAKE", "Wake", 0x8003, 0x83, 0xFF),
    other(0x165, "MEDIA_WWW_SEARCH_15", "WWW Search", 0x802C, 0xC6, 0xAA),
    other(0x166, "MEDIA_WWW_FAVORITE_14", "WWW Favorite", 0x802B, 0xCC, 0xAB),
    other(0x167, "MEDIA_WWW_REFRESH_10", "WWW Refresh", 0x8027, 0xCB, 0xA8),
    other(0x168, "MEDIA_WWW_STOP_11", "WWW Stop", 0x8028, 0xCA, 0xA9),
    other(0x169, "MEDIA_WWW_FORWARD_13", "WWW Forward", 0x802A, 0xC9, 0xA7),
    other(0x16A, "MEDIA_WWW_BACK_12", "WWW Back", 0x8029, 0xC8, 0xA6),
    other(0x16B, "MEDIA_MY_PC_16", "My PC", 0x801B, 0xC5, 0xB6),
    other(0x16C, "MEDIA_MAIL_18", "Mail", 0x801D, 0xC3, 0xB4),
    other(0x16D, "MEDIA_PALYER_1", "Media Player", 0x801E, 0xC2, 0xB5),
    other(0x16E, "IDS_KEYBOARD_MOU_PANLEFT", "Pan Left", 0x8005, 0x00, 0x88, 0xE5),
    other(0x16F, "IDS_KEYBOARD_MOU_PANRIGHT", "Pan Right", 0x8006, 0x00, 0x89, 0xE6),
    other(0x170, "IDS_KEYBOARD_MOU_DBCLICK", "Double Click", 0x8004, 0x00, 0x8A, 0xE7),
    other(0x171, "IDS_KEYBOARD_MOU_LEFT", "Left Button", 106, 0xF1, 0x01, 0x01),
    other(0x172, "IDS_KEYBOARD_MOU_RIGHT", "Right Button", 107, 0xF2, 0x02, 0x02),
    other(0x173, "IDS_KEYBOARD_MOU_MIDDLE", "Middle Button", 108, 0xF3, 0x04, 0x04),
    other(0x174, "IDS_KEYBOARD_FUNC_ZOOMOUT", "Zoom-", 0x8007, 0xD2, 0x8B, 0xE8),
    other(0x175, "IDS_KEYBOARD_FUNC_ZOOMIN", "Zoom+", 0x8008, 0xD3, 0x8C, 0xE9),
    other(0x176, "IDS_KEYBOARD_FUNC_COPY", "Copy", 0x8009, 0x00, 0x97, 0xEA),
    other(0x177, "IDS_KEYBOARD_FUNC_CUT", "Cut", 0x800A, 0x00, 0x98, 0xEB),
    other(0x178, "IDS_KEYBOARD_FUNC_PASTE", "Paste", 0x800B, 0x00, 0x99, 0xEC),
    other(0x179, "IDS_KEYBOARD_FUNC_MINI", "Minimize", 0x800C, 0x00, 0x9A, 0xED),
    other(0x17A, "IDS_KEYBOARD_FUNC_MAXI", "Maximize", 0x800D, 0x00, 0x9B, 0xEE),
    other(0x17B, "IDS_KEYBOARD_FUNC_WORD", "Word", 0x800E, 0xD4, 0x9C, 0xEF),
    other(0x17C, "IDS_KEYBOARD_FUNC_EXCEL", "Excel", 0x800F, 0xD5, 0x9D, 0xF0),
    other(0x17D, "IDS_KEYBOARD_FUNC_POWERPOINT", "PowerPoint", 0x8010, 0x00, 0x9E, 0xF1),
    other(0x17E, "IDS_KEYBOARD_FUNC_CALENDAR", "Calendar", 0x8011, 0x00, 0x9F, 0xF2),
};

// Closes the gap between the two id ranges: 0x01E stays row 0x1E, and 0x17E becomes row 0xFE. Ids
// 0x080-0x0FF would land on the rows of 0x100-0x17F, so the list must not use them.
constexpr unsigned rowOf(KeyId id) {
    return id < 0x100 ? id : id - 0x80u;
}

// Spreads the list over all rows. Rows that no entry names keep empty texts, zero codes and
// kNoListIndex, which is how the lookups below recognise them.
constexpr std::array<KeyInfo, kKeyTableRows> buildKeyTable() {
    std::array<KeyInfo, kKeyTableRows> table{};
    for (KeyInfo& info : table)
        info.listIndex = kNoListIndex;
    // An id whose row fell outside the array would fail here during compilation, since the table
    // is a constant expression.
    for (const KeyRow& row : kRows)
        table[rowOf(row.id)] = row.info;
    return table;
}

// Must stand before the virtual-key table, whose builder reads it at compile time.
constexpr std::array<KeyInfo, kKeyTableRows> kKeyTable = buildKeyTable();

// Virtual-key codes whose entry names another row than the first key producing them.
struct VirtualKeyOverride {
    std::uint8_t virtualKey;
    // A row number, not a key id: Print Screen is 0xB7 here, although its key id is 0x137.
    std::uint8_t row;
    bool keepFunctionCode; // mouse and private codes keep the producing function's code
};

// The codes 0x10, 0x11 and 0x12 are the Windows codes for Shift, Ctrl and Alt without a side; no
// row carries them, so they are pointed at the left-hand keys. Code 0x2C would otherwise go to Sys
// Req in row 0x54, which comes before Print Screen in row 0xB7. Entries with row 0 give key id 0
// but still have a code, as for the mouse buttons.
constexpr VirtualKeyOverride kVirtualKeyOverrides[] = {
    {0x10, 0x2A, false}, {0x11, 0x1D, false}, {0x12, 0x38, false}, {0x0D, 0x1C, false},
    {0xA1, 0x36, false}, {0x2C, 0xB7, false}, {0x01, 0x00, true},  {0x02, 0x00, true},
    {0x04, 0x00, true},  {0x88, 0x00, true},  {0x89, 0x00, true},  {0x8A, 0x00, true},
    {0x97, 0x00, true},  {0x98, 0x00, true},  {0x99, 0x00, true},  {0x9A, 0x00, true},
    {0x9B, 0x00, true},  {0x9E, 0x00, true},  {0x9F, 0x00, true},  {0x8B, 0xD2, true},
    {0x8C, 0xD3, true},  {0x9C, 0xD4, true},  {0x9D, 0xD5, true},
};

// Inverts the virtualKey column in two passes: first the lowest row carrying a code claims it,
// then the overrides replace single entries. Codes claimed by neither keep row 0 and code 0. The
// altVirtualKey column is not used, so 0x24 leads to Home in row 0xC7 and not to Num 7.
constexpr std::array<VirtualKeyEntry, 256> buildVirtualKeyTable() {
    std::array<VirtualKeyEntry, 256> table{};
    std::array<bool, 256> taken{};
    for (unsigned row = 0; row < kKeyTableRows; ++row) {
        const KeyInfo& info = kKeyTable[row];
        // Both texts must be empty for a row to count as unused: F13 has no text key but still
        // claims 0x7C through its display name.
        if (info.textKey.empty() && info.displayName.empty())
            continue;
        // Several keys carry 0xFF, among them Power and Wake, so it identifies none of them. The
        // taken test makes the first row win: 0x0D goes to Enter in row 0x1C, and Num Enter in row
        // 0x9C is passed over.
        if (info.virtualKey == 0 || info.virtualKey == 0xFF || taken[info.virtualKey])
            continue;
        taken[info.virtualKey] = true;
        table[info.virtualKey] = {info.code, static_cast<std::uint8_t>(row), 0};
    }
    // Has to run after the scan: entries that keep their function code rely on the scan having
    // stored it.
    for (const VirtualKeyOverride& o : kVirtualKeyOverrides) {
        VirtualKeyEntry& entry = table[o.virtualKey];
        entry.row = o.row;
        // With the flag set only the row changes: 0x01 gets row 0 but keeps code 0x01 from Left
        // Button. Otherwise the code is taken from the new row, so that both describe the same
        // key.
        if (!o.keepFunctionCode)
            entry.code = kKeyTable[o.row].code;
    }
    return table;
}

constexpr std::array<VirtualKeyEntry, 256> kVirtualKeyTable = buildVirtualKeyTable();

// The order is the mapping, so an entry inserted in the middle would shift the device codes of all
// that follow. Index 13 holds 0x0E2 and stands for device code 0xCD, which is Mute in the key
// table.
constexpr std::array<std::uint16_t, 32> kConsumerUsages = {
    0x0E9, 0x0EA, 0x183, 0x18A, 0x192, 0x194, 0x221, 0x223, 0x224,
    0x225, 0x226, 0x227, 0x22A, 0x0E2, 0x0CD, 0x0B7, 0x0B6, 0x0B5,
};

} // namespace

const std::array<KeyInfo, kKeyTableRows>& keyTable() {
    return kKeyTable;
}
const std::array<VirtualKeyEntry, 256>& virtualKeyTable() {
    return kVirtualKeyTable;
}
const std::array<std::uint16_t, 32>& consumerUsageTable() {
    return kConsumerUsages;
}

// Reverses the row numbering: row 0x1E gives 0x01E and row 0x9C gives 0x11C. The row is expected
// to be below 256; nothing here checks it.
KeyId rowToKeyId(unsigned row) {
    return static_cast<KeyId>(row < 128 ? row : row + 128);
}

// Takes any id, but only ids below 512 give an index that fits the key table.
unsigned keyIdToRow(KeyId id) {
    if (id < 256)
        return id;
    // The remainder keeps the result below 256: 0x11C gives 0x9C, and ids from 0x180 wrap round to
    // rows from 0.
    if (id < 512)
        return (id - 128u) % 256u;
    // Extra keys continue after the 256 table rows, so id 512 gives slot 256.
    return id - 256u;
}

// A result that is not null can still be an empty row, for instance for id 0, so callers that need
// a name must test the text key as well.
const KeyInfo* keyInfoOf(KeyId id) {
    // Has to come before the indexing, because keyIdToRow gives 256 or more for these ids.
    if (id >= 512)
        return nullptr;
    return &kKeyTable[keyIdToRow(id)];
}

// Extra keys and empty rows both give kNoListIndex, so the result does not tell them apart.
std::uint16_t listIndexOfKey(KeyId id) {
    const KeyInfo* info = keyInfoOf(id);
    return info != nullptr ? info->listIndex : kNoListIndex;
}

namespace {
// Returns the first row with this list position; 103 gives row 0x36 (Right Shift), not its second
// row 0xB6. Passing kNoListIndex matches row 0, the first empty one, which the callers turn into
// key id 0 or an empty name.
std::optional<unsigned> rowOfListIndex(std::uint16_t listIndex) {
    for (unsigned row = 0; row < kKeyTableRows; ++row)
        if (kKeyTable[row].listIndex == listIndex)
            return row;
    return std::nullopt;
}
} // namespace

KeyId keyIdFromListIndex(std::uint16_t listIndex) {
    const auto row = rowOfListIndex(listIndex);
    return row ? rowToKeyId(*row) : KeyId{0};
}

// Goes straight to the text lookup with no substitute: a position without a row, a row without a
// text key (F13) or an unset lookup gives an empty string. Use keyDisplayName where something must
// be shown.
std::string keyNameFromListIndex(std::uint16_t listIndex, const TextLookup& texts) {
    const auto row = rowOfListIndex(listIndex);
    if (!row || kKeyTable[*row].textKey.empty() || !texts)
        return {};
    return texts(kKeyTable[*row].textKey);
}

std::string keyDisplayName(KeyId id, const TextLookup& texts) {
    const KeyInfo* info = keyInfoOf(id);
    // The built-in displayName is not used as a substitute, so F13, which has no text key, also
    // ends at the unknown-key text.
    if (info != nullptr && !info->textKey.empty()) {
        // A text missing from the language file counts as an empty one.
        std::string name = textOr(texts, info->textKey, "");
        if (!name.empty())
            return name;
    }
    // Reached by extra keys, empty rows and keys whose text is missing or empty. The id is the
    // only value handed to the format, so a translated text can place just that one.
    return formatText(textOr(texts, text_key::UNKNOWN_KEY, "Unknown key (0x%04X)"), {id});
}

// Sorts the row's device code into a kind by its range. Power gives system 0x81 and Left Button
// gives mouse 0xF1, while multimedia keys leave as keyboard codes: Mute is keyboard 0xCD, not a
// consumer usage.
DeviceCode deviceCodeOf(KeyId id) {
    const KeyInfo* info = keyInfoOf(id);
    const std::uint8_t d = info != nullptr ? info->deviceCode : 0;
    // Covers extra keys, empty rows and keys that have no device code, such as Copy.
    if (d == 0 || d == 0xFF)
        return {DEVICE_KIND_NONE, 0};
    if (d >= 0x81 && d <= 0x83)
        return {DEVICE_KIND_SYSTEM, d};
    if (d >= 0xF1 && d <= 0xF8)
        return {DEVICE_KIND_MOUSE, d};
    return {DEVICE_KIND_KEYBOARD, d};
}

// Reduces each kind to the device code used in the key table, then looks for the first row that
// has it. Kinds without a case of their own leave d at 0 and so give key id 0.
KeyId keyIdFromDeviceCode(DeviceCode code) {
    // Wider than the 8-bit column on purpose of the range test below: cut to 8 bits, a value of
    // 0x104 would pass for 0x04, the A key.
    unsigned d = 0;
    switch (code.kind) {
    case DEVICE_KIND_KEYBOARD:
        d = code.value;
        break;
    case DEVICE_KIND_SYSTEM:
        // Limits the system kind to its own three codes, so that a system value of 0x04 is not
        // read as the A key.
        d = code.value >= 0x81 && code.value <= 0x83 ? code.value : 0;
        break;
    case DEVICE_KIND_CONSUMER:
        // Usage 0 is "unassigned" on the consumer page; it must not match the
        // zero entries at the end of the table.
        for (unsigned i = 0; code.value != 0 && i < kConsumerUsages.size(); ++i) {
            if (kConsumerUsages[i] == code.value) {
                // The index gives the device code: usage 0x0E2 is found at 13, which makes 0xCD,
                // then row 0xA0 and key id 0x120 (Mute).
                d = 0xC0 + i;
                break;
            }
        }
        break;
    default:
        break;
    }
    // Without the zero test the scan would stop at row 0, whose device code is 0 like that of
    // every empty row.
    if (d == 0 || d > 0xFF)
        return 0;
    // Where two rows share a code the lower one is returned: 0x48 gives Pause (0x045), not Break
    // (0x146).
    for (unsigned row = 0; row < kKeyTableRows; ++row)
        if (kKeyTable[row].deviceCode == d)
            return rowToKeyId(row);
    return 0;
}

// The 8-bit argument cannot exceed the 256 entries, so no range check is needed. Code 0x2C gives
// row 0xB7 and so 0x137, while a code without an entry gives 0.
KeyId keyIdFromVirtualKey(std::uint8_t virtualKey) {
    return rowToKeyId(kVirtualKeyTable[virtualKey].row);
}

// A result of 0 can mean an unknown virtual key or a known key without a code, such as F1. Mouse
// buttons have a code here although keyIdFromVirtualKey gives 0 for them.
std::uint8_t codeFromVirtualKey(std::uint8_t virtualKey) {
    return kVirtualKeyTable[virtualKey].code;
}

// Compares key ids, not rows, so a row number must go through rowToKeyId first.
bool isSpecialCaptureKey(KeyId id) {
    return id == 0x054 || id == 0x071 || id == 0x072 || id == 0x137;
}

} // namespace qv71t::model
