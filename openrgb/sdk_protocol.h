// The OpenRGB SDK's wire format: the 16-byte packet header and the payloads a
// keyboard controller sends and takes. Little-endian throughout; every
// function is pure and reads or writes through ByteReader/ByteBuilder.
#pragma once

#include "common/byte_reader.h"
#include "model/lighting/lighting_config.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qv71t::openrgb {

inline constexpr std::size_t kHeaderBytes = 16;
inline constexpr std::uint8_t kMagic[4] = {'O', 'R', 'G', 'B'};
// Protocol versions 0..5 are released; this server speaks all of them.
inline constexpr std::uint32_t kServerProtocolVersion = 5;
// No packet a keyboard takes comes near this; a larger size field is a
// broken or hostile client.
inline constexpr std::uint32_t kMaxPayloadBytes = 64 * 1024;
inline constexpr std::uint16_t kDefaultPort = 6742;

enum PacketId : std::uint32_t {
    PACKET_CONTROLLER_COUNT = 0,
    PACKET_CONTROLLER_DATA = 1,
    PACKET_PROTOCOL_VERSION = 40,
    PACKET_CLIENT_NAME = 50,
    PACKET_DEVICE_LIST_UPDATED = 100,
    PACKET_RESCAN_DEVICES = 140,
    PACKET_PROFILE_LIST = 150,
    PACKET_PLUGIN_LIST = 200,
    PACKET_RESIZE_ZONE = 1000,
    PACKET_UPDATE_LEDS = 1050,
    PACKET_UPDATE_ZONE_LEDS = 1051,
    PACKET_UPDATE_SINGLE_LED = 1052,
    PACKET_SET_CUSTOM_MODE = 1100,
    PACKET_UPDATE_MODE = 1101,
    PACKET_SAVE_MODE = 1102,
};

struct PacketHeader {
    std::uint32_t deviceIndex = 0;
    std::uint32_t packetId = 0;
    std::uint32_t payloadSize = 0;

    friend bool operator==(const PacketHeader&, const PacketHeader&) = default;
};

enum class HeaderError { None, BadMagic, TooLarge };

// The header from exactly kHeaderBytes bytes.
HeaderError parseHeader(std::span<const std::uint8_t, kHeaderBytes> bytes, PacketHeader& out);
std::vector<std::uint8_t> serialisePacket(std::uint32_t deviceIndex, std::uint32_t packetId,
                                          std::span<const std::uint8_t> payload);

// ---- requests ---------------------------------------------------------------
// Packets 40 and 1: one u32 (the client's version; the agreed version).
std::optional<std::uint32_t> parseU32Payload(std::span<const std::uint8_t> payload);

// 1050: u32 size (the whole payload), u16 count, count x (R, G, B, pad).
// 1051: u32 size, u32 zone, u16 count, colours.
struct LedUpdate {
    std::optional<std::uint32_t> zone; // 1051 only
    std::vector<model::Rgb> colours;
};
// Nothing when the size field does not match the payload, or the count does
// not match the colours that follow.
std::optional<LedUpdate> parseLedUpdate(std::span<const std::uint8_t> payload, bool withZone);

// 1052: i32 LED index, then (R, G, B, pad).
struct SingleLedUpdate {
    std::int32_t led = 0;
    model::Rgb colour;
};
std::optional<SingleLedUpdate> parseSingleLedUpdate(std::span<const std::uint8_t> payload);

// One mode as the controller data carries it and a mode update sends it.
struct ModeDescription {
    std::string name;
    std::int32_t value = 0;
    std::uint32_t flags = 0;
    std::uint32_t speedMin = 0, speedMax = 0;
    std::uint32_t brightnessMin = 0, brightnessMax = 0; // version 3 on
    std::uint32_t coloursMin = 0, coloursMax = 0;
    std::uint32_t speed = 0;
    std::uint32_t brightness = 0; // version 3 on
    std::uint32_t direction = 0;
    std::uint32_t colourMode = 0;
    std::vector<model::Rgb> colours;

    friend bool operator==(const ModeDescription&, const ModeDescription&) = default;
};

// Mode flags and colour modes.
enum ModeFlag : std::uint32_t {
    MODE_HAS_SPEED = 1u << 0,
    MODE_HAS_DIRECTION_LR = 1u << 1,
    MODE_HAS_DIRECTION_UD = 1u << 2,
    MODE_HAS_DIRECTION_HV = 1u << 3,
    MODE_HAS_BRIGHTNESS = 1u << 4,
    MODE_HAS_PER_LED_COLOUR = 1u << 5,
    MODE_HAS_MODE_SPECIFIC_COLOUR = 1u << 6,
    MODE_HAS_RANDOM_COLOUR = 1u << 7,
    MODE_MANUAL_SAVE = 1u << 8,
};
enum ColourMode : std::uint32_t {
    COLOUR_MODE_NONE = 0,
    COLOUR_MODE_PER_LED = 1,
    COLOUR_MODE_MODE_SPECIFIC = 2,
    COLOUR_MODE_RANDOM = 3,
};
enum Direction : std::uint32_t {
    DIRECTION_LEFT = 0,
    DIRECTION_RIGHT = 1,
    DIRECTION_UP = 2,
    DIRECTION_DOWN = 3,
    DIRECTION_HORIZONTAL = 4,
    DIRECTION_VERTICAL = 5,
};

// 1101 / 1102: u32 size (the whole payload), i32 mode index, the mode.
struct ModeUpdate {
    std::int32_t modeIndex = 0;
    ModeDescription mode;
};
std::optional<ModeUpdate> parseModeUpdate(std::span<const std::uint8_t> payload,
                                          std::uint32_t version);
std::vector<std::uint8_t> serialiseModeUpdate(const ModeUpdate& update, std::uint32_t version);

// ---- pieces shared with the controller data ----------------------------------
// u16 length counting a terminating zero, the bytes, the zero. Text longer
// than a u16 allows is cut.
void appendString(ByteBuilder& out, std::string_view text);
bool readString(ByteReader& in, std::string& out);
void appendColours(ByteBuilder& out, std::span<const model::Rgb> colours); // u16 count, colours
bool readColours(ByteReader& in, std::vector<model::Rgb>& out);
void appendMode(ByteBuilder& out, const ModeDescription& mode, std::uint32_t version);
bool readMode(ByteReader& in, ModeDescription& out, std::uint32_t version);

} // namespace qv71t::openrgb
