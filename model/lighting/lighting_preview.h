// The lighting preview: what the key view shows of the selected effect, step
// by step. Pure model code: the lighting panel calls step() on its timer and
// paints the frame; nothing here knows about widgets or time.
#pragma once

#include "model/lighting/lighting_config.h"
#include "model/lighting/preview_layout.h"

#include <array>
#include <cstdint>
#include <vector>

namespace qv71t::model {

// What the preview needs of the lighting record.
struct PreviewSettings {
    std::uint8_t mode = 0;
    bool multicolour = false;
    Rgb colour;
    std::uint8_t direction = kDirectionFirst;
    int brightness = kMaxSliderValue; // 0-24; scales every colour shown
    int speed = 0;                    // device value; higher values step less often
    std::uint8_t colourChoice = 0;    // the four-colour effect's colour: red, yellow, green, blue

    friend bool operator==(const PreviewSettings&, const PreviewSettings&) = default;
};

struct PreviewFrame {
    enum class Kind {
        Clear,      // every key's frame off
        Colours,    // keys with `lit` set show their colour, the others are off
        KeyColours, // the key view shows the per-key colours; the preview leaves it alone
    };
    Kind kind = Kind::Clear;
    std::array<bool, kPreviewKeyCount> lit{};
    std::array<Rgb, kPreviewKeyCount> colours{};

    friend bool operator==(const PreviewFrame&, const PreviewFrame&) = default;
};

// How a mode's phase moves: by `step` per preview step, modulo `period`.
// A period of 0 means the mode has no phase.
struct PhaseRule {
    int step = 0;
    int period = 0;
};
PhaseRule phaseRule(std::uint8_t mode, bool multicolour);

// The frame of a mode whose picture follows from its phase alone (every mode
// but 10 and 13-16, whose keys light and fade over several steps).
PreviewFrame phaseFrame(const PreviewSettings& settings, int phase);

// Brightness after one fading step; mode 14 fades faster in the upper bands.
int fadeLevel(int level, std::uint8_t mode);

// Preview steps per step of the effect, from the speed value (0 fastest).
int ticksPerStep(int speed);

class LightingPreview {
public:
    explicit LightingPreview(std::uint32_t seed = 0x5EED1234u);

    // Takes the record's fields; a different mode starts its light-and-fade
    // effects afresh. The phases of every mode are kept.
    void setSettings(const PreviewSettings& settings);
    const PreviewSettings& settings() const { return settings_; }

    // One timer tick: returns true when the effect stepped (the frame changed
    // or may have). Slow speeds step every few ticks.
    bool tick();
    // One step of the effect now: phase forwards (0xFF) or backwards (0x00)
    // for modes with a direction, forwards for the others; lit keys fade and
    // new ones light.
    void step();

    int phase(std::uint8_t mode) const;
    void setPhase(std::uint8_t mode, int phase);
    // Brightness 0-255 of each key of the light-and-fade effects.
    int level(int key) const { return levels_[static_cast<std::size_t>(key)]; }

    const PreviewFrame& frame() const { return frame_; }
    // Whether stepping changes anything: false for still and cleared effects.
    bool moving() const;

private:
    struct Pulse {
        int row, column, rowStep, columnStep;
    };

    void advancePhase();
    void stepFading();
    void startWave();
    void light(int row, int column);
    void lightKey(int key, Rgb colour);
    Rgb nextColour();
    std::uint32_t random();
    void buildFadingFrame();

    PreviewSettings settings_;
    std::array<int, 256> phases_{};
    int ticks_ = 0;

    // Light-and-fade state of modes 10 and 13-16.
    std::array<int, kPreviewKeyCount> levels_{};
    std::array<Rgb, kPreviewKeyCount> keyColours_{};
    int sequenceNext_ = 0;
    int startNext_ = 0;
    std::vector<Pulse> pulses_;
    PreviewCell waveOrigin_;
    int waveRadius_ = -1; // mode 15: Manhattan distance reached so far, -1 when idle
    Rgb waveColour_;
    std::uint32_t rng_;

    PreviewFrame frame_;
};

} // namespace qv71t::model
