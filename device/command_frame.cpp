/*
 * Builds the fixed 64-byte command report and its additive checksum, which is summed over the
 * zero-padded frame once the other fields are in place.
 */
#include "common/byte_reader.h"
#include "device/command_protocol.h"

#include <algorithm>

namespace qv71t::device {

std::uint16_t frameChecksum(const Report& frame) {
    std::uint32_t sum = 0;
    for (std::size_t i = 3; i < frame.size(); ++i) {
        sum += frame[i];
    }
    return static_cast<std::uint16_t>(sum & 0xFFFF);
}

Report buildCommandFrame(std::uint8_t command, std::uint8_t length, std::uint16_t address,
                         std::span<const std::uint8_t> payload) {
    Report frame{};
    ByteWriter writer(frame);
    writer.writeU8(0x04); // report id
    writer.writeU16(0);   // checksum, filled in last
    writer.writeU8(command);
    writer.writeU8(length);
    writer.writeU16(address);
    writer.writeU8(0); // reserved
    // A payload beyond 56 bytes is cut without notice, so callers check its size first; 8 header
    // bytes plus 56 fill the report exactly.
    writer.writeBytes(payload.first(std::min(payload.size(), kPayloadBytes)));
    writer.seek(1);
    writer.writeU16(frameChecksum(frame));
    return frame;
}

} // namespace qv71t::device
