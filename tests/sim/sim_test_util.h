// Frame helpers shared by the simulator tests.
#pragma once

#include "common/byte_reader.h"
#include "sim/sim_keyboard.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace qv71t::sim::testing {

// Builds a command frame and takes replies apart, both on the same layout: a header in bytes 0 to
// 7, then the data from byte 8.
inline Report commandFrame(std::uint8_t command, std::uint8_t length, std::uint16_t address,
                           std::span<const std::uint8_t> payload = {}) {
    Report frame{};
    ByteWriter writer(frame);
    writer.writeU8(0x04);
    writer.writeU16(0); // checksum, filled below
    writer.writeU8(command);
    writer.writeU8(length);
    writer.writeU16(address);
    writer.writeU8(0);
    writer.writeBytes(payload);
    unsigned sum = 0;
    // The sum starts at the command byte, behind the checksum field, and is taken after the
    // payload is written so that it covers it. Unused bytes are zero and add nothing.
    for (std::size_t i = 3; i < frame.size(); ++i) {
        sum += frame[i];
    }
    writer.seek(1);
    writer.writeU16(static_cast<std::uint16_t>(sum & 0xFFFF));
    return frame;
}

inline std::uint8_t statusOf(const Report& reply) {
    return reply[7];
}

// The caller keeps 8 + n within the size of the report.
inline std::vector<std::uint8_t> dataOf(const Report& reply, std::size_t n) {
    return {reply.begin() + 8, reply.begin() + 8 + static_cast<std::ptrdiff_t>(n)};
}

} // namespace qv71t::sim::testing
