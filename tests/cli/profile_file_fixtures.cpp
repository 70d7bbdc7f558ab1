/*
 * Lays out a profile file in memory: a fixed image of header and slot tables, then one fixed-size
 * record per macro, then the text area. Slots are filled before the header, because the header
 * stores the text size, known only once the texts are placed. The checksum follows the header
 * bytes it covers. Small helpers move the finished bytes to and from disk.
 */
#include "tests/cli/profile_file_fixtures.h"

#include "common/byte_reader.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace qv71t::cli::test {

namespace {

// 64 bytes of header and identification plus four tables: 64 + 4 * 8192 = 32832.
constexpr std::size_t kImageBytes = 32832;
// 512 bytes up to the first action, then room for 4000 actions of 8 bytes.
constexpr std::size_t kMacroRecordBytes = 32512;
constexpr std::uint8_t kIdentification[32] = {
    0x4B, 0x48, 0x20, 0x00, 0x20, 0x80, 0x00, 0x00, 0x04, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00,
    0x45, 0x0C, 0x03, 0x79, 0x4F, 0x1C, 0x0E, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};

// Table 1 slot 0x10 starts at 64 + 8192 + 256 = 8512. A slot must stay below 512, or the offset
// lands in the next table.
std::size_t slotOffset(int table, int slot) {
    return 64 + static_cast<std::size_t>(table) * 8192 + static_cast<std::size_t>(slot) * 16;
}

} // namespace

std::vector<std::uint8_t> buildProfileFile(const FixtureProfile& profile) {
    std::vector<std::uint8_t> image(kImageBytes, 0);
    ByteWriter writer(image);
    if (profile.extraKeyLabels) {
        // Slots 256-264 get 0x0301-0x0309, slots 265-273 get 0x1301-0x1309. Done before the
        // assignments, so an assignment to one of these slots replaces its label.
        for (int slot = 256; slot <= 273; ++slot) {
            writer.seek(slotOffset(0, slot) + 2);
            writer.writeU16(static_cast<std::uint16_t>(slot <= 264 ? 0x0301 + (slot - 256)
                                                                   : 0x1301 + (slot - 265)));
        }
    }
    // Strings go to the text area in slot order (table 0 slot 0 first).
    std::vector<FixtureSlot> ordered = profile.assignments;
    // Stable, so of two assignments to one slot the later one ends up in the image.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const FixtureSlot& a, const FixtureSlot& b) {
                         return slotOffset(a.table, a.slot) < slotOffset(b.table, b.slot);
                     });
    ByteBuilder text;
    for (FixtureSlot& slot : ordered) {
        if ((slot.type == 3 || slot.type == 6) && !slot.text.empty()) {
            // The value becomes the text's byte offset in the text area: after u"abc" and its
            // closing zero the next text starts at 8. An empty text leaves the given value alone.
            slot.value = static_cast<std::uint32_t>(text.size());
            for (char16_t unit : slot.text)
                text.appendU16(unit);
            text.appendU16(0);
        }
        writer.seek(slotOffset(slot.table, slot.slot));
        writer.writeU16(slot.type);
        writer.writeU16(slot.label);
        writer.writeU32(slot.value);
        writer.writeU32(slot.mark);
        writer.writeU32(0);
    }
    writer.seek(0);
    writer.writeU16(0x4446);
    writer.writeU16(32);
    writer.writeU16(3);
    writer.writeU16(1);
    writer.writeU32(static_cast<std::uint32_t>(
        kImageBytes + profile.macros.size() * kMacroRecordBytes + text.size()));
    writer.writeU16(2048);
    writer.writeU16(static_cast<std::uint16_t>(profile.macros.size()));
    writer.writeU32(static_cast<std::uint32_t>(text.size()));
    writer.seek(30);
    writer.writeU8(profile.flag);
    writer.seek(32);
    writer.writeBytes(kIdentification);
    fixHeaderChecksum(image);

    ByteBuilder file;
    file.appendBytes(image);
    for (const FixtureMacro& macro : profile.macros) {
        std::vector<std::uint8_t> record(kMacroRecordBytes, 0);
        ByteWriter out(record);
        for (char16_t unit : macro.name)
            out.writeU16(unit);
        // The name has the 500 bytes before this, so 249 units still leave a closing zero.
        out.seek(500);
        out.writeU8(macro.cycles);
        out.seek(506);
        out.writeU16(macro.id);
        out.writeU16(static_cast<std::uint16_t>(macro.actions.size()));
        out.seek(512);
        for (const FixtureAction& action : macro.actions) {
            out.writeI32(action.delayMs);
            out.writeU16(action.keyId);
            out.writeU16(action.direction);
        }
        file.appendBytes(record);
    }
    file.appendBytes(text.bytes());
    return file.take();
}

void fixHeaderChecksum(std::vector<std::uint8_t>& file) {
    unsigned sum = 0;
    for (std::size_t i = 0; i < 31 && i < file.size(); ++i)
        sum += file[i];
    // A file of fewer than 32 bytes has no checksum byte and stays unchanged.
    if (file.size() > 31)
        file[31] = static_cast<std::uint8_t>(sum & 0xFF);
}

bool writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// A file that can't be opened gives an empty vector, just like an empty file.
std::vector<std::uint8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace qv71t::cli::test
