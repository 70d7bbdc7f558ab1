/*
 * Drives the simulated keyboard through the backend and connection interface and checks what each
 * opened connection receives. A command frame written on one connection is answered on that same
 * connection, while a notification goes to every open notification connection. Tests steer the
 * keyboard directly with delays, silence, unplugging and notifications, then compare the
 * TransferResult and the bytes. Reads that have to be interrupted run on a second thread, and the
 * test waits until that thread is blocked before it acts.
 */
#include "sim/in_process_backend.h"
#include "sim_test_util.h"
#include "support/blocked_thread.h"

#include <future>
#include <gtest/gtest.h>
#include <thread>

namespace qv71t::sim {
namespace {

using device::TransferResult;
using testing::commandFrame;
using testing::statusOf;
using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Reads that must succeed wait up to this; it only turns a hang into a failure.
constexpr int kSafetyMs = 30000;

class InProcessBackendTest : public ::testing::Test {
protected:
    std::unique_ptr<device::HidConnection> openCommand() {
        return backend.open(backend.commandPath(), device::OpenMode{});
    }
    std::unique_ptr<device::HidConnection> openNotification() {
        // Opened for reading only, so a write on this connection returns Failed.
        return backend.open(backend.notificationPath(), device::OpenMode{.write = false});
    }
    // Checks the length only when the read succeeded. Other results go back to the caller, since
    // several tests expect TimedOut or Gone.
    static TransferResult readReport(device::HidConnection& c, Report& report, int timeoutMs) {
        std::size_t received = 0;
        const TransferResult r = c.read(report, received, timeoutMs);
        if (r == TransferResult::Ok) {
            EXPECT_EQ(received, report.size());
        }
        return r;
    }

    // Declared before the backend, which is built on it and is therefore destroyed first.
    SimKeyboard keyboard;
    InProcessBackend backend{keyboard};
};

TEST_F(InProcessBackendTest, ListsBothInterfacesWithTheirMarkers) {
    const auto paths = backend.enumeratePaths();
    ASSERT_TRUE(paths.has_value());
    ASSERT_EQ(paths->size(), 2u);
    EXPECT_NE((*paths)[0].find("vid_0c45&pid_7903&mi_01&col01"), std::string::npos) << (*paths)[0];
    EXPECT_NE((*paths)[1].find("vid_0c45&pid_7903&mi_01&col02"), std::string::npos) << (*paths)[1];
    EXPECT_TRUE(backend.isPresent((*paths)[0]));
    EXPECT_FALSE(backend.isPresent("sim#nothing"));
    EXPECT_EQ(backend.open("sim#nothing", device::OpenMode{}), nullptr);

    const auto command = openCommand();
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->info().vendorId, 0x0C45);
    EXPECT_EQ(command->info().reportDescriptor, commandReportDescriptor());
    EXPECT_EQ(openNotification()->info().reportDescriptor, notificationReportDescriptor());

    // A failed listing is an empty optional. That differs from an unplugged keyboard, where
    // listing succeeds with no paths.
    backend.setEnumerationFails(true);
    EXPECT_FALSE(backend.enumeratePaths().has_value());
}

TEST_F(InProcessBackendTest, ShowsOnlyTheInterfacesAKeyboardHas) {
    // Leaves only the col02 interface. The path is built from the product id, so 0x7904 appears in
    // it as pid_7904.
    SimKeyboard consumerOnly(SimOptions{.productId = 0x7904, .commandInterface = false});
    InProcessBackend only(consumerOnly);
    const auto paths = only.enumeratePaths();
    ASSERT_EQ(paths->size(), 1u);
    EXPECT_NE(paths->front().find("pid_7904&mi_01&col02"), std::string::npos);
    EXPECT_EQ(only.open(only.commandPath(), device::OpenMode{}), nullptr);
}

TEST_F(InProcessBackendTest, ReplyGoesToTheWriter) {
    const auto a = openCommand();
    const auto b = openCommand();
    // Both frames are written before anything is read, and b reads first. With one shared queue, b
    // would receive the 0x03 reply meant for a. Byte 3 of a reply repeats the command, which tells
    // the two apart.
    ASSERT_EQ(a->write(commandFrame(0x03, 44, 0), 1000), TransferResult::Ok);
    ASSERT_EQ(b->write(commandFrame(0x01, 0, 0), 1000), TransferResult::Ok);
    Report reply{};
    ASSERT_EQ(readReport(*b, reply, kSafetyMs), TransferResult::Ok);
    EXPECT_EQ(reply[3], 0x01) << "b's first report is its own reply";
    ASSERT_EQ(readReport(*a, reply, kSafetyMs), TransferResult::Ok);
    EXPECT_EQ(reply[3], 0x03);
    EXPECT_EQ(statusOf(reply), kStatusOk);
}

TEST_F(InProcessBackendTest, ALateReplyStaysQueuedUntilItIsDue) {
    const auto c = openCommand();
    // The fault holds back the reply to the first 0x03 frame by 350 ms; the 0x01 frame written
    // after it is answered without delay.
    keyboard.addFault(
        {.action = SimFault::Action::Delay, .command = 0x03, .nth = 1, .delay = 350ms});
    // Taken before the write, so the measured time includes the whole delay and the 350 ms check
    // cannot fail through slow scheduling.
    const auto start = Clock::now();
    ASSERT_EQ(c->write(commandFrame(0x03, 44, 0), 1000), TransferResult::Ok);
    c->discardPendingInput(); // not yet arrived: stays
    ASSERT_EQ(c->write(commandFrame(0x01, 0, 0), 1000), TransferResult::Ok);
    Report reply{};
    ASSERT_EQ(readReport(*c, reply, kSafetyMs), TransferResult::Ok);
    EXPECT_EQ(reply[3], 0x01) << "the reply that is due comes first";
    ASSERT_EQ(readReport(*c, reply, kSafetyMs), TransferResult::Ok);
    EXPECT_EQ(reply[3], 0x03);
    EXPECT_GE(Clock::now() - start, 350ms) << "never before its time";

    // Once it has arrived, discarding drops it: the next report is the reply
    // to the next frame.
    ASSERT_EQ(c->write(commandFrame(0x01, 0, 0), 1000), TransferResult::Ok);
    // The reply to 0x01 is due as soon as the write returns, so it is dropped here. If it were
    // kept, the next read would show 0x01 instead of 0x03.
    c->discardPendingInput();
    ASSERT_EQ(c->write(commandFrame(0x03, 44, 0), 1000), TransferResult::Ok);
    ASSERT_EQ(readReport(*c, reply, kSafetyMs), TransferResult::Ok);
    EXPECT_EQ(reply[3], 0x03);
}

TEST_F(InProcessBackendTest, SilentKeyboardTimesOut) {
    const auto c = openCommand();
    keyboard.setSilent(true);
    // The write still succeeds on a silent keyboard; only the missing reply shows, as a timeout.
    ASSERT_EQ(c->write(commandFrame(0x01, 0, 0), 1000), TransferResult::Ok);
    Report reply{};
    EXPECT_EQ(readReport(*c, reply, 50), TransferResult::TimedOut);
}

TEST_F(InProcessBackendTest, UnplugFailsConnectionsForGoodAndHidesPaths) {
    const auto c = openCommand();
    test_support::BlockedThread reading;
    auto waiting = std::async(std::launch::async, [&] {
        Report reply{};
        // Announces the read that follows, so that waitUntilBlocked() can tell when this thread is
        // waiting. Without it the unplug could come before the read, and waking a blocked read
        // would not be tested.
        reading.enter();
        // A timeout of -1 waits without limit, so only the unplug can end this read.
        return readReport(*c, reply, -1);
    });
    EXPECT_TRUE(reading.waitUntilBlocked());
    keyboard.unplug();
    ASSERT_EQ(waiting.wait_for(test_support::kSafetyTimeout), std::future_status::ready);
    EXPECT_EQ(waiting.get(), TransferResult::Gone);
    EXPECT_EQ(c->write(commandFrame(0x01, 0, 0), 1000), TransferResult::Gone);
    EXPECT_TRUE(backend.enumeratePaths()->empty());
    EXPECT_FALSE(backend.isPresent(backend.commandPath()));
    EXPECT_EQ(openCommand(), nullptr);

    keyboard.replug();
    // Plugging in again does not revive a connection that was open before. A program has to open a
    // new one, as the next lines do.
    EXPECT_EQ(c->write(commandFrame(0x01, 0, 0), 1000), TransferResult::Gone)
        << "old handle stays dead";
    const auto fresh = openCommand();
    ASSERT_NE(fresh, nullptr);
    ASSERT_EQ(fresh->write(commandFrame(0x01, 0, 0), 1000), TransferResult::Ok);
    Report reply{};
    EXPECT_EQ(readReport(*fresh, reply, 300), TransferResult::Ok);
}

TEST_F(InProcessBackendTest, NotificationsReachEveryOpenNotificationConnection) {
    const auto first = openNotification();
    const auto second = openNotification();
    const auto command = openCommand();
    keyboard.sendNotification(0x0401);
    for (auto* c : {first.get(), second.get()}) {
        // Larger than the report on purpose: received must give the true length of 3. The value
        // 0x0401 arrives after the leading 0x03 with its low byte first, as 0x01, 0x04.
        Bytes buffer(16);
        std::size_t received = 0;
        ASSERT_EQ(c->read(buffer, received, 300), TransferResult::Ok);
        EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(received)),
                  (Bytes{0x03, 0x01, 0x04}));
    }
    // Notifications are queued as they are sent: nothing waits on the command interface.
    Report reply{};
    // A timeout of 0 only looks at the queue, so TimedOut means that no notification reached the
    // command connection.
    EXPECT_EQ(readReport(*command, reply, 0), TransferResult::TimedOut);
    EXPECT_EQ(first->write(Bytes{0x03, 0, 0}, 100), TransferResult::Failed);
}

TEST_F(InProcessBackendTest, CancelWakesAWaitingReadAndSticks) {
    const auto c = openNotification();
    test_support::BlockedThread reading;
    auto waiting = std::async(std::launch::async, [&] {
        Bytes buffer(3);
        std::size_t received = 0;
        reading.enter();
        return c->read(buffer, received, -1);
    });
    EXPECT_TRUE(reading.waitUntilBlocked());
    c->cancel();
    ASSERT_EQ(waiting.wait_for(test_support::kSafetyTimeout), std::future_status::ready);
    EXPECT_EQ(waiting.get(), TransferResult::Cancelled);
    Bytes buffer(3);
    std::size_t received = 0;
    // The cancel is not used up by the read it woke: a later read returns Cancelled as well, not
    // TimedOut.
    EXPECT_EQ(c->read(buffer, received, 100), TransferResult::Cancelled);
}

TEST_F(InProcessBackendTest, ConcurrentWritersGetTheirOwnReplies) {
    // Returns the number of replies that belong to another command, or -1 when a transfer fails,
    // so 0 is the only good result. Each worker opens its own connection and makes 300 exchanges
    // while the other does the same with a different command.
    auto worker = [&](std::uint8_t command, std::uint8_t length) {
        const auto c = openCommand();
        int mismatches = 0;
        for (int i = 0; i < 300; ++i) {
            if (c->write(commandFrame(command, length, 0), 1000) != TransferResult::Ok)
                return -1;
            Report reply{};
            if (readReport(*c, reply, 1000) != TransferResult::Ok)
                return -1;
            mismatches += reply[3] != command;
        }
        return mismatches;
    };
    auto a = std::async(std::launch::async, worker, std::uint8_t{0x03}, std::uint8_t{44});
    auto b = std::async(std::launch::async, worker, std::uint8_t{0x0F}, std::uint8_t{56});
    // Sends notifications during the exchanges, so that they compete with the replies inside the
    // simulator.
    auto notifier = std::async(std::launch::async, [&] {
        for (int i = 0; i < 100; ++i)
            keyboard.sendNotification(0x0401);
    });
    EXPECT_EQ(a.get(), 0);
    EXPECT_EQ(b.get(), 0);
    // Waits for the notifier to finish and would rethrow an exception from its thread.
    notifier.get();
}

} // namespace
} // namespace qv71t::sim
