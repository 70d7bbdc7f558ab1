// The 32-byte lighting record kept by the keyboard for each profile slot, and
// the lighting panel's decoded view of it.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace qv71t::model {

inline constexpr int kLightingRecordBytes = 32;
inline constexpr int kLightingProfileSlots = 4; // profiles 0-2 and the fixed mode (3)

// Byte offsets of the fields the program edits. The other bytes are kept as read.
enum LightingField : int {
    FIELD_MODE = 0,
    FIELD_BRIGHTNESS = 1,
    FIELD_SPEED = 2,
    FIELD_DIRECTION = 3,
    FIELD_MULTICOLOUR = 4,
    FIELD_RED = 5,
    FIELD_GREEN = 6,
    FIELD_BLUE = 7,
    FIELD_REPORT_RATE = 15,
    FIELD_COLOUR_CHOICE = 17,
};

inline constexpr int kMaxSliderValue = 24;
inline constexpr std::uint8_t kDirectionFirst = 0xFF;  // left / up / spread outward
inline constexpr std::uint8_t kDirectionSecond = 0x00; // right / down / gather inward

struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;

    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// 0x00BBGGRR, the form colour buttons use.
constexpr std::uint32_t toColorRef(Rgb c) {
    return static_cast<std::uint32_t>(c.red) | static_cast<std::uint32_t>(c.green) << 8 |
           static_cast<std::uint32_t>(c.blue) << 16;
}
constexpr Rgb fromColorRef(std::uint32_t value) {
    return {static_cast<std::uint8_t>(value & 0xFF), static_cast<std::uint8_t>((value >> 8) & 0xFF),
            static_cast<std::uint8_t>((value >> 16) & 0xFF)};
}

struct LightingConfig {
    std::array<std::uint8_t, kLightingRecordBytes> bytes{};

    std::uint8_t at(LightingField field) const { return bytes[static_cast<std::size_t>(field)]; }
    Rgb colour() const { return {at(FIELD_RED), at(FIELD_GREEN), at(FIELD_BLUE)}; }

    // The record is its bytes; parse takes the first 32 of a device reply.
    static LightingConfig parse(std::span<const std::uint8_t> bytes);
    std::array<std::uint8_t, kLightingRecordBytes> serialise() const { return bytes; }

    friend bool operator==(const LightingConfig&, const LightingConfig&) = default;
};

// Mode 1, brightness 24, speed 2, direction 0x00, multicolour on, colour green,
// byte 8 = 8, the rest 0 (report rate 0).
LightingConfig defaultLightingConfig();

// The lighting panel's state: the shown profile's decoded record, the lighting
// view flag and the user scheme tools.
struct LightingPanelState {
    std::uint8_t mode = 0;
    int brightness = 0; // device value; slider position = value
    int speed = 0;      // device value; slider position = 24 - value
    std::uint8_t direction = 0;
    bool multicolour = false;
    Rgb colour;
    int reportRate = 0; // 0-3
    std::uint8_t colourChoice = 0;

    bool lightingView = false;

    int userSlot = 0; // selected user scheme slot 0-9
    int tool = 0;     // 0 paint with the colour, 1 paint with the base colour
    Rgb paintColour;
    Rgb baseColour;

    // Where the speed slider stands for the stored value (a slider holds 0-24).
    int speedSliderPosition() const;
};

// Copies the record's fields into the panel state; the lighting view flag and
// the user scheme fields are left alone. Report rates above 3 are taken as 3.
void decodeLightingRecord(const LightingConfig& record, LightingPanelState& state);
// The same for only the fields that bytes [offset, offset + length) hold.
void decodeLightingFields(const LightingConfig& record, int offset, int length,
                          LightingPanelState& state);

} // namespace qv71t::model
