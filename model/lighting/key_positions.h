// Where every key of the key view sits on the keyboard's 6 x 21 lighting grid.
//
// One table serves the lighting code (per-key colour memory, user schemes), the
// key view of the main window (control ids, "KEY_%03X" layout entries) and the
// skin generator (grid row and column, legend). Nothing else may keep its own
// copy of these positions.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qv71t::model {

inline constexpr int kGridRows = 6;
inline constexpr int kGridColumns = 21;
inline constexpr int kGridCells = kGridRows * kGridColumns; // 126
inline constexpr int kKeyPositionCount = 105;

// Positions of the keys outside the 105-key table.
inline constexpr int kFnPosition = 110;
inline constexpr int kGKeyPosition = 125;

// Control ids of the main window's key view. The 105 keys use
// kKeyControlIdBase + assignment slot, except the extra key K45 (1199).
inline constexpr int kKeyControlIdBase = 2000;
inline constexpr int kK45ControlId = 1199;
inline constexpr int kFnControlId = 1174;
inline constexpr int kGKeyCount = 9;
// G1-G5 and G6-G9; they hold the extra-key assignment slots 256-264 in this order.
inline constexpr int kGKeyControlIds[kGKeyCount] = {1000, 1001, 1002, 1003, 1004,
                                                    1140, 1141, 1142, 1143};
inline constexpr int kGKeyFirstSlot = 256;

struct KeyPosition {
    int index;               // lighting entry index, 0..104, the order of the table
    int row;                 // grid row 0..5
    int column;              // grid column 0..20
    std::uint16_t slot;      // assignment slot (key code table row), names "KEY_%03X"
    int controlId;           // key view control id
    std::string_view legend; // short text drawn on the key

    constexpr int position() const { return row * kGridColumns + column; }
};

// The 105 keys in grid order (row by row, left to right).
std::span<const KeyPosition> keyPositionTable();

const KeyPosition* keyPositionByControl(int controlId);
const KeyPosition* keyPositionBySlot(int slot);
const KeyPosition* keyPositionAt(int position);

// Lighting position of a key view control: Fn -> 110, any G-key -> 125, the table
// for the 105 keys, 0 for any other control.
int lightingPositionOfControl(int controlId);

bool isGKeyControl(int controlId);

// Fn and the nine G-keys: key view buttons outside the 105-key table. Fn has no
// assignment slot (-1); the G-keys hold slots 256-264. All G-keys light as one
// position (125).
struct ExtraKey {
    int controlId;
    int slot;
    int position;
    std::string_view layoutName;
    std::string_view legend;
};
std::span<const ExtraKey> extraKeyTable(); // Fn, then G1..G9

// Layout entry names of the main skin: "KEY_%03X" by assignment slot, "KEY_FN",
// "FUNC_G%d" with 1..9.
std::string keyLayoutName(int slot);
inline constexpr std::string_view kFnLayoutName = "KEY_FN";
std::string gKeyLayoutName(int gKeyNumber);

} // namespace qv71t::model
