#include "device/connection_monitor.h"
#include "device/interface_matching.h"
#include "observed_backend.h"
#include "recording_events.h"
#include "refusing_backend.h"
#include "sim/in_process_backend.h"
#include "sim/sim_keyboard.h"
#include "throwing_backend.h"

#include <gtest/gtest.h>
#include <thread>

namespace qv71t::device {
namespace {

using namespace std::chrono_literals;
using testing::RecordingEvents;
using testing::RecordingPrompt;

// The key is part of the text, so a test can see that a message went through the lookup and under
// which key.
std::string lookUp(std::string_view key) {
    return "text of " + std::string(key);
}

// One simulated keyboard in the same process, with the whole host side wired to it.
struct MonitorRig {
    explicit MonitorRig(sim::SimOptions options = {}, MonitorOptions monitorOptions = {})
        : keyboard(std::move(options)),
          monitor(backend, device, protocol, state, events, prompt, lookUp, monitorOptions) {}

    // Turns of the monitor that have passed: a presence check each while connected.
    void waitForTurns(std::size_t turns) {
        // Counts from the checks made so far, so it waits for new turns. With no keyboard
        // connected no checks are made and the wait cannot succeed.
        ASSERT_TRUE(backend.waitForPresenceChecks(backend.presenceChecks() + turns));
    }

    // Each member is built from those above it. The monitor comes last and is therefore destroyed
    // first, while the objects it was given still exist.
    sim::SimKeyboard keyboard;
    sim::InProcessBackend inner{keyboard};
    testing::ObservedBackend backend{inner};
    HidDevice device{backend};
    ConnectionState state;
    CommandProtocol protocol{device, state};
    RecordingEvents events;
    RecordingPrompt prompt;
    ConnectionMonitor monitor;
};

TEST(InterfaceMatching, OnlyTheTwoIdPairsMatchAndEachPicksItsModel) {
    struct Case {
        const char* path;
        bool matches;
    };
    // Vendor and product must belong to the same pair, and letter case does not matter. In
    // "vid_0c450" the extra 0 is a hex digit, so the number is a different one, while the x in
    // "vid_0c45x" ends it.
    const Case cases[] = {
        {"hid#vid_0c45&pid_7903&mi_01&col01#a", true},
        {"HID#VID_320F&PID_505B&MI_01#b", true},
        {"hid#vid_320f&pid_7903&mi_01#c", false},
        {"hid#vid_0c45&pid_505b&mi_01#d", false},
        {"hid#vid_0c45#e", false},
        {"hid#vid_0c45x&pid_7903#f", true}, // the number ends at the first non-hex character
        {"hid#vid_0c450&pid_7903#g", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pathNamesKeyboard(c.path), c.matches) << c.path;
    }
    EXPECT_TRUE(isKeyboardIdPair(0x0C45, 0x7903));
    EXPECT_TRUE(isKeyboardIdPair(0x320F, 0x505B));
    EXPECT_FALSE(isKeyboardIdPair(0x320F, 0x7903));
    EXPECT_FALSE(isKeyboardIdPair(0x0C45, 0x505B));
    EXPECT_EQ(keyboardModel(0x0C45, 0x7903).keyCount, 126u);
    // 126 keys x 3 bytes = 378. The other model's 512 is not three times its key count, so the
    // layer size has to be looked up and not computed.
    EXPECT_EQ(keyboardModel(0x0C45, 0x7903).matrixLayerBytes, 378u);
    EXPECT_EQ(keyboardModel(0x320F, 0x505B).keyCount, 128u);
    EXPECT_EQ(keyboardModel(0x320F, 0x505B).matrixLayerBytes, 512u);
}

TEST(ConnectionMonitor, KeyboardPresentAtNormalStartSyncsOnceAndOpensTheWindowOnce) {
    sim::SimOptions options;
    options.macroUnits = 40;
    MonitorRig rig(options);
    rig.monitor.start();
    // "open" is the last event of a first connection, so the ones before it are already in the
    // log.
    ASSERT_TRUE(rig.events.waitFor("open"));
    rig.waitForTurns(2); // nothing more may follow
    EXPECT_EQ(rig.events.log(), (std::vector<std::string>{"sync", "icon 141", "open"}));
    EXPECT_EQ(rig.state.deviceConnected.load(), 1);
    EXPECT_EQ(rig.state.keyCount.load(), 126u);
    EXPECT_EQ(rig.state.matrixLayerBytes.load(), 378u);
    // A macro unit is 128 bytes, so 40 units give 5120.
    EXPECT_EQ(rig.state.macroCapacity.load(), 40u * 128u);
    const auto matrix = rig.state.defaultMatrix();
    const auto expected = sim::defaultKeyMatrix(sim::SimModel::Keys126);
    // Compares as many bytes as the expected matrix has; whatever the stored one holds beyond that
    // is not looked at.
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), matrix.begin()));
    EXPECT_TRUE(rig.monitor.autoOpenDone());
    EXPECT_TRUE(rig.prompt.messages().empty());
    // The probe pass sent one device information request before the connection.
    const auto frames = rig.keyboard.traffic();
    ASSERT_FALSE(frames.empty());
    // Byte 3 of a frame is its command.
    EXPECT_EQ(frames.front().bytes.at(3), CMD_READ_DEVICE_INFO);
    rig.monitor.stop();
}

TEST(ConnectionMonitor, AnExceptionInAStepIsSurvived) {
    sim::SimKeyboard keyboard;
    sim::InProcessBackend inner(keyboard);
    // Wired by hand because MonitorRig has a fixed backend of another kind.
    testing::ThrowingOnceBackend backend(inner);
    HidDevice device(backend);
    ConnectionState state;
    CommandProtocol protocol(device, state);
    RecordingEvents events;
    RecordingPrompt prompt;
    ConnectionMonitor monitor(backend, device, protocol, state, events, prompt, lookUp);
    monitor.start(); // the probe throws; the scans after it find the keyboard
    EXPECT_TRUE(events.waitFor("sync", 1, 5s));
    // Without this the test would also pass if the exception had never been raised.
    EXPECT_TRUE(backend.thrown());
    EXPECT_EQ(state.deviceConnected.load(), 1);
    monitor.stop();
}

TEST(ConnectionMonitor, The128KeyModelGetsItsConstants) {
    sim::SimOptions options;
    options.model = sim::SimModel::Keys128;
    MonitorRig rig(options);
    // Runs the steps on the test's own thread instead of calling start(), so the results are ready
    // when the calls return.
    ASSERT_TRUE(rig.monitor.probe());
    ASSERT_TRUE(rig.monitor.scan());
    EXPECT_EQ(rig.state.deviceConnected.load(), 1);
    EXPECT_EQ(rig.state.keyCount.load(), 128u);
    EXPECT_EQ(rig.state.matrixLayerBytes.load(), 512u);
    const auto matrix = rig.state.defaultMatrix();
    const auto expected = sim::defaultKeyMatrix(sim::SimModel::Keys128);
    // Checked first so that the comparison below is known to cover a whole layer of this model.
    ASSERT_EQ(expected.size(), 512u);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), matrix.begin()));
}

TEST(ConnectionMonitor, AbsentAtStartThenPluggedSyncsWithoutOpeningTheWindow) {
    MonitorRig rig;
    // Must come before start(), or the probe would find the keyboard and the window would open.
    rig.keyboard.unplug();
    rig.monitor.start();
    // The probe lists the interfaces, then each scan: a third listing begins only
    // once the first scan is over.
    ASSERT_TRUE(rig.backend.waitForListings(3));
    // The chance to open the window is used up by a start without a keyboard, which is why
    // plugging it in later only syncs.
    EXPECT_TRUE(rig.monitor.autoOpenDone());
    EXPECT_TRUE(rig.events.log().empty());
    rig.keyboard.replug();
    ASSERT_TRUE(rig.events.waitFor("icon 141"));
    EXPECT_EQ(rig.events.count("sync"), 1);
    EXPECT_EQ(rig.events.count("open"), 0);
    rig.monitor.stop();
}

TEST(ConnectionMonitor, StartedWithStartNeverOpensTheWindow) {
    MonitorRig rig({}, MonitorOptions{true});
    // Already done before the monitor starts, so no connection can open the window.
    EXPECT_TRUE(rig.monitor.autoOpenDone());
    rig.monitor.start();
    ASSERT_TRUE(rig.events.waitFor("icon 141"));
    // Gives a wrong "open" time to appear before it is counted.
    rig.waitForTurns(2);
    EXPECT_EQ(rig.events.count("sync"), 1);
    EXPECT_EQ(rig.events.count("open"), 0);
    rig.monitor.stop();
}

TEST(ConnectionMonitor, UnplugIsReportedOnceAndReplugSyncsAgain) {
    MonitorRig rig;
    rig.monitor.start();
    ASSERT_TRUE(rig.events.waitFor("open"));
    rig.keyboard.unplug();
    // "icon 128" closes the sequence of a loss, so the state and the device can be checked right
    // after it.
    ASSERT_TRUE(rig.events.waitFor("icon 128", 1, 2s));
    EXPECT_EQ(rig.state.deviceConnected.load(), 0);
    EXPECT_FALSE(rig.device.isOpen());
    rig.keyboard.replug();
    // The log still holds the first "icon 141", so the wait has to ask for the second.
    ASSERT_TRUE(rig.events.waitFor("icon 141", 2));
    rig.monitor.stop();
    // Read after stop(), so nothing can be added any more. The second connection syncs but does
    // not open the window again.
    EXPECT_EQ(rig.events.log(),
              (std::vector<std::string>{"sync", "icon 141", "open", "lost", "forget", "hide",
                                        "icon 128", "sync", "icon 141"}));
}

// Unplugged and back between two presence checks: the path is there again, but
// the open connection is dead. The first command that finds it so makes the
// next check report the loss, and the scan after it connects afresh.
TEST(ConnectionMonitor, AReplugBetweenTwoChecksIsNoticedOnceACommandFindsTheDeviceGone) {
    MonitorRig rig;
    // No probe has run, and the first connection still opens the window, as the log at the end
    // shows.
    ASSERT_TRUE(rig.monitor.scan());
    ASSERT_EQ(rig.state.deviceConnected.load(), 1);
    rig.keyboard.unplug();
    rig.keyboard.replug();
    // The path is listed again, so this check by itself has no reason to report a loss.
    rig.monitor.checkPresence();
    EXPECT_EQ(rig.state.deviceConnected.load(), 1) << "nothing has used the connection yet";
    std::array<std::uint8_t, kDeviceInfoBytes> info{};
    // Any failure will do here; what counts is that the attempt marks the connection as lost.
    EXPECT_NE(rig.protocol.readDeviceInfo(info), STATUS_OK);
    EXPECT_TRUE(rig.device.connectionLost());
    rig.monitor.checkPresence();
    EXPECT_EQ(rig.state.deviceConnected.load(), 0);
    // Opens a new connection, which also clears the lost mark checked below.
    ASSERT_TRUE(rig.monitor.scan());
    EXPECT_EQ(rig.state.deviceConnected.load(), 1);
    EXPECT_FALSE(rig.device.connectionLost());
    EXPECT_EQ(rig.protocol.readDeviceInfo(info), STATUS_OK);
    EXPECT_EQ(rig.events.log(),
              (std::vector<std::string>{"sync", "icon 141", "open", "lost", "forget", "hide",
                                        "icon 128", "sync", "icon 141"}));
}

TEST(ConnectionMonitor, ConsumerOnlyInterfaceIsNeverReportedAsConnected) {
    sim::SimOptions options;
    options.commandInterface = false;
    MonitorRig rig(options);
    ASSERT_TRUE(rig.monitor.probe());
    ASSERT_TRUE(rig.monitor.scan());
    // A second pass, because an interface turned down once must not be accepted on a later scan.
    ASSERT_TRUE(rig.monitor.scan());
    EXPECT_EQ(rig.state.deviceConnected.load(), 0);
    EXPECT_EQ(rig.events.count("sync"), 0);
    EXPECT_FALSE(rig.device.isOpen());
    // An interface that cannot take commands must not be sent any.
    EXPECT_TRUE(rig.keyboard.traffic().empty());
}

TEST(ConnectionMonitor, CrossedIdPairsAreRejected) {
    // Each number is known by itself but belongs to the other pair. Such a device must be left
    // alone entirely, hence the check that no frame reached it.
    const std::pair<std::uint16_t, std::uint16_t> crossed[] = {{0x320F, 0x7903}, {0x0C45, 0x505B}};
    for (const auto& [vendor, product] : crossed) {
        sim::SimOptions options;
        options.vendorId = vendor;
        options.productId = product;
        MonitorRig rig(options);
        ASSERT_TRUE(rig.monitor.probe());
        ASSERT_TRUE(rig.monitor.scan());
        EXPECT_EQ(rig.state.deviceConnected.load(), 0) << std::hex << vendor << "/" << product;
        EXPECT_TRUE(rig.keyboard.traffic().empty());
    }
}

TEST(ConnectionMonitor, DefaultMatrixFailureShowsThePromptAndTheConnectionGoesOn) {
    MonitorRig rig;
    // The read of the default matrix is answered with status 0xFF, while other commands work as
    // usual.
    rig.keyboard.addFault(
        sim::SimFault{sim::SimFault::Action::Status, CMD_READ_DEFAULT_MATRIX, 1, 1, 0xFF, {}});
    ASSERT_TRUE(rig.monitor.probe());
    ASSERT_TRUE(rig.monitor.scan());
    const auto messages = rig.prompt.messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].textKey, "MAIN_DEFAULT_MATRIX_PROMPT");
    EXPECT_EQ(messages[0].text, "text of MAIN_DEFAULT_MATRIX_PROMPT");
    EXPECT_EQ(rig.events.count("sync"), 1);
    EXPECT_EQ(rig.state.deviceConnected.load(), 1);
    const auto matrix = rig.state.defaultMatrix();
    EXPECT_TRUE(std::all_of(matrix.begin(), matrix.end(), [](std::uint8_t b) { return b == 0; }));
    // The matrix is all zeros because nothing was ever read, and this flag is what tells that
    // apart from a matrix that was read.
    EXPECT_FALSE(rig.state.defaultMatrixRead());
}

TEST(ConnectionMonitor, DefaultMatrixCountsAsReadOnlyForTheConnectionThatReadIt) {
    MonitorRig rig;
    // Does by hand what a scan would do, so that onConnectionChanged can be called directly and in
    // a chosen order.
    rig.state.deviceConnected = 1;
    ASSERT_TRUE(rig.device.open(rig.inner.commandPath()));
    rig.monitor.onConnectionChanged(1);
    EXPECT_TRUE(rig.state.defaultMatrixRead());
    const auto first = rig.state.defaultMatrix();
    const auto expected = rig.keyboard.defaultMatrix();
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), first.begin()));

    rig.monitor.onConnectionChanged(0);
    EXPECT_FALSE(rig.state.defaultMatrixRead()) << "the next keyboard may be another one";

    // A connection whose read fails keeps the bytes held but not the claim that they were read.
    rig.keyboard.addFault(
        sim::SimFault{sim::SimFault::Action::Status, CMD_READ_DEFAULT_MATRIX, 1, 1, 0xFE, {}});
    // This time the read fails with 0xFE. The bytes of the first connection stay in place, so
    // users of the matrix must ask defaultMatrixRead() before relying on it.
    rig.monitor.onConnectionChanged(1);
    EXPECT_FALSE(rig.state.defaultMatrixRead());
    EXPECT_EQ(rig.state.defaultMatrix(), first);
}

TEST(ConnectionMonitor, FlappingStateReportsEachChangeOnce) {
    MonitorRig rig;
    // The monitor starts out as not connected, so a first report of 0 is no change and raises no
    // events.
    EXPECT_EQ(rig.monitor.onConnectionChanged(0), 0);
    EXPECT_TRUE(rig.events.log().empty());
    // The test does not open the device itself; the change is reported from the value passed in.
    rig.state.deviceConnected = 1;
    rig.monitor.onConnectionChanged(1);
    rig.monitor.onConnectionChanged(1);
    rig.monitor.onConnectionChanged(0);
    rig.monitor.onConnectionChanged(0);
    EXPECT_EQ(rig.events.count("sync"), 1);
    EXPECT_EQ(rig.events.count("lost"), 1);
    EXPECT_EQ(rig.events.count("open"), 1);
    // The mark must be cleared again once a change has been handled, also when repeated reports
    // did nothing.
    EXPECT_FALSE(rig.monitor.stateChangeInProgress());
}

// The keyboard as a user sees it whose access the system refuses.
struct RefusedRig {
    // Declared first because the simulated backend, which the refusing one owns, refers to it.
    sim::SimKeyboard keyboard;
    testing::RefusingBackend backend{std::make_unique<sim::InProcessBackend>(keyboard)};
    HidDevice device{backend};
    ConnectionState state;
    CommandProtocol protocol{device, state};
    RecordingEvents events;
    RecordingPrompt prompt;
    ConnectionMonitor monitor{backend, device, protocol, state, events, prompt, lookUp};
};

TEST(ConnectionMonitor, AKeyboardThisUserMayNotOpenIsToldApartFromNoKeyboard) {
    struct Case {
        const char* name;
        std::string refusedMarker; // "" = every interface
        InterfaceAccess refusal;
        bool connected;
        bool accessDenied;
    };
    // The refusal is reported only when no interface opens and the reason is a lack of permission.
    // If another interface opens, as in the third row, the user has access, and the keyboard
    // counts as not connected but not as denied. The fourth row connects, since commands do not
    // need the notification interface.
    const Case cases[] = {
        {"every interface refused", "", InterfaceAccess::Denied, false, true},
        {"refused, but not for lack of permission", "", InterfaceAccess::Unknown, false, false},
        {"command interface refused, another opens", "&col01", InterfaceAccess::Denied, false,
         false},
        {"only the notification interface refused", "&col02", InterfaceAccess::Denied, true, false},
    };
    for (const Case& c : cases) {
        RefusedRig rig;
        rig.backend.refuse(c.refusedMarker, c.refusal);
        // The probe must get through refused interfaces as well, so its result is checked before
        // the scan.
        ASSERT_TRUE(rig.monitor.probe());
        ASSERT_TRUE(rig.monitor.scan());
        EXPECT_EQ(rig.state.deviceConnected.load(), c.connected ? 1 : 0) << c.name;
        EXPECT_EQ(rig.state.keyboardAccessDenied.load(), c.accessDenied) << c.name;
    }
}

TEST(ConnectionMonitor, AccessGrantedLaterConnectsAndClearsTheRefusal) {
    RefusedRig rig;
    rig.backend.refuse("", InterfaceAccess::Denied);
    ASSERT_TRUE(rig.monitor.probe());
    ASSERT_TRUE(rig.monitor.scan());
    EXPECT_TRUE(rig.state.keyboardAccessDenied.load());
    EXPECT_EQ(rig.events.count("sync"), 0);

    rig.backend.grantAll(); // the udev rule applied
    // One scan is enough to connect; the earlier refusal is not remembered against the interface.
    ASSERT_TRUE(rig.monitor.scan());
    EXPECT_EQ(rig.state.deviceConnected.load(), 1);
    EXPECT_FALSE(rig.state.keyboardAccessDenied.load());
    EXPECT_EQ(rig.events.count("sync"), 1);

    // Unplugged: nothing is shown, so nothing is refused either.
    rig.keyboard.unplug();
    // Reports the loss first, so that the scan after it looks for a keyboard again and finds none.
    rig.monitor.checkPresence();
    ASSERT_TRUE(rig.monitor.scan());
    EXPECT_FALSE(rig.state.keyboardAccessDenied.load());
}

TEST(ConnectionMonitor, StopEndsAConnectionHandlerWaitingOnASilentKeyboard) {
    MonitorRig rig;
    rig.keyboard.setSilent(true);
    rig.backend.holdTimeouts(); // only the stop can end the wait for a reply
    rig.monitor.start();
    // Stopping before a read has begun would leave no wait to cancel, and the test would prove
    // nothing.
    ASSERT_TRUE(rig.backend.waitForReadsBegun(1));
    rig.monitor.stop();
    // Together with the cancelled read below, this shows that the stop ended the wait and not the
    // clock.
    EXPECT_EQ(rig.backend.waitsTimedOut(), 0u);
    EXPECT_GE(rig.backend.count(testing::ObservedBackend::Transfer::Kind::Read,
                                TransferResult::Cancelled),
              1u);
}

} // namespace
} // namespace qv71t::device
