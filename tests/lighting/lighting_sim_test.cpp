// The lighting operations against the simulated keyboard, through the real
// command protocol: the keyboard's lighting and per-key colour memory must hold
// exactly what the operations wrote.
#include "device/command_protocol.h"
#include "device/hid_device.h"
#include "model/lighting/lighting_model.h"
#include "model/lighting/protocol_link.h"
#include "sim/in_process_backend.h"
#include "sim/sim_keyboard.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <vector>

namespace qv71t::model {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Copies a span into a vector, because std::span has no operator== and the tests compare whole
// memory blocks.
Bytes toBytes(std::span<const std::uint8_t> bytes) {
    return {bytes.begin(), bytes.end()};
}

// Runs each test once per simulated keyboard model. The members form a chain in which each layer
// takes the one above it, from the keyboard through backend, device, protocol and link to the
// model, so their order of declaration is also the order they must be built in. No test waits for
// a write: the keyboard is read right after the model call returns.
class LightingSimTest : public ::testing::TestWithParam<sim::SimModel> {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(device.open(backend.commandPath()));
        // The connection state is filled by hand after opening the device. The key count comes
        // from the simulated model, so it fits either parameter.
        state.keyCount = static_cast<std::uint32_t>(keyboard.keyCount());
        state.deviceConnected = 1;
    }

    sim::SimKeyboard keyboard{sim::SimOptions{.model = GetParam()}};
    sim::InProcessBackend backend{keyboard};
    device::HidDevice device{backend};
    device::ConnectionState state;
    device::CommandProtocol protocol{device, state};
    CommandProtocolLink link{protocol};
    // The model's files lie in a fresh directory, so a test starts without any saved scheme or
    // setting.
    QTemporaryDir dir;
    LightingModel model{link,
                        {dir.filePath("User"), dir.filePath("Default"), dir.filePath("wskb.ini")}};
};

TEST_P(LightingSimTest, ReadsWhatTheKeyboardHolds) {
    // A read reports success with 0, while the changing calls further down report it with 1.
    ASSERT_EQ(model.readLighting(), 0);
    for (int profile = 0; profile < 4; ++profile) {
        EXPECT_EQ(toBytes(model.record(profile).bytes), toBytes(keyboard.lightingRecord(profile)))
            << profile;
    }
    const auto info = keyboard.deviceInfo();
    // The mode codes start at byte 12 of the device info and run to its end.
    EXPECT_EQ(toBytes(model.modeList().codes), Bytes(info.begin() + 12, info.end()));
    EXPECT_EQ(model.modeIndex().size(), 19);
    // No profile was chosen, so the state follows profile 0, whose record holds the mode code in
    // byte 0.
    EXPECT_EQ(model.state().mode, keyboard.lightingRecord(0)[0]);
}

TEST_P(LightingSimTest, FieldChangesLandInTheLightingMemory) {
    model.setShownProfile(2);
    ASSERT_EQ(model.readLighting(), 0);
    // The records of the three profiles that are not shown are copied before any change, to prove
    // at the end that the edits stayed inside profile 2.
    const auto untouched = [&] {
        return std::vector{keyboard.lightingRecord(0), keyboard.lightingRecord(1),
                           keyboard.lightingRecord(3)};
    }();

    // selectMode takes a position in the keyboard's mode list, not a mode code, hence the lookup
    // of code 3.
    ASSERT_EQ(model.selectMode(model.modeIndex().positionOf(3)), 1);
    ASSERT_EQ(model.setBrightness(7), 1);
    ASSERT_EQ(model.setSpeed(20), 1);
    ASSERT_EQ(model.setDirection(0xFF), 1);
    ASSERT_EQ(model.setColour({0x12, 0x34, 0x56}), 1);
    // The toggle flips the flag in byte 4, so the 1 expected below needs a 0 before it.
    ASSERT_EQ(model.toggleMulticolour(), 1);
    ASSERT_EQ(model.setColourChoice(2), 1);
    ASSERT_EQ(model.setReportRate(3), 1);

    const auto record = keyboard.lightingRecord(2);
    EXPECT_EQ(toBytes(record), toBytes(model.record(2).bytes));
    EXPECT_EQ(record[0], 3);
    EXPECT_EQ(record[1], 7);
    // Speed is stored the other way round: 24 - 20 = 4.
    EXPECT_EQ(record[2], 4);
    EXPECT_EQ(record[3], 0xFF);
    EXPECT_EQ(record[4], 1);
    EXPECT_EQ((Bytes{record[5], record[6], record[7]}), (Bytes{0x12, 0x34, 0x56}));
    EXPECT_EQ(record[15], 3);
    EXPECT_EQ(record[17], 2);
    EXPECT_EQ((std::vector{keyboard.lightingRecord(0), keyboard.lightingRecord(1),
                           keyboard.lightingRecord(3)}),
              untouched);
}

TEST_P(LightingSimTest, PerKeyColoursLandInTheColourMemory) {
    model.setShownProfile(1);
    ASSERT_EQ(model.readLighting(LightingRead::ProfileChange), 0);
    ASSERT_EQ(model.selectMode(model.modeIndex().positionOf(20)), 1);
    // The default scheme made every key red and sent it.
    EXPECT_EQ(toBytes(keyboard.keyColours(1)), toBytes(model.keyColours().block(1)));
    // Position 0 starts at byte 0, and its first byte is the red part.
    EXPECT_EQ(keyboard.keyColours(1)[0], 255);

    ASSERT_EQ(model.setTool(0), 1);
    ASSERT_EQ(model.setPaintColour({1, 2, 3}), 1);
    // The lookup gives a null pointer for an unknown slot, so it is checked before use.
    const KeyPosition* w = keyPositionBySlot(0x011);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(model.paintKey(w->controlId), 1);
    ASSERT_EQ(model.paintKey(kFnControlId), 1);
    // The base colour changes after the painting, which shows that painted keys keep their own
    // colour while the others follow.
    ASSERT_EQ(model.setBaseColour({0, 0, 90}), 1);

    const Bytes memory = toBytes(keyboard.keyColours(1));
    EXPECT_EQ(memory, toBytes(model.keyColours().block(1)));
    // A key takes three bytes, so its colour starts at three times its position; Fn at position
    // 110 starts at 330.
    const auto at = static_cast<std::size_t>(w->position() * 3);
    EXPECT_EQ((Bytes{memory[at], memory[at + 1], memory[at + 2]}), (Bytes{1, 2, 3}));
    EXPECT_EQ((Bytes{memory[330], memory[331], memory[332]}), (Bytes{1, 2, 3})); // Fn, 110
    EXPECT_EQ((Bytes{memory[0], memory[1], memory[2]}), (Bytes{0, 0, 90}));      // Esc follows
    EXPECT_EQ(keyboard.keyColours(0), Bytes(512, 0)); // other profiles untouched
}

TEST_P(LightingSimTest, DefaultsLandInTheKeyboard) {
    ASSERT_EQ(model.readLighting(), 0);
    // The profile is chosen after the read, so the defaults have to go to the profile shown at the
    // time of the call.
    model.setShownProfile(1);
    ASSERT_EQ(model.applyLightingDefaults(), 1);
    EXPECT_EQ(toBytes(keyboard.lightingRecord(1)), toBytes(defaultLightingConfig().bytes));
    EXPECT_EQ(toBytes(keyboard.keyColours(1)), toBytes(model.keyColours().block(1)));
}

INSTANTIATE_TEST_SUITE_P(BothModels, LightingSimTest,
                         ::testing::Values(sim::SimModel::Keys126, sim::SimModel::Keys128),
                         [](const auto& param) {
                             // The returned text becomes part of the test's name, where gtest
                             // accepts letters, digits and underscores.
                             return param.param == sim::SimModel::Keys126 ? "Keys126" : "Keys128";
                         });

} // namespace
} // namespace qv71t::model
