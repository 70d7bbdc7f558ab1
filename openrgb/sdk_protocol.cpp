/*
 * Turns raw bytes into packet structures and back. parseHeader checks the fixed header, and each
 * kind of payload has a parser that yields nothing when bytes are short. Outgoing pieces are
 * appended to a ByteBuilder, and serialisePacket puts the header in front. The append and read
 * functions for a piece mirror each other field by field, so a change to one needs the same change
 * in the other.
 */
#include "openrgb/sdk_protocol.h"

#include <algorithm>
#include <limits>

namespace qv71t::openrgb {
namespace {

// The fourth byte must be there, but its value is ignored. On failure out may already hold some
// new channels.
bool readColour(ByteReader& in, model::Rgb& out) {
    std::uint8_t pad = 0;
    return in.readU8(out.red) && in.readU8(out.green) && in.readU8(out.blue) && in.readU8(pad);
}

} // namespace

HeaderError parseHeader(std::span<const std::uint8_t, kHeaderBytes> bytes, PacketHeader& out) {
    if (!std::equal(std::begin(kMagic), std::end(kMagic), bytes.begin()))
        return HeaderError::BadMagic;
    ByteReader in(bytes.subspan<4>());
    PacketHeader header;
    if (!in.readU32(header.deviceIndex) || !in.readU32(header.packetId) ||
        !in.readU32(header.payloadSize))
        return HeaderError::BadMagic; // cannot happen: 12 bytes are there
    // A payload size of exactly 65536 still passes, 65537 does not; out stays untouched on either
    // error.
    if (header.payloadSize > kMaxPayloadBytes)
        return HeaderError::TooLarge;
    out = header;
    return HeaderError::None;
}

std::vector<std::uint8_t> serialisePacket(std::uint32_t deviceIndex, std::uint32_t packetId,
                                          std::span<const std::uint8_t> payload) {
    ByteBuilder out;
    out.appendBytes(kMagic);
    out.appendU32(deviceIndex);
    out.appendU32(packetId);
    out.appendU32(static_cast<std::uint32_t>(payload.size()));
    out.appendBytes(payload);
    return out.take();
}

std::optional<std::uint32_t> parseU32Payload(std::span<const std::uint8_t> payload) {
    ByteReader in(payload);
    std::uint32_t value = 0;
    // Unlike the other parsers, this one accepts bytes left over after the value.
    if (!in.readU32(value))
        return std::nullopt;
    return value;
}

std::optional<LedUpdate> parseLedUpdate(std::span<const std::uint8_t> payload, bool withZone) {
    ByteReader in(payload);
    std::uint32_t size = 0;
    // The size field counts itself: two colours without a zone need 4 + 2 + 2 * 4 = 14 bytes, with
    // a zone 18.
    if (!in.readU32(size) || size != payload.size())
        return std::nullopt;
    LedUpdate update;
    if (withZone) {
        std::uint32_t zone = 0;
        if (!in.readU32(zone))
            return std::nullopt;
        update.zone = zone;
    }
    if (!readColours(in, update.colours) || !in.atEnd())
        return std::nullopt;
    return update;
}

std::optional<SingleLedUpdate> parseSingleLedUpdate(std::span<const std::uint8_t> payload) {
    ByteReader in(payload);
    SingleLedUpdate update;
    // There is no size field here; index and colour must fill the payload exactly. A negative
    // index is passed on as sent, for the caller to judge.
    if (!in.readI32(update.led) || !readColour(in, update.colour) || !in.atEnd())
        return std::nullopt;
    return update;
}

void appendString(ByteBuilder& out, std::string_view text) {
    // Leaves room for the terminating zero: at most 65534 bytes are kept, so kept + 1 reaches
    // 65535 and cannot wrap to 0. Empty text becomes length 1 and a single zero.
    const std::size_t kept =
        std::min<std::size_t>(text.size(), std::numeric_limits<std::uint16_t>::max() - 1);
    out.appendU16(static_cast<std::uint16_t>(kept + 1));
    out.appendBytes(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), kept));
    out.appendU8(0);
}

bool readString(ByteReader& in, std::string& out) {
    std::uint16_t length = 0;
    std::span<const std::uint8_t> bytes;
    if (!in.readU16(length) || !in.view(length, bytes))
        return false;
    // The length counts the terminating zero; text stops at the first zero.
    const auto end = std::find(bytes.begin(), bytes.end(), std::uint8_t{0});
    out.assign(bytes.begin(), end);
    return true;
}

void appendColours(ByteBuilder& out, std::span<const model::Rgb> colours) {
    // The loop runs to the same clipped count as the field states, so both agree even when colours
    // past 65535 are left out.
    const std::size_t count =
        std::min<std::size_t>(colours.size(), std::numeric_limits<std::uint16_t>::max());
    out.appendU16(static_cast<std::uint16_t>(count));
    for (std::size_t i = 0; i < count; ++i) {
        out.appendU8(colours[i].red);
        out.appendU8(colours[i].green);
        out.appendU8(colours[i].blue);
        out.appendU8(0);
    }
}

bool readColours(ByteReader& in, std::vector<model::Rgb>& out) {
    std::uint16_t count = 0;
    // Checked before the resize, so a count the payload cannot back allocates nothing: with 11
    // bytes left, 11 / 4 = 2 refuses a count of 3.
    if (!in.readU16(count) || in.remaining() / 4 < count)
        return false;
    out.resize(count);
    for (model::Rgb& colour : out) {
        if (!readColour(in, colour))
            return false;
    }
    return true;
}

// Below version 3 the three brightness fields are absent, not zero, which makes the mode 12 bytes
// shorter. Both sides must use the same version, or the later fields shift.
void appendMode(ByteBuilder& out, const ModeDescription& mode, std::uint32_t version) {
    appendString(out, mode.name);
    out.appendI32(mode.value);
    out.appendU32(mode.flags);
    out.appendU32(mode.speedMin);
    out.appendU32(mode.speedMax);
    if (version >= 3) {
        out.appendU32(mode.brightnessMin);
        out.appendU32(mode.brightnessMax);
    }
    out.appendU32(mode.coloursMin);
    out.appendU32(mode.coloursMax);
    out.appendU32(mode.speed);
    if (version >= 3)
        out.appendU32(mode.brightness);
    out.appendU32(mode.direction);
    out.appendU32(mode.colourMode);
    appendColours(out, mode.colours);
}

bool readMode(ByteReader& in, ModeDescription& out, std::uint32_t version) {
    // Filled apart from out, so a failure halfway leaves the caller's mode as it was. Below
    // version 3 the brightness fields stay 0.
    ModeDescription mode;
    if (!readString(in, mode.name) || !in.readI32(mode.value) || !in.readU32(mode.flags) ||
        !in.readU32(mode.speedMin) || !in.readU32(mode.speedMax))
        return false;
    if (version >= 3 && (!in.readU32(mode.brightnessMin) || !in.readU32(mode.brightnessMax)))
        return false;
    if (!in.readU32(mode.coloursMin) || !in.readU32(mode.coloursMax) || !in.readU32(mode.speed))
        return false;
    if (version >= 3 && !in.readU32(mode.brightness))
        return false;
    if (!in.readU32(mode.direction) || !in.readU32(mode.colourMode) ||
        !readColours(in, mode.colours))
        return false;
    out = std::move(mode);
    return true;
}

std::optional<ModeUpdate> parseModeUpdate(std::span<const std::uint8_t> payload,
                                          std::uint32_t version) {
    ByteReader in(payload);
    std::uint32_t size = 0;
    ModeUpdate update;
    if (!in.readU32(size) || size != payload.size() || !in.readI32(update.modeIndex) ||
        !readMode(in, update.mode, version) || !in.atEnd())
        return std::nullopt;
    return update;
}

std::vector<std::uint8_t> serialiseModeUpdate(const ModeUpdate& update, std::uint32_t version) {
    ByteBuilder out;
    out.appendU32(0); // the size, patched below
    out.appendI32(update.modeIndex);
    appendMode(out, update.mode, version);
    // Name and colours vary in length, so the size is known only now. It includes its own four
    // bytes, as parseModeUpdate demands.
    out.patchU32(0, static_cast<std::uint32_t>(out.size()));
    return out.take();
}

} // namespace qv71t::openrgb
