/*
 * Collects bytes in one buffer that holds first a header and then its payload, and hands over each
 * packet as soon as it is complete. State is kept between calls, so packets may be split or joined
 * at will.
 */
#include "openrgb/packet_reader.h"

#include <algorithm>

namespace qv71t::openrgb {

HeaderError PacketReader::feed(std::span<const std::uint8_t> bytes,
                               const std::function<bool(const Packet&)>& onPacket) {
    if (broken_)
        return HeaderError::BadMagic;
    while (!bytes.empty()) {
        const std::size_t wanted = haveHeader_ ? header_.payloadSize : kHeaderBytes;
        // With 4 of 10 payload bytes held and 20 arriving, this takes 6 and leaves 14 for the next
        // packet.
        const std::size_t take = std::min(wanted - buffer_.size(), bytes.size());
        buffer_.insert(buffer_.end(), bytes.begin(), bytes.begin() + static_cast<long>(take));
        bytes = bytes.subspan(take);
        if (!haveHeader_ && buffer_.size() == kHeaderBytes) {
            const HeaderError error = parseHeader(
                std::span<const std::uint8_t, kHeaderBytes>(buffer_.data(), kHeaderBytes), header_);
            if (error != HeaderError::None) {
                broken_ = true;
                buffer_.clear();
                return error;
            }
            haveHeader_ = true;
            buffer_.clear();
            buffer_.reserve(header_.payloadSize);
        }
        // Checked in the same pass as the header, so a packet without payload is delivered without
        // waiting for further bytes.
        if (haveHeader_ && buffer_.size() == header_.payloadSize) {
            const Packet packet{header_, buffer_};
            const bool more = onPacket(packet);
            haveHeader_ = false;
            buffer_.clear();
            if (!more) {
                broken_ = true;
                break;
            }
        }
    }
    return HeaderError::None;
}

} // namespace qv71t::openrgb
