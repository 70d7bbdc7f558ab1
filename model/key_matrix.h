// Key matrix layers as the keyboard stores them, and the conversions between a
// layer and an assignment table.
//
// A layer holds keyCount 3-byte entries {kind, sub, value}; entry i is matrix
// position i. The identity of a position (which key it is) comes from the
// keyboard's default matrix; positions without identity are never rewritten.
#pragma once

#include "device/keyboard_models.h"
#include "model/key_assignment.h"
#include "model/key_table.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace qv71t::model {

struct MatrixEntry {
    std::uint8_t kind = 0;
    std::uint8_t sub = 0;
    std::uint8_t value = 0;
    friend bool operator==(const MatrixEntry&, const MatrixEntry&) = default;
};

inline constexpr std::size_t kMatrixEntryBytes = 3;
inline constexpr std::size_t kMaxLayerBytes = 512;

enum MatrixKind : std::uint8_t {
    MATRIX_NONE = 0x00,
    MATRIX_MOUSE = 0x01,
    MATRIX_KEYBOARD = 0x02, // sub 1 modifier bits, sub 2 keyboard usage
    MATRIX_CONSUMER = 0x03,
    MATRIX_SYSTEM = 0x04,
    MATRIX_MACRO = 0x05,     // sub 1 play, 2 stop, 5 keyboard function
    MATRIX_EXTRA_KEY = 0x06, // sub 0xA2, value n: extra key n
};

// Model geometry (device/keyboard_models.h): 126 keys in 378 bytes, or 128 keys in 512 bytes.
struct MatrixGeometry {
    std::size_t keyCount = device::kFirstKeyboardModel.keyCount;
    std::size_t layerBytes = device::kFirstKeyboardModel.matrixLayerBytes;
};

// Entry at `position`; {0,0,0} when the layer is too short to hold it.
MatrixEntry matrixEntryAt(std::span<const std::uint8_t> layer, std::size_t position);

// Identity of a matrix position from its default entry; 0 for none.
KeyId keyIdOfDefaultEntry(MatrixEntry entry);
// Key id of the lowest set modifier bit; 0 when none is set.
KeyId modifierKeyId(std::uint8_t bits);
// Modifier bit of a modifier key id; 0 for every other id.
std::uint8_t modifierBitOf(KeyId id);
// The entry an ASSIGN_KEY slot with key id `id` writes.
MatrixEntry encodeKeyEntry(KeyId id);
// The entry an assignment writes at a position whose default entry is `defaultEntry`.
using MacroSlotLookup = std::function<std::size_t(std::uint32_t macroId)>;
MatrixEntry encodeAssignment(const KeyAssignment& a, MatrixEntry defaultEntry,
                             const MacroSlotLookup& macroSlotOf);

// A layer of geometry.layerBytes bytes: the default layer with every position
// that has an identity replaced by what its slot says. `defaultMatrix` must hold
// at least geometry.layerBytes bytes (shorter input is padded with zeros).
std::vector<std::uint8_t> buildMatrixLayer(const AssignmentTable& table,
                                           std::span<const std::uint8_t> defaultMatrix,
                                           MatrixGeometry geometry,
                                           const MacroSlotLookup& macroSlotOf);

// The assignment table a layer read back from the keyboard stands for.
AssignmentTable decodeMatrixLayer(std::span<const std::uint8_t> layer,
                                  std::span<const std::uint8_t> defaultMatrix,
                                  std::size_t keyCount);

} // namespace qv71t::model
