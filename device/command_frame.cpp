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

bool replyAnswers(const Report& request, std::span<const std::uint8_t> reply) {
    ByteReader reader(reply);
    std::uint8_t reportId = 0;
    std::uint16_t checksum = 0;
    std::uint8_t command = 0;
    std::uint8_t length = 0;
    std::uint16_t address = 0;
    if (!reader.readU8(reportId) || reportId != request[0]) {
        return false;
    }
    if (!reader.readU16(checksum) || !reader.readU8(command) || !reader.readU8(length) ||
        !reader.readU16(address) || reply.size() != request.size()) {
        return true; // too short to name a request; the caller judges its length
    }
    Report whole{};
    std::copy(reply.begin(), reply.end(), whole.begin());
    if (command == 0 || checksum != frameChecksum(whole)) {
        return true; // not in the frame's form: it names no request
    }
    ByteReader asked(request);
    std::uint8_t askedId = 0;
    std::uint16_t askedChecksum = 0;
    std::uint8_t askedCommand = 0;
    std::uint8_t askedLength = 0;
    std::uint16_t askedAddress = 0;
    asked.readU8(askedId);
    asked.readU16(askedChecksum);
    asked.readU8(askedCommand);
    asked.readU8(askedLength);
    asked.readU16(askedAddress);
    return command == askedCommand && length == askedLength && address == askedAddress;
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
