// The hidraw backend (libudev enumeration, udev properties, descriptor ioctls,
// node reads and writes, the udev monitor) against an emulated device tree.
#include "device/connection_monitor.h"
#include "device/notification_listener.h"
#include "model/profile_sync.h"
#include "platform/hid/hidraw_backend.h"
#include "platform/hid/hidraw_nodes.h"
#include "platform/hid/vhid_backend.h"
#include "sim/sim_keyboard.h"
#include "sim/vhid_server.h"
#include "tests/device/recording_events.h"
#include "tests/hidraw/emulated_keyboard_tree.h"
#include "tests/support/temp_folder.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <future>
#include <gtest/gtest.h>
#include <iterator>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace qv71t {
namespace {

using device::InterfaceAccess;
using device::TransferResult;
using platform::HidrawBackend;
using testing::EmulatedKeyboardTree;

std::string lookUp(std::string_view key) {
    return std::string(key);
}

// Each test's folders carry this file's prefix.
struct TempFolder : ::qv71t::testing::TempFolder {
    TempFolder() : ::qv71t::testing::TempFolder("qv71t-hidraw") {}
};

// The host side of the configurator over one backend: the connection monitor
// finds and opens the keyboard, the profile operations use it.
struct Host {
    explicit Host(device::HidBackend& backend, const std::filesystem::path& dataFolder)
        : device(backend), protocol(device, state),
          monitor(backend, device, protocol, state, events, prompt, lookUp),
          sync(protocol, prompt, lookUp, view, dataFolder) {}

    device::HidDevice device;
    device::ConnectionState state;
    device::CommandProtocol protocol;
    device::testing::RecordingEvents events;
    device::testing::RecordingPrompt prompt;
    device::ConnectionMonitor monitor;
    model::ProfileView view;
    model::ProfileSync sync;
};

std::vector<std::uint8_t> fileBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs `work` on a thread without the capabilities that let root open any
// file, so that file permissions apply as they do to a user.
template <typename Work> auto asUnprivileged(Work work) {
    return std::async(std::launch::async,
                      [&] {
                          __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
                          __user_cap_data_struct caps[2]{};
                          if (::syscall(SYS_capget, &header, caps) == 0) {
                              const unsigned dropped =
                                  (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);
                              caps[0].effective &= ~dropped;
                              // Capabilities belong to the thread: the rest of the test keeps them.
                              EXPECT_EQ(::syscall(SYS_capset, &header, caps), 0);
                          }
                          return work();
                      })
        .get();
}

class HidrawBackendTest : public ::testing::TestWithParam<sim::SimModel> {
protected:
    sim::SimOptions options() const {
        sim::SimOptions o;
        o.model = GetParam();
        return o;
    }
    std::string markers() const {
        return GetParam() == sim::SimModel::Keys126 ? "vid_0c45&pid_7903" : "vid_320f&pid_505b";
    }
};

INSTANTIATE_TEST_SUITE_P(BothIdPairs, HidrawBackendTest,
                         ::testing::Values(sim::SimModel::Keys126, sim::SimModel::Keys128),
                         [](const auto& model) {
                             return model.param == sim::SimModel::Keys126 ? "Keys126" : "Keys128";
                         });

TEST_P(HidrawBackendTest, EveryNodeGetsItsMarkersAndTheMonitorPicksTheCommandCollection) {
    sim::SimKeyboard keyboard(options());
    EmulatedKeyboardTree tree(keyboard);
    HidrawBackend backend;
    const auto paths = backend.enumeratePaths();
    ASSERT_TRUE(paths.has_value());
    // One path per node, one per collection where a node has several; the
    // interface number comes from the USB interface.
    EXPECT_EQ(*paths, (std::vector<std::string>{
                          "hid#" + markers() + "&mi_00#/dev/hidraw0",
                          "hid#" + markers() + "&mi_01&col01#/dev/hidraw1",
                          "hid#" + markers() + "&mi_01&col02#/dev/hidraw1",
                          "hid#vid_320f&pid_7903&mi_01#/dev/hidraw2",
                      }));

    TempFolder data;
    Host host(backend, data.path());
    ASSERT_TRUE(host.monitor.scan());
    EXPECT_EQ(host.monitor.connectedPath(), "hid#" + markers() + "&mi_01&col01#/dev/hidraw1");
    EXPECT_EQ(host.state.deviceConnected.load(), 1);
    EXPECT_EQ(host.state.keyCount.load(), static_cast<std::uint32_t>(keyboard.keyCount()));
    EXPECT_EQ(host.state.matrixLayerBytes.load(),
              static_cast<std::uint32_t>(keyboard.matrixLayerBytes()));
    EXPECT_EQ(host.device.usagePage(), 0xFF1C);
    EXPECT_EQ(host.device.usage(), 0x92);
    EXPECT_EQ(host.device.interfaceNumber(), 1u);
    EXPECT_EQ(host.device.collectionNumber(), 1u);
    // The release number comes from the USB device above the node.
    EXPECT_EQ(host.device.version(), keyboard.version());
    // The connection read the factory key matrix through the node.
    const auto matrix = host.state.defaultMatrix();
    const auto factory = keyboard.defaultMatrix();
    EXPECT_TRUE(std::equal(factory.begin(), factory.end(), matrix.begin()));
    EXPECT_TRUE(backend.isPresent(host.monitor.connectedPath()));
    EXPECT_FALSE(backend.isPresent("hid#" + markers() + "&mi_01&col01#/dev/hidraw7"));
    // The node number now names another device: not ours any more.
    EXPECT_FALSE(backend.isPresent("hid#" + markers() + "&mi_01#/dev/hidraw2"));
}

TEST_P(HidrawBackendTest, TheNodeListShowsEachNodeWithItsIdsInterfaceAndAccess) {
    sim::SimKeyboard keyboard(options());
    EmulatedKeyboardTree tree(keyboard);
    ASSERT_EQ(::chmod("/dev/hidraw0", 0), 0);
    const auto nodes = asUnprivileged([] { return platform::listHidrawNodes(); });
    ASSERT_EQ(nodes.size(), 3u);
    const std::uint16_t vendor = keyboard.vendorId();
    const std::uint16_t product = keyboard.productId();
    const platform::HidrawNode expected[] = {
        {"/dev/hidraw0", vendor, product, 0u, InterfaceAccess::Denied, true},
        {"/dev/hidraw1", vendor, product, 1u, InterfaceAccess::Granted, false},
        {"/dev/hidraw2", 0x320F, 0x7903, 1u, InterfaceAccess::Granted, false},
    };
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        EXPECT_EQ(nodes[i].node, expected[i].node);
        EXPECT_EQ(nodes[i].vendorId, expected[i].vendorId) << nodes[i].node;
        EXPECT_EQ(nodes[i].productId, expected[i].productId) << nodes[i].node;
        EXPECT_EQ(nodes[i].interfaceNumber, expected[i].interfaceNumber) << nodes[i].node;
        EXPECT_EQ(nodes[i].access, expected[i].access) << nodes[i].node;
        EXPECT_EQ(nodes[i].bootKeyboard, expected[i].bootKeyboard) << nodes[i].node;
    }
}

TEST_P(HidrawBackendTest, NotificationsArriveThroughTheConsumerCollection) {
    sim::SimKeyboard keyboard(options());
    EmulatedKeyboardTree tree(keyboard);
    HidrawBackend backend;
    device::ConnectionState state;
    device::testing::RecordingEvents events;
    device::NotificationListener listener(backend, state, events);
    listener.start();
    // Until the listener waits for a report on the node, a notification would
    // have nobody to go to; from then on, one is enough.
    tree.waitUntilReading(EmulatedKeyboardTree::commandNode());
    keyboard.sendNotification(0x0401);
    const bool arrived = events.waitFor("request lighting");
    listener.stop();
    EXPECT_TRUE(arrived);
    EXPECT_EQ(events.count("request lighting"), 1);
}

TEST_P(HidrawBackendTest, ABackupThroughHidrawEqualsTheSameBackupThroughVirtualHid) {
    sim::SimKeyboard keyboard(options());
    // Something besides the factory state: a remapped layer and macro bytes.
    std::vector<std::uint8_t> layer = keyboard.keyMatrixLayer(1);
    std::reverse(layer.begin(), layer.end());
    ASSERT_TRUE(keyboard.writeMemory(sim::MemoryArea::KeyMatrix,
                                     static_cast<std::size_t>(keyboard.matrixLayerBytes()), layer));
    std::vector<std::uint8_t> macros(300);
    for (std::size_t i = 0; i < macros.size(); ++i) {
        macros[i] = static_cast<std::uint8_t>(i * 7 + 1);
    }
    ASSERT_TRUE(keyboard.writeMemory(sim::MemoryArea::MacroMemory, 0, macros));

    EmulatedKeyboardTree tree(keyboard);
    TempFolder sockets;
    sim::VhidServer server(keyboard, sockets.path(), "kbd");
    std::string error;
    ASSERT_TRUE(server.start(&error)) << error;

    TempFolder work;
    HidrawBackend hidraw;
    platform::VhidBackend vhid(sockets.path());
    Host overHidraw(hidraw, work.path() / "hidraw");
    Host overVhid(vhid, work.path() / "vhid");
    ASSERT_TRUE(overHidraw.monitor.scan());
    ASSERT_TRUE(overVhid.monitor.scan());
    ASSERT_EQ(overHidraw.state.deviceConnected.load(), 1);
    ASSERT_EQ(overVhid.state.deviceConnected.load(), 1);

    ASSERT_TRUE(overHidraw.sync.backupKeyboardToFile(work.path() / "hidraw.kbp", &error)) << error;
    ASSERT_TRUE(overVhid.sync.backupKeyboardToFile(work.path() / "vhid.kbp", &error)) << error;
    const auto viaHidraw = fileBytes(work.path() / "hidraw.kbp");
    EXPECT_GT(viaHidraw.size(), layer.size() + macros.size());
    EXPECT_EQ(viaHidraw, fileBytes(work.path() / "vhid.kbp"));
}

TEST_P(HidrawBackendTest, RemovalFailsAWaitingReadAtOnceAndEveryTransferAfterIt) {
    sim::SimKeyboard keyboard(options());
    EmulatedKeyboardTree tree(keyboard);
    HidrawBackend backend;
    device::HidDevice device(backend);
    ASSERT_TRUE(device.open("hid#" + markers() + "&mi_01&col01#/dev/hidraw1"));
    // A command the keyboard never answers: the read waits without limit, so
    // only the removal can end it.
    keyboard.setSilent(true);
    std::array<std::uint8_t, 64> frame{};
    frame[0] = 0x04;
    ASSERT_EQ(device.writeReport(frame, 1000), TransferResult::Ok);
    auto reading = std::async(std::launch::async, [&] {
        std::array<std::uint8_t, 64> reply{};
        std::size_t received = 0;
        return device.readReport(reply, received, -1);
    });
    tree.waitUntilReading(EmulatedKeyboardTree::commandNode());
    tree.unplug();
    EXPECT_EQ(reading.get(), TransferResult::Gone);
    EXPECT_EQ(device.writeReport(frame, 1000), TransferResult::Gone);
    EXPECT_FALSE(backend.isPresent("hid#" + markers() + "&mi_01&col01#/dev/hidraw1"));
    const auto paths = backend.enumeratePaths();
    ASSERT_TRUE(paths.has_value());
    EXPECT_EQ(*paths, std::vector<std::string>{"hid#vid_320f&pid_7903&mi_01#/dev/hidraw2"});
}

TEST_P(HidrawBackendTest, AReadOfASilentKeyboardEndsAtItsTimeout) {
    sim::SimKeyboard keyboard(options());
    EmulatedKeyboardTree tree(keyboard);
    HidrawBackend backend;
    const auto connection =
        backend.open("hid#" + markers() + "&mi_01&col01#/dev/hidraw1", device::OpenMode{});
    ASSERT_NE(connection, nullptr);
    // The node says "ready" while no report is there for us; the read must
    // still end when its time is up instead of trying again for ever.
    std::array<std::uint8_t, 65> buffer{};
    std::size_t received = 99;
    EXPECT_EQ(connection->read(buffer, received, 50), TransferResult::TimedOut);
    EXPECT_EQ(received, 0u);
    EXPECT_EQ(connection->read(buffer, received, 0), TransferResult::TimedOut);
}

TEST_P(HidrawBackendTest, AnAddEventWakesTheWatcherAndTheKeyboardIsBack) {
    sim::SimKeyboard keyboard(options());
    EmulatedKeyboardTree tree(keyboard);
    HidrawBackend backend;
    tree.unplug();
    const auto watcher = backend.watchChanges();
    ASSERT_NE(watcher, nullptr);
    tree.replug();
    // The bound only keeps a broken build from hanging; the event comes first.
    EXPECT_TRUE(watcher->waitForChange(60000));

    TempFolder data;
    Host host(backend, data.path());
    ASSERT_TRUE(host.monitor.scan());
    EXPECT_EQ(host.monitor.connectedPath(), "hid#" + markers() + "&mi_01&col01#/dev/hidraw1");
    EXPECT_EQ(host.state.deviceConnected.load(), 1);
}

TEST_P(HidrawBackendTest, ARemoveEventWakesTheWatcher) {
    sim::SimKeyboard keyboard(options());
    EmulatedKeyboardTree tree(keyboard);
    HidrawBackend backend;
    const auto watcher = backend.watchChanges();
    ASSERT_NE(watcher, nullptr);
    tree.unplug();
    EXPECT_TRUE(watcher->waitForChange(60000));
    watcher->interrupt();
    EXPECT_FALSE(watcher->waitForChange(60000));
}

TEST_P(HidrawBackendTest, ANodeThisUserMayNotOpenIsReportedAsDeniedNotAsMissing) {
    sim::SimKeyboard keyboard(options());
    EmulatedKeyboardTree tree(keyboard);
    HidrawBackend backend;
    const std::string command = "hid#" + markers() + "&mi_01&col01#/dev/hidraw1";
    EXPECT_EQ(backend.checkAccess(command), InterfaceAccess::Granted);
    ASSERT_EQ(::chmod("/dev/hidraw1", 0), 0);
    struct Seen {
        InterfaceAccess access;
        bool opened;
    };
    const Seen seen = asUnprivileged([&] {
        return Seen{backend.checkAccess(command),
                    backend.open(command, device::OpenMode{}) != nullptr};
    });
    EXPECT_EQ(seen.access, InterfaceAccess::Denied);
    EXPECT_FALSE(seen.opened);
    // Still listed: the keyboard is there, only closed to this user.
    const auto paths = backend.enumeratePaths();
    ASSERT_TRUE(paths.has_value());
    EXPECT_NE(std::find(paths->begin(), paths->end(), command), paths->end());

    tree.unplug();
    EXPECT_EQ(backend.checkAccess(command), InterfaceAccess::Gone);
}

} // namespace
} // namespace qv71t
