// Cuts a client's byte stream into packets. Holds at most one header and one
// payload of kMaxPayloadBytes, however the bytes arrive.
#pragma once

#include "openrgb/sdk_protocol.h"

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace qv71t::openrgb {

struct Packet {
    PacketHeader header;
    std::span<const std::uint8_t> payload; // valid during the callback only
};

class PacketReader {
public:
    // Calls `onPacket` for every packet completed by `bytes`; stops and returns
    // the header's error at a bad magic or an oversized payload (the stream is
    // then lost: nothing more is read). `onPacket` returns false to stop.
    HeaderError feed(std::span<const std::uint8_t> bytes,
                     const std::function<bool(const Packet&)>& onPacket);
    // Part of a packet has arrived and the rest has not.
    [[nodiscard]] bool midPacket() const { return !buffer_.empty() || haveHeader_; }

private:
    std::vector<std::uint8_t> buffer_; // header bytes, then payload bytes
    PacketHeader header_;
    bool haveHeader_ = false;
    bool broken_ = false;
};

} // namespace qv71t::openrgb
