// The keyboard as one OpenRGB controller: one matrix zone of the 6 x 21 key
// grid with a named LED per key (the 105 keys, Fn, and the G-keys as one
// LED), its effects as modes, and the per-key colours as "Direct".
//
// Pure functions: the description from the lighting, and what an update
// from a client means for the lighting.
#pragma once

#include "model/lighting/mode_catalogue.h"
#include "openrgb/controller_data.h"
#include "openrgb/lighting_target.h"

#include <functional>
#include <optional>
#include <span>
#include <string>

namespace qv71t::openrgb {

inline constexpr std::uint8_t kDirectMode = model::kUserSchemeMode; // per-key colours

// The grid position of every LED, in LED order.
std::span<const int> ledPositions();
// OpenRGB-style key names ("Key: Escape"), in LED order.
std::span<const std::string_view> ledNames();

// `name(code)`: the mode's name; the per-key colour mode is called "Direct".
ControllerDescription describeKeyboard(const KeyboardLighting& lighting,
                                       const QString& keyboardName,
                                       const std::function<QString(std::uint8_t)>& modeName);

// The frame after colours for LEDs from `firstLed` on (extra colours are
// ignored, missing ones keep what the frame had).
KeyColourFrame withLedColours(KeyColourFrame frame, std::span<const model::Rgb> colours,
                              std::size_t firstLed = 0);

// The mode a "set custom mode" picks: Direct, else Custom, else Static (by
// name, in the description's order); nothing when there is none of them.
std::optional<std::uint8_t> customModeCode(const ControllerDescription& controller);

// What a mode update asks: the mode code and the fields to write.
struct LightingChange {
    std::uint8_t mode = 0;
    std::optional<int> brightness;
    std::optional<int> speedPosition;
    std::optional<std::uint8_t> direction;
    std::optional<model::Rgb> colour;
    std::optional<bool> multicolour;
};
// Nothing for a mode index outside the list; values are clamped to the ranges
// the description gives.
// Brightness only from version 3 on, where modes carry it.
std::optional<LightingChange>
lightingChangeOf(const ModeUpdate& update, const KeyboardLighting& lighting, std::uint32_t version);

} // namespace qv71t::openrgb
