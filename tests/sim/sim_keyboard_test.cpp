/*
 * Drives the simulated keyboard inside the test process: a 64-byte request goes in through
 * handleOutputReport, and the SimReply that comes back holds an optional report and a delay. The
 * status and data in that report are then compared with the keyboard's own accessors, which show
 * the memory without going through the protocol. Faults, silence, plug events and the traffic log
 * are checked on the same path, and the last tests look at the default key matrix alone. The tests
 * share no keyboard, so frame counts and memory start afresh in each one, but inside a test the
 * order of frames matters because writes and fault counters accumulate.
 */
#include "model/lighting/key_positions.h"
#include "sim/default_matrix.h"
#include "sim/sim_keyboard.h"
#include "sim_test_util.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <set>

namespace qv71t::sim {
namespace {

using testing::commandFrame;
using testing::dataOf;
using testing::statusOf;
using Bytes = std::vector<std::uint8_t>;
using namespace std::chrono_literals;

// The expectation does not stop the test. Without a reply the caller gets a zeroed report, whose
// status reads 0 and so cannot pass for the 1 of an accepted frame. Tests that expect no reply
// must call handleOutputReport themselves.
Report roundTrip(SimKeyboard& keyboard, const Report& frame) {
    const SimReply reply = keyboard.handleOutputReport(frame);
    EXPECT_TRUE(reply.report.has_value()) << "command " << int(frame[3]);
    return reply.report.value_or(Report{});
}

// Reads an area in 56-byte chunks the way the host does.
Bytes readChunked(SimKeyboard& keyboard, std::uint8_t command, std::uint16_t base,
                  std::size_t total, std::vector<std::pair<int, int>>* chunks = nullptr) {
    // A report has 64 bytes and the data starts at byte 8, which leaves 56 for one chunk. The last
    // chunk is shorter when the total is no multiple of that: 378 bytes make six chunks of 56 and
    // one of 42.
    Bytes out;
    for (std::size_t o = 0; o < total; o += 56) {
        const auto n = static_cast<std::uint8_t>(std::min<std::size_t>(56, total - o));
        const auto address = static_cast<std::uint16_t>(base + o);
        const Report reply = roundTrip(keyboard, commandFrame(command, n, address));
        EXPECT_EQ(statusOf(reply), kStatusOk);
        const Bytes data = dataOf(reply, n);
        out.insert(out.end(), data.begin(), data.end());
        if (chunks) {
            // Records what was asked for, not what came back, so a caller can check the addresses
            // apart from the data.
            chunks->emplace_back(address, n);
        }
    }
    return out;
}

TEST(SimModelTest, IdsAndSizesPerModel) {
    struct Case {
        SimModel model;
        std::uint16_t vid, pid;
        int keys, layer;
    };
    // The layer size is not always three bytes per key: 126 keys give 378, but 128 keys would give
    // 384 and the layer still takes 512. Addresses must therefore be worked out from the layer
    // size and not from the key count.
    for (const Case& c : {Case{SimModel::Keys126, 0x0C45, 0x7903, 126, 378},
                          Case{SimModel::Keys128, 0x320F, 0x505B, 128, 512}}) {
        SimKeyboard keyboard(SimOptions{.model = c.model});
        EXPECT_EQ(keyboard.vendorId(), c.vid);
        EXPECT_EQ(keyboard.productId(), c.pid);
        EXPECT_EQ(keyboard.keyCount(), c.keys);
        EXPECT_EQ(keyboard.matrixLayerBytes(), c.layer);
        // The key matrix area holds three layers back to back, 1134 bytes on one model and 1536 on
        // the other, while the default matrix is a single layer.
        EXPECT_EQ(keyboard.memorySize(MemoryArea::KeyMatrix),
                  3u * static_cast<std::size_t>(c.layer));
        EXPECT_EQ(keyboard.memorySize(MemoryArea::DefaultMatrix),
                  static_cast<std::size_t>(c.layer));
        EXPECT_EQ(keyboard.keyMatrixLayer(2), keyboard.defaultMatrix())
            << "layers start as the default";
    }
}

TEST(SimFirmwareTest, DeviceInfoCarriesOptions) {
    SimOptions options;
    options.macroUnits = 3;
    options.activeProfile = 2;
    // Four modes leave most of the list empty. The block has 44 bytes and the list starts at byte
    // 12, so there are 32 places, and 28 of them must read 0.
    options.modes = {1, 2, 3, 12};
    SimKeyboard keyboard(options);
    const Report reply = roundTrip(keyboard, commandFrame(0x03, 44, 0));
    ASSERT_EQ(statusOf(reply), kStatusOk);
    const Bytes block = dataOf(reply, 44);
    // Byte 10 of the block is the active profile and byte 11 the number of macro units. One unit
    // stands for 128 bytes, so the three set here give the 384 bytes checked below.
    EXPECT_EQ(block[10], 2);
    EXPECT_EQ(block[11], 3);
    EXPECT_EQ(Bytes(block.begin() + 12, block.begin() + 17), (Bytes{1, 2, 3, 12, 0}));
    EXPECT_EQ(std::count(block.begin() + 12, block.end(), 0), 28);
    EXPECT_EQ(keyboard.memorySize(MemoryArea::MacroMemory), 384u);
    EXPECT_EQ(reply[0], 0x04);
    EXPECT_EQ(reply[3], 0x03) << "the reply echoes the command";
}

TEST(SimFirmwareTest, DeviceInfoWriteSwitchesActiveProfile) {
    SimKeyboard keyboard;
    // Starts from the block the keyboard reports and changes one byte, so the comparison at the
    // end also shows that the other 43 bytes survive the write.
    Bytes block = dataOf(roundTrip(keyboard, commandFrame(0x03, 44, 0)), 44);
    block[10] = 1;
    EXPECT_EQ(statusOf(roundTrip(keyboard, commandFrame(0x04, 44, 0, block))), kStatusOk);
    EXPECT_EQ(keyboard.activeProfile(), 1);
    const auto info = keyboard.deviceInfo();
    EXPECT_EQ(Bytes(info.begin(), info.end()), block);
}

TEST(SimFirmwareTest, WrongChecksumIsAnsweredWithFFAndChangesNothing) {
    SimKeyboard keyboard;
    const Bytes before = keyboard.macroMemory();
    Report frame = commandFrame(0x0A, 4, 0, Bytes{1, 2, 3, 4});
    // Flips one bit of the checksum and leaves command, length, address and data valid, so the
    // checksum is the only reason to refuse the frame.
    frame[1] ^= 0x01;
    const Report reply = roundTrip(keyboard, frame);
    EXPECT_EQ(statusOf(reply), 0xFF);
    EXPECT_EQ(keyboard.macroMemory(), before);
}

TEST(SimFirmwareTest, MatrixChunksUseTheHostsAddresses) {
    SimKeyboard keyboard; // 126 keys, 378-byte layers
    std::vector<std::pair<int, int>> chunks;
    // Layer 2 starts at 2 * 378 = 756. The seventh chunk starts at 756 + 6 * 56 = 1092 and takes
    // the 42 bytes that remain, ending at 1134, the end of the whole area.
    const Bytes layer2 = readChunked(keyboard, 0x07, 2 * 378, 378, &chunks);
    const std::vector<std::pair<int, int>> expected = {{756, 56}, {812, 56},  {868, 56}, {924, 56},
                                                       {980, 56}, {1036, 56}, {1092, 42}};
    EXPECT_EQ(chunks, expected);
    EXPECT_EQ(layer2, keyboard.keyMatrixLayer(2));

    // Write layer 1 with a pattern, chunk by chunk; layers 0 and 2 stay.
    Bytes pattern(378);
    // The values wrap at 256, yet the seven chunks all begin with a different value (0, 136, 16,
    // 152 and so on), so a chunk stored at another chunk's place would show.
    for (std::size_t i = 0; i < pattern.size(); ++i)
        pattern[i] = static_cast<std::uint8_t>(i * 7);
    // The writes cover 378 to 755, exactly layer 1. The last one must be cut to 42 bytes, or it
    // would run 14 bytes into layer 2.
    for (std::size_t o = 0; o < 378; o += 56) {
        const auto n = std::min<std::size_t>(56, 378 - o);
        const Report reply =
            roundTrip(keyboard, commandFrame(0x08, static_cast<std::uint8_t>(n),
                                             static_cast<std::uint16_t>(378 + o),
                                             std::span<const std::uint8_t>(pattern).subspan(o, n)));
        EXPECT_EQ(statusOf(reply), kStatusOk);
    }
    // The accessor shows what was stored, the neighbouring layers show that nothing spilled over,
    // and the chunked read at the end shows that the protocol returns the same bytes.
    EXPECT_EQ(keyboard.keyMatrixLayer(1), pattern);
    EXPECT_EQ(keyboard.keyMatrixLayer(0), keyboard.defaultMatrix());
    EXPECT_EQ(keyboard.keyMatrixLayer(2), keyboard.defaultMatrix());
    EXPECT_EQ(readChunked(keyboard, 0x07, 378, 378), pattern);
}

TEST(SimFirmwareTest, AreasAnswerReadsAndWritesWithinBounds) {
    SimKeyboard keyboard(SimOptions{.macroUnits = 2}); // 256 bytes of macro memory
    struct Case {
        const char* name;
        Report frame;
        std::uint8_t status;
    };
    const Bytes four{1, 2, 3, 4};
    // The cases sit on the edges of each area. A 4-byte macro write at 252 ends exactly at 256 and
    // passes, while one at 253 would need byte 256 and is refused. A lighting read is looser: 56
    // bytes from 96 run to 152, past the 128 bytes of the four records, and are still answered
    // with ok. Key colours take 512 bytes per profile, so 4 * 512 is the first address after
    // profile 3.
    const std::vector<Case> cases = {
        {"macro header read", commandFrame(0x09, 16, 0), kStatusOk},
        {"macro write at the end", commandFrame(0x0A, 4, 252, four), kStatusOk},
        {"macro write past the end", commandFrame(0x0A, 4, 253, four), kStatusBadAddress},
        {"macro read past the end", commandFrame(0x09, 4, 257), kStatusBadAddress},
        {"lighting read running past the area", commandFrame(0x05, 56, 96), kStatusOk},
        {"key colours write, profile 2 entry 126", commandFrame(0x11, 3, 2 * 512 + 126 * 3, four),
         kStatusOk},
        {"key colours past profile 3", commandFrame(0x11, 3, 4 * 512, four), kStatusBadAddress},
        {"default matrix read", commandFrame(0x0F, 56, 0), kStatusOk},
        {"matrix write beyond layer 2", commandFrame(0x08, 4, 3 * 378, four), kStatusBadAddress},
        {"length above 56", commandFrame(0x09, 57, 0), kStatusBadFrame},
        {"unknown command", commandFrame(0x0B, 0, 0), kStatusBadFrame},
        {"begin transfer", commandFrame(0x01, 0, 0), kStatusOk},
        {"end transfer", commandFrame(0x02, 0, 0), kStatusOk},
    };
    // One keyboard serves all cases in order, so the accepted writes are still in memory for the
    // checks below, and a refused write that changed something there would be noticed.
    for (const Case& c : cases) {
        EXPECT_EQ(statusOf(roundTrip(keyboard, c.frame)), c.status) << c.name;
    }
    const Bytes macro = keyboard.macroMemory();
    // Holds the accepted write at 252. Had the refused one at 253 been carried out in part, these
    // bytes would be 1, 1, 2, 3.
    EXPECT_EQ(Bytes(macro.begin() + 252, macro.end()), four);
    EXPECT_EQ(macro[0], 0xFF) << "untouched macro memory reads as erased";
    const Bytes colours = keyboard.keyColours(2);
    // Entry 126 lies at 126 * 3 = 378 within its profile. The frame was given four bytes but a
    // length of 3, so three colour bytes are expected.
    EXPECT_EQ(Bytes(colours.begin() + 378, colours.begin() + 381), (Bytes{1, 2, 3}));
}

TEST(SimFirmwareTest, LightingRecordsReadAndWrite) {
    SimKeyboard keyboard;
    // The host reads 56 bytes at each record address and keeps the first 32.
    for (int p = 0; p < 4; ++p) {
        // Records are 32 bytes apart, so a 56-byte read also brings the first 24 bytes of the next
        // record. The comparison uses the first 32 only.
        const Report reply =
            roundTrip(keyboard, commandFrame(0x05, 56, static_cast<std::uint16_t>(p * 32)));
        const auto record = keyboard.lightingRecord(p);
        EXPECT_EQ(dataOf(reply, 32), Bytes(record.begin(), record.end())) << p;
    }
    // The read covers 96 to 151, of which record 3 fills the first 32 bytes. The byte checked is
    // the last of the 24 behind it.
    EXPECT_EQ(dataOf(roundTrip(keyboard, commandFrame(0x05, 56, 96)), 56).back(), 0)
        << "bytes past the four records read as 0";
    const auto record0 = keyboard.lightingRecord(0);
    // These are the values a new keyboard starts with. Byte 1 is the brightness, and its 0x18 is
    // compared again after the write to the other record.
    EXPECT_EQ(Bytes(record0.begin(), record0.begin() + 9),
              (Bytes{0x01, 0x18, 0x02, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0x08}));
    // A single byte: brightness of profile 1.
    EXPECT_EQ(statusOf(roundTrip(keyboard, commandFrame(0x06, 1, 32 + 1, Bytes{7}))), kStatusOk);
    // Address 33 is byte 1 of the record at 32. The same byte of record 0 must stay, which would
    // fail if the record offset were dropped.
    EXPECT_EQ(keyboard.lightingRecord(1)[1], 7);
    EXPECT_EQ(keyboard.lightingRecord(0)[1], 0x18);
}

TEST(SimFirmwareTest, UpdateModeHasNoReplyAndIsRemembered) {
    SimKeyboard keyboard;
    // Built by hand with the checksum left at 0. An ordinary frame like that would get status
    // 0xFF, but this one must be obeyed, and without a reply.
    Report frame{};
    frame[0] = 0x04;
    frame[3] = 0xEE;
    frame[4] = 0xEE;
    EXPECT_FALSE(keyboard.handleOutputReport(frame).report.has_value());
    EXPECT_TRUE(keyboard.inUpdateMode());
    keyboard.unplug();
    keyboard.replug();
    EXPECT_FALSE(keyboard.inUpdateMode()) << "a replug restarts the firmware";
}

TEST(SimFirmwareTest, OtherReportIdsAreIgnoredAndShortReportsFail) {
    SimKeyboard keyboard;
    Report other = commandFrame(0x03, 44, 0);
    // Only the report id differs from a valid request, so the silence can come from nothing else.
    // That is unlike a damaged frame with the right id, which does get an answer.
    other[0] = 0x05;
    EXPECT_FALSE(keyboard.handleOutputReport(other).report.has_value());
    const Report full = commandFrame(0x03, 44, 0);
    // The first 20 bytes of a good frame: too short to be carried out, but answered with the same
    // status as a wrong checksum.
    const SimReply reply =
        keyboard.handleOutputReport(std::span<const std::uint8_t>(full).first(20));
    ASSERT_TRUE(reply.report.has_value());
    EXPECT_EQ(statusOf(*reply.report), 0xFF);
}

TEST(SimFaultTest, StatusOnTheNthFrameOfACommandOnly) {
    SimKeyboard keyboard;
    keyboard.addFault(
        {.action = SimFault::Action::Status, .command = 0x08, .nth = 3, .status = 0xFE});
    // The default matrix is overwritten with a constant, so a chunk that was skipped can be told
    // from its neighbours by a single byte.
    const Bytes data(56, 0x11);
    std::vector<int> statuses;
    for (int chunk = 0; chunk < 5; ++chunk) {
        // If these frames counted, the third frame overall would be the read of the second round,
        // and the statuses below would not show the fault on the third write.
        roundTrip(keyboard, commandFrame(0x03, 44, 0)); // other commands are not counted
        statuses.push_back(statusOf(roundTrip(
            keyboard, commandFrame(0x08, 56, static_cast<std::uint16_t>(chunk * 56), data))));
    }
    // The fault names no count and hits one frame only: the fourth and fifth writes succeed again.
    EXPECT_EQ(statuses, (std::vector<int>{1, 1, 0xFE, 1, 1}));
    const Bytes layer0 = keyboard.keyMatrixLayer(0);
    // The third chunk covers 112 to 167, so 112 is the first byte that must be unchanged and 168
    // the first byte of the next, successful chunk.
    EXPECT_EQ(layer0[112], keyboard.defaultMatrix()[112]) << "the failed chunk was not written";
    EXPECT_EQ(layer0[168], 0x11);
}

TEST(SimFaultTest, SilenceDelayAndOpenEndedFaults) {
    SimKeyboard keyboard;
    keyboard.setSilent(true);
    EXPECT_FALSE(keyboard.handleOutputReport(commandFrame(0x01, 0, 0)).report.has_value());
    keyboard.setSilent(false);

    keyboard.setReplyDelay(350ms);
    // The delay comes back as a field of the reply, so the test compares the number and measures
    // no time.
    EXPECT_EQ(keyboard.handleOutputReport(commandFrame(0x01, 0, 0)).delay, 350ms);
    // Clearing the faults also resets the general reply delay, as the 0ms on the next frame shows.
    keyboard.clearFaults();
    EXPECT_EQ(keyboard.handleOutputReport(commandFrame(0x01, 0, 0)).delay, 0ms);

    // Any command, from the second frame on, every frame: status 0xFF.
    keyboard.addFault(
        {.action = SimFault::Action::Status, .command = -1, .nth = 2, .count = 0, .status = 0xFF});
    // Counting starts when the fault is added. This keyboard has already taken three frames, and
    // the first one here still succeeds. A count of 0 means the fault does not run out.
    std::vector<int> statuses;
    for (int i = 0; i < 4; ++i)
        statuses.push_back(statusOf(roundTrip(keyboard, commandFrame(0x01, 0, 0))));
    EXPECT_EQ(statuses, (std::vector<int>{1, 0xFF, 0xFF, 0xFF}));
    keyboard.clearFaults();

    // Two silent frames of command 3, then answers again; a delayed one after.
    keyboard.addFault({.action = SimFault::Action::Silent, .command = 0x03, .nth = 1, .count = 2});
    // Frames swallowed by the silent fault count for this one too. Both counters run side by side,
    // so its third frame is the first one that gets an answer.
    keyboard.addFault(
        {.action = SimFault::Action::Delay, .command = 0x03, .nth = 3, .delay = 350ms});
    EXPECT_FALSE(keyboard.handleOutputReport(commandFrame(0x03, 44, 0)).report.has_value());
    EXPECT_FALSE(keyboard.handleOutputReport(commandFrame(0x03, 44, 0)).report.has_value());
    const SimReply late = keyboard.handleOutputReport(commandFrame(0x03, 44, 0));
    ASSERT_TRUE(late.report.has_value());
    EXPECT_EQ(late.delay, 350ms);
    // The delay belonged to that one frame. With both faults used up, command 3 is answered at
    // once.
    EXPECT_EQ(keyboard.handleOutputReport(commandFrame(0x03, 44, 0)).delay, 0ms);
}

TEST(SimFaultTest, ShortReplyCarriesOutTheFrameAndCutsTheReply) {
    SimKeyboard keyboard;
    keyboard.addFault({.action = SimFault::Action::Short,
                       .command = 0x0A,
                       .nth = 2,
                       .count = 1,
                       .replyBytes = 20});
    const Bytes four{1, 2, 3, 4};
    EXPECT_EQ(keyboard.handleOutputReport(commandFrame(0x0A, 4, 0, four)).bytes().size(), 64u);
    // The second write goes to address 4, apart from the first, so the memory check below proves
    // that this very frame was carried out although its reply is cut.
    const SimReply cut = keyboard.handleOutputReport(commandFrame(0x0A, 4, 4, four));
    ASSERT_TRUE(cut.report.has_value());
    // bytes() gives the part of the reply that is sent, 20 bytes here against 64 for a whole one.
    EXPECT_EQ(cut.bytes().size(), 20u);
    const Bytes memory = keyboard.macroMemory();
    EXPECT_EQ(Bytes(memory.begin() + 4, memory.begin() + 8), four);
    EXPECT_EQ(keyboard.handleOutputReport(commandFrame(0x0A, 4, 8, four)).bytes().size(), 64u);
    // The log holds what arrived.
    EXPECT_EQ(keyboard.traffic()[3].bytes.size(), 20u);
}

TEST(SimFaultTest, UnplugFaultCarriesOutTheFrameThenUnplugsWithoutReply) {
    SimKeyboard keyboard;
    std::vector<bool> changes;
    const int id = keyboard.addPlugListener([&](bool plugged) { changes.push_back(plugged); });
    keyboard.addFault({.action = SimFault::Action::Unplug, .command = 0x04, .nth = 1});
    // This read has another command and does not use up the fault, which waits for the first write
    // of the block.
    Bytes block = dataOf(roundTrip(keyboard, commandFrame(0x03, 44, 0)), 44);
    block[10] = 2;
    // Calls the keyboard directly, because roundTrip would report the missing reply as a failure.
    EXPECT_FALSE(keyboard.handleOutputReport(commandFrame(0x04, 44, 0, block)).report.has_value());
    EXPECT_FALSE(keyboard.isPlugged());
    // The new profile shows that the write took effect before the plug was pulled. A host that
    // sees no reply cannot conclude that nothing was written.
    EXPECT_EQ(keyboard.activeProfile(), 2);
    EXPECT_EQ(changes, (std::vector<bool>{false}));
    keyboard.replug();
    // The same frame is answered after the replug, since the fault was used up by its single hit.
    EXPECT_TRUE(keyboard.handleOutputReport(commandFrame(0x04, 44, 0, block)).report.has_value());
    keyboard.removeListener(id);
}

TEST(SimFaultTest, GarbleAcknowledgesAWriteButStoresOtherBytes) {
    SimKeyboard keyboard;
    keyboard.addFault({.action = SimFault::Action::Garble, .command = 0x08, .nth = 2, .count = 1});
    const Bytes data(56, 0x11);
    std::vector<int> statuses;
    for (int chunk = 0; chunk < 3; ++chunk) {
        statuses.push_back(statusOf(roundTrip(
            keyboard, commandFrame(0x08, 56, static_cast<std::uint16_t>(chunk * 56), data))));
    }
    EXPECT_EQ(statuses, (std::vector<int>{1, 1, 1})); // every write is acknowledged
    const Bytes layer0 = keyboard.keyMatrixLayer(0);
    EXPECT_EQ(layer0[0], 0x11);
    // Each byte is stored with its bits flipped, so 0x11 becomes 0xEE. The damaged chunk covers 56
    // to 111, and the bytes checked around it show that it ends there. Only reading back reveals
    // this fault, as the status was 1.
    EXPECT_EQ(layer0[56], 0xEE) << "the second chunk is stored inverted";
    EXPECT_EQ(layer0[111], 0xEE);
    EXPECT_EQ(layer0[112], 0x11);
    // Reads are not changed by it.
    keyboard.addFault({.action = SimFault::Action::Garble, .command = -1, .nth = 1, .count = 0});
    // This second fault matches any command and does not run out, yet both chunks of the read must
    // come back as stored.
    EXPECT_EQ(readChunked(keyboard, 0x07, 0, 112), Bytes(layer0.begin(), layer0.begin() + 112));
}

TEST(SimFaultTest, UnpluggedKeyboardAnswersNothing) {
    SimKeyboard keyboard;
    std::vector<bool> changes;
    const int id = keyboard.addPlugListener([&](bool plugged) { changes.push_back(plugged); });
    // The generation lets a caller notice an unplug and replug that happened between two looks,
    // when isPlugged() would be true both times.
    const auto generation = keyboard.plugGeneration();
    keyboard.unplug();
    keyboard.unplug(); // no second event
    EXPECT_FALSE(keyboard.isPlugged());
    EXPECT_FALSE(keyboard.handleOutputReport(commandFrame(0x01, 0, 0)).report.has_value());
    keyboard.replug();
    EXPECT_NE(keyboard.plugGeneration(), generation);
    EXPECT_TRUE(keyboard.handleOutputReport(commandFrame(0x01, 0, 0)).report.has_value());
    keyboard.removeListener(id);
    keyboard.unplug();
    // The last unplug came after the listener was removed, so it adds nothing, and the doubled
    // unplug at the start counts once.
    EXPECT_EQ(changes, (std::vector<bool>{false, true}));
}

TEST(SimTrafficTest, LogsEveryFrameInAndOut) {
    SimKeyboard keyboard;
    std::vector<std::string> lines;
    keyboard.addTrafficListener(
        [&](const TrafficEntry& e) { lines.push_back(formatTrafficEntry(e)); });
    keyboard.setReplyDelay(20ms);
    keyboard.handleOutputReport(commandFrame(0x01, 0, 0));
    keyboard.sendNotification(0x0401);
    const auto traffic = keyboard.traffic();
    // One request, its reply and one notification. The two listings, the stored log and the
    // listener's lines, must agree on that number and order.
    ASSERT_EQ(traffic.size(), 3u);
    EXPECT_EQ(traffic[0].direction, TrafficEntry::Direction::HostToDevice);
    EXPECT_EQ(traffic[1].direction, TrafficEntry::Direction::DeviceToHost);
    EXPECT_EQ(traffic[2].direction, TrafficEntry::Direction::Notification);
    ASSERT_EQ(lines.size(), 3u);
    // The line shows the frame in hex from byte 0: report id 04, checksum 01 00 with the low byte
    // first, then command 01.
    EXPECT_EQ(lines[0].substr(0, 11), "in 04010001");
    EXPECT_EQ(lines[1].substr(lines[1].size() - 5), "+20ms");
    // Notifications are logged without a delay. The report is id 03 followed by the 16-bit usage,
    // low byte first, so 0x0401 appears as 01 04.
    EXPECT_EQ(lines[2], "note 030104");
    // The reply repeats the command in byte 3 but is not counted here: only the request is.
    EXPECT_EQ(keyboard.framesOfCommand(0x01).size(), 1u);
    keyboard.clearTraffic();
    EXPECT_TRUE(keyboard.traffic().empty());
}

TEST(SimNotificationTest, ListenersReceiveConsumerReports) {
    SimKeyboard keyboard;
    std::vector<Bytes> reports;
    keyboard.addNotificationListener(
        [&](std::span<const std::uint8_t> r) { reports.emplace_back(r.begin(), r.end()); });
    keyboard.sendNotification(0x0401);
    keyboard.sendNotification(0x1811);
    keyboard.unplug();
    keyboard.sendNotification(0x0403); // nothing while unplugged
    EXPECT_EQ(reports, (std::vector<Bytes>{{0x03, 0x01, 0x04}, {0x03, 0x11, 0x18}}));
}

// The identity of every matrix position, as the host reads it from the default matrix.
TEST(SimDefaultMatrixTest, KeyViewKeysSitAtTheirLightingPositions) {
    const Bytes matrix = defaultKeyMatrix(SimModel::Keys126);
    ASSERT_EQ(matrix.size(), 378u);
    // A position takes three bytes, so position 64 starts at 192. The first byte is the kind of
    // key and decides how the other two are read.
    auto entry = [&](int position) {
        return Bytes(matrix.begin() + position * 3, matrix.begin() + position * 3 + 3);
    };
    // For kind 2 the middle byte chooses the form: with 2 the last byte is a USB HID keyboard
    // usage, with 1 it is a bit of the HID modifier byte, such as 0x40 for right Alt.
    EXPECT_EQ(entry(0), (Bytes{2, 2, 0x29}));   // Esc
    EXPECT_EQ(entry(64), (Bytes{2, 2, 0x04}));  // A
    EXPECT_EQ(entry(85), (Bytes{2, 2, 0x64}));  // K45
    EXPECT_EQ(entry(104), (Bytes{2, 2, 0x58})); // numpad Enter
    EXPECT_EQ(entry(105), (Bytes{2, 1, 0x01})); // left Ctrl
    EXPECT_EQ(entry(109), (Bytes{2, 1, 0x40})); // right Alt
    EXPECT_EQ(entry(112), (Bytes{2, 1, 0x80})); // right Win
    EXPECT_EQ(entry(120), (Bytes{2, 2, 0x51})); // Down
    EXPECT_EQ(entry(17), (Bytes{3, 0xE2, 0}));  // Mute
    EXPECT_EQ(entry(13), (Bytes{4, 0x82, 0}));  // Sleep
    EXPECT_EQ(entry(110)[0], 5) << "Fn has no identity";

    // Every key of the key view has an identity, and no two positions share one.
    // (Identities kept as numbers: a set of byte vectors trips GCC 12's
    // -Wstringop-overread false positive inside memcmp at -O3.)
    std::set<std::uint32_t> seen;
    for (const model::KeyPosition& key : model::keyPositionTable()) {
        const Bytes e = entry(key.position());
        ASSERT_EQ(e.size(), 3u);
        EXPECT_EQ(e[0], 2) << key.legend;
        // Packs the three bytes into one number without overlap, so two identities are equal only
        // if all their bytes are. Esc becomes 0x020229.
        const std::uint32_t identity =
            (std::uint32_t{e[0]} << 16) | (std::uint32_t{e[1]} << 8) | e[2];
        EXPECT_TRUE(seen.insert(identity).second) << "duplicate identity at " << key.legend;
    }
    // Extra keys 1..9 (the G-keys) appear exactly once each.
    std::map<int, int> extra;
    // Goes through all 126 positions and not just the key view, because the extra keys must lie
    // outside it.
    for (int p = 0; p < 126; ++p) {
        const Bytes e = entry(p);
        if (e[0] == 6) {
            EXPECT_EQ(e[1], 0xA2);
            ++extra[e[2]];
            EXPECT_EQ(model::keyPositionAt(p), nullptr) << "extra key on a key view cell " << p;
        }
    }
    // Nine different numbers, all between 1 and 9 and each found once, leave no gap, so the three
    // checks together prove the full set.
    EXPECT_EQ(extra.size(), 9u);
    for (const auto& [n, count] : extra) {
        EXPECT_GE(n, 1);
        EXPECT_LE(n, 9);
        EXPECT_EQ(count, 1);
    }
}

TEST(SimDefaultMatrixTest, The128KeyModelAddsTwoExtraKeysAndAnErasedTail) {
    const Bytes matrix = defaultKeyMatrix(SimModel::Keys128);
    ASSERT_EQ(matrix.size(), 512u);
    // Positions 126 and 127 start at 378, right where the smaller model's layer ends, and continue
    // its numbering of extra keys with 10 and 11.
    EXPECT_EQ(Bytes(matrix.begin() + 378, matrix.begin() + 384), (Bytes{6, 0xA2, 10, 6, 0xA2, 11}));
    EXPECT_TRUE(
        std::all_of(matrix.begin() + 384, matrix.end(), [](std::uint8_t b) { return b == 0xFF; }));
    const Bytes small = defaultKeyMatrix(SimModel::Keys126);
    // The comparison runs over the 378 bytes of the smaller matrix, so the longer one's tail plays
    // no part in it.
    EXPECT_TRUE(std::equal(small.begin(), small.end(), matrix.begin()))
        << "the first 126 positions are the same on both models";
}

} // namespace
} // namespace qv71t::sim
