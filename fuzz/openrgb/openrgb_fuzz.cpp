// Fuzz target for what an OpenRGB client sends: the byte stream cut into
// packets by one client's connection, and the payload parsers on their own.
//
// Input: byte 0 picks the protocol version (0-5) and how the stream is cut
// into pieces; the rest is what the client sends.
#include "openrgb/controller_data.h"
#include "openrgb/keyboard_controller.h"
#include "openrgb/sdk_connection.h"
#include "openrgb/sdk_protocol.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

using namespace qv71t;
using namespace qv71t::openrgb;

namespace {

// Aborting rather than using assert keeps the checks alive in builds with NDEBUG, and a broken
// rule ends the run as a crash.
void check(bool condition) {
    if (!condition)
        std::abort();
}

// A keyboard held in memory. What the setters store comes back through lighting(), so later
// packets of a stream meet the state that earlier ones left. The range checks in the setters hold
// the caller to its part: a client's value must be validated before it gets here.
class FuzzTarget final : public LightingTarget {
public:
    // Modes 1 to 20 exist, so code 0 and codes from 21 up are the ones setMode must never see. The
    // starting mode is one of the list.
    FuzzTarget() {
        for (std::uint8_t code = 1; code <= 20; ++code)
            state_.modeCodes.push_back(code);
        state_.mode = 1;
    }
    bool present() const override { return true; }
    KeyboardLighting lighting() const override { return state_; }
    QString modeName(std::uint8_t code) const override { return QString::number(code); }
    QString keyboardName() const override { return QStringLiteral("fuzz"); }
    void setKeyColours(const KeyColourFrame& colours) override { state_.keyColours = colours; }
    void setMode(std::uint8_t code) override {
        check(code >= 1 && code <= 20);
        state_.mode = code;
    }
    void setBrightness(int value) override {
        check(value >= 0 && value <= 24);
        state_.brightness = value;
    }
    void setSpeedPosition(int position) override {
        check(position >= 0 && position <= 24);
        state_.speedPosition = position;
    }
    void setDirection(std::uint8_t direction) override {
        check(direction == model::kDirectionFirst || direction == model::kDirectionSecond);
        state_.direction = direction;
    }
    void setColour(model::Rgb colour, bool multicolour) override {
        state_.colour = colour;
        state_.multicolour = multicolour;
    }

private:
    KeyboardLighting state_;
};

// The size check comes first because the fixed-size span below reads kHeaderBytes bytes whatever
// the packet holds.
void checkAnswer(const std::vector<std::uint8_t>& packet) {
    check(packet.size() >= kHeaderBytes);
    PacketHeader header;
    check(parseHeader(std::span<const std::uint8_t, kHeaderBytes>(packet.data(), kHeaderBytes),
                      header) == HeaderError::None);
    check(header.payloadSize == packet.size() - kHeaderBytes);
}

void fuzzStream(std::uint8_t control, std::span<const std::uint8_t> stream) {
    FuzzTarget target;
    // The target is declared before the connection, so it is destroyed after it.
    SdkConnection connection(target, [](std::vector<std::uint8_t> packet) { checkAnswer(packet); });
    // Pieces are 1 to 37 bytes long, so headers and payloads get split at odd places: control 0
    // feeds single bytes, control 40 gives 1 + 3 = 4.
    const std::size_t piece = 1 + control % 37;
    for (std::size_t at = 0; at < stream.size(); at += piece) {
        if (connection.receive(stream.subspan(at, std::min(piece, stream.size() - at))) !=
            DropReason::None)
            break;
    }
}

// Whatever parses must survive being written and parsed again under the same version.
void fuzzParsers(std::uint32_t version, std::span<const std::uint8_t> payload) {
    if (const std::optional<ControllerDescription> c = parseControllerData(payload, version)) {
        const std::optional<ControllerDescription> again =
            parseControllerData(serialiseControllerData(*c, version), version);
        check(again.has_value());
        check(again->leds == c->leds && again->colours == c->colours && again->name == c->name);
    }
    if (const std::optional<ModeUpdate> update = parseModeUpdate(payload, version)) {
        const std::optional<ModeUpdate> again =
            parseModeUpdate(serialiseModeUpdate(*update, version), version);
        check(again && again->modeIndex == update->modeIndex && again->mode == update->mode);
    }
    for (bool zone : {false, true}) {
        // An accepted payload has exactly the length its colours need: three colours take 4 + 2 +
        // 12 = 18 bytes, or 22 with the zone field.
        if (const std::optional<LedUpdate> leds = parseLedUpdate(payload, zone))
            check(payload.size() == 4 + (zone ? 4u : 0u) + 2 + leds->colours.size() * 4);
    }
    (void)parseSingleLedUpdate(payload);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Without a first byte there is no control value, and size - 1 below would wrap around.
    if (size < 1)
        return 0;
    const std::uint8_t control = data[0];
    const std::span<const std::uint8_t> rest(data + 1, size - 1);
    fuzzStream(control, rest);
    // The byte that set the cut also picks the version: with versions 0-5, control 40 gives 40 % 6
    // = 4.
    fuzzParsers(control % (kServerProtocolVersion + 1), rest);
    return 0;
}
