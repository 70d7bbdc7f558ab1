/*
 * Pins down the byte order and bounds rules of the reader, writer and builder. Numbers are
 * little-endian, and an operation that doesn't fit returns false and changes nothing, so a caller
 * can go on from the same position.
 */
#include "common/byte_reader.h"

#include <array>
#include <gtest/gtest.h>
#include <limits>

namespace qv71t {
namespace {

TEST(ByteReader, ReadsLittleEndianFieldsInOrder) {
    const std::array<std::uint8_t, 9> data{0x01, 0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 0xFF, 0xEE};
    ByteReader r(data);
    std::uint8_t u8 = 0;
    std::uint16_t u16 = 0;
    std::uint32_t u32 = 0;
    ASSERT_TRUE(r.readU8(u8));
    ASSERT_TRUE(r.readU16(u16));
    ASSERT_TRUE(r.readU32(u32));
    EXPECT_EQ(u8, 0x01);
    EXPECT_EQ(u16, 0x1234);
    EXPECT_EQ(u32, 0x12345678u);
    EXPECT_EQ(r.remaining(), 2u);
    // Seven of nine bytes are used, so four don't fit, but the two-byte read below still succeeds.
    EXPECT_FALSE(r.readU32(u32)) << "a read past the end must fail";
    EXPECT_EQ(r.offset(), 7u) << "a failed read must not move the cursor";
    EXPECT_TRUE(r.readU16(u16));
    EXPECT_EQ(u16, 0xEEFF);
    EXPECT_TRUE(r.atEnd());
}

// From offset 2, adding the largest size wraps to 1 and adding one less wraps to 0. Both look in
// range, so a check by plain addition would pass them.
TEST(ByteReader, HugeLengthsNeverWrapAround) {
    const std::array<std::uint8_t, 4> data{1, 2, 3, 4};
    ByteReader r(data);
    ASSERT_TRUE(r.skip(2));
    std::span<const std::uint8_t> view;
    EXPECT_FALSE(r.skip(std::numeric_limits<std::size_t>::max()));
    EXPECT_FALSE(r.view(std::numeric_limits<std::size_t>::max() - 1, view));
    EXPECT_TRUE(view.empty());
    EXPECT_FALSE(r.seek(5));
    // The end is a valid position, one past it is not.
    EXPECT_TRUE(r.seek(4));
    EXPECT_TRUE(r.atEnd());
}

TEST(ByteWriter, WritesWithinBoundsOnly) {
    std::array<std::uint8_t, 6> buf{};
    ByteWriter w(buf);
    EXPECT_TRUE(w.writeU16(0xBEEF));
    EXPECT_TRUE(w.writeU32(0x01020304));
    EXPECT_FALSE(w.writeU8(9));
    EXPECT_EQ(buf, (std::array<std::uint8_t, 6>{0xEF, 0xBE, 0x04, 0x03, 0x02, 0x01}));
    // Only two bytes are left from here, so the four-byte write must leave both untouched.
    ASSERT_TRUE(w.seek(4));
    EXPECT_FALSE(w.writeU32(0)) << "a partial write must not happen";
    EXPECT_EQ(buf[4], 0x02);
}

TEST(ByteBuilder, AppendsAndPatches) {
    ByteBuilder b;
    b.appendU16(0);
    b.appendI32(-2);
    b.appendFill(2, 0xAA);
    EXPECT_TRUE(b.patchU16(0, 0x0102));
    // Bytes 5-8 would be needed, but only 0-7 exist.
    EXPECT_FALSE(b.patchU32(5, 0)) << "patch must stay inside what was appended";
    EXPECT_EQ(b.bytes(),
              (std::vector<std::uint8_t>{0x02, 0x01, 0xFE, 0xFF, 0xFF, 0xFF, 0xAA, 0xAA}));
}

} // namespace
} // namespace qv71t
