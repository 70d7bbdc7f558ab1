// One client's conversation with the server, without the socket: bytes in,
// packets out, changes to the lighting target. The server owns one per
// connected client; the fuzz target and the tests drive it directly.
#pragma once

#include "openrgb/lighting_target.h"
#include "openrgb/packet_reader.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace qv71t::openrgb {

enum class DropReason { None, BadHeader, TooLarge, BadPayload };

class SdkConnection {
public:
    using Sender = std::function<void(std::vector<std::uint8_t> packet)>;
    SdkConnection(LightingTarget& target, Sender send);

    // Takes bytes from the client; anything but None: close the connection
    // (nothing of the offending packet was done).
    DropReason receive(std::span<const std::uint8_t> bytes);
    [[nodiscard]] bool midPacket() const { return reader_.midPacket(); }

    // The keyboard came or went: packet 100, for clients that know it.
    void deviceListChanged();

    [[nodiscard]] std::uint32_t version() const { return version_; }
    [[nodiscard]] const std::string& clientName() const { return clientName_; }

private:
    bool handle(const Packet& packet);
    void reply(const PacketHeader& request, std::vector<std::uint8_t> payload);
    void sendControllerData(const Packet& packet);
    void updateLeds(std::span<const model::Rgb> colours, std::size_t firstLed);
    bool updateMode(const Packet& packet);

    LightingTarget& target_;
    Sender send_;
    PacketReader reader_;
    std::uint32_t version_ = 0; // agreed; 0 until the client asks for more
    std::string clientName_;
    DropReason drop_ = DropReason::None;
};

} // namespace qv71t::openrgb
