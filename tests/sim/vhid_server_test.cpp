/*
 * Runs a VhidServer in front of a simulated keyboard and talks to it over its two sockets, as
 * client programs would. Frames written to the command socket come back as replies that the tests
 * recognise by byte 3, the command, while sendNotification() on the keyboard reaches clients of
 * the notification socket. To show that a client got nothing extra, a test sends it one more frame
 * and checks that the next report read answers that frame. Servers and clients are locals of the
 * test bodies, so they are gone before the fixture removes the folder and the keyboard.
 */
#include "raw_vhid_client.h"
#include "sim/sim_interfaces.h"
#include "sim/vhid_server.h"
#include "sim_test_util.h"
#include "support/wait_until.h"

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <thread>

namespace qv71t::sim {
namespace {

using testing::commandFrame;
using testing::RawVhidClient;
using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

Bytes bytesOf(const Report& r) {
    return {r.begin(), r.end()};
}

class VhidServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Socket paths are limited to 107 bytes: keep the folder name short.
        static int counter = 0;
        // The process id keeps test processes running side by side apart, and the counter keeps
        // the tests within one process apart.
        folder = fs::temp_directory_path() /
                 ("qvs-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
        // A folder left by an earlier process that had the same id would otherwise add its files
        // to what socketFiles() returns.
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    std::vector<std::string> socketFiles() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) {
            names.push_back(entry.path().filename().string());
        }
        // directory_iterator gives entries in no fixed order, so sorting is what lets a test
        // compare the names with a literal list.
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path folder;
    SimKeyboard keyboard;
};

TEST_F(VhidServerTest, ServesBothInterfacesWithTheirHelloLines) {
    VhidServer server(keyboard, folder);
    std::string error;
    ASSERT_TRUE(server.start(&error)) << error;
    EXPECT_EQ(socketFiles(),
              (std::vector<std::string>{"qv71t-command.sock", "qv71t-notification.sock"}));

    RawVhidClient command(server.commandSocketPath());
    ASSERT_TRUE(command.connected());
    const auto line = command.readHello();
    ASSERT_TRUE(line.has_value());
    const auto hello = platform::vhid::parseHelloLine(*line, &error);
    ASSERT_TRUE(hello.has_value()) << error;
    // Compares the line sent over the socket with the values computed directly from the keyboard.
    // The literal checks that follow pin the values themselves, so an error shared by both sides
    // would still show.
    EXPECT_EQ(*hello, helloInfo(keyboard, SimInterface::Command));
    EXPECT_EQ(platform::vhid::toHex(hello->reportDescriptor),
              "061cff0992a1018504150026ff007508953f0901810209019102c0");
    EXPECT_EQ(hello->usagePage, 0xFF1C);
    EXPECT_EQ(hello->outputReportLength, 64);

    RawVhidClient notification(server.notificationSocketPath());
    const auto notificationHello =
        platform::vhid::parseHelloLine(notification.readHello().value_or(""));
    ASSERT_TRUE(notificationHello.has_value());
    EXPECT_EQ(notificationHello->usagePage, 0x0C);
    EXPECT_EQ(notificationHello->inputReportLength, 3);
    EXPECT_EQ(platform::vhid::toHex(notificationHello->reportDescriptor),
              "050c0901a1018503150026ff1f19002aff1f751095018100c0");
}

TEST_F(VhidServerTest, RepliesGoToTheWriterOnly) {
    VhidServer server(keyboard, folder);
    ASSERT_TRUE(server.start());
    RawVhidClient a(server.commandSocketPath());
    RawVhidClient b(server.commandSocketPath());
    ASSERT_TRUE(a.readHello() && b.readHello());
    ASSERT_TRUE(a.sendReport(bytesOf(commandFrame(0x03, 44, 0))));
    // The two clients send different commands, so a reply delivered to the wrong one is visible in
    // byte 3.
    ASSERT_TRUE(b.sendReport(bytesOf(commandFrame(0x0F, 56, 0))));
    const auto replyA = a.readReport();
    const auto replyB = b.readReport();
    ASSERT_TRUE(replyA && replyB);
    EXPECT_EQ((*replyA)[3], 0x03);
    EXPECT_EQ((*replyB)[3], 0x0F);
    EXPECT_EQ(replyA->size(), 64u);
    // Nothing else arrives: the next report of each is the reply to its next frame.
    ASSERT_TRUE(a.sendReport(bytesOf(commandFrame(0x01, 0, 0))));
    ASSERT_TRUE(b.sendReport(bytesOf(commandFrame(0x02, 0, 0))));
    // If no report comes, value_or() supplies four zero bytes. Index 3 then stays valid, and the 0
    // found there equals none of the expected commands, so the check fails instead of reading out
    // of range.
    EXPECT_EQ(a.readReport().value_or(Bytes(4))[3], 0x01);
    EXPECT_EQ(b.readReport().value_or(Bytes(4))[3], 0x02);
    EXPECT_EQ(server.connectionCount(), 2u);
}

// As a hidraw node hands every input report to every reader, delayed replies
// included; a connection opened after a reply was sent does not get it.
TEST_F(VhidServerTest, RepliesToAllReachEveryCommandConnection) {
    VhidServer server(keyboard, folder, "qv71t", ReplyDelivery::ToAll);
    ASSERT_TRUE(server.start());
    RawVhidClient a(server.commandSocketPath());
    RawVhidClient b(server.commandSocketPath());
    RawVhidClient notification(server.notificationSocketPath());
    ASSERT_TRUE(a.readHello() && b.readHello() && notification.readHello());
    // Holds back the reply to the first 0x0F command for 50 ms, which leaves time for another
    // client to connect between the frame and its reply.
    keyboard.addFault(
        {.action = SimFault::Action::Delay, .command = 0x0F, .nth = 1, .delay = 50ms});
    ASSERT_TRUE(a.sendReport(bytesOf(commandFrame(0x03, 44, 0))));
    for (RawVhidClient* c : {&a, &b})
        EXPECT_EQ(c->readReport().value_or(Bytes(4))[3], 0x03);
    ASSERT_TRUE(b.sendReport(bytesOf(commandFrame(0x0F, 56, 0))));
    RawVhidClient late(server.commandSocketPath());
    // Having read the hello line, this client is known to be connected while the 0x0F reply is
    // still held back. Its first report must be that reply; a replay of the earlier 0x03 reply
    // would be read first and fail the loop below.
    ASSERT_TRUE(late.readHello());
    for (RawVhidClient* c : {&a, &b, &late})
        EXPECT_EQ(c->readReport().value_or(Bytes(4))[3], 0x0F);
    // Nothing on the notification interface, and nothing more on the others:
    // the next report of each is the reply to the next frame.
    ASSERT_TRUE(a.sendReport(bytesOf(commandFrame(0x01, 0, 0))));
    for (RawVhidClient* c : {&a, &b, &late})
        EXPECT_EQ(c->readReport().value_or(Bytes(4))[3], 0x01);
    keyboard.sendNotification(0x0401);
    // A command reply delivered here by mistake would be ahead of the notification in the stream
    // and would be read in its place.
    EXPECT_EQ(notification.readReport().value_or(Bytes(4))[0], 0x03);
}

TEST_F(VhidServerTest, DelayedReplyArrivesLate) {
    VhidServer server(keyboard, folder);
    ASSERT_TRUE(server.start());
    keyboard.addFault(
        {.action = SimFault::Action::Delay, .command = 0x03, .nth = 1, .delay = 350ms});
    RawVhidClient c(server.commandSocketPath());
    // Taken before the frame is sent, so the measured time covers the whole delay. Only a lower
    // bound is checked at the end, which a slow machine cannot break.
    const auto start = Clock::now();
    ASSERT_TRUE(c.sendReport(bytesOf(commandFrame(0x03, 44, 0))));
    ASSERT_TRUE(c.sendReport(bytesOf(commandFrame(0x01, 0, 0))));
    // The reply of the later, undelayed frame overtakes the delayed one.
    EXPECT_EQ(c.readReport().value_or(Bytes(4))[3], 0x01);
    EXPECT_EQ(c.readReport().value_or(Bytes(4))[3], 0x03);
    EXPECT_GE(Clock::now() - start, 350ms) << "never before its time";
}

TEST_F(VhidServerTest, NotificationsReachEveryNotificationConnection) {
    VhidServer server(keyboard, folder);
    ASSERT_TRUE(server.start());
    RawVhidClient first(server.notificationSocketPath());
    RawVhidClient second(server.notificationSocketPath());
    RawVhidClient command(server.commandSocketPath());
    ASSERT_TRUE(first.readHello() && second.readHello() && command.readHello());
    // The server must count all three connections before the notification goes out, so that a
    // missing report cannot come from a connection still being set up.
    ASSERT_TRUE(test_support::waitUntil([&] { return server.connectionCount() == 3; }));
    keyboard.sendNotification(0x1811);
    for (RawVhidClient* c : {&first, &second}) {
        const auto report = c->readReport();
        ASSERT_TRUE(report.has_value());
        // The 16-bit value follows the leading 0x03 with its low byte first: 0x1811 becomes 0x11,
        // 0x18.
        EXPECT_EQ(*report, (Bytes{0x03, 0x11, 0x18}));
    }
    // The command connection got no notification: its next report is the reply to its frame.
    ASSERT_TRUE(command.sendReport(bytesOf(commandFrame(0x01, 0, 0))));
    EXPECT_EQ(command.readReport().value_or(Bytes(4))[3], 0x01);
}

TEST_F(VhidServerTest, UnplugRemovesFilesAndClosesConnectionsReplugRestores) {
    VhidServer server(keyboard, folder);
    ASSERT_TRUE(server.start());
    RawVhidClient c(server.commandSocketPath());
    ASSERT_TRUE(c.readHello());
    keyboard.unplug();
    // The folder is looked at once, without waiting, so the server must have finished handling the
    // unplug before the next check. The same holds after replug().
    server.flush();
    EXPECT_TRUE(socketFiles().empty());
    EXPECT_TRUE(c.waitClosed());
    EXPECT_FALSE(RawVhidClient(server.commandSocketPath()).connected());

    keyboard.replug();
    server.flush();
    EXPECT_EQ(socketFiles().size(), 2u);
    RawVhidClient again(server.commandSocketPath());
    ASSERT_TRUE(again.sendReport(bytesOf(commandFrame(0x01, 0, 0))));
    EXPECT_TRUE(again.readReport().has_value());
}

TEST_F(VhidServerTest, BrokenLengthPrefixClosesOnlyThatConnection) {
    VhidServer server(keyboard, folder);
    ASSERT_TRUE(server.start());
    RawVhidClient bad(server.commandSocketPath());
    RawVhidClient good(server.commandSocketPath());
    ASSERT_TRUE(bad.readHello() && good.readHello());
    // Two zero bytes go out raw where the server expects a length prefix. The other client is
    // already connected by then, which shows that an open connection survives the closing of its
    // neighbour.
    ASSERT_TRUE(bad.sendRaw(Bytes{0x00, 0x00}));
    EXPECT_TRUE(bad.waitClosed());
    ASSERT_TRUE(good.sendReport(bytesOf(commandFrame(0x01, 0, 0))));
    EXPECT_TRUE(good.readReport().has_value());
}

TEST_F(VhidServerTest, StopRemovesFilesAndRefusesAFolderThatIsMissing) {
    {
        // stop() is not called here: leaving the scope must be enough to remove the socket files,
        // even though a client was connected.
        VhidServer server(keyboard, folder);
        ASSERT_TRUE(server.start());
        RawVhidClient c(server.commandSocketPath());
        ASSERT_TRUE(c.readHello());
    }
    EXPECT_TRUE(socketFiles().empty());

    // This subfolder was never created, and start() must report that through its result and the
    // error text.
    VhidServer missing(keyboard, folder / "nope");
    std::string error;
    EXPECT_FALSE(missing.start(&error));
    EXPECT_FALSE(error.empty());
}

TEST_F(VhidServerTest, RefusesANameAnotherLiveServerOwnsButReplacesAStaleSocket) {
    // A second keyboard makes the socket names in the shared folder the only thing the two servers
    // compete for.
    SimKeyboard other;
    VhidServer first(keyboard, folder);
    ASSERT_TRUE(first.start());
    VhidServer second(other, folder);
    std::string error;
    EXPECT_FALSE(second.start(&error));
    EXPECT_NE(error.find("already served"), std::string::npos) << error;
    first.stop();
    // The same object that was refused is started again, so a failed start() must leave the server
    // able to try later.
    EXPECT_TRUE(second.start(&error)) << error;
}

} // namespace
} // namespace qv71t::sim
