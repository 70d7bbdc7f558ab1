// The OpenRGB wire format: header, controller data for each protocol version,
// LED and mode updates, and the keyboard as a controller.
#include "openrgb/controller_data.h"
#include "openrgb/keyboard_controller.h"
#include "openrgb/packet_reader.h"
#include "openrgb/sdk_protocol.h"
#include "tests/openrgb/recording_target.h"

#include <gtest/gtest.h>
#include <set>

namespace qv71t::openrgb {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Builds just the 16 header bytes: the four magic bytes, then device, id and size as 32-bit
// fields. No payload follows, so a test can claim a size as large as 0xFFFFFFFF without holding
// that much data.
Bytes header(std::uint32_t device, std::uint32_t id, std::uint32_t size) {
    ByteBuilder out;
    out.appendBytes(kMagic);
    out.appendU32(device);
    out.appendU32(id);
    out.appendU32(size);
    return out.take();
}

TEST(SdkHeader, ParsesOrRefuses) {
    struct Case {
        const char* what;
        Bytes bytes;
        HeaderError error;
    };
    // Device, id and size stay valid here, so the refusal can come from nothing but the changed
    // fourth byte of the magic.
    Bytes badMagic = header(0, 1, 4);
    badMagic[3] = 'C';
    const Case cases[] = {
        {"a request", header(2, 1050, 100), HeaderError::None},
        {"the largest payload", header(0, 1, kMaxPayloadBytes), HeaderError::None},
        {"one byte more", header(0, 1, kMaxPayloadBytes + 1), HeaderError::TooLarge},
        {"a 4 GiB size field", header(0, 1, 0xFFFFFFFF), HeaderError::TooLarge},
        {"another magic", badMagic, HeaderError::BadMagic},
    };
    // parseHeader takes a span of fixed extent. The length passed with the pointer, 16, has to
    // equal kHeaderBytes, and the vector has to hold at least that many bytes, or building the
    // span is undefined behaviour.
    for (const Case& c : cases) {
        PacketHeader parsed;
        EXPECT_EQ(
            parseHeader(std::span<const std::uint8_t, kHeaderBytes>(c.bytes.data(), 16), parsed),
            c.error)
            << c.what;
    }
    PacketHeader parsed;
    const Bytes good = header(2, 1050, 100);
    ASSERT_EQ(parseHeader(std::span<const std::uint8_t, kHeaderBytes>(good.data(), 16), parsed),
              HeaderError::None);
    EXPECT_EQ(parsed, (PacketHeader{2, 1050, 100}));
    // 16 header bytes plus 100 payload bytes give 116.
    EXPECT_EQ(serialisePacket(2, 1050, Bytes(100, 0)).size(), 116u);
}

// A small controller whose every byte is written out below.
ControllerDescription smallController() {
    // The description need not agree with itself: the zone claims two LEDs while the LED list
    // holds one. The expected bytes carry 2 and 1 just as given, so the writer copies the zone's
    // counts and does not derive them from the list.
    ControllerDescription c;
    c.name = "K";
    c.vendor = "V";
    ModeDescription mode;
    mode.name = "M";
    mode.value = 20;
    mode.flags = MODE_HAS_PER_LED_COLOUR;
    mode.colourMode = COLOUR_MODE_PER_LED;
    c.modes = {mode};
    ZoneDescription zone;
    zone.name = "Z";
    zone.ledsMin = zone.ledsMax = zone.ledsCount = 2;
    zone.matrixHeight = 1;
    zone.matrixWidth = 2;
    // The matrix is stored row by row, here one row of two cells. The first cell names LED 1, and
    // the empty cell goes out as 0xFFFFFFFF. The matrix size field, 16, counts height, width and
    // both cells: 4 + 4 + 2 * 4.
    zone.matrix = {1, kNoLed};
    c.zones = {zone};
    c.leds = {{"L", 7}};
    c.colours = {{1, 2, 3}};
    return c;
}

// The block opens with its own total size, the size field included: 0x80 is 128 bytes in version
// 0. A string is a 16-bit length that counts the terminating zero, then the characters: "K"
// becomes 2, 0, 'K', 0 and an empty string 1, 0, 0. Integers are little-endian.
TEST(SdkControllerData, WritesEveryVersionsLayout) {
    // clang-format off
    const Bytes version0 = {
        0x80, 0, 0, 0,  5, 0, 0, 0,  2, 0, 'K', 0,
        1, 0, 0,  1, 0, 0,  1, 0, 0,  1, 0, 0,        // description, version, serial, location
        1, 0,  0, 0, 0, 0,                             // one mode, active 0
        2, 0, 'M', 0,  20, 0, 0, 0,  0x20, 0, 0, 0,    // name, value, flags
        0, 0, 0, 0,  0, 0, 0, 0,                       // speed range
        0, 0, 0, 0,  0, 0, 0, 0,                       // colour range
        0, 0, 0, 0,  0, 0, 0, 0,  1, 0, 0, 0,  0, 0,   // speed, direction, colour mode, no colours
        1, 0,  2, 0, 'Z', 0,  2, 0, 0, 0,              // one zone: name, matrix type
        2, 0, 0, 0,  2, 0, 0, 0,  2, 0, 0, 0,          // LED counts
        16, 0,  1, 0, 0, 0,  2, 0, 0, 0,               // matrix: size, height, width
        1, 0, 0, 0,  0xFF, 0xFF, 0xFF, 0xFF,
        1, 0,  2, 0, 'L', 0,  7, 0, 0, 0,              // one LED
        1, 0,  1, 2, 3, 0,                             // one colour
    };
    // 0x9C is 156, 28 bytes more than version 0: 4 for the vendor string, 12 for the brightness
    // range and value, 6 for the segment count and zone flags, and 6 for the alternative names and
    // controller flags. A new field has to be added to this sum as well as to the bytes.
    const Bytes version5 = {
        0x9C, 0, 0, 0,  5, 0, 0, 0,  2, 0, 'K', 0,  2, 0, 'V', 0,
        1, 0, 0,  1, 0, 0,  1, 0, 0,  1, 0, 0,
        1, 0,  0, 0, 0, 0,
        2, 0, 'M', 0,  20, 0, 0, 0,  0x20, 0, 0, 0,
        0, 0, 0, 0,  0, 0, 0, 0,  0, 0, 0, 0,  0, 0, 0, 0,   // speed and brightness ranges
        0, 0, 0, 0,  0, 0, 0, 0,
        0, 0, 0, 0,  0, 0, 0, 0,  0, 0, 0, 0,  1, 0, 0, 0,  0, 0, // speed, brightness, direction...
        1, 0,  2, 0, 'Z', 0,  2, 0, 0, 0,
        2, 0, 0, 0,  2, 0, 0, 0,  2, 0, 0, 0,
        16, 0,  1, 0, 0, 0,  2, 0, 0, 0,
        1, 0, 0, 0,  0xFF, 0xFF, 0xFF, 0xFF,
        0, 0,  0, 0, 0, 0,                             // no segments, zone flags
        1, 0,  2, 0, 'L', 0,  7, 0, 0, 0,
        1, 0,  1, 2, 3, 0,
        0, 0,  0, 0, 0, 0,                             // no alternative names, controller flags
    };
    // clang-format on
    EXPECT_EQ(serialiseControllerData(smallController(), 0), version0);
    EXPECT_EQ(serialiseControllerData(smallController(), 5), version5);
}

TEST(SdkControllerData, ReadsBackInTheVersionsAClientAsksFor) {
    test::RecordingTarget target;
    // Mode names come through the callback, which turns a mode code into a name. The lambda holds
    // the target by reference, so the target has to outlive the call.
    const ControllerDescription keyboard =
        describeKeyboard(target.state, QStringLiteral("Test keyboard"),
                         [&target](std::uint8_t code) { return target.modeName(code); });
    struct Case {
        std::uint32_t version;
        bool vendor;
        bool brightness;
    };
    // The flags say which fields the layout of that version carries. Version 0 has neither vendor
    // nor brightness; versions 3 to 5 have both.
    for (const Case& c :
         {Case{0, false, false}, Case{3, true, true}, Case{4, true, true}, Case{5, true, true}}) {
        const Bytes bytes = serialiseControllerData(keyboard, c.version);
        const std::optional<ControllerDescription> read = parseControllerData(bytes, c.version);
        ASSERT_TRUE(read) << "version " << c.version;
        // The expectation starts as a full copy, and the fields the version can't carry are then
        // reset. Comparing whole descriptions this way also catches a field that is lost or
        // shifted without being named here.
        ControllerDescription expected = keyboard;
        if (!c.vendor)
            expected.vendor.clear();
        for (ModeDescription& mode : expected.modes) {
            if (!c.brightness)
                mode.brightnessMin = mode.brightnessMax = mode.brightness = 0;
        }
        EXPECT_EQ(*read, expected) << "version " << c.version;
        // Read in another version's layout the block does not fit.
        EXPECT_FALSE(parseControllerData(bytes, c.version == 0 ? 5 : 0)) << c.version;
        // Cut short anywhere, it is refused rather than read past its end.
        for (std::size_t cut : {std::size_t{3}, bytes.size() / 2, bytes.size() - 1})
            EXPECT_FALSE(parseControllerData(std::span(bytes).first(cut), c.version)) << cut;
    }
}

TEST(SdkKeyboard, IsOneMatrixZoneWithANamedLedPerKey) {
    test::RecordingTarget target;
    // The colour is set before the keyboard is described, because the check below expects it in
    // the description as the colour of LED 0, the key at grid position 0.
    target.state.keyColours[0] = {9, 8, 7};
    const ControllerDescription c =
        describeKeyboard(target.state, QStringLiteral("Test keyboard"),
                         [&target](std::uint8_t code) { return target.modeName(code); });
    EXPECT_EQ(c.type, kDeviceTypeKeyboard);
    ASSERT_EQ(c.zones.size(), 1u);
    const ZoneDescription& zone = c.zones[0];
    EXPECT_EQ(zone.type, kZoneTypeMatrix);
    EXPECT_EQ(zone.matrixHeight, 6u);
    EXPECT_EQ(zone.matrixWidth, 21u);
    ASSERT_EQ(c.leds.size(), 107u);
    EXPECT_EQ(zone.ledsCount, 107u);
    std::set<std::string> names;
    // The LED list and the matrix have to be inverses: LED n stores a grid position, and the
    // matrix cell at that position stores n. Two LEDs on one position would fail here, since a
    // cell can hold just one index.
    for (std::size_t led = 0; led < c.leds.size(); ++led) {
        names.insert(c.leds[led].name);
        // The LED's value is its grid position, where the matrix names it.
        EXPECT_EQ(zone.matrix[c.leds[led].value], led) << c.leds[led].name;
    }
    // The set drops duplicates, so a repeated name would leave it smaller than the LED list.
    EXPECT_EQ(names.size(), c.leds.size()) << "LED names are unique";
    // The grid has 6 * 21 = 126 cells and 107 keys, so 19 cells have to be empty. With the loop
    // above this accounts for the whole matrix.
    EXPECT_EQ(std::count(zone.matrix.begin(), zone.matrix.end(), kNoLed), 126 - 107);
    EXPECT_EQ(c.leds[0].name, "Key: Escape");
    EXPECT_EQ(c.colours[0], (model::Rgb{9, 8, 7}));
    // The last two indexes, 105 and 106, belong to the Fn and G keys. Clients address LEDs by
    // index, so a change in this order would send colours to other keys.
    EXPECT_EQ(c.leds[105].value, static_cast<std::uint32_t>(model::kFnPosition));
    EXPECT_EQ(c.leds[106].value, static_cast<std::uint32_t>(model::kGKeyPosition));

    // Every effect of the mode list, the per-key colours as "Direct".
    ASSERT_EQ(c.modes.size(), target.state.modeCodes.size());
    // activeMode is an index into the mode list, while value is the keyboard's own mode code. The
    // two differ: the mode at index 0 has code 1.
    EXPECT_EQ(c.modes[static_cast<std::size_t>(c.activeMode)].value, 1);
    const auto direct = std::find_if(c.modes.begin(), c.modes.end(),
                                     [](const ModeDescription& m) { return m.name == "Direct"; });
    // This has to be a fatal check, because the lines below dereference the iterator.
    ASSERT_NE(direct, c.modes.end());
    EXPECT_EQ(direct->value, kDirectMode);
    EXPECT_EQ(direct->colourMode, COLOUR_MODE_PER_LED);
    EXPECT_EQ(customModeCode(c), std::optional<std::uint8_t>(kDirectMode));
    const ModeDescription& wave = c.modes[0]; // code 1: brightness, speed, left/right, colour
    EXPECT_EQ(wave.name, "Effect 1");
    // The mask leaves other flag bits out of the comparison: the four features must be there, and
    // further flags do not fail the test.
    EXPECT_EQ(wave.flags & (MODE_HAS_BRIGHTNESS | MODE_HAS_SPEED | MODE_HAS_DIRECTION_LR |
                            MODE_HAS_MODE_SPECIFIC_COLOUR),
              MODE_HAS_BRIGHTNESS | MODE_HAS_SPEED | MODE_HAS_DIRECTION_LR |
                  MODE_HAS_MODE_SPECIFIC_COLOUR);
    EXPECT_EQ(wave.brightnessMax, 24u);
    EXPECT_EQ(wave.brightness, 24u);
    EXPECT_EQ(wave.speed, 12u);
    ASSERT_EQ(wave.colours.size(), 1u);
    EXPECT_EQ(wave.colours[0], (model::Rgb{0, 255, 0}));
}

// Selection goes by name and not by place in the list. "Custom" is appended after "Static" and
// still wins, 9 over 6, and an empty list gives no code at all.
TEST(SdkKeyboard, CustomModeFallsBackToCustomThenStatic) {
    ControllerDescription c;
    EXPECT_FALSE(customModeCode(c));
    const auto mode = [](const char* name, std::int32_t value) {
        ModeDescription m;
        m.name = name;
        m.value = value;
        return m;
    };
    c.modes.push_back(mode("Static", 6));
    EXPECT_EQ(customModeCode(c), std::optional<std::uint8_t>(6));
    c.modes.push_back(mode("Custom", 9));
    EXPECT_EQ(customModeCode(c), std::optional<std::uint8_t>(9));
}

// The announced count and the number of colours written are separate parameters, so a test can
// make them disagree. The size field is right unless sizeError shifts it: three colours without a
// zone give 4 + 2 + 3 * 4 = 18, and a sizeError of -1 writes 17.
Bytes ledUpdate(std::optional<std::uint32_t> zone, std::uint16_t count, std::size_t colours,
                int sizeError = 0) {
    ByteBuilder out;
    const std::size_t size = 4 + (zone ? 4 : 0) + 2 + colours * 4;
    out.appendU32(static_cast<std::uint32_t>(static_cast<int>(size) + sizeError));
    if (zone)
        out.appendU32(*zone);
    out.appendU16(count);
    // Little-endian, 0x00030201 goes out as the bytes 1, 2, 3, 0: red, green, blue and padding.
    for (std::size_t i = 0; i < colours; ++i)
        out.appendU32(0x00030201);
    return out.take();
}

TEST(SdkLedUpdate, TakesOnlyConsistentSizes) {
    struct Case {
        const char* what;
        Bytes payload;
        bool zone;
        bool taken;
    };
    // The packet without its zone has a correct size field, 10. Read as a zone update, the zone
    // swallows the count and two colour bytes, and the next two bytes, 3 and 0, become a count of
    // 3. Three colours would need 22 bytes, so the payload contradicts itself and is refused.
    const Case cases[] = {
        {"all LEDs", ledUpdate(std::nullopt, 3, 3), false, true},
        {"no LEDs", ledUpdate(std::nullopt, 0, 0), false, true},
        {"a zone", ledUpdate(7, 2, 2), true, true},
        {"size field one too many", ledUpdate(std::nullopt, 3, 3, 1), false, false},
        {"size field one too few", ledUpdate(std::nullopt, 3, 3, -1), false, false},
        {"count above the colours", ledUpdate(std::nullopt, 4, 3), false, false},
        {"count below the colours", ledUpdate(std::nullopt, 2, 3), false, false},
        {"zone packet without its zone", ledUpdate(std::nullopt, 1, 1), true, false},
        {"empty", {}, false, false},
    };
    for (const Case& c : cases) {
        const std::optional<LedUpdate> update = parseLedUpdate(c.payload, c.zone);
        EXPECT_EQ(update.has_value(), c.taken) << c.what;
        // An update with no LEDs is accepted and has an empty colour list, so the first colour can
        // be checked just when there is one.
        if (update && !update->colours.empty()) {
            EXPECT_EQ(update->colours[0], (model::Rgb{1, 2, 3})) << c.what;
        }
    }
    EXPECT_EQ(parseLedUpdate(ledUpdate(7, 2, 2), true)->zone, std::optional<std::uint32_t>(7));

    // A single-LED update has no size field: a 32-bit index and four colour bytes, 8 in all. Seven
    // bytes are refused although the only one missing is the padding.
    const Bytes single = {5, 0, 0, 0, 10, 20, 30, 0};
    const std::optional<SingleLedUpdate> one = parseSingleLedUpdate(single);
    ASSERT_TRUE(one);
    EXPECT_EQ(one->led, 5);
    EXPECT_EQ(one->colour, (model::Rgb{10, 20, 30}));
    EXPECT_FALSE(parseSingleLedUpdate(std::span(single).first(7)));
}

TEST(SdkModeUpdate, RoundTripsAndRefusesAWrongSize) {
    ModeUpdate update;
    update.modeIndex = 3;
    update.mode.name = "Effect 4";
    update.mode.value = 4;
    update.mode.speed = 7;
    update.mode.brightness = 11;
    update.mode.colours = {{1, 2, 3}};
    // The writer and the reader have to be given the same version, since the payload does not say
    // which layout it uses.
    for (std::uint32_t version : {1u, 3u, 5u}) {
        const Bytes bytes = serialiseModeUpdate(update, version);
        const std::optional<ModeUpdate> read = parseModeUpdate(bytes, version);
        ASSERT_TRUE(read) << version;
        EXPECT_EQ(read->modeIndex, 3);
        // Brightness is not part of the layout before version 3, so at version 1 the 11 is lost on
        // the way and reads back as 0.
        ModeUpdate expected = update;
        if (version < 3)
            expected.mode.brightness = 0;
        EXPECT_EQ(read->mode, expected.mode) << version;
        // One byte after the last field is enough for a refusal, even though the fields before it
        // are intact.
        Bytes longer = bytes;
        longer.push_back(0);
        EXPECT_FALSE(parseModeUpdate(longer, version)) << version;
    }
}

TEST(SdkModeUpdate, BecomesTheFieldsTheModeHas) {
    test::RecordingTarget target;
    ModeUpdate update;
    update.modeIndex = 0; // code 1
    update.mode.brightness = 30;
    update.mode.speed = 5;
    update.mode.direction = DIRECTION_LEFT;
    update.mode.colourMode = COLOUR_MODE_MODE_SPECIFIC;
    update.mode.colours = {{4, 5, 6}};
    // The client's values are turned into what the mode at that index supports. Brightness 30 is
    // cut to the maximum of 24, speed 5 is within range and stays, and the mode-specific colour
    // mode yields one colour with multicolour set to false.
    const std::optional<LightingChange> change = lightingChangeOf(update, target.state, 3);
    ASSERT_TRUE(change);
    EXPECT_EQ(change->mode, 1);
    EXPECT_EQ(change->brightness, std::optional<int>(24)) << "clamped to the range";
    EXPECT_EQ(change->speedPosition, std::optional<int>(5));
    EXPECT_EQ(change->direction, std::optional<std::uint8_t>(model::kDirectionFirst));
    EXPECT_EQ(change->colour, std::optional<model::Rgb>(model::Rgb{4, 5, 6}));
    EXPECT_EQ(change->multicolour, std::optional<bool>(false));
    EXPECT_FALSE(lightingChangeOf(update, target.state, 2)->brightness)
        << "modes carry no brightness before version 3";
    // The index is signed and comes from the client, so both ends are tried: the size of the list,
    // one past its last entry, and -1. Neither yields a change.
    update.modeIndex = static_cast<std::int32_t>(target.state.modeCodes.size());
    EXPECT_FALSE(lightingChangeOf(update, target.state, 3));
    update.modeIndex = -1;
    EXPECT_FALSE(lightingChangeOf(update, target.state, 3));
}

// The stream is 36 bytes: a 16-byte header with 4 payload bytes, then a header alone. In steps of
// 7 the third piece covers bytes 14 to 20, so it finishes the first header, holds its whole
// payload and starts the second header.
TEST(SdkPacketReader, CutsPacketsHoweverTheBytesArrive) {
    Bytes stream = serialisePacket(0, 40, Bytes{5, 0, 0, 0});
    const Bytes second = serialisePacket(0, 0, {});
    stream.insert(stream.end(), second.begin(), second.end());
    for (std::size_t step : {std::size_t{1}, std::size_t{7}, stream.size()}) {
        PacketReader reader;
        std::vector<std::uint32_t> ids;
        for (std::size_t at = 0; at < stream.size(); at += step) {
            // The last piece may be shorter than the step: with 7, one byte is left at offset 35.
            // Without the minimum, subspan would reach past the stream.
            const auto piece = std::span(stream).subspan(at, std::min(step, stream.size() - at));
            EXPECT_EQ(reader.feed(piece,
                                  [&ids](const Packet& p) {
                                      ids.push_back(p.header.packetId);
                                      return true;
                                  }),
                      HeaderError::None);
        }
        // The second packet has no payload, so it must be handed over as soon as its header is
        // complete; no later byte arrives to trigger it.
        EXPECT_EQ(ids, (std::vector<std::uint32_t>{40, 0})) << step;
        EXPECT_FALSE(reader.midPacket());
    }
    PacketReader reader;
    // 18 bytes are the full header and two of the four payload bytes, which leaves the reader
    // inside a packet.
    const Bytes half(stream.begin(), stream.begin() + 18);
    reader.feed(half, [](const Packet&) { return true; });
    EXPECT_TRUE(reader.midPacket());
    // The 16 header bytes are all that is fed, so the size is refused before a payload byte has
    // arrived.
    PacketReader hostile;
    EXPECT_EQ(hostile.feed(header(0, 1, 0xFFFFFFFF), [](const Packet&) { return true; }),
              HeaderError::TooLarge);
}

} // namespace
} // namespace qv71t::openrgb
