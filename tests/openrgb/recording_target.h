// A lighting target for the OpenRGB tests: a keyboard with the whole mode
// catalogue that records what the server asked of it.
#pragma once

#include "model/lighting/mode_catalogue.h"
#include "openrgb/lighting_target.h"

#include <string>
#include <vector>

namespace qv71t::openrgb::test {

// Stands in for a keyboard so that server tests need neither a device nor a queue. Each setter
// stores its value in state, which lighting() hands back, so a later read shows what was asked
// before. Field changes are also logged as text in calls, in order, while key colour frames are
// only counted.
class RecordingTarget final : public LightingTarget {
public:
    RecordingTarget() {
        for (const model::ModeInfo& info : model::modeCatalogue())
            state.modeCodes.push_back(info.code);
        state.mode = 1;
        state.brightness = 24;
        state.speedPosition = 12;
        state.colour = {0, 255, 0};
    }

    // Affects this answer only: the setters go on recording while keyboardThere is false, so a
    // test can see calls made without a keyboard.
    bool present() const override { return keyboardThere; }
    KeyboardLighting lighting() const override { return state; }
    QString modeName(std::uint8_t code) const override {
        return QStringLiteral("Effect %1").arg(code);
    }
    QString keyboardName() const override { return QStringLiteral("Test keyboard"); }

    void setKeyColours(const KeyColourFrame& colours) override {
        // Only the newest frame is kept, and frames does not show where it fell among the entries
        // of calls.
        state.keyColours = colours;
        ++frames;
    }
    void setMode(std::uint8_t code) override {
        state.mode = code;
        calls.push_back("mode " + std::to_string(code));
    }
    void setBrightness(int value) override {
        state.brightness = value;
        calls.push_back("brightness " + std::to_string(value));
    }
    void setSpeedPosition(int position) override {
        state.speedPosition = position;
        calls.push_back("speed " + std::to_string(position));
    }
    void setDirection(std::uint8_t direction) override {
        state.direction = direction;
        calls.push_back("direction " + std::to_string(direction));
    }
    void setColour(model::Rgb colour, bool multicolour) override {
        state.colour = colour;
        state.multicolour = multicolour;
        // to_string() writes the channels as numbers, not characters: {9, 8, 7} with multicolour
        // set gives "colour 9,8,7 multi".
        calls.push_back("colour " + std::to_string(colour.red) + "," +
                        std::to_string(colour.green) + "," + std::to_string(colour.blue) +
                        (multicolour ? " multi" : ""));
    }

    bool keyboardThere = true;
    KeyboardLighting state;
    int frames = 0;
    std::vector<std::string> calls;
};

} // namespace qv71t::openrgb::test
