/*
 * Describes where each key sits on the lighting grid and connects that cell with the key's
 * assignment slot and its button on screen. One constant table holds the ordinary keys, and a
 * second holds Fn and the G keys, which have fixed cells of their own. The compiler checks the
 * rules of the first table, and the finders rely on them: since cells, slots and control ids are
 * unique, a linear search can stop at the first match. Fn and the G keys are not part of those
 * searches; lightingPositionOfControl brings both groups together.
 */
#include "model/lighting/key_positions.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace qv71t::model {
namespace {

// Index, grid row, grid column, assignment slot, control id, legend. The slot is
// the key code table row of the key (extended keys: key id 0x1xx -> row 0x80 + xx).
constexpr std::array<KeyPosition, kKeyPositionCount> kTable{{
    {0, 0, 0, 0x001, kKeyControlIdBase + 0x001, "Esc"},
    {1, 0, 1, 0x03B, kKeyControlIdBase + 0x03B, "F1"},
    {2, 0, 2, 0x03C, kKeyControlIdBase + 0x03C, "F2"},
    {3, 0, 3, 0x03D, kKeyControlIdBase + 0x03D, "F3"},
    {4, 0, 4, 0x03E, kKeyControlIdBase + 0x03E, "F4"},
    {5, 0, 5, 0x03F, kKeyControlIdBase + 0x03F, "F5"},
    {6, 0, 6, 0x040, kKeyControlIdBase + 0x040, "F6"},
    {7, 0, 7, 0x041, kKeyControlIdBase + 0x041, "F7"},
    {8, 0, 8, 0x042, kKeyControlIdBase + 0x042, "F8"},
    {9, 0, 9, 0x043, kKeyControlIdBase + 0x043, "F9"},
    {10, 0, 10, 0x044, kKeyControlIdBase + 0x044, "F10"},
    {11, 0, 11, 0x057, kKeyControlIdBase + 0x057, "F11"},
    {12, 0, 12, 0x058, kKeyControlIdBase + 0x058, "F12"},
    {13, 0, 14, 0x0B7, kKeyControlIdBase + 0x0B7, "PrtSc"},
    {14, 0, 15, 0x046, kKeyControlIdBase + 0x046, "ScrLk"},
    {15, 0, 16, 0x045, kKeyControlIdBase + 0x045, "Pause"},
    {16, 1, 0, 0x029, kKeyControlIdBase + 0x029, "`"},
    {17, 1, 1, 0x002, kKeyControlIdBase + 0x002, "1"},
    {18, 1, 2, 0x003, kKeyControlIdBase + 0x003, "2"},
    {19, 1, 3, 0x004, kKeyControlIdBase + 0x004, "3"},
    {20, 1, 4, 0x005, kKeyControlIdBase + 0x005, "4"},
    {21, 1, 5, 0x006, kKeyControlIdBase + 0x006, "5"},
    {22, 1, 6, 0x007, kKeyControlIdBase + 0x007, "6"},
    {23, 1, 7, 0x008, kKeyControlIdBase + 0x008, "7"},
    {24, 1, 8, 0x009, kKeyControlIdBase + 0x009, "8"},
    {25, 1, 9, 0x00A, kKeyControlIdBase + 0x00A, "9"},
    {26, 1, 10, 0x00B, kKeyControlIdBase + 0x00B, "0"},
    {27, 1, 11, 0x00C, kKeyControlIdBase + 0x00C, "-"},
    {28, 1, 12, 0x00D, kKeyControlIdBase + 0x00D, "="},
    {29, 1, 13, 0x00E, kKeyControlIdBase + 0x00E, "Bksp"},
    {30, 1, 14, 0x0D2, kKeyControlIdBase + 0x0D2, "Ins"},
    {31, 1, 15, 0x0C7, kKeyControlIdBase + 0x0C7, "Home"},
    {32, 1, 16, 0x0C9, kKeyControlIdBase + 0x0C9, "PgUp"},
    {33, 1, 17, 0x0C5, kKeyControlIdBase + 0x0C5, "Num"},
    {34, 1, 18, 0x0B5, kKeyControlIdBase + 0x0B5, "/"},
    {35, 1, 19, 0x037, kKeyControlIdBase + 0x037, "*"},
    {36, 1, 20, 0x04A, kKeyControlIdBase + 0x04A, "-"},
    {37, 2, 0, 0x00F, kKeyControlIdBase + 0x00F, "Tab"},
    {38, 2, 1, 0x010, kKeyControlIdBase + 0x010, "Q"},
    {39, 2, 2, 0x011, kKeyControlIdBase + 0x011, "W"},
    {40, 2, 3, 0x012, kKeyControlIdBase + 0x012, "E"},
    {41, 2, 4, 0x013, kKeyControlIdBase + 0x013, "R"},
    {42, 2, 5, 0x014, kKeyControlIdBase + 0x014, "T"},
    {43, 2, 6, 0x015, kKeyControlIdBase + 0x015, "Y"},
    {44, 2, 7, 0x016, kKeyControlIdBase + 0x016, "U"},
    {45, 2, 8, 0x017, kKeyControlIdBase + 0x017, "I"},
    {46, 2, 9, 0x018, kKeyControlIdBase + 0x018, "O"},
    {47, 2, 10, 0x019, kKeyControlIdBase + 0x019, "P"},
    {48, 2, 11, 0x01A, kKeyControlIdBase + 0x01A, "["},
    {49, 2, 12, 0x01B, kKeyControlIdBase + 0x01B, "]"},
    {50, 2, 13, 0x02B, kKeyControlIdBase + 0x02B, "\\"},
    {51, 2, 14, 0x0D3, kKeyControlIdBase + 0x0D3, "Del"},
    {52, 2, 15, 0x0CF, kKeyControlIdBase + 0x0CF, "End"},
    {53, 2, 16, 0x0D1, kKeyControlIdBase + 0x0D1, "PgDn"},
    {54, 2, 17, 0x047, kKeyControlIdBase + 0x047, "7"},
    {55, 2, 18, 0x048, kKeyControlIdBase + 0x048, "8"},
    {56, 2, 19, 0x049, kKeyControlIdBase + 0x049, "9"},
    {57, 2, 20, 0x04E, kKeyControlIdBase + 0x04E, "+"},
    {58, 3, 0, 0x03A, kKeyControlIdBase + 0x03A, "Caps"},
    {59, 3, 1, 0x01E, kKeyControlIdBase + 0x01E, "A"},
    {60, 3, 2, 0x01F, kKeyControlIdBase + 0x01F, "S"},
    {61, 3, 3, 0x020, kKeyControlIdBase + 0x020, "D"},
    {62, 3, 4, 0x021, kKeyControlIdBase + 0x021, "F"},
    {63, 3, 5, 0x022, kKeyControlIdBase + 0x022, "G"},
    {64, 3, 6, 0x023, kKeyControlIdBase + 0x023, "H"},
    {65, 3, 7, 0x024, kKeyControlIdBase + 0x024, "J"},
    {66, 3, 8, 0x025, kKeyControlIdBase + 0x025, "K"},
    {67, 3, 9, 0x026, kKeyControlIdBase + 0x026, "L"},
    {68, 3, 10, 0x027, kKeyControlIdBase + 0x027, ";"},
    {69, 3, 11, 0x028, kKeyControlIdBase + 0x028, "'"},
    {70, 3, 13, 0x01C, kKeyControlIdBase + 0x01C, "Enter"},
    {71, 3, 17, 0x04B, kKeyControlIdBase + 0x04B, "4"},
    {72, 3, 18, 0x04C, kKeyControlIdBase + 0x04C, "5"},
    {73, 3, 19, 0x04D, kKeyControlIdBase + 0x04D, "6"},
    {74, 4, 0, 0x02A, kKeyControlIdBase + 0x02A, "Shift"},
    {75, 4, 1, 0x056, kK45ControlId, "K45"},
    {76, 4, 2, 0x02C, kKeyControlIdBase + 0x02C, "Z"},
    {77, 4, 3, 0x02D, kKeyControlIdBase + 0x02D, "X"},
    {78, 4, 4, 0x02E, kKeyControlIdBase + 0x02E, "C"},
    {79, 4, 5, 0x02F, kKeyControlIdBase + 0x02F, "V"},
    {80, 4, 6, 0x030, kKeyControlIdBase + 0x030, "B"},
    {81, 4, 7, 0x031, kKeyControlIdBase + 0x031, "N"},
    {82, 4, 8, 0x032, kKeyControlIdBase + 0x032, "M"},
    {83, 4, 9, 0x033, kKeyControlIdBase + 0x033, ","},
    {84, 4, 10, 0x034, kKeyControlIdBase + 0x034, "."},
    {85, 4, 11, 0x035, kKeyControlIdBase + 0x035, "/"},
    {86, 4, 13, 0x036, kKeyControlIdBase + 0x036, "Shift"},
    {87, 4, 15, 0x0C8, kKeyControlIdBase + 0x0C8, "Up"},
    {88, 4, 17, 0x04F, kKeyControlIdBase + 0x04F, "1"},
    {89, 4, 18, 0x050, kKeyControlIdBase + 0x050, "2"},
    {90, 4, 19, 0x051, kKeyControlIdBase + 0x051, "3"},
    {91, 4, 20, 0x09C, kKeyControlIdBase + 0x09C, "Enter"},
    {92, 5, 0, 0x01D, kKeyControlIdBase + 0x01D, "Ctrl"},
    {93, 5, 1, 0x0DB, kKeyControlIdBase + 0x0DB, "Win"},
    {94, 5, 2, 0x038, kKeyControlIdBase + 0x038, "Alt"},
    {95, 5, 3, 0x039, kKeyControlIdBase + 0x039, "Space"},
    {96, 5, 4, 0x0B8, kKeyControlIdBase + 0x0B8, "Alt"},
    {97, 5, 6, 0x0DD, kKeyControlIdBase + 0x0DD, "App"},
    {98, 5, 7, 0x0DC, kKeyControlIdBase + 0x0DC, "Win"},
    {99, 5, 8, 0x09D, kKeyControlIdBase + 0x09D, "Ctrl"},
    {100, 5, 14, 0x0CB, kKeyControlIdBase + 0x0CB, "Left"},
    {101, 5, 15, 0x0D0, kKeyControlIdBase + 0x0D0, "Down"},
    {102, 5, 16, 0x0CD, kKeyControlIdBase + 0x0CD, "Right"},
    {103, 5, 18, 0x052, kKeyControlIdBase + 0x052, "0"},
    {104, 5, 19, 0x053, kKeyControlIdBase + 0x053, "."},
}};

// Fn has slot -1 because it has no assignment slot. All G keys share one grid position, so a
// colour stored for that position applies to the whole group, while their slots and control ids
// run on one by one. Fn comes first, which puts G key n at index n.
constexpr std::array<ExtraKey, 1 + kGKeyCount> kExtraKeys{{
    {kFnControlId, -1, kFnPosition, "KEY_FN", "Fn"},
    {kGKeyControlIds[0], kGKeyFirstSlot + 0, kGKeyPosition, "FUNC_G1", "G1"},
    {kGKeyControlIds[1], kGKeyFirstSlot + 1, kGKeyPosition, "FUNC_G2", "G2"},
    {kGKeyControlIds[2], kGKeyFirstSlot + 2, kGKeyPosition, "FUNC_G3", "G3"},
    {kGKeyControlIds[3], kGKeyFirstSlot + 3, kGKeyPosition, "FUNC_G4", "G4"},
    {kGKeyControlIds[4], kGKeyFirstSlot + 4, kGKeyPosition, "FUNC_G5", "G5"},
    {kGKeyControlIds[5], kGKeyFirstSlot + 5, kGKeyPosition, "FUNC_G6", "G6"},
    {kGKeyControlIds[6], kGKeyFirstSlot + 6, kGKeyPosition, "FUNC_G7", "G7"},
    {kGKeyControlIds[7], kGKeyFirstSlot + 7, kGKeyPosition, "FUNC_G8", "G8"},
    {kGKeyControlIds[8], kGKeyFirstSlot + 8, kGKeyPosition, "FUNC_G9", "G9"},
}};

// The table's invariants, checked by the compiler: indices in order, cells inside
// the grid and in row-major order (so positions and slots are unique), and no
// key on the Fn or G-key cells.
constexpr bool tableIsConsistent() {
    // Starts below the first cell, so that Esc at row 0, column 0 passes the comparison.
    int previousPosition = -1;
    for (std::size_t i = 0; i < kTable.size(); ++i) {
        const KeyPosition& key = kTable[i];
        // Keeps the stored index equal to the place in the array, so either can be used to reach
        // an entry.
        if (key.index != static_cast<int>(i))
            return false;
        if (key.row < 0 || key.row >= kGridRows || key.column < 0 || key.column >= kGridColumns)
            return false;
        // Each cell must come strictly after the one before, so this catches a cell used twice as
        // well as one out of order.
        if (key.position() <= previousPosition)
            return false;
        // These two cells belong to the extra keys. An ordinary key placed there would share its
        // colour with them and would be found by keyPositionAt for their cell.
        if (key.position() == kFnPosition || key.position() == kGKeyPosition)
            return false;
        // Slot 0 is the empty row of the key code table, and slots from kGKeyFirstSlot up belong
        // to the G keys.
        if (key.slot == 0 || key.slot >= kGKeyFirstSlot)
            return false;
        if (key.legend.empty())
            return false;
        previousPosition = key.position();
        // The order of the cells says nothing about slots and control ids, so each key is compared
        // with all earlier ones. A repeated value would hide the later key from keyPositionBySlot
        // or keyPositionByControl. Control ids need their own test because K45 does not follow the
        // pattern of base plus slot.
        for (std::size_t j = 0; j < i; ++j) {
            if (kTable[j].slot == key.slot || kTable[j].controlId == key.controlId)
                return false;
        }
    }
    return true;
}
// A broken rule stops the build and costs nothing at run time. The message does not name the
// entry, so look at the rows changed last.
static_assert(tableIsConsistent(), "key position table is inconsistent");

} // namespace

// The view refers to constant data and stays valid for the whole run, as do the pointers returned
// by the finders below.
std::span<const KeyPosition> keyPositionTable() {
    return kTable;
}

// Searches only the ordinary keys, so nullptr does not mean that the control is unknown: it may
// belong to the extra keys.
const KeyPosition* keyPositionByControl(int controlId) {
    auto it = std::find_if(kTable.begin(), kTable.end(),
                           [controlId](const KeyPosition& k) { return k.controlId == controlId; });
    return it == kTable.end() ? nullptr : &*it;
}

// Expects a key code table row, not a key id: the numeric-pad Enter is found as 0x09C, not as
// 0x11C. Right Shift is listed under 0x036 only, so its second row 0x0B6 gives nullptr.
const KeyPosition* keyPositionBySlot(int slot) {
    auto it = std::find_if(kTable.begin(), kTable.end(),
                           [slot](const KeyPosition& k) { return k.slot == slot; });
    return it == kTable.end() ? nullptr : &*it;
}

// The grid has gaps, such as row 0, column 13 between F12 and PrtSc, and they give nullptr. So do
// the Fn and G-key cells, which the table check keeps free of ordinary keys.
const KeyPosition* keyPositionAt(int position) {
    auto it = std::find_if(kTable.begin(), kTable.end(),
                           [position](const KeyPosition& k) { return k.position() == position; });
    return it == kTable.end() ? nullptr : &*it;
}

bool isGKeyControl(int controlId) {
    return std::find(std::begin(kGKeyControlIds), std::end(kGKeyControlIds), controlId) !=
           std::end(kGKeyControlIds);
}

// Handles the extra keys first, as they have no entry in the position table. A control found
// nowhere gives 0, which is also the cell of Esc, so the result alone does not show that the
// search failed.
int lightingPositionOfControl(int controlId) {
    if (controlId == kFnControlId)
        return kFnPosition;
    if (isGKeyControl(controlId))
        return kGKeyPosition;
    const KeyPosition* key = keyPositionByControl(controlId);
    return key ? key->position() : 0;
}

std::string keyLayoutName(int slot) {
    char name[16];
    // The mask keeps three hexadecimal digits, so the name is always seven characters long and
    // fits the buffer: slot 0x1E gives "KEY_01E". Slot -1 would give "KEY_FFF"; the name of Fn
    // comes from the extra-key table instead.
    std::snprintf(name, sizeof name, "KEY_%03X", static_cast<unsigned>(slot) & 0xFFFu);
    return name;
}

// Counts from 1, so 1 gives "FUNC_G1", the same name as in the extra-key table. The buffer holds
// 15 characters, enough for nine digits, and snprintf cuts off what does not fit.
std::string gKeyLayoutName(int gKeyNumber) {
    char name[16];
    std::snprintf(name, sizeof name, "FUNC_G%d", gKeyNumber);
    return name;
}

std::span<const ExtraKey> extraKeyTable() {
    return kExtraKeys;
}

} // namespace qv71t::model
