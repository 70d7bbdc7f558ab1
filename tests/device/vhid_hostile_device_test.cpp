// The virtual HID host against devices that misbehave: floods, silence, and
// folders or sockets that someone else could have planted.
#include "hostile_vhid_device.h"
#include "platform/hid/vhid_backend.h"
#include "support/temp_folder.h"

#include <array>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace qv71t::device {
namespace {

using platform::VhidBackend;
using testing::commandHello;
using testing::HostileVhidDevice;
using testing::sendAll;

// Each test's folders carry this file's prefix.
struct TempFolder : ::qv71t::testing::TempFolder {
    TempFolder() : ::qv71t::testing::TempFolder("qv71t-hostile") {}
};

// A one-shot flag a test thread can wait on.
class Event {
public:
    void set() {
        {
            std::scoped_lock lock(mutex_);
            set_ = true;
        }
        changed_.notify_all();
    }
    void wait() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return set_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool set_ = false;
};

TEST(VhidHostileDevice, AFloodingDeviceIsHeldBackByItsOwnSocketBuffer) {
    TempFolder folder;
    // Hello, then one-byte reports in large blocks, up to 32 MB or until the
    // host hangs up. A host that takes in everything that arrives would let
    // this grow its memory without bound.
    constexpr std::size_t kFloodCap = 32u << 20;
    std::atomic<std::size_t> sent{0};
    Event floodOver;
    HostileVhidDevice flooder(folder.path() / "flood.sock", [&](int fd) {
        const std::string hello = commandHello();
        if (sendAll(fd, hello.data(), hello.size())) {
            std::vector<std::uint8_t> block;
            for (int i = 0; i < 16384; ++i) {
                block.insert(block.end(), {0x01, 0x00, 0x04});
            }
            while (sent.load() < kFloodCap && sendAll(fd, block.data(), block.size())) {
                sent += block.size();
            }
        }
        floodOver.set();
    });
    ASSERT_TRUE(flooder.listening());
    VhidBackend backend(folder.path());
    const auto paths = backend.enumeratePaths();
    ASSERT_TRUE(paths && paths->size() == 1);
    {
        auto connection = backend.open(paths->front(), OpenMode{});
        ASSERT_NE(connection, nullptr);
        std::array<std::uint8_t, 64> report{};
        for (int i = 0; i < 100; ++i) {
            std::size_t received = 0;
            ASSERT_EQ(connection->read(report, received, 1000), TransferResult::Ok);
            ASSERT_EQ(received, 1u);
            EXPECT_EQ(report[0], 0x04);
        }
        connection->discardPendingInput(); // returns although the device never stops
    }                                      // hang up: the flooder's blocked send fails
    floodOver.wait();
    // What the device could push: its socket buffer plus the little the host
    // took in for the reads above. Far below the cap.
    EXPECT_LT(sent.load(), std::size_t{4} << 20);
}

TEST(VhidHostileDevice, HellosOfSeveralSocketsAreAwaitedTogether) {
    TempFolder folder;
    // "a.sock" says hello only once "b.sock" has been connected to: a host that
    // greets one socket after the other gives up on "a" before it tries "b".
    Event bConnected;
    HostileVhidDevice a(folder.path() / "a.sock", [&](int fd) {
        bConnected.wait();
        const std::string hello = commandHello(1);
        sendAll(fd, hello.data(), hello.size());
        char byte = 0;
        while (::recv(fd, &byte, 1, 0) > 0) {
        }
    });
    HostileVhidDevice b(folder.path() / "b.sock", [&](int fd) {
        bConnected.set();
        const std::string hello = commandHello(2);
        sendAll(fd, hello.data(), hello.size());
        char byte = 0;
        while (::recv(fd, &byte, 1, 0) > 0) {
        }
    });
    ASSERT_TRUE(a.listening() && b.listening());
    VhidBackend backend(folder.path());
    const auto paths = backend.enumeratePaths();
    ASSERT_TRUE(paths.has_value());
    ASSERT_EQ(paths->size(), 2u);
    EXPECT_NE((*paths)[0].find("&mi_01"), std::string::npos);
    EXPECT_NE((*paths)[1].find("&mi_02"), std::string::npos);
}

TEST(VhidHostileDevice, ASilentSocketIsLeftAloneUntilItChanges) {
    TempFolder folder;
    const std::filesystem::path file = folder.path() / "silent.sock";
    // Accepts, says nothing, waits for the host to give up.
    HostileVhidDevice silent(file, [](int fd) {
        char byte = 0;
        while (::recv(fd, &byte, 1, 0) > 0) {
        }
    });
    ASSERT_TRUE(silent.listening());
    VhidBackend backend(folder.path());
    EXPECT_TRUE(backend.enumeratePaths()->empty());
    EXPECT_EQ(silent.accepted(), 1);
    EXPECT_TRUE(backend.enumeratePaths()->empty());
    EXPECT_TRUE(backend.enumeratePaths()->empty());
    EXPECT_EQ(silent.accepted(), 1);           // remembered: no further wait for it
    ASSERT_EQ(::chmod(file.c_str(), 0700), 0); // the file changed: worth another try
    EXPECT_TRUE(backend.enumeratePaths()->empty());
    EXPECT_EQ(silent.accepted(), 2);
}

TEST(VhidHostileDevice, AFolderOthersMayWriteToIsRefusedWithAReason) {
    struct Case {
        mode_t mode;
        bool refused;
    };
    const Case cases[] = {{0700, false}, {0755, false}, {0775, true},
                          {0777, true},  {01777, true}, {0702, true}};
    for (const Case& c : cases) {
        TempFolder folder;
        HostileVhidDevice device(folder.path() / "kbd.sock", [](int fd) {
            const std::string hello = commandHello();
            sendAll(fd, hello.data(), hello.size());
            char byte = 0;
            while (::recv(fd, &byte, 1, 0) > 0) {
            }
        });
        ASSERT_EQ(::chmod(folder.path().c_str(), c.mode), 0);
        VhidBackend backend(folder.path());
        const auto paths = backend.enumeratePaths();
        ASSERT_TRUE(paths.has_value()); // refused, not failed: the folder may be mended
        EXPECT_EQ(paths->empty(), c.refused) << std::oct << c.mode;
        EXPECT_EQ(device.accepted(), c.refused ? 0 : 1) << std::oct << c.mode;
        if (c.refused) {
            EXPECT_NE(backend.lastProblem().find("writable by other users"), std::string::npos)
                << backend.lastProblem();
        } else {
            EXPECT_EQ(backend.lastProblem(), "");
        }
        // What the configurator's window says when asked for the keyboard.
        EXPECT_EQ(backend.refusal(), backend.lastProblem());
    }
}

TEST(VhidHostileDevice, AFolderOrSocketOfAnotherUserIsRefused) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "giving a file to another user needs root";
    }
    constexpr uid_t kNobody = 65534;
    auto greet = [](int fd) {
        const std::string hello = commandHello();
        sendAll(fd, hello.data(), hello.size());
        char byte = 0;
        while (::recv(fd, &byte, 1, 0) > 0) {
        }
    };
    struct Case {
        bool folderOfAnother;
        bool socketOfAnother;
        const char* reason;
    };
    const Case cases[] = {
        {true, false, "virtual HID folder"},
        {false, true, "virtual HID socket"},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        const std::filesystem::path socket = folder.path() / "kbd.sock";
        HostileVhidDevice device(socket, greet);
        if (c.folderOfAnother) {
            ASSERT_EQ(::chown(folder.path().c_str(), kNobody, kNobody), 0);
        }
        if (c.socketOfAnother) {
            ASSERT_EQ(::chown(socket.c_str(), kNobody, kNobody), 0);
        }
        VhidBackend backend(folder.path());
        const auto paths = backend.enumeratePaths();
        ASSERT_TRUE(paths.has_value());
        EXPECT_TRUE(paths->empty()) << c.reason;
        EXPECT_EQ(device.accepted(), 0) << c.reason; // never even connected to
        EXPECT_NE(backend.lastProblem().find(c.reason), std::string::npos) << backend.lastProblem();
        EXPECT_NE(backend.lastProblem().find("belongs to another user"), std::string::npos)
            << backend.lastProblem();
        EXPECT_EQ(backend.open("vhid#vid_0c45&pid_7903&mi_01&col01#" + socket.string(), OpenMode{}),
                  nullptr);
    }
}

} // namespace
} // namespace qv71t::device
