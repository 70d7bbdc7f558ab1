// What one key does in one profile, as the program and its files hold it.
#pragma once

#include "common/byte_reader.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace qv71t::model {

enum AssignType : std::uint16_t {
    ASSIGN_DEFAULT = 0,    // the position's default entry
    ASSIGN_DISABLED = 1,   // {0, 0, 0}
    ASSIGN_KEY = 2,        // value: key id of a key, modifier or mouse function
    ASSIGN_PROGRAM = 3,    // value in files: byte offset of the path in the text area
    ASSIGN_MACRO = 4,      // value: macro id
    ASSIGN_STOP_MACRO = 5, // {5, 2, 0}
    ASSIGN_TEXT = 6,       // value in files: byte offset of the text in the text area
    ASSIGN_MEDIA = 7,      // value: media index 0-17
    ASSIGN_FUNCTION = 8,   // value: keyboard function 0-10
};

// 16 bytes, little-endian, in memory and in profile files.
struct KeyAssignment {
    std::uint16_t type = ASSIGN_DEFAULT;
    std::uint16_t label = 0; // extra-key label, or the cycles typed for a macro; never sent
    std::uint32_t value = 0;
    std::uint32_t mark = 0; // picture marking flag of the main window; never sent
    std::uint32_t reserved = 0;
    friend bool operator==(const KeyAssignment&, const KeyAssignment&) = default;
};

inline constexpr std::size_t kKeyAssignmentBytes = 16;
inline constexpr std::size_t kAssignmentSlots = 512;
inline constexpr std::size_t kAssignmentTableCount = 4; // profiles 0-2 and the fixed mode
inline constexpr std::size_t kTotalAssignmentSlots = kAssignmentSlots * kAssignmentTableCount;
inline constexpr std::size_t kFirstExtraKeySlot = 256;
inline constexpr std::size_t kExtraKeySlotCount = 18; // slots 256-273 carry labels
inline constexpr std::size_t kMediaCount = 18;
inline constexpr std::uint32_t kFunctionCount = 11;

using AssignmentTable = std::array<KeyAssignment, kAssignmentSlots>;
using AssignmentTables = std::array<AssignmentTable, kAssignmentTableCount>;

// All slots zero, then the labels 0x0301-0x0309 (slots 256-264) and 0x1301-0x1309 (265-273).
void initAssignmentTable(AssignmentTable& table);
std::uint16_t extraKeyLabel(std::size_t slot); // 0 outside 256-273

void writeKeyAssignment(ByteWriter& out, const KeyAssignment& a);
bool readKeyAssignment(ByteReader& in, KeyAssignment& a);

} // namespace qv71t::model
