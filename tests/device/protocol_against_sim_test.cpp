// The command protocol against the simulated keyboard in the same process:
// stale and late replies, unplug in the middle of a transfer, two threads at once.
#include "device/command_protocol.h"
#include "device/connection_monitor.h"
#include "device/hid_device.h"
#include "recording_events.h"
#include "sim/in_process_backend.h"
#include "sim/sim_keyboard.h"

#include <gtest/gtest.h>
#include <thread>

namespace qv71t::device {
namespace {

using namespace std::chrono_literals;

struct SimRig {
    explicit SimRig(sim::SimOptions options = {}) : keyboard(std::move(options)) {
        if (device.open(backend.commandPath(), true, true, true, false)) {
            state.deviceConnected = 1;
            state.matrixLayerBytes = static_cast<std::uint32_t>(keyboard.matrixLayerBytes());
        }
    }
    sim::SimKeyboard keyboard;
    sim::InProcessBackend backend{keyboard};
    HidDevice device{backend};
    ConnectionState state;
    CommandProtocol protocol{device, state};
};

TEST(ProtocolAgainstSim, LateReplyIsNeverTakenForTheNextRequest) {
    SimRig rig;
    ASSERT_EQ(rig.state.deviceConnected.load(), 1);
    // The first device information request is answered 350 ms late: after its
    // 300 ms timeout, while the retry is waiting. Every reply takes 5 ms, so the
    // late one arrives while a later request waits for its own reply.
    rig.keyboard.setReplyDelay(5ms);
    rig.keyboard.addFault(
        sim::SimFault{sim::SimFault::Action::Delay, CMD_READ_DEVICE_INFO, 1, 1, 0, 350ms});
    std::array<std::uint8_t, kDeviceInfoBytes> info{};
    EXPECT_EQ(rig.protocol.readDeviceInfo(info), STATUS_OK);
    EXPECT_EQ(info, rig.keyboard.deviceInfo());
    // Every following reply belongs to its own request.
    for (int layer = 0; layer < 3; ++layer) {
        std::vector<std::uint8_t> bytes(378);
        ASSERT_EQ(rig.protocol.readKeyMatrix(bytes, layer), STATUS_OK);
        EXPECT_EQ(bytes, rig.keyboard.keyMatrixLayer(layer)) << "layer " << layer;
    }
    std::array<std::uint8_t, kPayloadBytes> params{};
    ASSERT_EQ(rig.protocol.readParameters(params, 56, 32), STATUS_OK);
    const auto record = rig.keyboard.lightingRecord(1);
    EXPECT_TRUE(std::equal(record.begin(), record.end(), params.begin()));
}

TEST(ProtocolAgainstSim, LateReplyOfATimedOutExchangeDoesNotShiftLaterReplies) {
    SimRig rig;
    // The first three attempts of this request are never answered and the
    // fourth is answered 350 ms late, after its own timeout: the exchange gives
    // up, and its late reply arrives while later requests run. The next request
    // waits for owed replies until 600 ms after the last unanswered attempt was
    // written, so this one (350 ms after it) is caught.
    rig.keyboard.addFault(
        sim::SimFault{sim::SimFault::Action::Silent, CMD_BEGIN_TRANSFER, 1, 3, 0, {}});
    rig.keyboard.addFault(
        sim::SimFault{sim::SimFault::Action::Delay, CMD_BEGIN_TRANSFER, 4, 1, 0, 350ms});
    EXPECT_EQ(rig.protocol.beginTransfer(), STATUS_NOT_DONE);
    for (int i = 0; i < 12; ++i) {
        std::vector<std::uint8_t> header(16);
        ASSERT_EQ(rig.protocol.readMacroMemory(header), STATUS_OK);
        const auto memory = rig.keyboard.macroMemory();
        EXPECT_TRUE(std::equal(header.begin(), header.end(), memory.begin()));
        std::array<std::uint8_t, kDeviceInfoBytes> info{};
        ASSERT_EQ(rig.protocol.readDeviceInfo(info), STATUS_OK);
        EXPECT_EQ(info, rig.keyboard.deviceInfo());
        std::this_thread::sleep_for(100ms);
    }
}

TEST(ProtocolAgainstSim, ThirdChunkFailureStopsAMatrixWrite) {
    SimRig rig;
    rig.keyboard.addFault(
        sim::SimFault{sim::SimFault::Action::Status, CMD_WRITE_KEY_MATRIX, 3, 1, 0xFE, {}});
    std::vector<std::uint8_t> layer(378, 0x42);
    EXPECT_EQ(rig.protocol.writeKeyMatrix(layer, 1), STATUS_DEVICE_FE);
    EXPECT_EQ(rig.keyboard.framesOfCommand(CMD_WRITE_KEY_MATRIX).size(), 3u);
}

TEST(ProtocolAgainstSim, SilentKeyboardCostsFourAttempts) {
    SimRig rig;
    rig.keyboard.setSilent(true);
    EXPECT_EQ(rig.protocol.beginTransfer(), STATUS_NOT_DONE);
    EXPECT_EQ(rig.keyboard.framesOfCommand(CMD_BEGIN_TRANSFER).size(), 4u);
}

TEST(ProtocolAgainstSim, UnplugDuringAChunkedTransferFailsItPromptly) {
    SimRig rig;
    rig.keyboard.setReplyDelay(20ms); // a slow keyboard: the write takes about 140 ms
    std::thread unplugger([&] {
        std::this_thread::sleep_for(50ms);
        rig.keyboard.unplug();
    });
    std::vector<std::uint8_t> layer(378, 1);
    const auto start = std::chrono::steady_clock::now();
    const int status = rig.protocol.writeKeyMatrix(layer, 0);
    const auto took = std::chrono::steady_clock::now() - start;
    unplugger.join();
    EXPECT_NE(status, STATUS_OK);
    EXPECT_LT(took, 250ms);
    EXPECT_LT(rig.keyboard.framesOfCommand(CMD_WRITE_KEY_MATRIX).size(), 7u);
}

TEST(ProtocolAgainstSim, UnplugNoticedByTheMonitorEndsASilentExchange) {
    sim::SimKeyboard keyboard;
    sim::InProcessBackend backend(keyboard);
    HidDevice device(backend);
    ConnectionState state;
    CommandProtocol protocol(device, state);
    testing::RecordingEvents events;
    testing::RecordingPrompt prompt;
    ConnectionMonitor monitor(backend, device, protocol, state, events, prompt, nullptr);
    monitor.start();
    ASSERT_TRUE(events.waitFor("icon 141"));
    keyboard.setSilent(true);
    std::thread unplugger([&] {
        std::this_thread::sleep_for(100ms);
        keyboard.unplug();
    });
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::uint8_t> macro(4096);
    EXPECT_EQ(protocol.readMacroMemory(macro), STATUS_NOT_DONE);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 600ms); // not 4 x 300 ms
    unplugger.join();
    EXPECT_TRUE(events.waitFor("lost"));
    monitor.stop();
}

TEST(ProtocolAgainstSim, TwoThreadsNeverReceiveEachOthersReplies) {
    SimRig rig;
    std::vector<std::uint8_t> macro(4096);
    for (std::size_t i = 0; i < macro.size(); ++i) {
        macro[i] = static_cast<std::uint8_t>(i * 7 + 3);
    }
    ASSERT_EQ(rig.protocol.writeMacroMemory(macro), STATUS_OK);
    const auto info = rig.keyboard.deviceInfo();
    std::atomic<int> mismatches{0};
    std::atomic<int> failures{0};
    std::thread macroReader([&] {
        for (int i = 0; i < 15; ++i) {
            std::vector<std::uint8_t> out(macro.size());
            if (rig.protocol.readMacroMemory(out) != STATUS_OK) {
                ++failures;
            } else if (out != macro) {
                ++mismatches;
            }
        }
    });
    std::thread infoReader([&] {
        for (int i = 0; i < 300; ++i) {
            std::array<std::uint8_t, kDeviceInfoBytes> out{};
            if (rig.protocol.readDeviceInfo(out) != STATUS_OK) {
                ++failures;
            } else if (out != info) {
                ++mismatches;
            }
            std::array<std::uint8_t, kPayloadBytes> params{};
            if (rig.protocol.readParameters(params, 56, 64) != STATUS_OK) {
                ++failures;
            } else {
                const auto record = rig.keyboard.lightingRecord(2);
                if (!std::equal(record.begin(), record.end(), params.begin())) {
                    ++mismatches;
                }
            }
        }
    });
    macroReader.join();
    infoReader.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(mismatches.load(), 0);
}

} // namespace
} // namespace qv71t::device
