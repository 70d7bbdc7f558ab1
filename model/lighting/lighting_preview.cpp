/*
 * Turns a lighting effect's settings into the colours of the key view, one step at a time. Two
 * kinds of effect share one frame: most modes are computed afresh from a single phase number by
 * phaseFrame, while modes 10 and 13-16 carry per-key levels from step to step and are drawn by
 * buildFadingFrame. tick counts timer calls and passes every few of them to step, which advances
 * the phase or the levels and then rebuilds the frame. New settings rebuild the frame at once,
 * without a step.
 */
#include "model/lighting/lighting_preview.h"

#include "model/lighting/mode_catalogue.h"
#include "model/lighting/preview_tables.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace qv71t::model {
namespace {

constexpr int kFullLevel = 255;
constexpr int kStarlightKeysPerStep = 3;

// The % operator keeps the sign of its left operand, so a phase running backwards would give a
// negative table index; adding the period corrects that: -4 with period 128 gives 124. The period
// must be above 0.
int wrap(int value, int period) {
    return ((value % period) + period) % period;
}

// Brightness 0-24 as a 0-255 scale. Deliberate: the preview shows the
// chosen brightness (a dim effect looks dim on the key view), where a plain
// preview would draw every effect at full brightness.
int brightnessLevel(int brightness) {
    // Multiplying before dividing keeps the integer precision: 12 gives 12 * 255 / 24 = 127.
    // Position 25 is clamped and looks like 24.
    return std::clamp(brightness, 0, kMaxSliderValue) * kFullLevel / kMaxSliderValue;
}

// The four-colour effect's colours, in the order of its choice (an unknown
// choice shows red, as the panel does).
Rgb fourColour(std::uint8_t choice) {
    constexpr std::array<Rgb, 4> colours{{{255, 0, 0}, {255, 255, 0}, {0, 255, 0}, {0, 0, 255}}};
    return colours[choice < colours.size() ? choice : 0];
}

bool fadingMode(std::uint8_t mode) {
    return mode == 10 || (mode >= 13 && mode <= 16);
}

} // namespace

// The period is the length of the table the mode reads with its phase: the colour wheel, or a
// brightness ramp applied to the one chosen colour. Changing a table's use in phaseFrame means
// changing the period here too.
PhaseRule phaseRule(std::uint8_t mode, bool multicolour) {
    switch (mode) {
    case 1:
        return multicolour ? PhaseRule{9, kWheelEntries} : PhaseRule{7, kWaveRampEntries};
    case 2:
        return multicolour ? PhaseRule{4, kWheelEntries} : PhaseRule{4, kFlowRampEntries};
    case 3:
        return multicolour ? PhaseRule{4, kWheelEntries} : PhaseRule{4, kWaveRampEntries};
    case 4:
        return {2, kWheelEntries};
    case 5:
        return {2, kBreathRampEntries};
    case 11:
    case 12:
        return {3, kWheelEntries};
    case 18:
        return {2, kWheelEntries};
    default:
        return {};
    }
}

PreviewFrame phaseFrame(const PreviewSettings& s, int phase) {
    PreviewFrame frame;
    const std::uint8_t mode = s.mode;
    if (mode == kUserSchemeMode) {
        frame.kind = PreviewFrame::Kind::KeyColours;
        return frame;
    }
    const PhaseRule rule = phaseRule(mode, s.multicolour);
    const bool shown = rule.period > 0 || mode == 6 || mode == kFourColourMode;
    if (!shown)
        return frame; // cleared: no effect, or one that lights keys over several steps
    frame.kind = PreviewFrame::Kind::Colours;
    // Needed because setPhase stores any number and the multicolour switch can change the period
    // under a kept phase; mode 5 indexes its ramp with the result directly.
    if (rule.period > 0)
        phase = wrap(phase, rule.period);

    // The sweep lists keys by position; this inverts it, so that each key can look up its own
    // position.
    const auto sweep = sweepOrder();
    std::array<int, kPreviewKeyCount> sweepIndex{};
    for (std::size_t n = 0; n < sweep.size(); ++n)
        sweepIndex[sweep[n]] = static_cast<int>(n);

    const bool mc = s.multicolour;
    for (int key = 0; key < kPreviewKeyCount; ++key) {
        const PreviewCell cell = previewAnchor(key);
        const int j = cell.column;
        const int r = cell.row;
        const int n = sweepIndex[static_cast<std::size_t>(key)];
        Rgb c;
        switch (mode) {
        case 1:
            // The column spacing equals the phase step (9 on the wheel, 7 on the ramp), so each
            // step moves the picture by exactly one column.
            c = mc ? wheelAt(phase + 9 * j)
                   : scaleColour(s.colour, waveRamp()[static_cast<std::size_t>(
                                               wrap(phase + 7 * j, kWaveRampEntries))]);
            break;
        case 2:
            if (mc) {
                c = wheelAt(phase + 5 * j);
            } else {
                // The sign mirrors the ramp across the columns: column 3 reads phase + 15 or phase
                // - 15, and wrap brings the latter back into the table.
                const int offset = s.direction == kDirectionFirst ? 5 * j : -5 * j;
                c = scaleColour(
                    s.colour,
                    flowRamp()[static_cast<std::size_t>(wrap(phase + offset, kFlowRampEntries))]);
            }
            break;
        case 3:
            // Neighbours in the sweep lie 5 entries apart while the phase moves 4, so the picture
            // needs 5 steps to travel 4 keys.
            c = mc ? wheelAt(phase + 5 * n)
                   : scaleColour(s.colour, waveRamp()[static_cast<std::size_t>(
                                               wrap(phase + 5 * n, kWaveRampEntries))]);
            break;
        case 4:
            c = wheelAt(phase);
            break;
        case 5:
            // Only the brightness moves here; with multicolour each row keeps a fixed hue.
            c = scaleColour(mc ? wheelAt(7 * r) : s.colour,
                            breathRamp()[static_cast<std::size_t>(phase)]);
            break;
        case 6:
            c = mc ? wheelAt(134 - 11 * previewRing(key)) : s.colour;
            break;
        case 11:
            c = wheelAt(phase + 33 * n);
            break;
        case 12:
            c = wheelAt(phase + 32 * r);
            break;
        case 18:
            c = wheelAt(phase + 21 * previewRing(key));
            break;
        case kFourColourMode:
            c = fourColour(s.colourChoice);
            break;
        default:
            break;
        }
        frame.lit[static_cast<std::size_t>(key)] = true;
        frame.colours[static_cast<std::size_t>(key)] =
            scaleColour(c, brightnessLevel(s.brightness));
    }
    return frame;
}

// Large drops at the top and single units at the bottom give a quick fall with a long tail: from
// 255 a key is dark after 32 steps, or 27 in mode 14.
int fadeLevel(int level, std::uint8_t mode) {
    const bool fast = mode == 14;
    int drop = 0;
    if (level >= 128)
        drop = fast ? 30 : 20;
    else if (level >= 64)
        drop = fast ? 20 : 16;
    else if (level >= 32)
        drop = 10;
    else if (level >= 17)
        drop = 5;
    else if (level >= 1)
        drop = 1;
    return std::max(0, level - drop);
}

// Deliberate: the effect steps once every few 50 ms ticks as the speed
// slows (1 tick at speeds 0-7, 2 at 8-15, 3 at 16-23, 4 at 24), so the
// preview runs at the pace the keyboard is set to, where one step every
// tick would show every speed alike.
int ticksPerStep(int speed) {
    return 1 + std::clamp(speed, 0, kMaxSliderValue + 1) / 8;
}

// A zero state would stay zero through every xorshift, giving the same colour for ever, so seed 0
// is replaced by 1.
LightingPreview::LightingPreview(std::uint32_t seed) : rng_(seed == 0 ? 1u : seed) {
    frame_ = phaseFrame(settings_, 0);
}

void LightingPreview::setSettings(const PreviewSettings& settings) {
    const bool modeChanged = settings.mode != settings_.mode;
    settings_ = settings;
    // Leftover levels or pulses would otherwise show up in the new effect. The key colours need no
    // reset, since a key at level 0 is not drawn, and the places in the starlight sequence and the
    // start list carry on.
    if (modeChanged) {
        levels_.fill(0);
        pulses_.clear();
        waveRadius_ = -1;
        ticks_ = 0;
    }
    if (fadingMode(settings_.mode))
        buildFadingFrame();
    else
        frame_ = phaseFrame(settings_, phase(settings_.mode));
}

bool LightingPreview::tick() {
    // At speed 16 two calls return false and the third steps. A count already past the limit after
    // a change to a faster speed steps on the next tick.
    if (++ticks_ < ticksPerStep(settings_.speed))
        return false;
    ticks_ = 0;
    step();
    return true;
}

void LightingPreview::step() {
    if (fadingMode(settings_.mode)) {
        stepFading();
        buildFadingFrame();
        return;
    }
    advancePhase();
    frame_ = phaseFrame(settings_, phase(settings_.mode));
}

bool LightingPreview::moving() const {
    return fadingMode(settings_.mode) ||
           phaseRule(settings_.mode, settings_.multicolour).period > 0;
}

int LightingPreview::phase(std::uint8_t mode) const {
    return phases_[mode];
}

void LightingPreview::setPhase(std::uint8_t mode, int value) {
    phases_[mode] = value;
    if (mode == settings_.mode && !fadingMode(mode))
        frame_ = phaseFrame(settings_, value);
}

void LightingPreview::advancePhase() {
    const PhaseRule rule = phaseRule(settings_.mode, settings_.multicolour);
    if (rule.period == 0)
        return;
    bool forwards = true;
    // Modes without a direction ignore the setting and run forwards.
    if (modeInfo(settings_.mode).direction != DirectionMeaning::None)
        forwards = settings_.direction == kDirectionFirst;
    // Ring r shows wheel entry phase + 21 r, so the hues travel outward while
    // the phase falls: spreading (0xFF) runs it backwards.
    if (settings_.mode == 18)
        forwards = !forwards;
    int& p = phases_[settings_.mode];
    p = wrap(p + (forwards ? rule.step : -rule.step), rule.period);
}

void LightingPreview::stepFading() {
    // Fading comes before lighting, so keys lit in this step show at the full 255.
    for (int& level : levels_)
        level = fadeLevel(level, settings_.mode);

    if (settings_.mode == 10) {
        const auto sequence = starlightSequence();
        for (int i = 0; i < kStarlightKeysPerStep; ++i) {
            const int key = sequence[static_cast<std::size_t>(sequenceNext_)];
            sequenceNext_ = (sequenceNext_ + 1) % static_cast<int>(sequence.size());
            lightKey(key, nextColour());
        }
        return;
    }

    // One wave runs at a time: the next starts only when no pulse is left and the ring is idle,
    // and that step lights just the starting cell.
    if (pulses_.empty() && waveRadius_ < 0) {
        startWave();
        return;
    }
    if (settings_.mode == 15) {
        ++waveRadius_;
        bool inside = false;
        for (int r = 0; r < kPreviewRows; ++r) {
            // The distance left for the columns after the rows are paid for: at radius 2 the
            // origin's row lights 2 cells to either side, the rows next to it 1, and the rows two
            // away the origin's column alone.
            const int rest = waveRadius_ - std::abs(r - waveOrigin_.row);
            if (rest < 0)
                continue;
            for (int column : {waveOrigin_.column - rest, waveOrigin_.column + rest}) {
                if (column < 0 || column >= kPreviewColumns)
                    continue;
                // Set for empty cells too, so a gap between keys does not end the ring early.
                inside = true;
                light(r, column);
                if (rest == 0)
                    break;
            }
        }
        if (!inside)
            waveRadius_ = -1; // the ring has left the grid: the next step restarts
        return;
    }
    std::vector<Pulse> moved;
    // Pulses that leave the grid are dropped, the others go on, also across empty cells. Once the
    // last is gone, the next step starts a new wave.
    for (Pulse p : pulses_) {
        p.row += p.rowStep;
        p.column += p.columnStep;
        if (p.row < 0 || p.row >= kPreviewRows || p.column < 0 || p.column >= kPreviewColumns)
            continue;
        light(p.row, p.column);
        moved.push_back(p);
    }
    pulses_ = std::move(moved);
}

// A new wave from the next starting cell, in a new colour.
void LightingPreview::startWave() {
    const auto starts = spreadStarts();
    waveOrigin_ = starts[static_cast<std::size_t>(startNext_)];
    startNext_ = (startNext_ + 1) % static_cast<int>(starts.size());
    waveColour_ = nextColour();
    const int r = waveOrigin_.row, c = waveOrigin_.column;
    // Either the pulses or the radius describes a wave, so both are cleared before the mode sets
    // its own.
    pulses_.clear();
    waveRadius_ = -1;
    switch (settings_.mode) {
    case 13: // along the row
        pulses_ = {{r, c, 0, -1}, {r, c, 0, 1}};
        break;
    case 14: // along the row and the column
        pulses_ = {{r, c, 0, -1}, {r, c, 0, 1}, {r, c, -1, 0}, {r, c, 1, 0}};
        break;
    case 15: // a ring growing by one cell per step
        waveRadius_ = 0;
        break;
    default: // 16: along the column
        pulses_ = {{r, c, -1, 0}, {r, c, 1, 0}};
        break;
    }
    // Must follow the choice of waveColour_, which light uses. The pulses start on this cell and
    // first move in the next step.
    light(r, c);
}

void LightingPreview::light(int row, int column) {
    // Row and column are not checked here; callers must pass a cell inside the grid.
    const std::uint8_t key =
        previewGrid()[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
    if (key != kEmptyCell)
        lightKey(key, waveColour_);
}

void LightingPreview::lightKey(int key, Rgb colour) {
    levels_[static_cast<std::size_t>(key)] = kFullLevel;
    keyColours_[static_cast<std::size_t>(key)] = colour;
}

Rgb LightingPreview::nextColour() {
    // No random number is drawn for a single colour, so the sequence stands still meanwhile.
    if (!settings_.multicolour)
        return settings_.colour;
    return wheelAt(static_cast<int>(random() % kWheelEntries));
}

// xorshift32: a fixed seed gives the same colours on every run.
std::uint32_t LightingPreview::random() {
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 17;
    rng_ ^= rng_ << 5;
    return rng_;
}

void LightingPreview::buildFadingFrame() {
    frame_ = {};
    frame_.kind = PreviewFrame::Kind::Colours;
    const int shown = brightnessLevel(settings_.brightness);
    for (int key = 0; key < kPreviewKeyCount; ++key) {
        const int level = levels_[static_cast<std::size_t>(key)];
        if (level == 0)
            continue;
        frame_.lit[static_cast<std::size_t>(key)] = true;
        // The key's own fade is applied first, then the chosen brightness, so a brightness change
        // shows at once without altering the stored levels.
        frame_.colours[static_cast<std::size_t>(key)] =
            scaleColour(scaleColour(keyColours_[static_cast<std::size_t>(key)], level), shown);
    }
}

} // namespace qv71t::model
