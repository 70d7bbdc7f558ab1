/*
 * Translates between assignment tables and the 3-byte entries of a key matrix layer. In both
 * directions the default matrix tells which key a position is, and keyIdToRow turns that key into
 * the table slot. buildMatrixLayer then encodes the slot over the default entry, while
 * decodeMatrixLayer looks only at entries that differ from the default. The two share the modifier
 * and mouse tables, so a change there affects writing and reading alike. Text and program
 * assignments do not survive the trip, as the layer has no entry of its own for them.
 */
#include "model/key_matrix.h"

#include "model/media_keys.h"

#include <algorithm>
#include <array>

namespace qv71t::model {

namespace {

struct ModifierBit {
    std::uint8_t bit;
    KeyId id;
};

// Ordered from the lowest bit up; modifierKeyId relies on this to return the lowest one set.
constexpr std::array<ModifierBit, 8> kModifiers = {{
    {0x01, 0x01D},
    {0x02, 0x02A},
    {0x04, 0x038},
    {0x08, 0x15B},
    {0x10, 0x11D},
    {0x20, 0x036},
    {0x40, 0x138},
    {0x80, 0x15C},
}};

struct MouseEntry {
    KeyId id;
    std::uint8_t sub;
    std::uint8_t value;
};

constexpr std::array<MouseEntry, 5> kMouseEntries = {{
    {0x171, 0x01, 0x01},
    {0x172, 0x01, 0x02},
    {0x173, 0x01, 0x04},
    {0x161, 0x05, 0x01},
    {0x162, 0x05, 0xFF},
}};

KeyId mouseKeyId(std::uint8_t sub, std::uint8_t value) {
    for (const MouseEntry& m : kMouseEntries)
        if (m.sub == sub && m.value == value)
            return m.id;
    return 0;
}

std::uint8_t lowByte(unsigned v) {
    return static_cast<std::uint8_t>(v & 0xFF);
}
std::uint8_t highByte(unsigned v) {
    return static_cast<std::uint8_t>((v >> 8) & 0xFF);
}

} // namespace

MatrixEntry matrixEntryAt(std::span<const std::uint8_t> layer, std::size_t position) {
    const std::size_t at = position * kMatrixEntryBytes;
    // Dividing rejects a trailing partial entry: 512 bytes hold 170 whole entries, so position 170
    // is refused although bytes 510 and 511 exist.
    if (position >= layer.size() / kMatrixEntryBytes)
        return {};
    return {layer[at], layer[at + 1], layer[at + 2]};
}

KeyId modifierKeyId(std::uint8_t bits) {
    // Only one key can be named, so bits 0x06 give 0x02A, the key of bit 0x02, and bit 0x04 is
    // dropped.
    for (const ModifierBit& m : kModifiers)
        if ((bits & m.bit) != 0)
            return m.id;
    return 0;
}

std::uint8_t modifierBitOf(KeyId id) {
    for (const ModifierBit& m : kModifiers)
        if (m.id == id)
            return m.bit;
    return 0;
}

KeyId keyIdOfDefaultEntry(MatrixEntry e) {
    switch (e.kind) {
    case MATRIX_MOUSE:
        return mouseKeyId(e.sub, e.value);
    case MATRIX_KEYBOARD:
        if (e.sub == 0x02)
            return keyIdFromDeviceCode({DEVICE_KIND_KEYBOARD, e.value});
        return modifierKeyId(e.value);
    case MATRIX_CONSUMER:
        // The 16-bit usage is stored low byte first: sub 0x23 with value 0x02 is 0x0223.
        return keyIdFromDeviceCode(
            {DEVICE_KIND_CONSUMER, static_cast<std::uint16_t>(e.sub + 256u * e.value)});
    case MATRIX_SYSTEM:
        return keyIdFromDeviceCode(
            {DEVICE_KIND_SYSTEM, static_cast<std::uint16_t>(e.sub + 256u * e.value)});
    case MATRIX_EXTRA_KEY:
        // Extra key 1 becomes id 512. Value 0 is excluded, since it would give 511.
        return e.sub == 0xA2 && e.value >= 1 ? static_cast<KeyId>(511 + e.value) : KeyId{0};
    default:
        return 0;
    }
}

MatrixEntry encodeKeyEntry(KeyId id) {
    // Modifiers and mouse functions have entry forms of their own and must be tried before the
    // general lookup.
    if (const std::uint8_t bit = modifierBitOf(id); bit != 0)
        return {MATRIX_KEYBOARD, 0x01, bit};
    for (const MouseEntry& m : kMouseEntries)
        if (m.id == id)
            return {MATRIX_MOUSE, m.sub, m.value};
    const DeviceCode code = deviceCodeOf(id);
    // A code that is not a keyboard usage cannot be sent in this entry form, so its value becomes
    // 0.
    return {MATRIX_KEYBOARD, 0x02,
            code.kind == DEVICE_KIND_KEYBOARD ? lowByte(code.value) : std::uint8_t{0}};
}

MatrixEntry encodeAssignment(const KeyAssignment& a, MatrixEntry defaultEntry,
                             const MacroSlotLookup& macroSlotOf) {
    switch (a.type) {
    case ASSIGN_DISABLED:
    case ASSIGN_TEXT:
        // A text key sends nothing itself; its zero entry reads back as disabled.
        return {};
    case ASSIGN_KEY:
        return encodeKeyEntry(static_cast<KeyId>(a.value <= 0xFFFF ? a.value : 0));
    case ASSIGN_MACRO: {
        const std::size_t slot = macroSlotOf ? macroSlotOf(a.value) : 0;
        return {MATRIX_MACRO, 0x01, static_cast<std::uint8_t>(slot <= 0xFF ? slot : 0)};
    }
    case ASSIGN_STOP_MACRO:
        return {MATRIX_MACRO, 0x02, 0x00};
    case ASSIGN_MEDIA: {
        // An index outside the list has no usage to send; the key is disabled.
        if (a.value >= kMediaKeys.size())
            return {};
        const std::uint16_t usage = kMediaKeys[a.value].usage;
        return {MATRIX_CONSUMER, lowByte(usage), highByte(usage)};
    }
    case ASSIGN_FUNCTION:
        return {MATRIX_MACRO, 0x05, lowByte(a.value)};
    case ASSIGN_DEFAULT:
    case ASSIGN_PROGRAM:
    default:
        // A program key keeps sending its default entry, so a layer read back shows it as a
        // default key.
        return defaultEntry;
    }
}

std::vector<std::uint8_t> buildMatrixLayer(const AssignmentTable& table,
                                           std::span<const std::uint8_t> defaultMatrix,
                                           MatrixGeometry geometry,
                                           const MacroSlotLookup& macroSlotOf) {
    std::vector<std::uint8_t> layer(geometry.layerBytes, 0);
    // Starting from the default keeps positions without identity, and bytes behind the last key,
    // as they were.
    std::copy_n(defaultMatrix.begin(), std::min(defaultMatrix.size(), layer.size()), layer.begin());
    // With 128 keys in 512 bytes, 170 entries would fit, but only the first 128 are visited.
    const std::size_t positions = std::min(geometry.keyCount, layer.size() / kMatrixEntryBytes);
    for (std::size_t i = 0; i < positions; ++i) {
        // The entry must be read before this round overwrites it, because the key's identity comes
        // from it.
        const MatrixEntry defaultEntry = matrixEntryAt(layer, i); // still the default here
        const KeyId key = keyIdOfDefaultEntry(defaultEntry);
        if (key == 0)
            continue;
        const unsigned slot = keyIdToRow(key);
        if (slot >= table.size())
            continue;
        const MatrixEntry e = encodeAssignment(table[slot], defaultEntry, macroSlotOf);
        layer[i * 3] = e.kind;
        layer[i * 3 + 1] = e.sub;
        layer[i * 3 + 2] = e.value;
    }
    return layer;
}

AssignmentTable decodeMatrixLayer(std::span<const std::uint8_t> layer,
                                  std::span<const std::uint8_t> defaultMatrix,
                                  std::size_t keyCount) {
    AssignmentTable table;
    initAssignmentTable(table);
    for (std::size_t i = 0; i < keyCount; ++i) {
        const MatrixEntry d = matrixEntryAt(defaultMatrix, i);
        const MatrixEntry e = matrixEntryAt(layer, i);
        // An unchanged entry leaves the slot as ASSIGN_DEFAULT. When the layer is too short, the
        // missing entry reads as zeros and a key there comes out disabled.
        if (e == d)
            continue;
        const KeyId key = keyIdOfDefaultEntry(d);
        const unsigned slot = keyIdToRow(key);
        if (slot == 0 || slot >= table.size())
            continue;
        KeyAssignment& a = table[slot];
        // Disabled is the starting point, so an entry that no case below recognizes ends up
        // disabled. The label set by initAssignmentTable is left alone.
        a.type = ASSIGN_DISABLED;
        a.value = 0;
        switch (e.kind) {
        case MATRIX_MACRO:
            if (e.sub == 0x01) {
                a.type = ASSIGN_MACRO;
                // Macro ids here are the stored slot number plus one, so slot 0 becomes id 1.
                a.value = e.value + 1u;
            } else if (e.sub == 0x02) {
                a.type = ASSIGN_STOP_MACRO;
            } else if (e.sub == 0x05) {
                a.type = ASSIGN_FUNCTION;
                a.value = e.value;
            }
            break;
        case MATRIX_CONSUMER:
            // Sub is the low byte and value the high byte, mirroring the media case of
            // encodeAssignment. A usage outside the media list leaves the key disabled.
            if (const auto index =
                    mediaIndexOfUsage(static_cast<std::uint16_t>(e.sub + 256u * e.value))) {
                a.type = ASSIGN_MEDIA;
                a.value = static_cast<std::uint32_t>(*index);
            }
            break;
        case MATRIX_MOUSE:
            if (const KeyId mouse = mouseKeyId(e.sub, e.value); mouse != 0) {
                a.type = ASSIGN_KEY;
                a.value = mouse;
            }
            break;
        case MATRIX_KEYBOARD:
            if (e.sub == 0x02) {
                // A usage without a key id leaves the slot disabled, as ASSIGN_KEY must not carry
                // id 0.
                if (const KeyId c = keyIdFromDeviceCode({DEVICE_KIND_KEYBOARD, e.value}); c != 0) {
                    a.type = ASSIGN_KEY;
                    a.value = c;
                }
            } else if (e.sub == 0x01) {
                // A modifier entry without any bit names no key; it stays disabled.
                if (const KeyId m = modifierKeyId(e.value); m != 0) {
                    a.type = ASSIGN_KEY;
                    a.value = m;
                }
            }
            break;
        default:
            break;
        }
    }
    return table;
}

} // namespace qv71t::model
