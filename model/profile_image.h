// The key configuration as one unit: what the working copy, the snapshot that
// Apply writes from, and every profile file hold.
//
// File layout (little-endian): 32-byte header, 32-byte identification block,
// four assignment tables (32768 bytes at 64), the macro records (32512 bytes
// each at 32832), then the text area with the program paths and text blocks as
// NUL-terminated UTF-16, in slot order.
#pragma once

#include "model/key_assignment.h"
#include "model/macro.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace qv71t::model {

inline constexpr std::uint16_t kProfileMagic = 0x4446;
inline constexpr std::size_t kProfileHeaderBytes = 32;
inline constexpr std::size_t kIdentificationBytes = 32;
inline constexpr std::size_t kAssignmentTablesOffset = 64;
inline constexpr std::size_t kAssignmentTableBytes = kAssignmentSlots * kKeyAssignmentBytes; // 8192
inline constexpr std::size_t kProfileFixedBytes = 32832; // header + identification + tables
inline constexpr std::size_t kProfileSlotCount = kTotalAssignmentSlots; // 2048

inline constexpr std::array<std::uint8_t, kIdentificationBytes> kIdentificationBlock = {
    0x4B, 0x48, 0x20, 0x00, 0x20, 0x80, 0x00, 0x00, 0x04, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00,
    0x45, 0x0C, 0x03, 0x79, 0x4F, 0x1C, 0x0E, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
};

struct ProfileHeader {
    std::uint16_t magic = kProfileMagic;
    std::uint16_t headerSize = kProfileHeaderBytes;
    std::uint16_t fixedA = 3;
    std::uint16_t fixedB = 1;
    std::uint32_t totalSize = kProfileFixedBytes;
    std::uint16_t slotCount = kProfileSlotCount;
    std::uint16_t macroCount = 0;
    std::uint32_t textSize = 0;
    std::uint32_t reserved1 = 0;
    std::uint32_t reserved2 = 0;
    std::uint16_t reserved3 = 0;
    std::uint8_t flag = 0;
    std::uint8_t checksum = 0;
};

// Header fields 0-30 for the given counts, with its checksum.
std::array<std::uint8_t, kProfileHeaderBytes>
buildProfileHeader(std::uint16_t macroCount, std::uint32_t textSize, std::uint8_t flag);
// Sum of bytes 0-30 modulo 256.
std::uint8_t profileHeaderChecksum(std::span<const std::uint8_t> header);
// Reads the 32 header bytes; false when fewer are given.
bool parseProfileHeader(std::span<const std::uint8_t> bytes, ProfileHeader& header);
// Every field check of the format (not the file's length).
bool isWellFormedProfileHeader(const ProfileHeader& header, std::uint8_t computedChecksum);
std::uint64_t profileTotalSize(std::uint32_t macroCount, std::uint32_t textSize);

struct ProfileImage {
    std::uint8_t flag = 0;
    std::array<std::uint8_t, kIdentificationBytes> identification = kIdentificationBlock;
    AssignmentTables tables{};
    MacroSet macros;
    // Program path or text block of each slot (index table * 512 + slot); empty: none.
    std::array<std::u16string, kProfileSlotCount> slotStrings;

    KeyAssignment& slot(std::size_t table, std::size_t slot) { return tables.at(table).at(slot); }
    const KeyAssignment& slot(std::size_t table, std::size_t slot) const {
        return tables.at(table).at(slot);
    }
    std::u16string& slotString(std::size_t table, std::size_t slot) {
        return slotStrings.at(table * kAssignmentSlots + slot);
    }
    const std::u16string& slotString(std::size_t table, std::size_t slot) const {
        return slotStrings.at(table * kAssignmentSlots + slot);
    }
};

// The new-profile image: no macros, no strings, every slot default, table 0's
// extra-key slots labelled.
ProfileImage emptyProfileImage(std::uint8_t flag = 0);

// Does `type` carry a string in the text area?
constexpr bool carriesSlotString(std::uint16_t type) {
    return type == ASSIGN_PROGRAM || type == ASSIGN_TEXT;
}

// The longest program path or text block of one slot, in UTF-16 units (the
// terminator not counted): far above any path, and it keeps a profile with
// every slot filled at about 16 MB of text.
inline constexpr std::size_t kMaxSlotStringUnits = 4096;
// The largest text area the slots can fill: every slot's longest string.
inline constexpr std::uint64_t kMaxProfileTextBytes =
    std::uint64_t{kProfileSlotCount} * (kMaxSlotStringUnits + 1) * 2;

// The text area of `image`: the strings of program and text slots, in slot
// order, NUL-terminated, each cut to kMaxSlotStringUnits. `offsets` (when given) receives each such
// slot's offset, by slot index; other slots keep their value.
std::vector<std::uint8_t>
buildTextArea(const ProfileImage& image,
              std::array<std::uint32_t, kProfileSlotCount>* offsets = nullptr);

} // namespace qv71t::model
