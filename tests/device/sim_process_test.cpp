// Connection sequences and protocol behaviour against qv71t-sim running as a
// separate process, reached through the virtual HID sockets.
#include "device/command_protocol.h"
#include "device/connection_monitor.h"
#include "device/hid_device.h"
#include "device/notification_listener.h"
#include "observed_backend.h"
#include "platform/hid/vhid_backend.h"
#include "recording_events.h"
#include "sim_process.h"

#include <gtest/gtest.h>
#include <thread>

namespace qv71t::device {
namespace {

using namespace std::chrono_literals;
using testing::RecordingEvents;
using testing::RecordingPrompt;
using testing::SimProcess;
using Clock = std::chrono::steady_clock;

// The host side of the program, wired to the simulator's folder.
struct Host {
    explicit Host(const std::filesystem::path& folder, MonitorOptions options = {})
        : sockets(folder),
          monitor(backend, device, protocol, state, events, prompt, nullptr, options),
          listener(backend, state, events) {}
    // Both are stopped while every member still exists, so neither can report into a Host that is
    // half destroyed.
    ~Host() {
        listener.stop();
        monitor.stop();
    }

    // The order of these members matters: each is built from ones above it, and destruction runs
    // in reverse, so the listener and the monitor go before the state, events and backend they
    // refer to.
    platform::VhidBackend sockets;
    testing::ObservedBackend backend{sockets};
    HidDevice device{backend};
    ConnectionState state;
    CommandProtocol protocol{device, state};
    RecordingEvents events;
    RecordingPrompt prompt;
    ConnectionMonitor monitor;
    NotificationListener listener;
};

// Unplugs the keyboard and waits until the monitor has reported it: a later
// event that shows that nothing but `before` came first.
void expectOnlyTheUnplugFollows(SimProcess& sim, Host& host, std::vector<std::string> before) {
    // A failed ASSERT in this helper returns from the helper only; the calling test goes on.
    ASSERT_EQ(sim.command("unplug").rfind("ok", 0), 0u);
    ASSERT_TRUE(host.events.waitFor("icon 128"));
    // One unplug reports exactly these four entries in this order. The whole log is compared, so
    // an extra or repeated entry ahead of them fails the test too.
    for (const char* entry : {"lost", "forget", "hide", "icon 128"}) {
        before.emplace_back(entry);
    }
    EXPECT_EQ(host.events.log(), before);
}

TEST(SimProcess, KeyboardPresentAtNormalStart) {
    SimProcess sim({});
    ASSERT_TRUE(sim.ready());
    Host host(sim.folder());
    host.monitor.start();
    ASSERT_TRUE(host.events.waitFor("open"));
    // The capacity is derived from byte 11 of the device info in units of 128 bytes: a byte of 32
    // would mean 4096. at() throws if the dump came back empty, instead of reading past its end.
    EXPECT_EQ(host.state.macroCapacity.load(), sim.dump("deviceinfo").at(11) * 128u);
    const auto matrix = host.state.defaultMatrix();
    const auto expected = sim.dump("defaultmatrix");
    // Needed before the comparison: a failed dump is an empty vector, and std::equal over an empty
    // range is true.
    ASSERT_EQ(expected.size(), 378u);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), matrix.begin()));
    // Nothing more follows the start: the next thing the monitor reports is the unplug.
    expectOnlyTheUnplugFollows(sim, host, {"sync", "icon 141", "open"});
}

TEST(SimProcess, AbsentThenPluggedIn) {
    SimProcess sim({"--unplugged"});
    ASSERT_TRUE(sim.ready());
    Host host(sim.folder());
    host.monitor.start();
    // The probe and two scans have found nothing, and reported nothing.
    ASSERT_TRUE(host.backend.waitForListings(3));
    EXPECT_TRUE(host.events.log().empty());
    ASSERT_EQ(sim.command("replug").rfind("ok", 0), 0u);
    // Taken after the simulator has answered, so the figure leaves out the round trip of the
    // command itself.
    const auto plugged = Clock::now();
    ASSERT_TRUE(host.events.waitFor("icon 141"));
    const auto noticed =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - plugged);
    RecordProperty("noticed_after_ms", static_cast<int>(noticed.count())); // a figure, not a check
    // One sync and no window: the next thing the monitor reports is the unplug.
    expectOnlyTheUnplugFollows(sim, host, {"sync", "icon 141"});
}

TEST(SimProcess, StartedWithStartNeverOpensTheWindow) {
    SimProcess sim({});
    ASSERT_TRUE(sim.ready());
    // With this option set, the log of a start lacks the "open" that follows "icon 141" in
    // KeyboardPresentAtNormalStart.
    Host host(sim.folder(), MonitorOptions{true});
    host.monitor.start();
    ASSERT_TRUE(host.events.waitFor("icon 141"));
    // One sync and no window: the next thing the monitor reports is the unplug.
    expectOnlyTheUnplugFollows(sim, host, {"sync", "icon 141"});
}

TEST(SimProcess, UnplugIsNoticedAndReplugSyncsAgain) {
    SimProcess sim({"--model", "128"});
    ASSERT_TRUE(sim.ready());
    Host host(sim.folder());
    host.monitor.start();
    ASSERT_TRUE(host.events.waitFor("open"));
    // Read without a further wait: the model's sizes have to be in the state by the time "open" is
    // reported.
    EXPECT_EQ(host.state.keyCount.load(), 128u);
    EXPECT_EQ(host.state.matrixLayerBytes.load(), 512u);
    ASSERT_EQ(sim.command("unplug").rfind("ok", 0), 0u);
    ASSERT_TRUE(host.events.waitFor("lost"));
    EXPECT_TRUE(host.events.waitFor("icon 128"));
    EXPECT_EQ(host.state.deviceConnected.load(), 0);
    ASSERT_EQ(sim.command("replug").rfind("ok", 0), 0u);
    // The log still holds the entries of the start, so the replug shows up as the second "sync",
    // not the first.
    ASSERT_TRUE(host.events.waitFor("sync", 2));
    EXPECT_EQ(host.events.count("open"), 1);
    EXPECT_EQ(host.events.count("lost"), 1);
}

TEST(SimProcess, NotificationCodesAreDispatched) {
    SimProcess sim({});
    ASSERT_TRUE(sim.ready());
    Host host(sim.folder());
    host.monitor.start();
    host.listener.start();
    ASSERT_TRUE(host.events.waitFor("open")); // the connection handling is over
    // Once the listener has opened the notification interface (the open reads
    // the hello line, sent after the server registered the connection), every
    // notification reaches it.
    ASSERT_TRUE(host.backend.waitForOpens("&col02", 1));
    ASSERT_EQ(sim.command("notify 0x0401").rfind("ok", 0), 0u);
    ASSERT_TRUE(host.events.waitFor("request lighting"));
    // Drops the entries of the start and of the first notification, so that the comparison below
    // sees only what the next five codes cause.
    host.events.clear();
    for (const char* code : {"0x0402", "0x0403", "0x1802", "0x1811", "0x1810"}) {
        sim.command(std::string("notify ") + code);
    }
    // Five codes leave four entries, so one of them reports nothing. "icon 141" is the last entry
    // expected, which makes it the one to wait for before the log is compared.
    ASSERT_TRUE(host.events.waitFor("icon 141"));
    EXPECT_EQ(host.events.log(), (std::vector<std::string>{"request locked", "request everything",
                                                           "icon 142", "icon 141"}));
}

// A link without monitor or listener: it opens the first listed path itself, so the test's own
// protocol calls are the only ones made on the device. A constructor cannot report failure to the
// test, so each test first asserts that deviceConnected is 1.
struct DirectLink {
    explicit DirectLink(const std::filesystem::path& folder) : sockets(folder) {
        const auto paths = backend.enumeratePaths();
        if (paths && !paths->empty() && device.open(paths->front())) {
            state.deviceConnected = 1;
        }
    }
    platform::VhidBackend sockets;
    testing::ObservedBackend backend{sockets};
    HidDevice device{backend};
    ConnectionState state;
    CommandProtocol protocol{device, state};
};

TEST(SimProcess, LateReplyIsNeverTakenForTheNextRequest) {
    SimProcess sim({});
    ASSERT_TRUE(sim.ready());
    DirectLink link(sim.folder());
    ASSERT_EQ(link.state.deviceConnected.load(), 1);
    // The expected bytes are fetched before the delay is armed, and over the simulator's pipe
    // rather than the device link under test.
    const auto info = sim.dump("deviceinfo");
    const auto matrix = sim.dump("keymatrix");
    ASSERT_EQ(sim.command("delay-frame 3 1 350").rfind("ok", 0), 0u);
    std::array<std::uint8_t, kDeviceInfoBytes> block{};
    ASSERT_EQ(link.protocol.readDeviceInfo(block), STATUS_OK);
    EXPECT_TRUE(std::equal(block.begin(), block.end(), info.begin()));
    // Each layer is compared with its own 378 bytes of the full dump; layer 2 covers bytes 756 to
    // 1133. A reply left over from an earlier request and taken for the current one would put the
    // wrong bytes here.
    for (int layer = 0; layer < 3; ++layer) {
        std::vector<std::uint8_t> bytes(378);
        ASSERT_EQ(link.protocol.readKeyMatrix(bytes, layer), STATUS_OK);
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), matrix.begin() + layer * 378))
            << "layer " << layer;
    }
}

TEST(SimProcess, SilentKeyboardGetsFourAttemptsAndFailureStatusStopsAWrite) {
    SimProcess sim({});
    ASSERT_TRUE(sim.ready());
    DirectLink link(sim.folder());
    ASSERT_EQ(link.state.deviceConnected.load(), 1);
    // Sets the count back, so that the total checked at the end covers this test's frames alone.
    sim.command("clear-traffic");
    sim.command("silent on");
    EXPECT_EQ(link.protocol.beginTransfer(), STATUS_NOT_DONE);
    sim.command("silent off");
    sim.command("fail 8 3 0xFE");
    std::vector<std::uint8_t> layer(378, 7);
    // The status the simulator was told to answer with comes back as the result of the whole
    // write. A write that carried on after the refused chunk would also push the traffic count
    // above 10.
    EXPECT_EQ(link.protocol.writeKeyMatrix(layer, 0), STATUS_DEVICE_FE);
    const std::string traffic = sim.command("traffic");
    EXPECT_EQ(traffic, "ok 10"); // 4 silent attempts; 3 chunks in and 3 replies out
}

TEST(SimProcess, UnplugInTheMiddleOfATransferFailsItPromptly) {
    SimProcess sim({"--reply-delay", "30"});
    ASSERT_TRUE(sim.ready());
    DirectLink link(sim.folder());
    ASSERT_EQ(link.state.deviceConnected.load(), 1);
    // Only the unplug may end a wait for a reply: a wait that runs out fails the test.
    link.backend.holdTimeouts();
    // Written by the transfer thread and read here only after join(), so it needs no lock or
    // atomic.
    int status = STATUS_OK;
    std::thread transfer([&] {
        std::vector<std::uint8_t> macro(4096); // 74 chunks of 30 ms: over two seconds
        status = link.protocol.readMacroMemory(macro);
    });
    // EXPECT and not ASSERT: returning while the thread is still joinable would end the program
    // through std::terminate. The answer to the unplug is kept and checked after join() for the
    // same reason.
    EXPECT_TRUE(link.backend.waitForReadsBegun(3)); // in the middle of the transfer
    const std::string unplugged = sim.command("unplug");
    transfer.join();
    ASSERT_EQ(unplugged.rfind("ok", 0), 0u);
    EXPECT_NE(status, STATUS_OK);
    EXPECT_EQ(link.backend.waitsTimedOut(), 0u);
    // A complete transfer takes 74 successful reads. Fewer of them show that the unplug cut it
    // short and did not merely arrive after its end.
    EXPECT_LT(
        link.backend.count(testing::ObservedBackend::Transfer::Kind::Read, TransferResult::Ok),
        74u);
}

TEST(SimProcess, TwoThreadsNeverReceiveEachOthersReplies) {
    SimProcess sim({});
    ASSERT_TRUE(sim.ready());
    DirectLink link(sim.folder());
    ASSERT_EQ(link.state.deviceConnected.load(), 1);
    std::vector<std::uint8_t> macro(4096);
    for (std::size_t i = 0; i < macro.size(); ++i) {
        // 13 is odd, so the values repeat only after 256 bytes (1, 14, 27 and so on; i = 20 gives
        // 261, stored as 5). Chunks that end up in the wrong place therefore show as a mismatch.
        macro[i] = static_cast<std::uint8_t>(i * 13 + 1);
    }
    ASSERT_EQ(link.protocol.writeMacroMemory(macro), STATUS_OK);
    const auto info = sim.dump("deviceinfo");
    const auto lighting = sim.dump("lighting");
    // The threads count their failures instead of asserting, since an ASSERT inside a lambda would
    // leave only that lambda. Both threads add to both counters, hence the atomics.
    std::atomic<int> failures{0};
    std::atomic<int> mismatches{0};
    // Five long transfers run here against 300 short requests on the other thread, so that
    // requests from both sides meet on the one device.
    std::thread macroReader([&] {
        for (int i = 0; i < 5; ++i) {
            std::vector<std::uint8_t> out(macro.size());
            if (link.protocol.readMacroMemory(out) != STATUS_OK) {
                ++failures;
            } else if (out != macro) {
                ++mismatches;
            }
        }
    });
    std::thread smallReader([&] {
        for (int i = 0; i < 150; ++i) {
            std::array<std::uint8_t, kDeviceInfoBytes> block{};
            if (link.protocol.readDeviceInfo(block) != STATUS_OK) {
                ++failures;
            } else if (!std::equal(block.begin(), block.end(), info.begin())) {
                ++mismatches;
            }
            std::array<std::uint8_t, kPayloadBytes> params{};
            if (link.protocol.readParameters(params, 56, 32) != STATUS_OK) {
                // The 32 bytes read are bytes 32 to 63 of the lighting area. The dump was taken
                // before the threads started and neither of them writes, so it stays valid
                // throughout.
                ++failures;
            } else if (!std::equal(params.begin(), params.begin() + 32, lighting.begin() + 32)) {
                ++mismatches;
            }
        }
    });
    macroReader.join();
    smallReader.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(mismatches.load(), 0);
}

} // namespace
} // namespace qv71t::device
