// The command protocol against the simulated keyboard in the same process:
// stale and late replies, unplug in the middle of a transfer, two threads at once.
#include "device/command_protocol.h"
#include "device/connection_monitor.h"
#include "device/hid_device.h"
#include "observed_backend.h"
#include "recording_events.h"
#include "sim/in_process_backend.h"
#include "sim/sim_keyboard.h"

#include <gtest/gtest.h>
#include <thread>

namespace qv71t::device {
namespace {

using namespace std::chrono_literals;

using Kind = testing::ObservedBackend::Transfer::Kind;

struct SimRig {
    explicit SimRig(sim::SimOptions options = {}) : keyboard(std::move(options)) {
        if (device.open(backend.commandPath())) {
            state.deviceConnected = 1;
            state.matrixLayerBytes = static_cast<std::uint32_t>(keyboard.matrixLayerBytes());
        }
    }
    sim::SimKeyboard keyboard;
    sim::InProcessBackend backend{keyboard};
    testing::ObservedBackend observed{backend};
    HidDevice device{observed};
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

// Two attempts answered late, each within the window the protocol waits for
// late replies (timeout + grace after its own write): the first late reply
// answers the retry, and the retry's own late reply must be waited for from
// the retry's write, not from the first attempt's, or it is taken for the
// answer to the next request.
TEST(ProtocolAgainstSim, TheRetrysOwnLateReplyIsAwaitedFromTheRetry) {
    SimRig rig;
    ASSERT_EQ(rig.state.deviceConnected.load(), 1);
    rig.protocol.setTiming({.readTimeoutMs = 40, .lateReplyGraceMs = 40, .endTransferPauseMs = 1});
    rig.keyboard.addFault(
        sim::SimFault{sim::SimFault::Action::Delay, CMD_READ_PARAMETERS, 1, 3, 0, 65ms});
    std::array<std::uint8_t, kPayloadBytes> params{};
    ASSERT_EQ(rig.protocol.readParameters(params, 56, 0), STATUS_OK);
    for (int profile = 1; profile < 4; ++profile) {
        ASSERT_EQ(rig.protocol.readParameters(params, 56, profile * 32), STATUS_OK);
        const auto record = rig.keyboard.lightingRecord(profile);
        EXPECT_TRUE(std::equal(record.begin(), record.end(), params.begin()))
            << "record " << profile;
    }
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
    // The late reply has been taken in once every frame but the three silent
    // ones has had its reply read. Requests run until then, and a few after it.
    const auto lateReplyTaken = [&] {
        return rig.observed.count(Kind::Read, TransferResult::Ok) + 3 ==
               rig.observed.count(Kind::Write, TransferResult::Ok);
    };
    int roundsAfter = 0;
    for (int round = 0; roundsAfter < 3; ++round) {
        ASSERT_LT(round, 2000) << "the late reply never came";
        roundsAfter += lateReplyTaken() ? 1 : 0;
        std::vector<std::uint8_t> header(16);
        ASSERT_EQ(rig.protocol.readMacroMemory(header), STATUS_OK);
        const auto memory = rig.keyboard.macroMemory();
        EXPECT_TRUE(std::equal(header.begin(), header.end(), memory.begin()));
        std::array<std::uint8_t, kDeviceInfoBytes> info{};
        ASSERT_EQ(rig.protocol.readDeviceInfo(info), STATUS_OK);
        EXPECT_EQ(info, rig.keyboard.deviceInfo());
    }
    EXPECT_TRUE(lateReplyTaken());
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
    // The second chunk is never answered: the transfer waits for its reply
    // until the unplug, for as long as that takes, and must then give up at
    // once instead of waiting out its timeouts or sending again.
    rig.observed.holdTimeouts();
    rig.keyboard.addFault(
        sim::SimFault{sim::SimFault::Action::Silent, CMD_WRITE_KEY_MATRIX, 2, 4, 0, {}});
    std::thread unplugger([&] {
        EXPECT_TRUE(rig.observed.waitForReadsBegun(2));
        rig.keyboard.unplug();
    });
    std::vector<std::uint8_t> layer(378, 1);
    const int status = rig.protocol.writeKeyMatrix(layer, 0);
    unplugger.join();
    EXPECT_NE(status, STATUS_OK);
    EXPECT_EQ(rig.keyboard.framesOfCommand(CMD_WRITE_KEY_MATRIX).size(), 2u);
    EXPECT_EQ(rig.observed.waitsTimedOut(), 0u);
    EXPECT_EQ(rig.observed.count(Kind::Read, TransferResult::Gone), 1u);
}

TEST(ProtocolAgainstSim, UnplugNoticedByTheMonitorEndsASilentExchange) {
    sim::SimKeyboard keyboard;
    sim::InProcessBackend inner(keyboard);
    testing::ObservedBackend backend(inner);
    HidDevice device(backend);
    ConnectionState state;
    CommandProtocol protocol(device, state);
    testing::RecordingEvents events;
    testing::RecordingPrompt prompt;
    ConnectionMonitor monitor(backend, device, protocol, state, events, prompt, nullptr);
    monitor.start();
    ASSERT_TRUE(events.waitFor("open")); // the connection handling is over
    backend.holdTimeouts();              // only the unplug may end the silent exchange
    keyboard.setSilent(true);
    const std::size_t readsBefore = backend.readsBegun();
    std::thread unplugger([&] {
        EXPECT_TRUE(backend.waitForReadsBegun(readsBefore + 1));
        keyboard.unplug();
    });
    std::vector<std::uint8_t> macro(4096);
    EXPECT_EQ(protocol.readMacroMemory(macro), STATUS_NOT_DONE);
    unplugger.join();
    // Not 4 attempts of 300 ms: one attempt, whose wait the unplug ended.
    EXPECT_EQ(keyboard.framesOfCommand(CMD_READ_MACRO_MEMORY).size(), 1u);
    EXPECT_EQ(backend.waitsTimedOut(), 0u);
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
