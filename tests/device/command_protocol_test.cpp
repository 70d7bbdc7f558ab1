/*
 * Drives the command protocol through a real HidDevice on top of a fake backend whose firmware is
 * simulated here. A call on the protocol becomes frames, the fake firmware answers them from a
 * flat memory, and the tests look at the returned status, the caller's buffer and the recorded
 * transfers. The firmware can stay silent, fail, cut replies short or put other reports in front,
 * which exercises retries and the dropping of input that belongs to no current request. Frame
 * numbers and the list of sent frames keep growing within a test, so tests with several steps
 * reset the former and take differences of the latter.
 */
#include "descriptors.h"
#include "device/command_protocol.h"
#include "device/hid_device.h"
#include "fake_hid_backend.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <numeric>
#include <set>
#include <thread>

namespace qv71t::device {
namespace {

using testing::Bytes;
using testing::FakeHidBackend;
using testing::FakeInterface;

constexpr const char* kPath = "hid#vid_0c45&pid_7903&mi_01&col01#fake";

// Answers every frame with status 1 and, for reads, `length` bytes of a flat
// memory from `address`; `failAt` returns another status on the n-th frame,
// frames in `unanswered` get no reply and those in `cut` a reply of `cutLength` bytes.
struct FakeFirmware {
    // Covers the whole 16-bit address range. The fixture fills it so that the byte at address a is
    // a modulo 256, and data read back therefore tells which address it came from.
    std::vector<std::uint8_t> memory = std::vector<std::uint8_t>(0x10000);
    // Raised before a frame is looked at, so the first frame is number 1. Setting it back to 0
    // makes failAt, unanswered and cut count from the next frame.
    int frames = 0;
    // 0 matches no frame, since numbering starts at 1.
    int failAt = 0;
    std::uint8_t failStatus = 0xFE;
    bool silent = false;
    std::set<int> unanswered;
    std::set<int> cut;
    std::size_t cutLength = 20;
    // Reports that arrive in front of every reply (another program's replies,
    // notifications), and whether replies echo the frame with a checksum.
    std::vector<Bytes> inFront;
    bool framed = false;

    // An unanswered frame is counted as well, so retries use up numbers: with {1, 2, 3} unanswered
    // it is the fourth attempt that gets through.
    std::vector<Bytes> respond(const Bytes& frame) {
        ++frames;
        if (silent || unanswered.contains(frames)) {
            return {};
        }
        if (!inFront.empty()) {
            std::vector<Bytes> replies = inFront;
            replies.push_back(answer(frame));
            return replies;
        }
        return {answer(frame)};
    }

    Bytes answer(const Bytes& frame) {
        Bytes reply(64, 0);
        reply[0] = 0x04;
        // The command is echoed but bytes 1 and 2 stay 0 unless framed is set. The checksum then
        // does not fit, and the reply is matched as one without frame form.
        reply[3] = frame[3];
        reply[7] = frames == failAt ? failStatus : 0x01;
        const std::size_t length = frame[4];
        const std::size_t address = static_cast<std::size_t>(frame[5] | (frame[6] << 8));
        // Commands outside this list are handled as reads: a colour write, for example, leaves the
        // memory as it is and gets memory bytes in its reply.
        const bool isWrite = frame[3] == CMD_WRITE_KEY_MATRIX ||
                             frame[3] == CMD_WRITE_MACRO_MEMORY || frame[3] == CMD_WRITE_PARAMETERS;
        // 56 is the room left behind the 8 header bytes of a 64-byte report.
        for (std::size_t i = 0; i < std::min<std::size_t>(length, 56); ++i) {
            if (isWrite) {
                memory[address + i] = frame[8 + i];
            } else {
                reply[8 + i] = memory[address + i];
            }
        }
        if (framed) {
            // Done after status and data are in place, because the checksum covers them. Length
            // and address are copied from the request so that the reply names it in full.
            Report whole{};
            std::copy(reply.begin(), reply.end(), whole.begin());
            std::copy_n(frame.begin() + 4, 3, whole.begin() + 4);
            const std::uint16_t sum = frameChecksum(whole);
            whole[1] = static_cast<std::uint8_t>(sum & 0xFF);
            whole[2] = static_cast<std::uint8_t>(sum >> 8);
            reply.assign(whole.begin(), whole.end());
        }
        // Comes last, so a cut reply is the beginning of a complete one. A cutLength of 0 gives an
        // empty report.
        if (cut.contains(frames)) {
            reply.resize(cutLength);
        }
        return reply;
    }
};

class CommandProtocolTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::iota(firmware.memory.begin(), firmware.memory.end(), std::uint8_t{0});
        backend.add(FakeInterface{kPath,
                                  HidInterfaceInfo{0x0C45, 0x7903, 1, testing::kCommandDescriptor},
                                  [this](const Bytes& frame) { return firmware.respond(frame); }});
        ASSERT_TRUE(device.open(kPath));
        // Opening the device does not set this flag; the protocol refuses traffic while it is 0,
        // however open the device is.
        state.deviceConnected = 1;
    }

    // Holds what was written since the device was opened, so a test with several requests has to
    // subtract the size it saw before.
    std::vector<Bytes> sent() { return backend.lastConnection()->written(); }

    FakeFirmware firmware;
    FakeHidBackend backend;
    // Members are built in the order they are declared. The device needs the backend, and the
    // protocol needs the device and the state, so these lines must keep their order.
    HidDevice device{backend};
    ConnectionState state;
    CommandProtocol protocol{device, state};
};

TEST_F(CommandProtocolTest, NoKeyboardReturnsNotDoneWithoutTraffic) {
    state.deviceConnected = 0;
    std::array<std::uint8_t, kDeviceInfoBytes> info{};
    std::vector<std::uint8_t> layer(378);
    EXPECT_EQ(protocol.beginTransfer(), STATUS_NOT_DONE);
    EXPECT_EQ(protocol.readDeviceInfo(info), STATUS_NOT_DONE);
    EXPECT_EQ(protocol.readKeyMatrix(layer, 0), STATUS_NOT_DONE);
    EXPECT_EQ(protocol.writeMacroMemory(layer), STATUS_NOT_DONE);
    // This call does not use the STATUS_ codes: it returns 0 when nothing was sent and 1 on
    // success.
    EXPECT_EQ(protocol.enterUpdateMode(), 0);
    // Nothing written and nothing waited for: not even a read of stale input.
    EXPECT_TRUE(backend.lastConnection()->transfers().empty());
}

TEST_F(CommandProtocolTest, LayerThreeIsABadArgumentWithoutTraffic) {
    std::vector<std::uint8_t> layer(378);
    EXPECT_EQ(protocol.readKeyMatrix(layer, 3), STATUS_BAD_ARGUMENT);
    EXPECT_EQ(protocol.writeKeyMatrix(layer, 3), STATUS_BAD_ARGUMENT);
    EXPECT_EQ(protocol.readKeyMatrix(layer, -1), STATUS_BAD_ARGUMENT);
    EXPECT_TRUE(sent().empty());
}

TEST_F(CommandProtocolTest, LayerTwoOfThe126KeyModelIsReadInSevenChunks) {
    std::vector<std::uint8_t> layer(378);
    ASSERT_EQ(protocol.readKeyMatrix(layer, 2), STATUS_OK);
    const std::vector<Bytes> frames = sent();
    ASSERT_EQ(frames.size(), 7u);
    // Layer 2 starts at 2 x 378 = 756 and advances by 56. Six full chunks cover 336 bytes, and the
    // seventh at 1092 carries the remaining 42.
    const int addresses[] = {756, 812, 868, 924, 980, 1036, 1092};
    for (std::size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(frames[i][3], CMD_READ_KEY_MATRIX);
        EXPECT_EQ(frames[i][5] | (frames[i][6] << 8), addresses[i]);
        EXPECT_EQ(frames[i][4], i + 1 < frames.size() ? 56 : 42);
    }
    for (std::size_t i = 0; i < layer.size(); ++i) {
        // 756 modulo 256 is 244, so the expected values begin at 244 and wrap to 0 at byte 12.
        ASSERT_EQ(layer[i], static_cast<std::uint8_t>(756 + i)) << "byte " << i;
    }
}

TEST_F(CommandProtocolTest, The128KeyModelUses512ByteLayers) {
    // The layer size comes from the connection state and sets the start address: layer 1 now
    // begins at 512 instead of 378.
    state.matrixLayerBytes = 512;
    std::vector<std::uint8_t> layer(512, 0xAB);
    ASSERT_EQ(protocol.writeKeyMatrix(layer, 1), STATUS_OK);
    const std::vector<Bytes> frames = sent();
    ASSERT_EQ(frames.size(), 10u); // 9 x 56 + 8
    EXPECT_EQ(frames.front()[5] | (frames.front()[6] << 8), 512);
    EXPECT_EQ(frames.back()[4], 8);
    EXPECT_EQ(firmware.memory[512], 0xAB);
    EXPECT_EQ(firmware.memory[1023], 0xAB);
    // The last chunk covers 1016 to 1023. Address 1024 still has its initial 0, which shows that
    // the write did not run past the layer.
    EXPECT_NE(firmware.memory[1024], 0xAB);
}

TEST_F(CommandProtocolTest, MacroHeaderReadIsOneSixteenByteChunk) {
    std::vector<std::uint8_t> header(16);
    ASSERT_EQ(protocol.readMacroMemory(header), STATUS_OK);
    const std::vector<Bytes> frames = sent();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0][3], CMD_READ_MACRO_MEMORY);
    EXPECT_EQ(frames[0][4], 16);
    EXPECT_EQ(frames[0][5], 0);
    EXPECT_EQ(frames[0][6], 0);
    EXPECT_EQ(header[15], 15);
}

TEST_F(CommandProtocolTest, EmptyTransferSendsNothingAndSucceeds) {
    EXPECT_EQ(protocol.writeMacroMemory({}), STATUS_OK);
    EXPECT_TRUE(sent().empty());
}

TEST_F(CommandProtocolTest, FailureStatusOnTheThirdChunkStopsTheTransfer) {
    struct Case {
        std::uint8_t status;
        int expected;
    };
    for (const Case c : {Case{0xFE, STATUS_DEVICE_FE}, Case{0xFF, STATUS_DEVICE_FF}}) {
        // The second pass would otherwise start at frame 4 and never meet the failure at frame 3.
        firmware.frames = 0;
        firmware.failAt = 3;
        firmware.failStatus = c.status;
        const std::size_t before = sent().size();
        std::vector<std::uint8_t> layer(378, 0x11);
        EXPECT_EQ(protocol.writeKeyMatrix(layer, 0), c.expected);
        // Three frames also means that the failed chunk was not repeated: a failure status is an
        // answer, and only missing or unusable replies lead to another attempt.
        EXPECT_EQ(sent().size() - before, 3u) << "no chunk after the failed one";
    }
}

TEST_F(CommandProtocolTest, FailedReplyDataIsNotUsed) {
    firmware.failAt = 1;
    firmware.failStatus = 0xFF;
    std::array<std::uint8_t, kDeviceInfoBytes> info{};
    // A marker that differs from the first byte the keyboard would deliver, so a copied reply
    // would show.
    info.fill(0x77);
    EXPECT_EQ(protocol.readDeviceInfo(info), STATUS_DEVICE_FF);
    EXPECT_EQ(info[0], 0x77);
    // Any other status byte is success.
    firmware.failAt = 2;
    // The failed read used frame 1, so this status goes out with frame 2, the second read.
    firmware.failStatus = 0x00;
    EXPECT_EQ(protocol.readDeviceInfo(info), STATUS_OK);
    EXPECT_EQ(info[0], 0);
    EXPECT_EQ(info[43], 43);
}

TEST_F(CommandProtocolTest, SilentKeyboardGetsFourAttemptsThenNotDone) {
    firmware.silent = true;
    EXPECT_EQ(protocol.beginTransfer(), STATUS_NOT_DONE);
    const std::vector<Bytes> frames = sent();
    ASSERT_EQ(frames.size(), 4u);
    for (const Bytes& f : frames) {
        EXPECT_EQ(f, frames.front()) << "every attempt sends the whole request again";
    }
}

TEST_F(CommandProtocolTest, ReplyAlreadyWaitingIsNotTakenForTheNextRequest) {
    // With no checksum this report would pass as a reply to anything, and its status would give
    // STATUS_DEVICE_FE. Only dropping waiting input before the request is written keeps it out.
    Bytes stale(64, 0);
    stale[0] = 0x04;
    stale[3] = 0x99;
    stale[7] = 0xFE;
    backend.lastConnection()->push({stale});
    std::array<std::uint8_t, kDeviceInfoBytes> info{};
    EXPECT_EQ(protocol.readDeviceInfo(info), STATUS_OK);
    EXPECT_EQ(info[0], 0);
    EXPECT_EQ(info[43], 43);
}

// As on a hidraw node that another program also has open: its replies and
// the keyboard's other reports arrive in front of ours and must be dropped,
// without sending the request again.
TEST_F(CommandProtocolTest, RepliesToOtherRequestsAndOtherReportsAreNotTaken) {
    // A complete frame with a fitting checksum and a good status, so only the command, length and
    // address it names tell it from the wanted reply.
    Report foreign = buildCommandFrame(CMD_READ_DEVICE_INFO, kDeviceInfoBytes, 0);
    foreign[7] = 0x01;
    std::fill(foreign.begin() + 8, foreign.end(), std::uint8_t{0xEE});
    const std::uint16_t sum = frameChecksum(foreign);
    foreign[1] = static_cast<std::uint8_t>(sum & 0xFF);
    foreign[2] = static_cast<std::uint8_t>(sum >> 8);
    // The second report is turned away for its id 0x03 and is also far shorter than a full report.
    firmware.inFront = {Bytes(foreign.begin(), foreign.end()), Bytes{0x03, 0x01, 0x04}};
    firmware.framed = true;
    const std::size_t before = sent().size();
    std::array<std::uint8_t, kPayloadBytes> record{};
    EXPECT_EQ(protocol.readParameters(record, 56, 32), STATUS_OK);
    EXPECT_EQ(record[0], 32); // the flat memory from address 32, not the other reply's 0xEE
    EXPECT_EQ(record[55], 87);
    EXPECT_EQ(sent().size() - before, 1u);
}

TEST_F(CommandProtocolTest, ReplyShorterThanAReportIsAFailedAttempt) {
    struct Case {
        std::set<int> cut;
        std::size_t length;
        int expected;
        std::size_t frames;
    };
    // The last column counts attempts. With replies 1 to 3 cut, the fourth is whole and the read
    // succeeds; with all four cut it gives up. A length of 63 is just one byte short of a report,
    // and 0 is an empty one.
    const Case cases[] = {
        {{1}, 20, STATUS_OK, 2},
        {{1, 2, 3}, 63, STATUS_OK, 4},
        {{1, 2, 3, 4}, 8, STATUS_NOT_DONE, 4},
        {{1, 2, 3, 4}, 0, STATUS_NOT_DONE, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.cut.size() << " cut to " << c.length);
        const std::size_t before = sent().size();
        firmware.frames = 0;
        firmware.cut = c.cut;
        firmware.cutLength = c.length;
        std::array<std::uint8_t, kDeviceInfoBytes> info{};
        info.fill(0x77);
        EXPECT_EQ(protocol.readDeviceInfo(info), c.expected);
        EXPECT_EQ(sent().size() - before, c.frames);
        // After a failure the marker is still there: bytes of a cut reply never reach the caller.
        EXPECT_EQ(info[43], c.expected == STATUS_OK ? 43 : 0x77);
    }
}

TEST_F(CommandProtocolTest, ChunkedReadNeverKeepsBytesOfTheChunkBefore) {
    // Every reply to the second chunk is cut short after its status byte: the
    // read fails, and no byte of the first chunk's reply lands in the second.
    firmware.cut = {2, 3, 4, 5};
    firmware.cutLength = 8;
    std::vector<std::uint8_t> layer(378, 0xEE);
    // Frame 1 answers the first chunk. Frames 2 to 5 are the four attempts at the second, all cut,
    // so the third chunk is never asked for.
    EXPECT_EQ(protocol.readKeyMatrix(layer, 0), STATUS_NOT_DONE);
    // What arrived before the failure stays in the caller's buffer, so after an error the buffer
    // can be partly filled.
    EXPECT_EQ(layer[55], 55);
    for (std::size_t i = 56; i < layer.size(); ++i) {
        ASSERT_EQ(layer[i], 0xEE) << "byte " << i;
    }
    Report reply{};
    reply.fill(0x55);
    const Report request = buildCommandFrame(CMD_BEGIN_TRANSFER, 0, 0);
    firmware.frames = 0;
    firmware.cut = {1, 2, 3, 4};
    EXPECT_EQ(protocol.exchange(request, reply), STATUS_NOT_DONE);
    EXPECT_EQ(reply, Report{}) << "a failed exchange hands back no bytes";
}

TEST_F(CommandProtocolTest, FloodingDeviceFailsInsteadOfHoldingTheProtocol) {
    Bytes noise(64, 0);
    noise[0] = 0x04;
    noise[7] = 0x01;
    // Input that is already waiting is dropped before a request goes out. When it does not run
    // dry, that step has to give up, or the call would never return.
    backend.lastConnection()->flood(noise);
    std::array<std::uint8_t, kDeviceInfoBytes> info{};
    EXPECT_EQ(protocol.readDeviceInfo(info), STATUS_NOT_DONE);
    EXPECT_TRUE(sent().empty()) << "nothing is asked of a device that floods";
    std::vector<std::uint8_t> layer(378);
    EXPECT_EQ(protocol.readKeyMatrix(layer, 0), STATUS_NOT_DONE);
}

TEST_F(CommandProtocolTest, FewStaleRepliesAreDroppedAndTheRequestSent) {
    Bytes stale(64, 0);
    stale[0] = 0x04;
    stale[7] = 0xFE;
    // Eight waiting reports are still few enough to be dropped, unlike the flood in the test
    // above.
    backend.lastConnection()->push(std::vector<Bytes>(8, stale));
    std::array<std::uint8_t, kDeviceInfoBytes> info{};
    EXPECT_EQ(protocol.readDeviceInfo(info), STATUS_OK);
    EXPECT_EQ(info[43], 43);
}

// The reads that the exchange after a request with unanswered attempts makes
// before it writes its own first attempt.
std::vector<int>
waitsBeforeNextRequest(const std::vector<testing::FakeConnection::Transfer>& transfers,
                       std::size_t writesBefore) {
    using Kind = testing::FakeConnection::Transfer::Kind;
    // The first read after a write waits for that attempt's own reply and is skipped. Later reads,
    // up to the next write, belong to the following exchange. With writesBefore 2, the transfers
    // write, read, write, read, read with timeout 0, write give {0}.
    std::vector<int> waits;
    std::size_t writes = 0;
    bool attemptRead = false;
    for (const auto& t : transfers) {
        if (t.kind == Kind::Write) {
            ++writes;
            attemptRead = true;
            // This write is the next request's first attempt, so what follows it no longer
            // matters.
            if (writes > writesBefore) {
                break;
            }
        } else if (writes == writesBefore) {
            if (!attemptRead) {
                waits.push_back(t.timeoutMs);
            }
            attemptRead = false;
        }
    }
    return waits;
}

TEST_F(CommandProtocolTest, RepliesOwedByUnansweredAttemptsAreAwaitedOnlyBriefly) {
    struct Case {
        const char* name;
        std::set<int> unanswered; // of the first request's attempts
        std::size_t attempts;
    };
    const Case cases[] = {
        {"silent keyboard", {1, 2, 3, 4}, 4},
        {"three replies lost", {1, 2, 3}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t before = sent().size();
        firmware.frames = 0;
        firmware.unanswered = c.unanswered;
        // The result is left unchecked because it differs between the cases: with four attempts
        // unanswered the call fails, with three the fourth succeeds.
        protocol.beginTransfer();
        ASSERT_EQ(sent().size() - before, c.attempts);
        std::array<std::uint8_t, kDeviceInfoBytes> info{};
        ASSERT_EQ(protocol.readDeviceInfo(info), STATUS_OK);
        // writesBefore counts from the opening of the device, so the frames sent before this case
        // are added to its own attempts.
        for (int wait :
             waitsBeforeNextRequest(backend.lastConnection()->transfers(), before + c.attempts)) {
            // An unanswered attempt costs its own read timeout; the request
            // after it waits at most the late-reply window of the last attempt
            // (the reply that came may have been an earlier attempt's, and the
            // last attempt's own may still come).
            EXPECT_LE(wait, CommandProtocol::kReadTimeoutMs + CommandProtocol::kLateReplyGraceMs);
        }
    }
}

// How each read that could wait (timeout not 0) ended, in order; the reads
// that only look for stale input are left out.
std::vector<TransferResult>
waitingReads(const std::vector<testing::FakeConnection::Transfer>& transfers) {
    std::vector<TransferResult> results;
    for (const auto& t : transfers) {
        if (t.kind == testing::FakeConnection::Transfer::Kind::Read && t.timeoutMs != 0) {
            results.push_back(t.result);
        }
    }
    return results;
}

TEST_F(CommandProtocolTest, GoneDeviceFailsAtOnce) {
    using Kind = testing::FakeConnection::Transfer::Kind;
    firmware.silent = true;
    // The device was opened beforehand and deviceConnected is still 1, so the loss is noticed only
    // when the write is refused. That gives STATUS_SEND_FAILED, not the STATUS_NOT_DONE of a
    // missing reply.
    backend.setGone(true);
    std::vector<std::uint8_t> layer(378);
    EXPECT_EQ(protocol.readKeyMatrix(layer, 0), STATUS_SEND_FAILED);
    // At once: one refused write, no further attempt, no read that waited.
    const auto transfers = backend.lastConnection()->transfers();
    ASSERT_FALSE(transfers.empty());
    EXPECT_EQ(transfers.back().kind, Kind::Write);
    EXPECT_EQ(transfers.back().result, TransferResult::Gone);
    EXPECT_EQ(std::count_if(transfers.begin(), transfers.end(),
                            [](const auto& t) { return t.kind == Kind::Write; }),
              1);
    EXPECT_TRUE(waitingReads(transfers).empty());
}

TEST_F(CommandProtocolTest, ClosedDeviceEndsAWaitingExchangeAtOnce) {
    firmware.silent = true;
    const auto connection = backend.lastConnection();
    connection->holdTimeouts(); // the close, not the clock, must end the wait
    // beginTransfer blocks this thread, so the close has to come from another one. It waits until
    // a read is really waiting; closing earlier would test a device that was closed before the
    // exchange began.
    std::thread closer([&] {
        EXPECT_TRUE(connection->waitForWaitingReads(1));
        device.close();
    });
    // EXPECT and not ASSERT: returning here would destroy a thread that was not joined, which ends
    // the whole test program.
    EXPECT_EQ(protocol.beginTransfer(), STATUS_NOT_DONE);
    closer.join();
    EXPECT_EQ(sent().size(), 1u) << "no attempt after the close";
    // One entry means that the close ended the only wait, and that no second attempt or late-reply
    // wait followed it.
    EXPECT_EQ(waitingReads(connection->transfers()),
              std::vector<TransferResult>{TransferResult::Cancelled});
}

TEST_F(CommandProtocolTest, ParameterAndColourFramesCarryLengthAddressAndPayload) {
    std::array<std::uint8_t, kPayloadBytes> params{};
    ASSERT_EQ(protocol.readParameters(params, 56, 64), STATUS_OK);
    EXPECT_EQ(params[0], 64);
    EXPECT_EQ(params[55], 64 + 55);

    const std::uint8_t brightness[] = {3};
    // One byte goes out as a frame of length 1 to address 37, so a single setting can be changed
    // without writing the bytes around it.
    ASSERT_EQ(protocol.writeParameters(brightness, 32 + 5), STATUS_OK);
    const std::uint8_t colours[] = {0x10, 0x20, 0x30};
    // The address is 2 x 512 + 7 x 3 = 1045 = 0x0415, sent as 0x15, 0x04: colour layers are 512
    // bytes apart and a key takes three bytes.
    ASSERT_EQ(protocol.writeKeyColours(colours, 2, 7), STATUS_OK);
    // One byte more than a frame can carry. It is refused before anything is written, which is why
    // three frames are counted below and not four.
    std::vector<std::uint8_t> tooLong(57);
    EXPECT_EQ(protocol.writeParameters(tooLong, 0), STATUS_BAD_ARGUMENT);

    const std::vector<Bytes> frames = sent();
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[1][3], CMD_WRITE_PARAMETERS);
    EXPECT_EQ(frames[1][4], 1);
    EXPECT_EQ(frames[1][5], 37);
    EXPECT_EQ(frames[1][8], 3);
    EXPECT_EQ(frames[2][3], CMD_WRITE_KEY_COLOURS);
    EXPECT_EQ(frames[2][4], 3);
    EXPECT_EQ(frames[2][5] | (frames[2][6] << 8), 2 * 512 + 7 * 3);
    EXPECT_EQ((Bytes{frames[2][8], frames[2][9], frames[2][10]}), (Bytes{0x10, 0x20, 0x30}));
}

TEST_F(CommandProtocolTest, UpdateModeFrameHasNoChecksumAndGetsNoRead) {
    ASSERT_EQ(protocol.enterUpdateMode(), 1);
    const std::vector<Bytes> frames = sent();
    ASSERT_EQ(frames.size(), 1u);
    // Bytes 1 and 2 are expected to stay 0, where a frame with a checksum would hold 0xEE + 0xEE =
    // 0x01DC.
    Bytes expected(64, 0);
    expected[0] = 0x04;
    expected[3] = 0xEE;
    expected[4] = 0xEE;
    EXPECT_EQ(frames[0], expected);
}

TEST_F(CommandProtocolTest, ShortRequestsArePaddedAndLongOnesCut) {
    Report reply{};
    // The beginning of the begin-transfer frame; the missing 60 bytes are filled up with zeros.
    const std::uint8_t shortRequest[] = {0x04, 0x01, 0x00, 0x01};
    ASSERT_EQ(protocol.exchange(shortRequest, reply), STATUS_OK);
    // 16 bytes longer than a report; only the first 64 are sent.
    std::vector<std::uint8_t> longRequest(80, 0x01);
    longRequest[0] = 0x04;
    ASSERT_EQ(protocol.exchange(longRequest, reply), STATUS_OK);
    const std::vector<Bytes> frames = sent();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].size(), 64u);
    EXPECT_EQ(frames[0][4], 0);
    EXPECT_EQ(frames[1].size(), 64u);
}

} // namespace
} // namespace qv71t::device
