/*
 * Converts between the raw 32-byte lighting record and the values the panel shows. Bytes enter
 * through parse() or the built-in default, and the decode functions copy them into a
 * LightingPanelState, either whole or only for a changed byte range.
 */
#include "model/lighting/lighting_config.h"

#include "common/byte_reader.h"

#include <algorithm>

namespace qv71t::model {

// A longer reply is cut at 32 bytes; a shorter one leaves the remaining bytes 0.
LightingConfig LightingConfig::parse(std::span<const std::uint8_t> bytes) {
    LightingConfig record;
    ByteReader reader(bytes.first(std::min(bytes.size(), record.bytes.size())));
    reader.readBytes(std::span(record.bytes).first(reader.size()));
    return record;
}

LightingConfig defaultLightingConfig() {
    LightingConfig record;
    const std::uint8_t head[] = {0x01, 0x18, 0x02, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0x08};
    ByteWriter writer(record.bytes);
    writer.writeBytes(head);
    return record;
}

// Stored speed 2 gives position 22; a stored 25 would give -1 and is held at 0.
int LightingPanelState::speedSliderPosition() const {
    return std::clamp(kMaxSliderValue - speed, 0, kMaxSliderValue);
}

void decodeLightingRecord(const LightingConfig& record, LightingPanelState& state) {
    state.mode = record.at(FIELD_MODE);
    state.brightness = record.at(FIELD_BRIGHTNESS);
    state.speed = record.at(FIELD_SPEED);
    state.direction = record.at(FIELD_DIRECTION);
    state.colour = record.colour();
    state.reportRate = std::min<int>(record.at(FIELD_REPORT_RATE), 3);
    state.colourChoice = record.at(FIELD_COLOUR_CHOICE);
    state.multicolour = record.at(FIELD_MULTICOLOUR) != 0;
}

void decodeLightingFields(const LightingConfig& record, int offset, int length,
                          LightingPanelState& state) {
    // Decoding everything into a copy keeps the conversions, such as the report rate limit, in one
    // place.
    LightingPanelState decoded = state;
    decodeLightingRecord(record, decoded);
    auto holds = [offset, length](LightingField field) {
        return field >= offset && field < offset + length;
    };
    if (holds(FIELD_MODE))
        state.mode = decoded.mode;
    if (holds(FIELD_BRIGHTNESS))
        state.brightness = decoded.brightness;
    if (holds(FIELD_SPEED))
        state.speed = decoded.speed;
    if (holds(FIELD_DIRECTION))
        state.direction = decoded.direction;
    if (holds(FIELD_MULTICOLOUR))
        state.multicolour = decoded.multicolour;
    // One changed channel is enough: the record holds the other two, so the colour is taken whole.
    if (holds(FIELD_RED) || holds(FIELD_GREEN) || holds(FIELD_BLUE))
        state.colour = decoded.colour;
    if (holds(FIELD_REPORT_RATE))
        state.reportRate = decoded.reportRate;
    if (holds(FIELD_COLOUR_CHOICE))
        state.colourChoice = decoded.colourChoice;
}

} // namespace qv71t::model
