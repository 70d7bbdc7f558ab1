// The virtual HID client side against the simulated keyboard's socket server.
#include "device/command_protocol.h"
#include "device/hid_device.h"
#include "platform/hid/hid_backend_factory.h"
#include "platform/hid/hidraw_backend.h"
#include "platform/hid/vhid_backend.h"
#include "sim/sim_keyboard.h"
#include "sim/vhid_server.h"
#include "support/blocked_thread.h"
#include "support/temp_folder.h"
#include "support/wait_until.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

namespace qv71t::device {
namespace {

using platform::VhidBackend;

// Each test's folders carry this file's prefix.
struct TempFolder : ::qv71t::testing::TempFolder {
    TempFolder() : ::qv71t::testing::TempFolder("qv71t-vhid") {}
};

// The server is declared last because it refers to the keyboard and the folder: it is built after
// them and destroyed before them.
struct ServedKeyboard {
    ServedKeyboard() {
        std::string error;
        started = server.start(&error);
        // ASSERT cannot be used in a constructor, as it returns a value-less result from the
        // function; a failed start is therefore recorded with EXPECT and the test goes on.
        EXPECT_TRUE(started) << error;
    }
    TempFolder folder;
    sim::SimKeyboard keyboard;
    sim::VhidServer server{keyboard, folder.path(), "kbd"};
    bool started = false;
};

TEST(VhidBackend, ListsSocketsInFileNameOrderWithTheirMarkers) {
    ServedKeyboard served;
    // An ordinary file in the same folder must not be listed; the size check below would then see
    // three paths.
    std::ofstream(served.folder.path() / "zz-not-an-interface.txt") << "x";
    VhidBackend backend(served.folder.path());
    const auto paths = backend.enumeratePaths();
    ASSERT_TRUE(paths.has_value());
    ASSERT_EQ(paths->size(), 2u);
    // A listed path is the interface's markers, a '#' and then the socket file. socketFileOf gives
    // back that last part.
    EXPECT_EQ((*paths)[0],
              "vhid#vid_0c45&pid_7903&mi_01&col01#" + served.server.commandSocketPath().string());
    EXPECT_EQ((*paths)[1], "vhid#vid_0c45&pid_7903&mi_01&col02#" +
                               served.server.notificationSocketPath().string());
    EXPECT_TRUE(backend.isPresent((*paths)[0]));
    EXPECT_EQ(VhidBackend::socketFileOf((*paths)[1]),
              served.server.notificationSocketPath().string());
}

TEST(VhidBackend, MissingFolderListsNothing) {
    VhidBackend backend("/nonexistent/qv71t-vhid");
    const auto paths = backend.enumeratePaths();
    // A missing folder counts as a successful listing with nothing in it, which is distinct from
    // nullopt.
    ASSERT_TRUE(paths.has_value());
    EXPECT_TRUE(paths->empty());
    EXPECT_FALSE(backend.isPresent("vhid#vid_0c45&pid_7903&mi_01#/nonexistent/qv71t-vhid/a.sock"));
}

TEST(VhidBackend, CommandsRunOverTheSocket) {
    ServedKeyboard served;
    VhidBackend backend(served.folder.path());
    HidDevice device(backend);
    ASSERT_TRUE(device.enumeratePaths());
    const auto path = device.nextPath();
    ASSERT_TRUE(path.has_value());
    ASSERT_TRUE(device.open(*path));
    EXPECT_EQ(device.usagePage(), 0xFF1C);
    EXPECT_EQ(device.reportLength(ReportType::Input), 64u);
    EXPECT_EQ(device.collectionNumber(), 1u);
    ConnectionState state;
    // No monitor runs in this test, so the state is marked connected by hand before the protocol
    // is used.
    state.deviceConnected = 1;
    CommandProtocol protocol(device, state);
    std::array<std::uint8_t, kDeviceInfoBytes> info{};
    ASSERT_EQ(protocol.readDeviceInfo(info), STATUS_OK);
    // Results are compared with the keyboard object in this same process and not read back through
    // the protocol, so a mistake made alike in reading and writing cannot cancel itself out.
    EXPECT_EQ(info, served.keyboard.deviceInfo());
    std::vector<std::uint8_t> layer(378, 0x5A);
    ASSERT_EQ(protocol.writeKeyMatrix(layer, 2), STATUS_OK);
    EXPECT_EQ(served.keyboard.keyMatrixLayer(2), layer);
}

TEST(VhidBackend, UnplugEndsAWaitingReadAndTheFileDisappears) {
    ServedKeyboard served;
    VhidBackend backend(served.folder.path());
    const auto paths = backend.enumeratePaths();
    ASSERT_TRUE(paths && paths->size() == 2);
    auto notification = backend.open((*paths)[1], OpenMode{.write = false});
    ASSERT_NE(notification, nullptr);
    // Starts with a value the test does not expect, so a reader that stored nothing would be
    // noticed.
    TransferResult result = TransferResult::Ok;
    test_support::BlockedThread reading;
    std::thread reader([&] {
        std::array<std::uint8_t, 3> report{};
        std::size_t n = 0;
        // Announced right before the endless read, so that the main thread can wait until this one
        // is blocked and the unplug meets a read already under way.
        reading.enter();
        result = notification->read(report, n, -1);
    });
    EXPECT_TRUE(reading.waitUntilBlocked());
    served.keyboard.unplug();
    reader.join();
    EXPECT_EQ(result, TransferResult::Gone);
    EXPECT_FALSE(backend.isPresent((*paths)[0]));
    // The listing itself still succeeds after the unplug; it is only empty.
    EXPECT_EQ(backend.enumeratePaths()->size(), 0u);
    served.keyboard.replug();
    // Polled, so the test does not depend on the socket file being back at the moment replug()
    // returns.
    EXPECT_TRUE(test_support::waitUntil([&] { return backend.isPresent((*paths)[0]); }));
}

TEST(VhidBackend, NotificationsArriveAndCancelEndsAnEndlessRead) {
    ServedKeyboard served;
    VhidBackend backend(served.folder.path());
    const auto paths = backend.enumeratePaths();
    ASSERT_TRUE(paths && paths->size() == 2);
    auto notification = backend.open((*paths)[1], OpenMode{.write = false});
    ASSERT_NE(notification, nullptr);
    // The server registers the connection a moment after the hello line;
    // a notification sent before that would reach nobody.
    ASSERT_TRUE(test_support::waitUntil([&] { return served.server.connectionCount() == 1; }));
    served.keyboard.sendNotification(0x0403);
    std::array<std::uint8_t, 3> report{};
    std::size_t n = 0;
    ASSERT_EQ(notification->read(report, n, 30000), TransferResult::Ok);
    EXPECT_EQ(n, 3u);
    // The code travels low byte first behind a leading 0x03: 0x0403 arrives as 03, then 03 and 04.
    EXPECT_EQ(report, (std::array<std::uint8_t, 3>{0x03, 0x03, 0x04}));
    test_support::BlockedThread reading;
    // The main thread will sit in the read without a timeout, so the cancel has to come from
    // another thread, and only once that read is blocked.
    std::thread canceller([&] {
        EXPECT_TRUE(reading.waitUntilBlocked());
        notification->cancel();
    });
    // Leftover input would let the next read return Ok at once instead of waiting for the cancel.
    notification->discardPendingInput();
    reading.enter();
    EXPECT_EQ(notification->read(report, n, -1), TransferResult::Cancelled);
    canceller.join();
}

TEST(VhidBackend, WatcherWakesOnArrivalAndOnInterrupt) {
    TempFolder folder;
    sim::SimKeyboard keyboard;
    VhidBackend backend(folder.path());
    // Created before the server starts, so that the arrival of its sockets falls within the time
    // being watched.
    auto watcher = backend.watchChanges();
    ASSERT_NE(watcher, nullptr);
    // A timeout of 0 only polls: nothing has appeared in the folder yet.
    EXPECT_FALSE(watcher->waitForChange(0));
    sim::VhidServer server(keyboard, folder.path(), "kbd");
    ASSERT_TRUE(server.start());
    EXPECT_TRUE(watcher->waitForChange(30000));
    // Endless waits: only the interrupt can end the loop.
    test_support::BlockedThread waiting;
    std::thread interrupter([&] {
        EXPECT_TRUE(waiting.waitUntilBlocked());
        watcher->interrupt();
    });
    waiting.enter();
    // Starting the server can cause more than one change, and each may end a wait with true.
    // Looping until false uses them up, so the loop ends on the interrupt alone.
    while (watcher->waitForChange(-1)) {
        // drain the remaining events of the start
    }
    interrupter.join();
    EXPECT_FALSE(watcher->waitForChange(-1)); // stays interrupted
}

TEST(HidBackendFactory, PicksVirtualHidWhenTheFolderIsGiven) {
    auto explicitFolder = platform::makeHidBackend(std::filesystem::path("/tmp/some-folder"));
    ASSERT_NE(dynamic_cast<VhidBackend*>(explicitFolder.get()), nullptr);
    ::setenv(platform::kVhidDirVariable, "/tmp/other-folder", 1);
    auto fromEnvironment = platform::makeHidBackend();
    ASSERT_NE(dynamic_cast<VhidBackend*>(fromEnvironment.get()), nullptr);
    // The cast can be dereferenced because the ASSERT above has already ruled out null.
    EXPECT_EQ(dynamic_cast<VhidBackend*>(fromEnvironment.get())->folder(), "/tmp/other-folder");
    ::unsetenv(platform::kVhidDirVariable);
    // With no folder argument and the variable removed again, the choice falls to the hidraw
    // backend.
    auto system = platform::makeHidBackend();
    EXPECT_NE(dynamic_cast<platform::HidrawBackend*>(system.get()), nullptr);
}

TEST(HidrawBackend, ListsThisMachinesNodesWithMarkers) {
    platform::HidrawBackend backend;
    const auto paths = backend.enumeratePaths();
    ASSERT_TRUE(paths.has_value()); // udev works here; a machine without HID nodes lists none
    // The nodes differ from machine to machine, so only the form of each path is checked. With no
    // nodes the loop body never runs and the test still passes.
    for (const std::string& path : *paths) {
        EXPECT_EQ(path.rfind("hid#vid_", 0), 0u) << path;
        EXPECT_NE(path.find("&pid_"), std::string::npos) << path;
        EXPECT_EQ(platform::HidrawBackend::nodeOf(path).rfind("/dev/", 0), 0u) << path;
    }
    // Gives the part after the last '#', here from a made-up path that was never listed.
    EXPECT_EQ(platform::HidrawBackend::nodeOf("hid#vid_0c45&pid_7903&mi_01&col02#/dev/hidraw3"),
              "/dev/hidraw3");
    EXPECT_FALSE(backend.isPresent("hid#vid_0c45&pid_7903&mi_01#/dev/hidraw-none"));
    // Opening a node that does not exist yields a null connection, not an exception.
    EXPECT_EQ(backend.open("hid#vid_0c45&pid_7903&mi_01#/dev/hidraw-none", OpenMode{}), nullptr);
}

} // namespace
} // namespace qv71t::device
