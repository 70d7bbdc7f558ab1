/*
 * Writes a controller description as one binary block and reads such a block back. Both directions
 * walk the fields in the same order, and the same version tests decide which optional fields are
 * present, so a change to one side needs the matching change on the other. Zones have a helper on
 * each side, while strings, modes and colours go through shared helpers. The reader gives up at
 * the first field that fails and returns no partly filled description.
 */
#include "openrgb/controller_data.h"

#include <algorithm>
#include <limits>

namespace qv71t::openrgb {
namespace {

constexpr std::size_t kMaxCount = std::numeric_limits<std::uint16_t>::max();

// Counts travel as u16, so a longer list is cut to 65535 entries. The cast alone would wrap: 65536
// would be written as 0.
std::uint16_t countOf(std::size_t size) {
    return static_cast<std::uint16_t>(std::min(size, kMaxCount));
}

void appendZone(ByteBuilder& out, const ZoneDescription& zone, std::uint32_t version) {
    appendString(out, zone.name);
    out.appendI32(zone.type);
    out.appendU32(zone.ledsMin);
    out.appendU32(zone.ledsMax);
    out.appendU32(zone.ledsCount);
    const std::size_t cells = static_cast<std::size_t>(zone.matrixHeight) * zone.matrixWidth;
    // The matrix is sent only if it has exactly height x width cells and its byte length fits the
    // u16 in front of it. The 8 bytes are the two u32 dimensions, so 16381 cells (65532 bytes)
    // still fit and 16382 (65536) do not. Otherwise a length of 0 is written and the zone goes out
    // without a matrix.
    const bool hasMatrix = cells > 0 && zone.matrix.size() == cells && 8 + cells * 4 <= kMaxCount;
    if (hasMatrix) {
        out.appendU16(static_cast<std::uint16_t>(8 + cells * 4));
        out.appendU32(zone.matrixHeight);
        out.appendU32(zone.matrixWidth);
        for (std::uint32_t cell : zone.matrix)
            out.appendU32(cell);
    } else {
        out.appendU16(0);
    }
    if (version >= 4)
        out.appendU16(0); // no segments
    if (version >= 5)
        out.appendU32(zone.flags);
}

// Mirrors appendZone. On false the zone may be partly filled, so the caller has to discard it.
bool readZone(ByteReader& in, ZoneDescription& zone, std::uint32_t version) {
    std::uint16_t matrixBytes = 0;
    if (!readString(in, zone.name) || !in.readI32(zone.type) || !in.readU32(zone.ledsMin) ||
        !in.readU32(zone.ledsMax) || !in.readU32(zone.ledsCount) || !in.readU16(matrixBytes))
        return false;
    if (matrixBytes > 0) {
        if (!in.readU32(zone.matrixHeight) || !in.readU32(zone.matrixWidth))
            return false;
        // One operand is widened to 64 bits first, because the product of two u32 values can
        // exceed 32 bits.
        const std::uint64_t cells = std::uint64_t{zone.matrixHeight} * zone.matrixWidth;
        if (8 + cells * 4 != matrixBytes)
            return false;
        zone.matrix.resize(static_cast<std::size_t>(cells));
        for (std::uint32_t& cell : zone.matrix) {
            if (!in.readU32(cell))
                return false;
        }
    }
    if (version >= 4) {
        std::uint16_t segments = 0;
        if (!in.readU16(segments))
            return false;
        // Segments have no place in ZoneDescription, but their fields must still be read so that
        // the zone flags and whatever follows are taken from the right offset.
        for (std::uint16_t i = 0; i < segments; ++i) {
            std::string name;
            std::int32_t type = 0;
            std::uint32_t start = 0, count = 0;
            if (!readString(in, name) || !in.readI32(type) || !in.readU32(start) ||
                !in.readU32(count))
                return false;
        }
    }
    // Before version 5 there are no flags on the wire, so the zone is complete here and keeps its
    // default of 0.
    return version < 5 || in.readU32(zone.flags);
}

} // namespace

std::vector<std::uint8_t> serialiseControllerData(const ControllerDescription& controller,
                                                  std::uint32_t version) {
    ByteBuilder out;
    out.appendU32(0); // the size, patched at the end
    out.appendI32(controller.type);
    appendString(out, controller.name);
    if (version >= 1)
        appendString(out, controller.vendor);
    appendString(out, controller.description);
    appendString(out, controller.version);
    appendString(out, controller.serial);
    appendString(out, controller.location);
    out.appendU16(countOf(controller.modes.size()));
    out.appendI32(controller.activeMode);
    // The loop uses the same clamped count that was written above. Running over the full list
    // would emit entries the reader does not expect and shift the fields behind them.
    for (std::size_t i = 0; i < countOf(controller.modes.size()); ++i)
        appendMode(out, controller.modes[i], version);
    // Zones, LEDs and colours follow the modes without any offsets, so a reader can find them only
    // by decoding what comes before.
    out.appendU16(countOf(controller.zones.size()));
    for (std::size_t i = 0; i < countOf(controller.zones.size()); ++i)
        appendZone(out, controller.zones[i], version);
    out.appendU16(countOf(controller.leds.size()));
    for (std::size_t i = 0; i < countOf(controller.leds.size()); ++i) {
        appendString(out, controller.leds[i].name);
        out.appendU32(controller.leds[i].value);
    }
    appendColours(out, controller.colours);
    if (version >= 5) {
        out.appendU16(0); // no alternative LED names
        out.appendU32(controller.flags);
    }
    // The size counts its own four bytes, since it is the length of the whole block. It must be
    // patched after the last append.
    out.patchU32(0, static_cast<std::uint32_t>(out.size()));
    return out.take();
}

std::optional<ControllerDescription> parseControllerData(std::span<const std::uint8_t> payload,
                                                         std::uint32_t version) {
    ByteReader in(payload);
    ControllerDescription c;
    std::uint32_t size = 0;
    // The size field has to equal the payload length exactly, including its own four bytes.
    if (!in.readU32(size) || size != payload.size() || !in.readI32(c.type) ||
        !readString(in, c.name))
        return std::nullopt;
    if (version >= 1 && !readString(in, c.vendor))
        return std::nullopt;
    std::uint16_t modes = 0;
    if (!readString(in, c.description) || !readString(in, c.version) || !readString(in, c.serial) ||
        !readString(in, c.location) || !in.readU16(modes) || !in.readI32(c.activeMode))
        return std::nullopt;
    c.modes.resize(modes);
    for (ModeDescription& mode : c.modes) {
        if (!readMode(in, mode, version))
            return std::nullopt;
    }
    std::uint16_t zones = 0;
    if (!in.readU16(zones))
        return std::nullopt;
    c.zones.resize(zones);
    for (ZoneDescription& zone : c.zones) {
        if (!readZone(in, zone, version))
            return std::nullopt;
    }
    std::uint16_t leds = 0;
    if (!in.readU16(leds))
        return std::nullopt;
    c.leds.resize(leds);
    for (LedDescription& led : c.leds) {
        if (!readString(in, led.name) || !in.readU32(led.value))
            return std::nullopt;
    }
    if (!readColours(in, c.colours))
        return std::nullopt;
    if (version >= 5) {
        std::uint16_t alternativeNames = 0;
        if (!in.readU16(alternativeNames))
            return std::nullopt;
        // Alternative names are skipped rather than kept, which moves the reader on to the
        // controller flags behind them.
        for (std::uint16_t i = 0; i < alternativeNames; ++i) {
            std::string name;
            if (!readString(in, name))
                return std::nullopt;
        }
        if (!in.readU32(c.flags))
            return std::nullopt;
    }
    // Leftover bytes mean the block was laid out differently from what this version expects, so
    // the values read so far are not returned.
    if (!in.atEnd())
        return std::nullopt;
    return c;
}

} // namespace qv71t::openrgb
