// Programs take turns at the keyboard: its exclusive lock as the HID backends
// take it, and the command protocol's turns over it, against the simulated
// keyboard served over virtual HID sockets (each "program" here is its own
// backend, device and protocol, as two processes would have).
#include "device/command_protocol.h"
#include "device/hid_device.h"
#include "platform/hid/exclusive_lock.h"
#include "platform/hid/vhid_backend.h"
#include "sim/sim_keyboard.h"
#include "sim/vhid_server.h"
#include "support/temp_folder.h"

#include <atomic>
#include <fcntl.h>
#include <fstream>
#include <future>
#include <gtest/gtest.h>
#include <unistd.h>

namespace qv71t::device {
namespace {

using platform::VhidBackend;

struct Served {
    explicit Served(sim::ReplyDelivery delivery = sim::ReplyDelivery::ToWriter)
        : server(keyboard, folder.path(), "kbd", delivery) {
        std::string error;
        started = server.start(&error);
        EXPECT_TRUE(started) << error;
    }
    ::qv71t::testing::TempFolder folder{"qv71t-turns"};
    sim::SimKeyboard keyboard;
    sim::VhidServer server;
    bool started = false;
};

// One program's view of the keyboard: its own connection and protocol.
struct Program {
    explicit Program(const std::filesystem::path& folder) : backend(folder) {
        state.deviceConnected = 1;
        if (device.enumeratePaths()) {
            if (const auto path = device.nextPath()) {
                opened = device.open(*path);
            }
        }
    }
    VhidBackend backend;
    HidDevice device{backend};
    ConnectionState state;
    CommandProtocol protocol{device, state};
    bool opened = false;
};

std::size_t framesReceived(const sim::SimKeyboard& keyboard) {
    std::size_t count = 0;
    for (const sim::TrafficEntry& entry : keyboard.traffic()) {
        count += entry.direction == sim::TrafficEntry::Direction::HostToDevice ? 1 : 0;
    }
    return count;
}

TEST(KeyboardLock, TwoConnectionsOfTheFolderExcludeEachOther) {
    Served served;
    Program first(served.folder.path());
    Program second(served.folder.path());
    ASSERT_TRUE(first.opened && second.opened);
    ExclusiveHold firstHold;
    ExclusiveHold secondHold;
    ASSERT_EQ(first.device.lockExclusive(0, firstHold), LockResult::Locked);
    EXPECT_EQ(second.device.lockExclusive(0, secondHold), LockResult::Busy);
    EXPECT_EQ(second.device.lockExclusive(30, secondHold), LockResult::Busy);
    firstHold.release();
    EXPECT_EQ(second.device.lockExclusive(0, secondHold), LockResult::Locked);
    // Closing the connection lets go of the lock as well.
    secondHold = ExclusiveHold();
    ASSERT_EQ(second.device.lockExclusive(0, secondHold), LockResult::Locked);
    second.device.close();
    secondHold.release();
    EXPECT_EQ(first.device.lockExclusive(0, firstHold), LockResult::Locked);
}

// The form a hidraw node's lock takes: flock() on an open descriptor. Two
// opens of one file exclude each other, and a cancel ends a wait.
TEST(KeyboardLock, DescriptorLockWaitsAndIsCutShortByCancel) {
    ::qv71t::testing::TempFolder folder{"qv71t-turns"};
    const std::string file = (folder.path() / "node").string();
    std::ofstream(file) << "x";
    const int first = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    const int second = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    platform::Signal cancel;
    EXPECT_EQ(platform::lockDescriptor(first, cancel, 0), LockResult::Locked);
    EXPECT_EQ(platform::lockDescriptor(second, cancel, 20), LockResult::Busy);
    auto waiting = std::async(std::launch::async,
                              [&] { return platform::lockDescriptor(second, cancel, 60000); });
    cancel.raise();
    EXPECT_EQ(waiting.get(), LockResult::Cancelled);
    platform::Signal fresh;
    platform::unlockDescriptor(first);
    EXPECT_EQ(platform::lockDescriptor(second, fresh, 0), LockResult::Locked);
    ::close(first);
    ::close(second);
}

TEST(KeyboardTurns, AProgramThatFindsTheKeyboardTakenSendsNothingAndSaysSo) {
    Served served;
    Program holder(served.folder.path());
    Program other(served.folder.path());
    ASSERT_TRUE(holder.opened && other.opened);
    CommandProtocol::Turn turn = holder.protocol.takeTurn();
    std::array<std::uint8_t, kDeviceInfoBytes> info{};
    ASSERT_EQ(holder.protocol.readDeviceInfo(info), STATUS_OK); // takes the keyboard

    std::atomic<int> notices{0};
    other.protocol.setBusyNotice([&notices] { ++notices; });
    other.protocol.setTurnWait(50);
    const std::size_t before = framesReceived(served.keyboard);
    {
        const CommandProtocol::Turn otherTurn = other.protocol.takeTurn();
        const std::vector<std::uint8_t> layer(378, 0x5A);
        EXPECT_EQ(other.protocol.beginTransfer(), STATUS_BUSY);
        EXPECT_EQ(other.protocol.writeKeyMatrix(layer, 1), STATUS_BUSY);
        EXPECT_EQ(other.protocol.endTransfer(), STATUS_BUSY);
        EXPECT_EQ(otherTurn.status(), STATUS_BUSY);
    }
    EXPECT_EQ(framesReceived(served.keyboard), before) << "a frame was sent without the turn";
    EXPECT_EQ(notices.load(), 1);

    // Once the holder's turn ends, the other program gets the keyboard.
    turn.end();
    EXPECT_EQ(other.protocol.readDeviceInfo(info), STATUS_OK);
    EXPECT_EQ(notices.load(), 1);
}

// A reply to every connection, as hidraw delivers: the second program's
// turn starts by dropping the first one's replies that wait on its
// connection, and then takes only its own.
TEST(KeyboardTurns, RepliesToEveryConnectionAreTakenOnlyByTheirProgram) {
    Served served(sim::ReplyDelivery::ToAll);
    Program first(served.folder.path());
    Program second(served.folder.path());
    ASSERT_TRUE(first.opened && second.opened);
    served.keyboard.writeMemory(sim::MemoryArea::KeyMatrix, 0,
                                std::vector<std::uint8_t>(378, 0x11));
    served.keyboard.writeMemory(sim::MemoryArea::KeyMatrix, 378,
                                std::vector<std::uint8_t>(378, 0x22));
    std::vector<std::uint8_t> layer(378, 0);
    ASSERT_EQ(first.protocol.readKeyMatrix(layer, 0), STATUS_OK);
    EXPECT_EQ(layer, std::vector<std::uint8_t>(378, 0x11));
    // The second connection now holds the seven replies of that read.
    ASSERT_EQ(second.protocol.readKeyMatrix(layer, 1), STATUS_OK);
    EXPECT_EQ(layer, std::vector<std::uint8_t>(378, 0x22));
    ASSERT_EQ(first.protocol.readKeyMatrix(layer, 1), STATUS_OK);
    EXPECT_EQ(layer, std::vector<std::uint8_t>(378, 0x22));
}

} // namespace
} // namespace qv71t::device
