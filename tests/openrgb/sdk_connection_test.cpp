// One client's conversation: handshake, answers, updates, hot-plug, and the
// packets that end a connection.
#include "openrgb/controller_data.h"
#include "openrgb/keyboard_controller.h"
#include "openrgb/sdk_connection.h"
#include "tests/openrgb/recording_target.h"

#include <gtest/gtest.h>

namespace qv71t::openrgb {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Drives a connection without a socket: send() hands it one complete packet, and whatever it
// answers lands in sent before the call returns. Tests then take the answer out with answer() or
// check that sent is empty.
struct Conversation {
    test::RecordingTarget target;
    std::vector<Bytes> sent;
    // The connection comes last because it uses both members above it: they are constructed before
    // it and destroyed after it. The callback captures this, so a Conversation has to stay where
    // it was built; in a copy the callback would still fill the first object's list.
    SdkConnection connection{target, [this](Bytes packet) { sent.push_back(std::move(packet)); }};

    // Device 0 is the keyboard, the one controller in the list. Another number addresses a
    // controller that is not there.
    DropReason send(std::uint32_t id, const Bytes& payload = {}, std::uint32_t device = 0) {
        return connection.receive(serialisePacket(device, id, payload));
    }
    // The payload of the only packet sent since the last call, checking its header.
    Bytes answer(std::uint32_t id) {
        EXPECT_EQ(sent.size(), 1u);
        // EXPECT_EQ does not leave the function, so this return keeps front() from being called on
        // an empty list.
        if (sent.size() != 1)
            return {};
        // The packet is taken out and the list emptied, so the next call sees just what was sent
        // after this one. An answer nobody collects makes a later answer() fail on the count.
        const Bytes packet = std::move(sent.front());
        sent.clear();
        ByteReader in(packet);
        std::uint8_t magic[4]{};
        std::uint32_t device = 0, packetId = 0, size = 0;
        EXPECT_TRUE(in.readBytes(magic) && in.readU32(device) && in.readU32(packetId) &&
                    in.readU32(size));
        EXPECT_EQ(packetId, id);
        // The size field covers the payload alone, without the 16 header bytes.
        EXPECT_EQ(size, packet.size() - kHeaderBytes);
        return Bytes(packet.begin() + kHeaderBytes, packet.end());
    }
};

Bytes u32(std::uint32_t value) {
    ByteBuilder out;
    out.appendU32(value);
    return out.take();
}

// The server replies with its own version whatever the client asked for, and keeps the lower of
// the two for itself. Asked for 9, it still works with kServerProtocolVersion; asked for 0, it
// works with 0.
TEST(SdkConnection, AgreesOnTheLowerVersion) {
    for (std::uint32_t asked : {0u, 3u, 5u, 9u}) {
        Conversation c;
        ASSERT_EQ(c.send(PACKET_PROTOCOL_VERSION, u32(asked)), DropReason::None);
        EXPECT_EQ(c.answer(PACKET_PROTOCOL_VERSION), u32(kServerProtocolVersion));
        EXPECT_EQ(c.connection.version(), std::min(asked, kServerProtocolVersion));
    }
}

TEST(SdkConnection, ListsTheKeyboardOnlyWhileItIsThere) {
    Conversation c;
    c.send(PACKET_CLIENT_NAME, Bytes{'t', 'o', 'o', 'l', 0});
    // The terminating zero belongs to the packet and not to the stored name.
    EXPECT_EQ(c.connection.clientName(), "tool");
    c.send(PACKET_CONTROLLER_COUNT);
    // answer() accepts exactly one waiting packet, so this also shows that the client name before
    // it was not answered.
    EXPECT_EQ(c.answer(PACKET_CONTROLLER_COUNT), u32(1));
    // The version for the controller data comes from this request's payload. No handshake has
    // taken place in this conversation, and the data still arrives in the version 3 layout.
    c.send(PACKET_CONTROLLER_DATA, u32(3));
    const std::optional<ControllerDescription> data =
        parseControllerData(c.answer(PACKET_CONTROLLER_DATA), 3);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->leds.size(), 107u);
    // Without the version it asks for, a client reads version 0 (no vendor).
    c.send(PACKET_CONTROLLER_DATA);
    EXPECT_TRUE(parseControllerData(c.answer(PACKET_CONTROLLER_DATA), 0));
    // A controller that is not there gets no answer.
    c.send(PACKET_CONTROLLER_DATA, u32(3), 1);
    EXPECT_TRUE(c.sent.empty());
    // The change shows in the very next request, without a call to deviceListChanged(). The count
    // is still answered, with 0, while a data request for the absent keyboard gets no answer.
    c.target.keyboardThere = false;
    c.send(PACKET_CONTROLLER_COUNT);
    EXPECT_EQ(c.answer(PACKET_CONTROLLER_COUNT), u32(0));
    c.send(PACKET_CONTROLLER_DATA, u32(3));
    EXPECT_TRUE(c.sent.empty());
}

// The size field counts itself, the 16-bit count and four bytes per LED: 107 LEDs give 6 + 428 =
// 434. The count is cut to 16 bits, so more than 65535 LEDs can't be expressed.
Bytes allLeds(std::size_t count, model::Rgb colour) {
    ByteBuilder out;
    out.appendU32(static_cast<std::uint32_t>(6 + count * 4));
    out.appendU16(static_cast<std::uint16_t>(count));
    for (std::size_t i = 0; i < count; ++i) {
        out.appendU8(colour.red);
        out.appendU8(colour.green);
        out.appendU8(colour.blue);
        out.appendU8(0);
    }
    return out.take();
}

TEST(SdkConnection, LedUpdatesBecomeKeyColourFrames) {
    Conversation c;
    const model::Rgb red{255, 0, 0};
    ASSERT_EQ(c.send(PACKET_UPDATE_LEDS, allLeds(107, red)), DropReason::None);
    // One packet for 107 LEDs makes one frame, not one per LED.
    EXPECT_EQ(c.target.frames, 1);
    // The packet lists colours by LED index, while keyColours is indexed by grid position;
    // ledPositions() gives the positions that have an LED. Cells outside it, such as 20, have to
    // stay untouched.
    for (int position : ledPositions())
        EXPECT_EQ(c.target.state.keyColours[static_cast<std::size_t>(position)], red);
    EXPECT_EQ(c.target.state.keyColours[20], model::Rgb{}) << "a cell without a key";

    // One LED: the others keep their colour.
    ASSERT_EQ(c.send(PACKET_UPDATE_SINGLE_LED, Bytes{106, 0, 0, 0, 0, 0, 9, 0}), DropReason::None);
    // Index 106 is the last LED and stands for the G key. A mix-up of index and grid position
    // would colour another cell.
    EXPECT_EQ(c.target.state.keyColours[model::kGKeyPosition], (model::Rgb{0, 0, 9}));
    EXPECT_EQ(c.target.state.keyColours[0], red);
    // An LED that is not there changes nothing, and is no reason to drop.
    ASSERT_EQ(c.send(PACKET_UPDATE_SINGLE_LED, Bytes{200, 0, 0, 0, 1, 1, 1, 0}), DropReason::None);
    EXPECT_EQ(c.target.state.keyColours[0], red);
    // Not for this controller: nothing.
    const int frames = c.target.frames;
    c.send(PACKET_UPDATE_LEDS, allLeds(107, {1, 1, 1}), 1);
    EXPECT_EQ(c.target.frames, frames);
    EXPECT_TRUE(c.sent.empty()) << "updates are not answered";
}

TEST(SdkConnection, SetsDirectAndModes) {
    Conversation c;
    // Mode updates are read in the agreed version's layout, so the handshake has to match the 3
    // given to serialiseModeUpdate below.
    c.send(PACKET_PROTOCOL_VERSION, u32(3));
    c.sent.clear();
    c.send(PACKET_SET_CUSTOM_MODE);
    EXPECT_EQ(c.target.calls, (std::vector<std::string>{"mode 20"}));
    c.target.calls.clear();

    ModeUpdate update;
    // The calls are compared as an ordered list: the mode is set first, then its parameters. Mode
    // 4 has brightness and speed alone, so a direction or colour call would fail the comparison.
    update.modeIndex = 3; // code 4: brightness and speed
    update.mode.brightness = 7;
    update.mode.speed = 20;
    ASSERT_EQ(c.send(PACKET_UPDATE_MODE, serialiseModeUpdate(update, 3)), DropReason::None);
    EXPECT_EQ(c.target.calls, (std::vector<std::string>{"mode 4", "brightness 7", "speed 20"}));
    c.target.calls.clear();
    update.modeIndex = 0; // code 1: also a colour
    update.mode.colourMode = COLOUR_MODE_MODE_SPECIFIC;
    update.mode.colours = {{1, 2, 3}};
    // Saving a mode leads to the same kind of calls as updating it. Brightness 7 and speed 20 are
    // left over from the update above. The direction is not set in this test, so "direction 255"
    // comes from the default value.
    ASSERT_EQ(c.send(PACKET_SAVE_MODE, serialiseModeUpdate(update, 3)), DropReason::None);
    EXPECT_EQ(c.target.calls, (std::vector<std::string>{"mode 1", "brightness 7", "speed 20",
                                                        "direction 255", "colour 1,2,3"}));
}

TEST(SdkConnection, DropsMalformedPacketsAndDoesNothingOfThem) {
    struct Case {
        const char* what;
        Bytes bytes;
        DropReason reason;
    };
    Bytes badMagic = serialisePacket(0, 0, {});
    badMagic[0] = 'X';
    // The size field holds 434, an even number, so flipping its lowest bit makes it claim 435
    // while the packet header stays right. The refusal therefore has to come from the payload
    // check.
    Bytes wrongSize = serialisePacket(0, PACKET_UPDATE_LEDS, allLeds(107, {1, 2, 3}));
    wrongSize[kHeaderBytes] ^= 1; // the size field inside the payload
    // The first three cases fail in the header, the rest inside a payload with a valid header. The
    // mode update states its 12 bytes correctly, but its name length says 9 with two bytes left.
    const Case cases[] = {
        {"garbage", Bytes(64, 0x5A), DropReason::BadHeader},
        {"another magic", badMagic, DropReason::BadHeader},
        {"a 4 GiB size", Bytes{'O', 'R', 'G', 'B', 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF},
         DropReason::TooLarge},
        {"an LED update whose size field lies", wrongSize, DropReason::BadPayload},
        {"a short single-LED update", serialisePacket(0, PACKET_UPDATE_SINGLE_LED, Bytes{1, 0}),
         DropReason::BadPayload},
        {"a mode update cut short",
         serialisePacket(0, PACKET_UPDATE_MODE, Bytes{12, 0, 0, 0, 0, 0, 0, 0, 9, 0, 'x', 0}),
         DropReason::BadPayload},
    };
    for (const Case& c : cases) {
        // A connection stays dropped and repeats its first reason, so cases can't share one.
        Conversation talk;
        EXPECT_EQ(talk.connection.receive(c.bytes), c.reason) << c.what;
        EXPECT_EQ(talk.target.frames, 0) << c.what;
        EXPECT_TRUE(talk.target.calls.empty()) << c.what;
        // Nothing after it is read either.
        EXPECT_EQ(talk.send(PACKET_CONTROLLER_COUNT), c.reason) << c.what;
        EXPECT_TRUE(talk.sent.empty()) << c.what;
    }
}

// Packets of a valid size whose fields point past their payload or at
// things that are not there: refused or ignored, never read beyond.
TEST(SdkConnection, CountsAndIndexesInsideAValidPacketAreChecked) {
    struct Case {
        const char* what;
        std::uint32_t device;
        std::uint32_t id;
        Bytes payload;
        DropReason reason;
    };
    // The size is patched in at the end, so it is true for the bytes written and the count is the
    // one thing that can be wrong. For example, leds(500, 2, 0) is 4 + 4 + 2 + 8 = 18 bytes, says
    // 18, and claims 500 colours.
    const auto leds = [](std::uint16_t count, std::size_t colours,
                         std::optional<std::uint32_t> zone) {
        ByteBuilder out;
        out.appendU32(0); // the size, patched below
        if (zone)
            out.appendU32(*zone);
        out.appendU16(count);
        for (std::size_t i = 0; i < colours; ++i)
            out.appendU32(0x00FFFFFF);
        out.patchU32(0, static_cast<std::uint32_t>(out.size()));
        return out.take();
    };
    const auto single = [](std::int32_t led) {
        ByteBuilder out;
        out.appendI32(led);
        out.appendU32(0x00FFFFFF);
        return out.take();
    };
    const auto mode = [](std::int32_t index, std::size_t colours) {
        ModeUpdate update;
        update.modeIndex = index;
        update.mode.name = "Static";
        update.mode.colours.assign(colours, {1, 2, 3});
        return serialiseModeUpdate(update, 3);
    };
    // A mode update whose colour count says 1000 while one colour follows.
    Bytes moreColours = mode(0, 1);
    // The payload ends with the 16-bit colour count and one four-byte colour, so the count sits
    // six and five bytes from the end. 0xE8 and 0x03 make 0x03E8, which is 1000.
    moreColours[moreColours.size() - 6] = 0xE8;
    moreColours[moreColours.size() - 5] = 0x03;
    // A mode update whose name length runs past the payload.
    Bytes longName = mode(0, 0);
    // The name length follows the size field and the mode index, four bytes each, so it starts at
    // offset 8. Both bytes at 0xFF claim 65535 characters.
    longName[8] = 0xFF;
    longName[9] = 0xFF;
    Bytes noTerminator(4000, 'n');
    // The expected reasons follow one rule: a count or length that contradicts its own payload
    // ends the connection, while a consistent packet that names a missing LED, zone, mode or
    // controller is ignored.
    const Case cases[] = {
        {"an LED count over the colours that follow", 0, PACKET_UPDATE_LEDS, leds(65535, 10, {}),
         DropReason::BadPayload},
        {"a zone that is not there", 0, PACKET_UPDATE_ZONE_LEDS, leds(107, 107, 7u),
         DropReason::None},
        {"a zone LED count over the colours", 0, PACKET_UPDATE_ZONE_LEDS, leds(500, 2, 0u),
         DropReason::BadPayload},
        {"LED -1", 0, PACKET_UPDATE_SINGLE_LED, single(-1), DropReason::None},
        {"LED 107, one past the last", 0, PACKET_UPDATE_SINGLE_LED, single(107), DropReason::None},
        {"LED 2^31-1", 0, PACKET_UPDATE_SINGLE_LED, single(0x7FFFFFFF), DropReason::None},
        {"mode -1", 0, PACKET_UPDATE_MODE, mode(-1, 0), DropReason::None},
        {"mode 99", 0, PACKET_SAVE_MODE, mode(99, 0), DropReason::None},
        {"a colour count over the payload", 0, PACKET_UPDATE_MODE, moreColours,
         DropReason::BadPayload},
        {"a name length over the payload", 0, PACKET_UPDATE_MODE, longName, DropReason::BadPayload},
        {"LEDs for a controller that is not there", 7, PACKET_UPDATE_LEDS, leds(107, 107, {}),
         DropReason::None},
        {"a mode for a controller that is not there", 0xFFFFFFFF, PACKET_UPDATE_MODE, mode(0, 0),
         DropReason::None},
        {"custom mode for a controller that is not there",
         1,
         PACKET_SET_CUSTOM_MODE,
         {},
         DropReason::None},
        {"a client name without its terminator", 0, PACKET_CLIENT_NAME, noTerminator,
         DropReason::None},
    };
    for (const Case& c : cases) {
        Conversation talk;
        // The mode payloads are written in the version 3 layout. Without this handshake they would
        // be read in another layout, and the cases would fail for a different reason.
        talk.send(PACKET_PROTOCOL_VERSION, u32(3));
        talk.sent.clear();
        // This has to be a copy: the packet acts on the target's own state, and a reference would
        // compare that state with itself.
        const KeyboardLighting before = talk.target.state;
        EXPECT_EQ(talk.send(c.id, c.payload, c.device), c.reason) << c.what;
        EXPECT_EQ(talk.target.frames, 0) << c.what;
        EXPECT_TRUE(talk.target.calls.empty()) << c.what;
        EXPECT_EQ(talk.target.state.keyColours, before.keyColours) << c.what;
        EXPECT_TRUE(talk.sent.empty()) << c.what;
        if (c.reason == DropReason::None) {
            // The conversation goes on.
            talk.send(PACKET_CONTROLLER_COUNT);
            EXPECT_EQ(talk.answer(PACKET_CONTROLLER_COUNT), u32(1)) << c.what;
        }
    }
    Conversation named;
    named.send(PACKET_CLIENT_NAME, noTerminator);
    // Without a terminator the name ends with the payload, and all 4000 characters are kept.
    EXPECT_EQ(named.connection.clientName(), std::string(4000, 'n'));
}

TEST(SdkConnection, TellsClientsThatKnowItWhenTheListChanges) {
    Conversation old;
    old.connection.deviceListChanged();
    EXPECT_TRUE(old.sent.empty()) << "a version-0 client does not know packet 100";
    Conversation c;
    // The notice depends on the agreed version, so the handshake comes first. Its answer is
    // cleared because answer() expects the notice to be the one packet waiting. The notice has no
    // payload; the client has to ask for the list again.
    c.send(PACKET_PROTOCOL_VERSION, u32(5));
    c.sent.clear();
    c.connection.deviceListChanged();
    EXPECT_TRUE(c.answer(PACKET_DEVICE_LIST_UPDATED).empty());
}

} // namespace
} // namespace qv71t::openrgb
