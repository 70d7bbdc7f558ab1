// The keyboard's macro memory image ("macro bank").
//
// Header: magic 0x55AA, totalSize, macroCount, hasNames, 8 reserved bytes;
// then one 16-bit entry offset per macro; then the entries in set order:
// actionCount, cycles, nameLength, 4 bytes per action, and the name's UTF-16
// units when names are carried. All 16-bit fields, so an image can never
// exceed 65535 bytes.
#pragma once

#include "model/key_table.h"
#include "model/macro.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace qv71t::model {

inline constexpr std::uint16_t kMacroBankMagic = 0x55AA;
inline constexpr std::size_t kMacroBankHeaderBytes = 16;
inline constexpr std::size_t kMaxMacroBankBytes = 0xFFFF;

// Image kinds of an action (bits 12-14 of its timing word).
enum MacroImageKind : std::uint8_t {
    IMAGE_KIND_NONE = 0,
    IMAGE_KIND_MOUSE = 1,
    IMAGE_KIND_KEYBOARD = 2,
    IMAGE_KIND_CONSUMER = 3, // understood when reading, never written
    IMAGE_KIND_SYSTEM = 4,
};

struct MacroImageSizes {
    std::size_t withoutNames = kMacroBankHeaderBytes;
    std::size_t withNames = kMacroBankHeaderBytes;
};

MacroImageSizes macroImageSizes(const MacroSet& set);

// {image kind, byte 2, byte 3} of an action's key.
struct ActionCode {
    std::uint8_t kind = IMAGE_KIND_NONE;
    std::uint8_t byte2 = 0;
    std::uint8_t byte3 = 0;
    friend bool operator==(const ActionCode&, const ActionCode&) = default;
};
ActionCode actionCodeOf(KeyId id);
std::uint16_t actionTiming(const MacroAction& action, std::uint8_t imageKind);

// The image of `set`; nullopt when it would not fit the format's 16-bit sizes.
std::optional<std::vector<std::uint8_t>> encodeMacroBank(const MacroSet& set, bool withNames);

// The size a well-formed image says it has (its totalSize), or 0 when the
// first word is not the magic or the header is short.
std::size_t macroBankDeclaredSize(std::span<const std::uint8_t> header);

struct MacroBankDecode {
    MacroSet macros;
    // The image was cut short or its offsets pointed outside it: some entries,
    // actions or names were cut or left empty.
    bool damaged = false;
};

// Reads the image back into records (id = position + 1). Everything is read
// inside min(totalSize, image.size()): an offset table that does not fit is
// cut, an entry outside the image becomes an empty macro (so the ids of later
// entries still match the key matrix's macro slots), an action list or name
// that runs past the end is cut. More than 100 entries or 4000 actions per
// entry are cut to the record's limits. A macro without a name is called
// `newNamePrefix` followed by its number.
MacroBankDecode decodeMacroBank(std::span<const std::uint8_t> image,
                                std::u16string_view newNamePrefix);

} // namespace qv71t::model
