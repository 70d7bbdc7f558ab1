/*
 * Prepares empty assignment tables and moves single assignments through a byte stream, where
 * reader and writer must keep the same field order and widths.
 */
#include "model/key_assignment.h"

namespace qv71t::model {

std::uint16_t extraKeyLabel(std::size_t slot) {
    if (slot < kFirstExtraKeySlot || slot >= kFirstExtraKeySlot + kExtraKeySlotCount)
        return 0;
    const std::size_t n = slot - kFirstExtraKeySlot; // 0-17
    // Slot 264 gives n = 8 and 0x0309; slot 265 gives n = 9 and starts the second run at 0x1301.
    return static_cast<std::uint16_t>(n < 9 ? 0x0301 + n : 0x1301 + (n - 9));
}

void initAssignmentTable(AssignmentTable& table) {
    table.fill(KeyAssignment{});
    for (std::size_t slot = kFirstExtraKeySlot; slot < kFirstExtraKeySlot + kExtraKeySlotCount;
         ++slot)
        table[slot].label = extraKeyLabel(slot);
}

void writeKeyAssignment(ByteWriter& out, const KeyAssignment& a) {
    out.writeU16(a.type);
    out.writeU16(a.label);
    out.writeU32(a.value);
    out.writeU32(a.mark);
    out.writeU32(a.reserved);
}

bool readKeyAssignment(ByteReader& in, KeyAssignment& a) {
    // Reading stops at the first field that fails, so the caller must not use a partly filled
    // result.
    return in.readU16(a.type) && in.readU16(a.label) && in.readU32(a.value) && in.readU32(a.mark) &&
           in.readU32(a.reserved);
}

} // namespace qv71t::model
