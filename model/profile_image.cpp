/*
 * Defines the bytes of the profile header and of the text area. buildProfileHeader and
 * parseProfileHeader walk the same fields in the same order, so a change to one needs the same
 * change in the other and in isWellFormedProfileHeader. buildTextArea supplies the size that the
 * header states and the offsets that the slots carry.
 */
#include "model/profile_image.h"

#include "common/byte_reader.h"

namespace qv71t::model {

std::uint64_t profileTotalSize(std::uint32_t macroCount, std::uint32_t textSize) {
    // Computed in 64 bits, so a large textSize cannot wrap round to a small total that matches the
    // header. Two macros and 10 text bytes give 32832 + 65024 + 10 = 97866.
    return kProfileFixedBytes + std::uint64_t{macroCount} * kMacroRecordBytes + textSize;
}

std::uint8_t profileHeaderChecksum(std::span<const std::uint8_t> header) {
    unsigned sum = 0;
    // Stops before byte 31, which holds the checksum itself. A whole file may therefore be passed
    // as well as a bare header.
    for (std::size_t i = 0; i < 31 && i < header.size(); ++i)
        sum += header[i];
    return static_cast<std::uint8_t>(sum & 0xFF);
}

std::array<std::uint8_t, kProfileHeaderBytes>
buildProfileHeader(std::uint16_t macroCount, std::uint32_t textSize, std::uint8_t flag) {
    std::array<std::uint8_t, kProfileHeaderBytes> bytes{};
    ByteWriter out(bytes);
    out.writeU16(kProfileMagic);
    out.writeU16(kProfileHeaderBytes);
    out.writeU16(3);
    out.writeU16(1);
    out.writeU32(static_cast<std::uint32_t>(profileTotalSize(macroCount, textSize)));
    out.writeU16(kProfileSlotCount);
    out.writeU16(macroCount);
    out.writeU32(textSize);
    // The three reserved fields (4 + 4 + 2 bytes), which puts the flag at byte 30.
    out.fill(10, 0);
    out.writeU8(flag);
    // Must be the last write, because it sums the bytes already placed in the buffer.
    out.writeU8(profileHeaderChecksum(bytes));
    return bytes;
}

bool parseProfileHeader(std::span<const std::uint8_t> bytes, ProfileHeader& h) {
    ByteReader in(bytes);
    return in.readU16(h.magic) && in.readU16(h.headerSize) && in.readU16(h.fixedA) &&
           in.readU16(h.fixedB) && in.readU32(h.totalSize) && in.readU16(h.slotCount) &&
           in.readU16(h.macroCount) && in.readU32(h.textSize) && in.readU32(h.reserved1) &&
           in.readU32(h.reserved2) && in.readU16(h.reserved3) && in.readU8(h.flag) &&
           in.readU8(h.checksum);
}

bool isWellFormedProfileHeader(const ProfileHeader& h, std::uint8_t computedChecksum) {
    return h.magic == kProfileMagic && h.headerSize == kProfileHeaderBytes && h.fixedA == 3 &&
           h.fixedB == 1 && h.totalSize >= kProfileFixedBytes && h.slotCount == kProfileSlotCount &&
           h.macroCount <= MAX_MACROS && h.flag <= 1 &&
           h.totalSize == profileTotalSize(h.macroCount, h.textSize) &&
           h.checksum == computedChecksum;
}

ProfileImage emptyProfileImage(std::uint8_t flag) {
    ProfileImage image;
    image.flag = flag;
    for (AssignmentTable& table : image.tables)
        table.fill(KeyAssignment{});
    initAssignmentTable(image.tables[0]);
    return image;
}

std::vector<std::uint8_t> buildTextArea(const ProfileImage& image,
                                        std::array<std::uint32_t, kProfileSlotCount>* offsets) {
    ByteBuilder area;
    for (std::size_t index = 0; index < kProfileSlotCount; ++index) {
        const KeyAssignment& a = image.tables[index / kAssignmentSlots][index % kAssignmentSlots];
        const std::u16string& text = image.slotStrings[index];
        if (!carriesSlotString(a.type) || text.empty())
            continue;
        // Taken before the string is appended: after "AB", which fills 6 bytes, the next string
        // starts at 6.
        if (offsets != nullptr)
            (*offsets)[index] = static_cast<std::uint32_t>(area.size());
        for (std::size_t i = 0; i < text.size() && i < kMaxSlotStringUnits; ++i)
            area.appendU16(text[i]);
        area.appendU16(0);
    }
    return area.take();
}

} // namespace qv71t::model
