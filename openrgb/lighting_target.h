// What the OpenRGB server drives: the keyboard's lighting as the configurator
// holds it. The configurator's window implements it over its keyboard
// session; tests implement it over a recorder. Calls come on the thread that
// owns the server and must not wait on the keyboard.
#pragma once

#include "model/lighting/key_positions.h"
#include "model/lighting/lighting_config.h"

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

namespace qv71t::openrgb {

using KeyColourFrame = std::array<model::Rgb, model::kGridCells>; // by grid position

// The lighting as the window shows it (newest wanted values, including a
// frame still on its way).
struct KeyboardLighting {
    std::vector<std::uint8_t> modeCodes; // the keyboard's mode list, in list order
    std::uint8_t mode = 0;
    int brightness = 0;    // 0-24
    int speedPosition = 0; // 0-24, faster to the right
    std::uint8_t direction = model::kDirectionSecond;
    bool multicolour = false;
    model::Rgb colour;
    KeyColourFrame keyColours{};
};

class LightingTarget {
public:
    virtual ~LightingTarget() = default;

    // A keyboard is connected and its lighting was read.
    [[nodiscard]] virtual bool present() const = 0;
    [[nodiscard]] virtual KeyboardLighting lighting() const = 0;
    // The mode's name in the language in force.
    [[nodiscard]] virtual QString modeName(std::uint8_t code) const = 0;
    [[nodiscard]] virtual QString keyboardName() const = 0;

    // Each change is shown at once and reaches the keyboard later. Key
    // colours coalesce: only the newest frame waits.
    virtual void setKeyColours(const KeyColourFrame& colours) = 0;
    virtual void setMode(std::uint8_t code) = 0;
    virtual void setBrightness(int value) = 0;
    virtual void setSpeedPosition(int position) = 0;
    virtual void setDirection(std::uint8_t direction) = 0;
    virtual void setColour(model::Rgb colour, bool multicolour) = 0;
};

} // namespace qv71t::openrgb
