// The controller data block (the answer to packet 1) for protocol versions
// 0..5: what the controller is, its modes, zones, LEDs and colours.
#pragma once

#include "openrgb/sdk_protocol.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace qv71t::openrgb {

inline constexpr std::int32_t kDeviceTypeKeyboard = 5;
inline constexpr std::int32_t kZoneTypeMatrix = 2;
inline constexpr std::uint32_t kNoLed = 0xFFFFFFFF; // an empty matrix cell

struct ZoneDescription {
    std::string name;
    std::int32_t type = kZoneTypeMatrix;
    std::uint32_t ledsMin = 0, ledsMax = 0, ledsCount = 0;
    // height x width cells, row by row; empty for no matrix.
    std::uint32_t matrixHeight = 0, matrixWidth = 0;
    std::vector<std::uint32_t> matrix;
    std::uint32_t flags = 0; // version 5 on; segments (version 4 on) are never sent

    friend bool operator==(const ZoneDescription&, const ZoneDescription&) = default;
};

struct LedDescription {
    std::string name;
    std::uint32_t value = 0;

    friend bool operator==(const LedDescription&, const LedDescription&) = default;
};

struct ControllerDescription {
    std::int32_t type = kDeviceTypeKeyboard;
    std::string name, vendor, description, version, serial, location; // vendor from version 1
    std::int32_t activeMode = 0;
    std::vector<ModeDescription> modes;
    std::vector<ZoneDescription> zones;
    std::vector<LedDescription> leds;
    std::vector<model::Rgb> colours;
    std::uint32_t flags = 0; // version 5 on (alternative LED names are sent as none)

    friend bool operator==(const ControllerDescription&, const ControllerDescription&) = default;
};

// The payload of packet 1: u32 size of the whole block, then the fields.
std::vector<std::uint8_t> serialiseControllerData(const ControllerDescription& controller,
                                                  std::uint32_t version);
// The reverse, as a client reads it; nothing for a block that is short, has
// a wrong size field or bytes left over.
std::optional<ControllerDescription> parseControllerData(std::span<const std::uint8_t> payload,
                                                         std::uint32_t version);

} // namespace qv71t::openrgb
