/*
 * Serves one client: incoming bytes are cut into packets, each packet is answered or applied to
 * the lighting target, and replies leave through the sender. The connection remembers the
 * negotiated version, the client's name and the reason for a drop. Malformed update payloads and
 * bad headers end the connection, while well-formed requests for a device that is absent are
 * passed over. Lighting is read from the target for each request and not cached here.
 */
#include "openrgb/sdk_connection.h"

#include "openrgb/keyboard_controller.h"

#include <algorithm>

namespace qv71t::openrgb {
namespace {

constexpr std::uint32_t kKeyboardIndex = 0;

std::vector<std::uint8_t> u32Payload(std::uint32_t value) {
    ByteBuilder out;
    out.appendU32(value);
    return out.take();
}

// An empty list as OpenRGB gives it: u32 size, u16 count 0.
std::vector<std::uint8_t> emptyList() {
    ByteBuilder out;
    out.appendU32(6);
    out.appendU16(0);
    return out.take();
}

} // namespace

// The target is held by reference and has to outlive the connection.
SdkConnection::SdkConnection(LightingTarget& target, Sender send)
    : target_(target), send_(std::move(send)) {}

DropReason SdkConnection::receive(std::span<const std::uint8_t> bytes) {
    // The first drop reason sticks: later bytes are not parsed, and the caller gets the same
    // reason again.
    if (drop_ != DropReason::None)
        return drop_;
    const HeaderError error =
        reader_.feed(bytes, [this](const Packet& packet) { return handle(packet); });
    // A bad payload shows no header error here. handle() has then set drop_ itself and returned
    // false to stop the reader, so drop_ must not be reset when the error is None.
    if (error == HeaderError::BadMagic)
        drop_ = DropReason::BadHeader;
    else if (error == HeaderError::TooLarge)
        drop_ = DropReason::TooLarge;
    return drop_;
}

void SdkConnection::deviceListChanged() {
    // Clients below version 1 are not notified.
    if (version_ >= 1 && drop_ == DropReason::None)
        send_(serialisePacket(0, PACKET_DEVICE_LIST_UPDATED, {}));
}

// The request's device index and packet id are repeated in the reply, which is how the client can
// match the two.
void SdkConnection::reply(const PacketHeader& request, std::vector<std::uint8_t> payload) {
    send_(serialisePacket(request.deviceIndex, request.packetId, payload));
}

bool SdkConnection::handle(const Packet& packet) {
    const PacketHeader& h = packet.header;
    // Looked up anew for each packet, because the keyboard can come or go between two requests.
    const bool keyboard = h.deviceIndex == kKeyboardIndex && target_.present();
    switch (h.packetId) {
    case PACKET_CONTROLLER_COUNT:
        reply(h, u32Payload(target_.present() ? 1 : 0));
        return true;
    case PACKET_CONTROLLER_DATA:
        // A controller that is not there gets no answer, as OpenRGB does.
        if (keyboard)
            sendControllerData(packet);
        return true;
    case PACKET_PROTOCOL_VERSION: {
        // The reply names the highest version served here, while version_ keeps the lower of the
        // two sides. Mode updates are later parsed with version_. A payload that cannot be read
        // counts as version 0.
        const std::uint32_t asked = parseU32Payload(packet.payload).value_or(0);
        version_ = std::min(asked, kServerProtocolVersion);
        reply(h, u32Payload(kServerProtocolVersion));
        return true;
    }
    case PACKET_CLIENT_NAME: {
        // The name ends at the first zero byte, or at the end of the payload if there is none.
        const auto end = std::find(packet.payload.begin(), packet.payload.end(), std::uint8_t{0});
        clientName_.assign(packet.payload.begin(), end);
        return true;
    }
    case PACKET_PROFILE_LIST:
    case PACKET_PLUGIN_LIST:
        reply(h, emptyList());
        return true;
    case PACKET_UPDATE_LEDS:
    case PACKET_UPDATE_ZONE_LEDS: {
        const bool zone = h.packetId == PACKET_UPDATE_ZONE_LEDS;
        // The payload is parsed before the device is looked at, so a malformed update drops the
        // client even when no keyboard is present.
        const std::optional<LedUpdate> update = parseLedUpdate(packet.payload, zone);
        if (!update) {
            drop_ = DropReason::BadPayload;
            return false;
        }
        // The keyboard has a single zone that covers all its LEDs, so a zone update starts at LED
        // 0 just like a full one. Other zone numbers are ignored without a drop.
        if (keyboard && (!zone || update->zone == 0u))
            updateLeds(update->colours, 0);
        return true;
    }
    case PACKET_UPDATE_SINGLE_LED: {
        const std::optional<SingleLedUpdate> update = parseSingleLedUpdate(packet.payload);
        if (!update) {
            drop_ = DropReason::BadPayload;
            return false;
        }
        // An LED that is not there: nothing to change, so no frame either.
        if (keyboard && update->led >= 0 &&
            static_cast<std::size_t>(update->led) < ledPositions().size())
            updateLeds(std::span(&update->colour, 1), static_cast<std::size_t>(update->led));
        return true;
    }
    case PACKET_SET_CUSTOM_MODE:
        if (keyboard) {
            // The mode is chosen by name, so the same description a client would receive is built
            // first and then searched. If none of the wanted names is in it, the mode stays as it
            // is.
            const KeyboardLighting lighting = target_.lighting();
            const ControllerDescription controller =
                describeKeyboard(lighting, target_.keyboardName(),
                                 [this](std::uint8_t code) { return target_.modeName(code); });
            if (const std::optional<std::uint8_t> code = customModeCode(controller))
                target_.setMode(*code);
        }
        return true;
    // Saving is handled exactly like updating: the mode in the packet is applied to the target.
    case PACKET_UPDATE_MODE:
    case PACKET_SAVE_MODE:
        return updateMode(packet);
    default:
        return true; // nothing to do for this controller
    }
}

void SdkConnection::sendControllerData(const Packet& packet) {
    // The request carries the version the client reads; as with OpenRGB, a
    // request without exactly that u32 (a version-0 client) reads version 0.
    const std::uint32_t asked =
        packet.payload.size() == 4 ? parseU32Payload(packet.payload).value_or(0) : 0;
    // Uses the version in this request, not version_, so the block follows what this very request
    // asks for.
    const std::uint32_t version = std::min(asked, kServerProtocolVersion);
    const ControllerDescription controller =
        describeKeyboard(target_.lighting(), target_.keyboardName(),
                         [this](std::uint8_t code) { return target_.modeName(code); });
    reply(packet.header, serialiseControllerData(controller, version));
}

// The target takes whole frames, so a change to one LED is laid over the current one. lighting()
// includes a frame still on its way, so two quick single-LED updates add up instead of the second
// undoing the first.
void SdkConnection::updateLeds(std::span<const model::Rgb> colours, std::size_t firstLed) {
    target_.setKeyColours(withLedColours(target_.lighting().keyColours, colours, firstLed));
}

bool SdkConnection::updateMode(const Packet& packet) {
    // The layout of a mode depends on the version, so this relies on the version the client
    // negotiated earlier.
    const std::optional<ModeUpdate> update = parseModeUpdate(packet.payload, version_);
    if (!update) {
        drop_ = DropReason::BadPayload;
        return false;
    }
    if (packet.header.deviceIndex != kKeyboardIndex || !target_.present())
        return true;
    // One snapshot, taken before any write, serves to resolve the mode index, to see whether the
    // mode changes and to fill in a missing colour.
    const KeyboardLighting lighting = target_.lighting();
    const std::optional<LightingChange> change = lightingChangeOf(*update, lighting, version_);
    // An index outside the mode list changes nothing, and the client stays connected.
    if (!change)
        return true;
    // The field writes of the lighting panel, in its order.
    if (change->mode != lighting.mode)
        target_.setMode(change->mode);
    if (change->brightness)
        target_.setBrightness(*change->brightness);
    if (change->speedPosition)
        target_.setSpeedPosition(*change->speedPosition);
    if (change->direction)
        target_.setDirection(*change->direction);
    // setColour takes both values at once, so whichever the update lacks is filled from the
    // snapshot. An update with multicolour but no colours keeps the current colour.
    if (change->colour || change->multicolour)
        target_.setColour(change->colour.value_or(lighting.colour),
                          change->multicolour.value_or(lighting.multicolour));
    return true;
}

} // namespace qv71t::openrgb
