/*
 * Translates between the keyboard's lighting state and the controller model that clients see.
 * Three numberings meet here: LED index (the order of the name table), grid position (the index
 * into a colour frame) and mode index (the place in the mode list without its zero codes).
 * Describing the keyboard goes from lighting to LEDs and modes, while the update functions go back
 * with the same position table and the same filtering of modes. The two directions have to stay in
 * step, or a client's change lands on another key or effect.
 */
#include "openrgb/keyboard_controller.h"

#include "model/lighting/mode_catalogue.h"

#include <algorithm>
#include <array>

namespace qv71t::openrgb {
namespace {

using namespace std::string_view_literals;

// Names of the 105 keys in the key position table's order, then Fn and the
// G-keys (which light as one).
constexpr std::array<std::string_view, model::kKeyPositionCount + 2> kLedNames{{
    "Key: Escape"sv,
    "Key: F1"sv,
    "Key: F2"sv,
    "Key: F3"sv,
    "Key: F4"sv,
    "Key: F5"sv,
    "Key: F6"sv,
    "Key: F7"sv,
    "Key: F8"sv,
    "Key: F9"sv,
    "Key: F10"sv,
    "Key: F11"sv,
    "Key: F12"sv,
    "Key: Print Screen"sv,
    "Key: Scroll Lock"sv,
    "Key: Pause/Break"sv,
    // row 1
    "Key: `"sv,
    "Key: 1"sv,
    "Key: 2"sv,
    "Key: 3"sv,
    "Key: 4"sv,
    "Key: 5"sv,
    "Key: 6"sv,
    "Key: 7"sv,
    "Key: 8"sv,
    "Key: 9"sv,
    "Key: 0"sv,
    "Key: -"sv,
    "Key: ="sv,
    "Key: Backspace"sv,
    "Key: Insert"sv,
    "Key: Home"sv,
    "Key: Page Up"sv,
    "Key: Num Lock"sv,
    "Key: Number Pad /"sv,
    "Key: Number Pad *"sv,
    "Key: Number Pad -"sv,
    // row 2
    "Key: Tab"sv,
    "Key: Q"sv,
    "Key: W"sv,
    "Key: E"sv,
    "Key: R"sv,
    "Key: T"sv,
    "Key: Y"sv,
    "Key: U"sv,
    "Key: I"sv,
    "Key: O"sv,
    "Key: P"sv,
    "Key: ["sv,
    "Key: ]"sv,
    "Key: \\ (ANSI)"sv,
    "Key: Delete"sv,
    "Key: End"sv,
    "Key: Page Down"sv,
    "Key: Number Pad 7"sv,
    "Key: Number Pad 8"sv,
    "Key: Number Pad 9"sv,
    "Key: Number Pad +"sv,
    // row 3
    "Key: Caps Lock"sv,
    "Key: A"sv,
    "Key: S"sv,
    "Key: D"sv,
    "Key: F"sv,
    "Key: G"sv,
    "Key: H"sv,
    "Key: J"sv,
    "Key: K"sv,
    "Key: L"sv,
    "Key: ;"sv,
    "Key: '"sv,
    "Key: Enter"sv,
    "Key: Number Pad 4"sv,
    "Key: Number Pad 5"sv,
    "Key: Number Pad 6"sv,
    // row 4
    "Key: Left Shift"sv,
    "Key: \\ (ISO)"sv,
    "Key: Z"sv,
    "Key: X"sv,
    "Key: C"sv,
    "Key: V"sv,
    "Key: B"sv,
    "Key: N"sv,
    "Key: M"sv,
    "Key: ,"sv,
    "Key: ."sv,
    "Key: /"sv,
    "Key: Right Shift"sv,
    "Key: Up Arrow"sv,
    "Key: Number Pad 1"sv,
    "Key: Number Pad 2"sv,
    "Key: Number Pad 3"sv,
    "Key: Number Pad Enter"sv,
    // row 5
    "Key: Left Control"sv,
    "Key: Left Windows"sv,
    "Key: Left Alt"sv,
    "Key: Space"sv,
    "Key: Right Alt"sv,
    "Key: Menu"sv,
    "Key: Right Windows"sv,
    "Key: Right Control"sv,
    "Key: Left Arrow"sv,
    "Key: Down Arrow"sv,
    "Key: Right Arrow"sv,
    "Key: Number Pad 0"sv,
    "Key: Number Pad ."sv,
    // outside the table
    "Key: Right Fn"sv,
    "Key: G1-G9"sv,
}};

// Lines the grid positions up with kLedNames by index: first the key position table in its own
// order, then Fn, then the G-keys. With 105 table entries Fn is LED 105 and the G-keys are LED
// 106. Reordering either list alone would give keys the names of others.
std::array<int, kLedNames.size()> makeLedPositions() {
    std::array<int, kLedNames.size()> positions{};
    const auto table = model::keyPositionTable();
    for (std::size_t i = 0; i < table.size(); ++i)
        positions[i] = table[i].position();
    positions[table.size()] = model::kFnPosition;
    positions[table.size() + 1] = model::kGKeyPosition;
    return positions;
}

// The table is built on the first call and kept for the life of the program, so spans handed out
// by ledPositions() stay valid.
const std::array<int, kLedNames.size()>& ledPositionTable() {
    static const std::array<int, kLedNames.size()> positions = makeLedPositions();
    return positions;
}

constexpr std::uint32_t kSliderMax = model::kMaxSliderValue;

// The first picture of a direction pair is 0xFF, the second 0x00.
std::uint32_t directionOf(model::DirectionMeaning meaning, std::uint8_t value) {
    // A value other than kDirectionFirst counts as the second picture, so an unexpected byte still
    // gives a direction.
    const bool first = value == model::kDirectionFirst;
    switch (meaning) {
    case model::DirectionMeaning::LeftRight:
        return first ? DIRECTION_LEFT : DIRECTION_RIGHT;
    case model::DirectionMeaning::UpDown:
        return first ? DIRECTION_UP : DIRECTION_DOWN;
    case model::DirectionMeaning::SpreadGather:
        return first ? DIRECTION_HORIZONTAL : DIRECTION_VERTICAL;
    case model::DirectionMeaning::None:
        break;
    }
    return 0;
}

std::uint32_t directionFlag(model::DirectionMeaning meaning) {
    switch (meaning) {
    case model::DirectionMeaning::LeftRight:
        return MODE_HAS_DIRECTION_LR;
    case model::DirectionMeaning::UpDown:
        return MODE_HAS_DIRECTION_UD;
    case model::DirectionMeaning::SpreadGather:
        return MODE_HAS_DIRECTION_HV;
    case model::DirectionMeaning::None:
        break;
    }
    return 0;
}

// Either colour group is enough. describeMode and lightingChangeOf share this test, so a colour is
// accepted for the same modes that offer one.
bool hasColourButton(const model::ModeInfo& info) {
    return (info.groups & (model::GROUP_COLOUR_A | model::GROUP_COLOUR_B)) != 0;
}

// Builds one mode entry from the groups its code supports. The brightness, speed, direction and
// colour come from the one current lighting state, so modes that support a setting all show the
// same value for it.
ModeDescription describeMode(std::uint8_t code, const KeyboardLighting& lighting,
                             const QString& name) {
    const model::ModeInfo info = model::modeInfo(code);
    ModeDescription mode;
    mode.name = name.toStdString();
    mode.value = code;
    mode.flags = MODE_MANUAL_SAVE;
    if (info.groups & model::GROUP_BRIGHTNESS) {
        mode.flags |= MODE_HAS_BRIGHTNESS;
        mode.brightnessMax = kSliderMax;
        // Clamping comes before the cast because a negative int would turn into a huge unsigned
        // value: -1 becomes 0 and 30 becomes 24.
        mode.brightness = static_cast<std::uint32_t>(std::clamp(lighting.brightness, 0, 24));
    }
    if (info.groups & model::GROUP_SPEED) {
        mode.flags |= MODE_HAS_SPEED;
        mode.speedMax = kSliderMax;
        mode.speed = static_cast<std::uint32_t>(std::clamp(lighting.speedPosition, 0, 24));
    }
    if (info.groups & model::GROUP_DIRECTION) {
        mode.flags |= directionFlag(info.direction);
        mode.direction = directionOf(info.direction, lighting.direction);
    }
    // The per-key mode is tested first, so it is described with per-LED colours even if its groups
    // include a colour button.
    if (code == kDirectMode) {
        mode.flags |= MODE_HAS_PER_LED_COLOUR;
        mode.colourMode = COLOUR_MODE_PER_LED;
    } else if (hasColourButton(info)) {
        mode.flags |= MODE_HAS_MODE_SPECIFIC_COLOUR | MODE_HAS_RANDOM_COLOUR;
        // Minimum and maximum are both 1, which fixes the list at a single colour. That colour is
        // filled in even while multicolour is on, so the client still sees the stored one.
        mode.coloursMin = 1;
        mode.coloursMax = 1;
        mode.colourMode = lighting.multicolour ? COLOUR_MODE_RANDOM : COLOUR_MODE_MODE_SPECIFIC;
        mode.colours = {lighting.colour};
    }
    return mode;
}

} // namespace

std::span<const int> ledPositions() {
    return ledPositionTable();
}

std::span<const std::string_view> ledNames() {
    return kLedNames;
}

ControllerDescription describeKeyboard(const KeyboardLighting& lighting,
                                       const QString& keyboardName,
                                       const std::function<QString(std::uint8_t)>& modeName) {
    ControllerDescription c;
    c.type = kDeviceTypeKeyboard;
    c.name = keyboardName.toStdString();
    c.vendor = "RurarIZE";
    c.description = "QV71T keyboard, served by the QV71T RurarIZE Keyboard configurator";
    c.location = "configurator";
    // -1 marks that the current mode has not been found yet. The loop relies on it to keep the
    // first match if a code is listed twice.
    c.activeMode = -1;
    for (std::uint8_t code : lighting.modeCodes) {
        // Zero codes are left out, so a mode's index is its place among the others: for the list
        // 3, 0, 7 the code 7 has index 1. lightingChangeOf applies the same filter before it looks
        // up an index.
        if (code == 0)
            continue;
        // The index has to be taken before the push, while the size is still the place this mode
        // is about to get.
        if (code == lighting.mode && c.activeMode < 0)
            c.activeMode = static_cast<std::int32_t>(c.modes.size());
        c.modes.push_back(describeMode(
            code, lighting, code == kDirectMode ? QStringLiteral("Direct") : modeName(code)));
    }
    // If the keyboard's mode is not in its list, the first entry is shown as active rather than a
    // negative index.
    c.activeMode = std::max(c.activeMode, 0);

    ZoneDescription zone;
    zone.name = "Keyboard";
    zone.type = kZoneTypeMatrix;
    const auto positions = ledPositions();
    // The LED count is fixed, so the minimum, the maximum and the current count are equal.
    zone.ledsMin = zone.ledsMax = zone.ledsCount = static_cast<std::uint32_t>(positions.size());
    zone.matrixHeight = model::kGridRows;
    zone.matrixWidth = model::kGridColumns;
    // Cells start as kNoLed, and those with an LED are then overwritten with its index. The grid
    // position serves directly as the cell number, row by row: in a grid 21 wide, position 23 is
    // row 1, column 2, both counted from 0.
    zone.matrix.assign(model::kGridCells, kNoLed);
    for (std::size_t led = 0; led < positions.size(); ++led)
        zone.matrix[static_cast<std::size_t>(positions[led])] = static_cast<std::uint32_t>(led);
    c.zones.push_back(std::move(zone));

    // Names, values and colours are pushed in LED order. The frame is stored by grid position, so
    // each colour is fetched through the position table. The LED's value is its grid position, not
    // its index.
    for (std::size_t led = 0; led < positions.size(); ++led) {
        c.leds.push_back({std::string(kLedNames[led]), static_cast<std::uint32_t>(positions[led])});
        c.colours.push_back(lighting.keyColours[static_cast<std::size_t>(positions[led])]);
    }
    return c;
}

// Works on its own copy of the frame, so the caller's colours stay as they are until the result is
// used.
KeyColourFrame withLedColours(KeyColourFrame frame, std::span<const model::Rgb> colours,
                              std::size_t firstLed) {
    const auto positions = ledPositions();
    // Stops at whichever ends first, the colours or the LEDs. With 107 LEDs, four colours from LED
    // 105 on set LEDs 105 and 106, and the last two are ignored.
    for (std::size_t i = 0; i < colours.size() && firstLed + i < positions.size(); ++i)
        frame[static_cast<std::size_t>(positions[firstLed + i])] = colours[i];
    return frame;
}

std::optional<std::uint8_t> customModeCode(const ControllerDescription& controller) {
    // The wanted names form the outer loop, so their order decides and not the order of the modes:
    // a list of Static, Direct gives Direct. Names must match exactly. "Direct" is set by
    // describeKeyboard itself, while the other two match only if modeName returns that very text.
    for (std::string_view wanted : {"Direct"sv, "Custom"sv, "Static"sv}) {
        for (const ModeDescription& mode : controller.modes) {
            // The cast loses nothing for a description from describeKeyboard, where the value was
            // a u8 mode code to begin with.
            if (mode.name == wanted)
                return static_cast<std::uint8_t>(mode.value);
        }
    }
    return std::nullopt;
}

std::optional<LightingChange> lightingChangeOf(const ModeUpdate& update,
                                               const KeyboardLighting& lighting,
                                               std::uint32_t version) {
    // Rebuilds the list the client was shown, so that its index can be turned back into a code.
    std::vector<std::uint8_t> codes;
    for (std::uint8_t code : lighting.modeCodes) {
        if (code != 0)
            codes.push_back(code);
    }
    if (update.modeIndex < 0 || static_cast<std::size_t>(update.modeIndex) >= codes.size())
        return std::nullopt;
    LightingChange change;
    // The code comes from the keyboard's own list. The value and name inside the update are not
    // consulted.
    change.mode = codes[static_cast<std::size_t>(update.modeIndex)];
    const model::ModeInfo info = model::modeInfo(change.mode);
    const ModeDescription& mode = update.mode;
    // A field left unset tells the caller not to write it, so a setting that the mode does not
    // support stays as it is.
    if (version >= 3 && (info.groups & model::GROUP_BRIGHTNESS))
        change.brightness = static_cast<int>(std::min(mode.brightness, kSliderMax));
    if (info.groups & model::GROUP_SPEED)
        change.speedPosition = static_cast<int>(std::min(mode.speed, kSliderMax));
    if (info.groups & model::GROUP_DIRECTION) {
        // The reverse of directionOf. The first picture of each of the three pairs is accepted
        // whatever pair the mode uses, and other values mean the second.
        const bool first = mode.direction == DIRECTION_LEFT || mode.direction == DIRECTION_UP ||
                           mode.direction == DIRECTION_HORIZONTAL;
        change.direction = first ? model::kDirectionFirst : model::kDirectionSecond;
    }
    // Per-key colours are not changed through a mode update, so the direct mode leaves both colour
    // fields unset.
    if (change.mode != kDirectMode && hasColourButton(info)) {
        change.multicolour = mode.colourMode == COLOUR_MODE_RANDOM;
        // Only the first colour counts, as the mode is described with one. An empty list leaves
        // the colour unset, and the caller then keeps the current one.
        if (!mode.colours.empty())
            change.colour = mode.colours.front();
    }
    return change;
}

} // namespace qv71t::openrgb
