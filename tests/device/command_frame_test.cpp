/*
 * Checks the layout of a 64-byte command frame and the rule that matches a reply to its request.
 * The expected bytes show the layout: report id in byte 0, checksum in 1 and 2, command in 3,
 * length in 4, address in 5 and 6, data from byte 8. The checksum is the sum of the bytes from 3
 * on, low byte first. The same checksum decides whether a reply counts as a frame at all, and only
 * then are its command, length and address compared with the request.
 */
#include "device/command_protocol.h"

#include <array>
#include <gtest/gtest.h>
#include <numeric>

namespace qv71t::device {
namespace {

// A reply in the frame's own form (its checksum fits) names its request by
// command, length and address; one without that form names none.
TEST(CommandFrame, ReplyAnswersOnlyTheRequestItNames) {
    const Report request = buildCommandFrame(CMD_READ_KEY_MATRIX, 56, 112);
    // Starts from a valid request frame and then changes status and data, so the checksum has to
    // be computed again last; otherwise the reply would count as having no frame form.
    const auto framed = [](std::uint8_t command, std::uint8_t length, std::uint16_t address) {
        Report reply = buildCommandFrame(command, length, address);
        reply[7] = 0x01; // status
        reply[20] = 0x5A;
        const std::uint16_t sum = frameChecksum(reply);
        reply[1] = static_cast<std::uint8_t>(sum & 0xFF);
        reply[2] = static_cast<std::uint8_t>(sum >> 8);
        return reply;
    };
    Report unframed{};
    unframed[0] = 0x04;
    unframed[7] = 0x01;
    unframed[20] = 0x5A; // bytes 1..6 left 0: no checksum, no echo
    Report otherId = framed(CMD_READ_KEY_MATRIX, 56, 112);
    otherId[0] = 0x03;
    // Built for another command on purpose: it is accepted only because the checksum no longer
    // fits, so the command it names is not looked at.
    Report badSum = framed(CMD_READ_MACRO_MEMORY, 56, 112);
    badSum[1] ^= 0xFF;
    // The bytes from 3 on add up to 0, which equals the zero checksum field. Such a reply must
    // still not be taken for a frame that names command 0.
    Report allZero{};
    allZero[0] = 0x04;
    struct Case {
        const char* what;
        Report reply;
        bool answers;
    };
    const Case cases[] = {
        {"its own echo", framed(CMD_READ_KEY_MATRIX, 56, 112), true},
        {"another address", framed(CMD_READ_KEY_MATRIX, 56, 168), false},
        {"another length", framed(CMD_READ_KEY_MATRIX, 42, 112), false},
        {"another command", framed(CMD_READ_MACRO_MEMORY, 56, 112), false},
        {"another report id", otherId, false},
        {"no frame form", unframed, true},
        {"a checksum that does not fit", badSum, true},
        {"all zero after the id", allZero, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(replyAnswers(request, c.reply), c.answers) << c.what;
    }
    EXPECT_FALSE(replyAnswers(request, std::span<const std::uint8_t>{})) << "empty";
}

TEST(CommandFrame, BeginTransferIsReportIdChecksumAndCommand) {
    const Report frame = buildCommandFrame(CMD_BEGIN_TRANSFER, 0, 0);
    // Only the command is non-zero after the checksum, so the sum is 1. The report id 0x04 is not
    // counted.
    Report expected{};
    expected[0] = 0x04;
    expected[1] = 0x01;
    expected[3] = 0x01;
    EXPECT_EQ(frame, expected);
}

TEST(CommandFrame, ReadDeviceInfoChecksumIs002F) {
    // The length is 44 = 0x2C, and 0x03 + 0x2C = 0x2F.
    const Report frame = buildCommandFrame(CMD_READ_DEVICE_INFO, kDeviceInfoBytes, 0);
    EXPECT_EQ(frame[3], 0x03);
    EXPECT_EQ(frame[4], 0x2C);
    EXPECT_EQ(frame[1], 0x2F);
    EXPECT_EQ(frame[2], 0x00);
    EXPECT_EQ(frameChecksum(frame), 0x002F);
}

TEST(CommandFrame, WriteDeviceInfoCarriesTheBlockInBytes8To51) {
    std::array<std::uint8_t, kDeviceInfoBytes> block{};
    // The block runs from 0xA0 to 0xCB without a repeat, so a shifted or swapped byte would show.
    std::iota(block.begin(), block.end(), std::uint8_t{0xA0});
    const Report frame = buildCommandFrame(CMD_WRITE_DEVICE_INFO, kDeviceInfoBytes, 0, block);
    EXPECT_EQ(frame[3], 0x04);
    EXPECT_EQ(frame[4], 0x2C);
    EXPECT_EQ(frame[7], 0x00);
    for (std::size_t i = 0; i < kDeviceInfoBytes; ++i) {
        EXPECT_EQ(frame[8 + i], block[i]) << "byte " << 8 + i;
    }
    for (std::size_t i = 8 + kDeviceInfoBytes; i < kReportBytes; ++i) {
        EXPECT_EQ(frame[i], 0) << "byte " << i;
    }
    // Adds the bytes up independently of frameChecksum. The block gives 7986, command and length
    // add 4 + 44, and 8034 = 0x1F62 is stored as 0x62, 0x1F.
    std::uint32_t sum = 0;
    for (std::size_t i = 3; i < kReportBytes; ++i) {
        sum += frame[i];
    }
    EXPECT_EQ(frame[1] | (frame[2] << 8), static_cast<int>(sum & 0xFFFF));
}

TEST(CommandFrame, AddressIsLittleEndianAndChecksumWrapsAt16Bits) {
    std::array<std::uint8_t, kPayloadBytes> payload{};
    payload.fill(0xFF); // 56 x 255 plus header bytes: exceeds 8 bits, fits 16
    const Report frame = buildCommandFrame(CMD_WRITE_MACRO_MEMORY, 56, 0x0444, payload);
    EXPECT_EQ(frame[5], 0x44);
    EXPECT_EQ(frame[6], 0x04);
    // 10 + 56 + 68 + 4 + 14280 = 14418 = 0x3852, so byte 1 is 0x52 and byte 2 is 0x38. The 0x0A is
    // the command.
    const std::uint32_t sum = 0x0A + 56 + 0x44 + 0x04 + 56u * 0xFF;
    EXPECT_EQ(frameChecksum(frame), sum & 0xFFFF);
    EXPECT_EQ(frame[1], sum & 0xFF);
    EXPECT_EQ(frame[2], (sum >> 8) & 0xFF);
}

} // namespace
} // namespace qv71t::device
