// The OpenRGB server's way to the keyboard: the window's lighting model and
// LightingQueue over the in-process simulated keyboard.
#include "device/command_protocol.h"
#include "device/hid_device.h"
#include "model/lighting/lighting_batch.h"
#include "model/lighting/protocol_link.h"
#include "settings/text_table.h"
#include "sim/in_process_backend.h"
#include "sim/sim_keyboard.h"
#include "ui/jobs/device_worker.h"
#include "ui/main/lighting_queue.h"
#include "ui/main/openrgb_lighting_target.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace qv71t::ui {
namespace {

// Drives OpenRgbLightingTarget as a client would and checks what reaches the simulated keyboard. A
// call on target goes through the lighting model and LightingQueue, whose work crosses the
// protocol link to the keyboard, and the tests then compare the keyboard's memory, its logged
// frames and the model. Writes finish later, so a test calls settle() before it looks at the
// keyboard. The connected flag and the fieldChanges counter stand in for the window around the
// target.
class OpenRgbLightingTargetTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(device.open(backend.commandPath()));
        // No connection monitor runs here, so the key count and the connected state are set by
        // hand, before the first read needs them.
        state.keyCount = static_cast<std::uint32_t>(keyboard.keyCount());
        state.deviceConnected = 1;
        queue.read(model::LightingRead::Plain);
        settle();
        ASSERT_TRUE(target.present());
    }
    // Waits until nothing is on its way or waiting (a waiting frame goes
    // when the queue settles, which makes it busy again).
    void settle() {
        // A loop, because one settled signal may only mean that the waiting frame is now being
        // sent. The ASSERT leaves settle() alone on a timeout; the calling test runs on with the
        // failure recorded.
        while (queue.busy() || target.framePending()) {
            QSignalSpy settled(&queue, &LightingQueue::settled);
            ASSERT_TRUE(settled.wait(30000)) << "the lighting queue did not settle";
        }
    }
    openrgb::KeyColourFrame frameOf(model::Rgb colour) const {
        openrgb::KeyColourFrame frame{};
        frame.fill(colour);
        return frame;
    }
    model::Rgb keyboardColour(int position) const {
        // Three bytes a key, in the order red, green, blue: position 40 is read from bytes 120 to
        // 122.
        const std::vector<std::uint8_t> block = keyboard.keyColours(0);
        const auto at = static_cast<std::size_t>(position * 3);
        return {block[at], block[at + 1], block[at + 2]};
    }

    // The order of the members matters: each one refers to those above it, so they are built from
    // the keyboard up and destroyed from the target down.
    sim::SimKeyboard keyboard;
    sim::InProcessBackend backend{keyboard};
    device::HidDevice device{backend};
    device::ConnectionState state;
    device::CommandProtocol protocol{device, state};
    model::CommandProtocolLink link{protocol};
    // The key count is read at each call, not when the link is built, since SetUp() fills it in
    // later.
    model::DeferredLightingLink deferred{
        [this] { return static_cast<int>(state.keyCount.load()); }};
    QTemporaryDir dir;
    model::LightingModel lighting{
        deferred, {dir.filePath("User"), dir.filePath("Default"), dir.filePath("wskb.ini")}};
    DeviceWorker worker;
    LightingQueue queue{lighting, deferred, link, worker};
    settings::TextTable texts{QString(), nullptr, [] { return settings::kLanguageEnglish; }};
    bool connected = true;
    int fieldChanges = 0;
    OpenRgbLightingTarget target{
        {lighting, queue, texts, [this] { return connected; }, [this] { ++fieldChanges; }}};
};

TEST_F(OpenRgbLightingTargetTest, AFastClientQueuesAtMostOneFrameAndTheNewestWins) {
    // The delay keeps the first frame on its way while the loop hands over the other nineteen.
    // Nothing in the loop runs the event loop, so they replace one another and only shade 20 is
    // left waiting.
    keyboard.setReplyDelay(std::chrono::milliseconds(2));
    QSignalSpy queued(&target, &OpenRgbLightingTarget::frameQueued);
    for (std::uint8_t shade = 1; shade <= 20; ++shade)
        target.setKeyColours(frameOf({shade, 0, 0}));
    EXPECT_EQ(queued.count(), 1) << "the first frame goes, the rest wait as one";
    EXPECT_TRUE(target.framePending());
    EXPECT_EQ(target.lighting().keyColours[0], (model::Rgb{20, 0, 0})) << "clients see the newest";
    settle();
    EXPECT_EQ(queued.count(), 2);
    // The log still holds the read made in SetUp(). Taking away one begin for each device info
    // read leaves the begins of the two colour writes.
    EXPECT_EQ(keyboard.framesOfCommand(device::CMD_BEGIN_TRANSFER).size() -
                  keyboard.framesOfCommand(device::CMD_READ_DEVICE_INFO).size(),
              2u)
        << "two key colour groups";
    EXPECT_EQ(keyboardColour(0), (model::Rgb{20, 0, 0}));
    EXPECT_EQ(keyboardColour(model::kGKeyPosition), (model::Rgb{20, 0, 0}));
    EXPECT_EQ(lighting.keyColours().colour(0, 0), (model::Rgb{20, 0, 0}));
}

TEST_F(OpenRgbLightingTargetTest, OnlyTheChangedBlocksAreWritten) {
    // Gives every key a known colour first, so that the next frame differs from the keyboard at
    // position 40 alone.
    target.setKeyColours(frameOf({5, 5, 5}));
    settle();
    keyboard.clearTraffic();
    openrgb::KeyColourFrame frame = frameOf({5, 5, 5});
    frame[40] = {1, 2, 3};
    target.setKeyColours(frame);
    settle();
    EXPECT_EQ(keyboard.framesOfCommand(device::CMD_WRITE_KEY_COLOURS).size(), 1u);
    EXPECT_EQ(keyboardColour(40), (model::Rgb{1, 2, 3}));
    keyboard.clearTraffic();
    target.setKeyColours(frame); // the same again: nothing to write
    settle();
    EXPECT_TRUE(keyboard.framesOfCommand(device::CMD_WRITE_KEY_COLOURS).empty());
}

TEST_F(OpenRgbLightingTargetTest, FieldsGoThroughThePanelsWrites) {
    target.setMode(4);
    target.setBrightness(7);
    target.setSpeedPosition(20);
    settle();
    const std::array<std::uint8_t, 32> record = keyboard.lightingRecord(0);
    EXPECT_EQ(record[model::FIELD_MODE], 4);
    EXPECT_EQ(record[model::FIELD_BRIGHTNESS], 7);
    // The record holds the speed the other way round from the slider position: position 20 is
    // stored as 4.
    EXPECT_EQ(record[model::FIELD_SPEED], 24 - 20);
    EXPECT_EQ(lighting.state().mode, 4);
    EXPECT_EQ(fieldChanges, 3) << "the panel is told each time";
    target.setColour({9, 8, 7}, false);
    settle();
    EXPECT_EQ(keyboard.lightingRecord(0)[model::FIELD_RED], 9);
    EXPECT_EQ(target.lighting().colour, (model::Rgb{9, 8, 7}));
}

TEST_F(OpenRgbLightingTargetTest, NothingIsWrittenWithoutAKeyboardOrInTheLockedState) {
    // Drops the frames of the read in SetUp(), which would otherwise fail the check for empty
    // traffic at the end.
    keyboard.clearTraffic();
    connected = false;
    EXPECT_FALSE(target.present());
    target.setKeyColours(frameOf({1, 1, 1}));
    target.setMode(4);
    // Showing profile 3 is the locked state. The connection comes back on the next line, so the
    // calls after it are refused for the profile alone.
    lighting.setShownProfile(3);
    connected = true;
    target.setKeyColours(frameOf({1, 1, 1}));
    target.setBrightness(3);
    // Checked without settle(): a refused call must not even enter the queue, and fieldChanges
    // shows that the panel was not told either.
    EXPECT_FALSE(queue.busy());
    EXPECT_TRUE(keyboard.traffic().empty());
    EXPECT_EQ(fieldChanges, 0);
}

} // namespace
} // namespace qv71t::ui
