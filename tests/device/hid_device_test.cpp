/*
 * Tests the reading and writing of the id markers in device paths, then drives HidDevice against
 * the scripted FakeHidBackend. A test adds interfaces to the backend, lets the device list or open
 * them, and looks at the result through the device and through the backend's last connection,
 * which records transfers and accepts pushed reports. The backend is declared before the device in
 * each test because the device works on it by reference and must be destroyed first.
 */
#include "descriptors.h"
#include "device/command_protocol.h"
#include "device/hid_device.h"
#include "device/hid_path.h"
#include "fake_hid_backend.h"

#include <gtest/gtest.h>
#include <thread>

namespace qv71t::device {
namespace {

using testing::Bytes;
using testing::FakeHidBackend;
using testing::FakeInterface;
using testing::kCommandDescriptor;
using testing::kNotificationDescriptor;

// The responder is left empty, so a write to this interface succeeds without queuing a reply;
// tests that need input push it themselves.
FakeInterface commandInterface(std::string path) {
    return FakeInterface{
        std::move(path), HidInterfaceInfo{0x0C45, 0x7903, 0x0105, kCommandDescriptor}, {}};
}

TEST(HidPath, MarkersAreReadCaseInsensitivelyAndEndAtANonHexCharacter) {
    struct Case {
        const char* path;
        const char* marker;
        std::optional<std::uint32_t> expected;
    };
    // A number runs from the marker to the first non-hex character, so "&mi_01&col02" gives 1 and
    // stops at the '&'. A missing marker, a marker with no digits after it and nine digits, which
    // don't fit in 32 bits, all give nullopt rather than 0 or a cut-off number.
    const Case cases[] = {
        {"hid#vid_0c45&pid_7903&mi_01&col02#/dev/hidraw3", "&mi_", 1},
        {"hid#vid_0c45&pid_7903&mi_01&col02#/dev/hidraw3", "&col", 2},
        {"HID#VID_320F&PID_505B&MI_0A&COL1F#x", "&mi_", 0x0A},
        {"HID#VID_320F&PID_505B&MI_0A&COL1F#x", "&col", 0x1F},
        {"HID#VID_320F&PID_505B&MI_0A&COL1F#x", "vid_", 0x320F},
        {"hid#vid_0c45&pid_7903#/dev/hidraw3", "&mi_", std::nullopt},
        {"hid#vid_0c45&pid_7903#/dev/hidraw3", "&col", std::nullopt},
        {"hid#vid_&pid_7903", "vid_", std::nullopt},
        {"hid#vid_123456789&pid_7903", "vid_", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hexNumberAfter(c.path, c.marker), c.expected) << c.path << " " << c.marker;
    }
}

TEST(HidPath, MarkersAreWrittenInOneFormThatReadsBack) {
    struct Case {
        InterfaceMarkers markers;
        const char* expected;
    };
    // Vendor and product ids are padded to four digits, interface and collection to two. These are
    // minimum widths: 0x1FF is written as 1ff, not shortened. An absent number leaves its marker
    // out altogether.
    const Case cases[] = {
        {{0x0C45, 0x7903, 1, 2}, "vid_0c45&pid_7903&mi_01&col02"},
        {{0x320F, 0x505B, 0x0A, std::nullopt}, "vid_320f&pid_505b&mi_0a"},
        {{0x0001, 0x0002, std::nullopt, std::nullopt}, "vid_0001&pid_0002"},
        {{0xFFFF, 0xFFFF, 0x1FF, 0x100}, "vid_ffff&pid_ffff&mi_1ff&col100"},
    };
    for (const Case& c : cases) {
        const std::string text = formatInterfaceMarkers(c.markers);
        EXPECT_EQ(text, c.expected);
        EXPECT_EQ(hexNumberAfter(text, kVendorMarker), c.markers.vendorId) << text;
        EXPECT_EQ(hexNumberAfter(text, kProductMarker), c.markers.productId) << text;
        // Both sides are optional, so an interface number that was not written must read back as
        // nullopt, not as 0.
        EXPECT_EQ(hexNumberAfter(text, kInterfaceMarker), c.markers.interfaceNumber) << text;
        EXPECT_EQ(hexNumberAfter(text, kCollectionMarker), c.markers.collection) << text;
    }
    EXPECT_EQ(hexDigits(0, 2), "00");
    EXPECT_EQ(hexDigits(0xABCDE, 2), "abcde");
    EXPECT_EQ(hexNumberAt("0105"), 0x105u);
    EXPECT_EQ(hexNumberAt("1f\n"), 0x1Fu);
    EXPECT_EQ(hexNumberAt("x1"), std::nullopt);
    EXPECT_EQ(hexNumberAt(""), std::nullopt);
}

TEST(HidDevice, NoInterfacesGivesAnEmptyListAndNoNextPath) {
    FakeHidBackend backend;
    HidDevice device(backend);
    EXPECT_TRUE(device.enumeratePaths());
    EXPECT_EQ(device.pathCount(), 0u);
    EXPECT_FALSE(device.nextPath().has_value());
}

TEST(HidDevice, ManyInterfacesAreListedOnceInOrder) {
    FakeHidBackend backend;
    for (int i = 0; i < 20; ++i) {
        backend.add(commandInterface("hid#vid_0c45&pid_7903&mi_01#" + std::to_string(i)));
    }
    HidDevice device(backend);
    ASSERT_TRUE(device.enumeratePaths());
    for (int i = 0; i < 20; ++i) {
        // Each call hands out one path and moves on. After the last one nextPath returns nullopt
        // and doesn't start again from the top.
        EXPECT_EQ(device.nextPath(), "hid#vid_0c45&pid_7903&mi_01#" + std::to_string(i));
    }
    EXPECT_FALSE(device.nextPath().has_value());
    device.freePaths();
    EXPECT_FALSE(device.nextPath().has_value());
}

TEST(HidDevice, FailedEnumerationLeavesAnEmptyList) {
    FakeHidBackend backend;
    backend.add(commandInterface("hid#vid_0c45&pid_7903#a"));
    HidDevice device(backend);
    // The first listing has to succeed so that the device holds a path; the failed one must then
    // drop it instead of leaving stale entries to be opened.
    ASSERT_TRUE(device.enumeratePaths());
    backend.setEnumerationFails(true);
    EXPECT_FALSE(device.enumeratePaths());
    EXPECT_FALSE(device.nextPath().has_value());
}

TEST(HidDevice, OpenReadsIdentityCapabilitiesAndPathNumbers) {
    FakeHidBackend backend;
    backend.add(commandInterface("HID#VID_0C45&PID_7903&MI_02&COL03#a"));
    HidDevice device(backend);
    // The path names collection 3 although the descriptor has just one. Opening still works, and
    // the usage values checked below come from that single collection, while collectionNumber
    // keeps the 3 from the path.
    ASSERT_TRUE(device.open("HID#VID_0C45&PID_7903&MI_02&COL03#a"));
    EXPECT_TRUE(device.isOpen());
    EXPECT_EQ(device.vendorId(), 0x0C45);
    EXPECT_EQ(device.productId(), 0x7903);
    EXPECT_EQ(device.version(), 0x0105);
    EXPECT_EQ(device.usagePage(), 0xFF1C);
    EXPECT_EQ(device.usage(), 0x92);
    EXPECT_EQ(device.reportLength(ReportType::Input), 64u);
    EXPECT_EQ(device.reportLength(ReportType::Output), 64u);
    EXPECT_EQ(device.interfaceNumber(), 2u);
    EXPECT_EQ(device.collectionNumber(), 3u);
    EXPECT_EQ(device.dataItems(ReportType::Input).size(), 1u);
    device.close();
    EXPECT_FALSE(device.isOpen());
    // Closing also clears what was read from the descriptor, so a closed device can't show the
    // previous one's usage page or items.
    EXPECT_EQ(device.usagePage(), 0);
    EXPECT_TRUE(device.dataItems(ReportType::Input).empty());
}

TEST(HidDevice, FailedReopenLeavesTheDeviceClosedAndTheOldConnectionCancelled) {
    FakeHidBackend backend;
    backend.add(commandInterface("hid#vid_0c45&pid_7903#a"));
    backend.add(FakeInterface{
        "hid#vid_0c45&pid_7903#broken", HidInterfaceInfo{0x0C45, 0x7903, 1, {0xA1, 0x01}}, {}});
    HidDevice device(backend);
    ASSERT_TRUE(device.open("hid#vid_0c45&pid_7903#a"));
    // Taken before the next open, because lastConnection would then return the connection to the
    // broken interface. The backend keeps its connections alive, so this one can still be examined
    // after the device has let it go.
    const auto first = backend.lastConnection();
    EXPECT_FALSE(device.open("hid#vid_0c45&pid_7903#broken")); // unclosed collection
    EXPECT_FALSE(device.isOpen());
    Report buffer{};
    std::size_t n = 0;
    // With a timeout of 0 a connection that had not been cancelled would answer TimedOut, so
    // Cancelled proves that reopening ended the old connection.
    EXPECT_EQ(first->read(buffer, n, 0), TransferResult::Cancelled);
    EXPECT_FALSE(device.open("hid#vid_0c45&pid_7903#missing"));
    EXPECT_FALSE(device.isOpen());
}

TEST(HidDevice, ReadTimesOutWithZeroBytes) {
    FakeHidBackend backend;
    backend.add(commandInterface("hid#vid_0c45&pid_7903#a"));
    HidDevice device(backend);
    ASSERT_TRUE(device.open("hid#vid_0c45&pid_7903#a"));
    Report buffer{};
    // Starts at a non-zero value to show that read sets the count to 0 itself when it times out.
    std::size_t n = 99;
    EXPECT_FALSE(device.read(buffer, &n, 300));
    EXPECT_EQ(n, 0u);
    // The connection was asked to wait the whole 300 ms, and that wait ran out.
    const auto transfers = backend.lastConnection()->transfers();
    // A single transfer means the wait was passed on in one piece, not split into shorter polls.
    ASSERT_EQ(transfers.size(), 1u);
    EXPECT_EQ(transfers[0].timeoutMs, 300);
    EXPECT_EQ(transfers[0].result, TransferResult::TimedOut);
}

TEST(HidDevice, CloseFromAnotherThreadEndsAnEndlessRead) {
    FakeHidBackend backend;
    backend.add(commandInterface("hid#vid_0c45&pid_7903#a"));
    HidDevice device(backend);
    ASSERT_TRUE(device.open("hid#vid_0c45&pid_7903#a"));
    const auto connection = backend.lastConnection();
    std::atomic<bool> returned{false};
    // Starts as true so that the false checked later must come from read. It can be a plain bool
    // because it is looked at only after join, whereas returned is checked while the reader may
    // still be running and has to be atomic.
    bool result = true;
    std::thread reader([&] {
        Report buffer{};
        result = device.read(buffer, nullptr, -1);
        returned = true;
    });
    // Holds the test until the reader is really waiting inside the connection. Without this, close
    // could run before read begins, and the test would no longer cover waking a blocked read.
    ASSERT_TRUE(connection->waitForWaitingReads(1));
    EXPECT_FALSE(returned.load()) << "an endless read waits";
    device.close();
    reader.join();
    EXPECT_FALSE(result);
    const auto transfers = connection->transfers();
    ASSERT_EQ(transfers.size(), 1u);
    EXPECT_EQ(transfers[0].timeoutMs, -1);
    EXPECT_EQ(transfers[0].result, TransferResult::Cancelled);
}

TEST(HidDevice, ReadSkipsReportsOfAnotherCollectionOnTheSameNode) {
    Bytes both = kNotificationDescriptor;
    both.insert(both.end(), kCommandDescriptor.begin(), kCommandDescriptor.end());
    FakeHidBackend backend;
    backend.add(FakeInterface{
        "hid#vid_0c45&pid_7903&mi_01&col02#n", HidInterfaceInfo{0x0C45, 0x7903, 1, both}, {}});
    HidDevice device(backend);
    // The col02 in the path selects the second of the two collections, which is why the usage page
    // is the vendor one and not 0x0C.
    ASSERT_TRUE(device.open("hid#vid_0c45&pid_7903&mi_01&col02#n"));
    EXPECT_EQ(device.usagePage(), 0xFF1C);
    Bytes command(64, 0);
    command[0] = 0x04;
    command[7] = 0x55;
    // The report with id 3 belongs to the first collection and is queued ahead of the command
    // report. One read call has to pass over it and return the 64-byte report with id 4.
    backend.lastConnection()->push({Bytes{0x03, 0x01, 0x04}, command});
    Report buffer{};
    std::size_t n = 0;
    ASSERT_TRUE(device.read(buffer, &n, 300));
    EXPECT_EQ(n, 64u);
    EXPECT_EQ(buffer[0], 0x04);
    EXPECT_EQ(buffer[7], 0x55);
}

TEST(HidDevice, UnpackReportFillsButtonItemsOfTheReportsId) {
    FakeHidBackend backend;
    backend.add(FakeInterface{"hid#vid_0c45&pid_7903&mi_02#n",
                              HidInterfaceInfo{0x0C45, 0x7903, 1, kNotificationDescriptor},
                              {}});
    HidDevice device(backend);
    ASSERT_TRUE(device.open("hid#vid_0c45&pid_7903&mi_02#n", device::OpenMode{.write = false}));
    EXPECT_EQ(device.reportLength(ReportType::Input), 3u);
    const Bytes report{0x03, 0x11, 0x18};
    // The result is kept in the device: unpackReport fills the items of the given report type, and
    // dataItems shows them afterwards.
    ASSERT_TRUE(device.unpackReport(report, ReportType::Input));
    auto items = device.dataItems(ReportType::Input);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_TRUE(items[0].isButtonData);
    EXPECT_TRUE(items[0].isDataSet);
    EXPECT_EQ(items[0].status, kHidStatusSuccess);
    ASSERT_EQ(items[0].usages.size(), 1u);
    // The two bytes after the id are little-endian: 0x11, 0x18 gives 0x1811.
    EXPECT_EQ(items[0].usages[0], 0x1811);

    ASSERT_TRUE(device.unpackReport(Bytes{0x03, 0x00, 0x00}, ReportType::Input));
    // A release overwrites the earlier 0x1811 with 0 and keeps the slot, so usages[0] can still be
    // read. This differs from reportUsages, which returns an empty list for the same report.
    EXPECT_EQ(device.dataItems(ReportType::Input)[0].usages[0], 0);
}

} // namespace
} // namespace qv71t::device
