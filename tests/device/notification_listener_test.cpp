/*
 * Checks how notification codes from a simulated keyboard become event callbacks. The first two
 * tests call dispatch() directly, so the effect must be in the log as soon as the call returns.
 * The other three run the listener between start() and stop(); where they send codes, these travel
 * from sendNotification() through the backend to the recorded events, and the test has to wait for
 * them. The connectionIcon in the shared state decides which icon one of the codes shows.
 */
#include "device/notification_listener.h"
#include "observed_backend.h"
#include "recording_events.h"
#include "sim/in_process_backend.h"
#include "sim/sim_keyboard.h"
#include "throwing_backend.h"

#include <gtest/gtest.h>
#include <thread>

namespace qv71t::device {
namespace {

using namespace std::chrono_literals;
using testing::RecordingEvents;

TEST(NotificationListener, DispatchTableMapsCodesToTimersAndTrayIcons) {
    sim::SimKeyboard keyboard;
    sim::InProcessBackend backend(keyboard);
    ConnectionState state;
    state.connectionIcon = TRAY_ICON_CONNECTED;
    RecordingEvents events;
    NotificationListener listener(backend, state, events);
    struct Case {
        std::uint16_t code;
        std::vector<std::string> effect;
    };
    // An empty effect means the code must leave the log untouched. 0x1810 shows the icon held in
    // connectionIcon, so it gives 141 here and 128 once the state is set to disconnected below.
    const Case cases[] = {
        {0x0401, {"request lighting"}},
        {0x0402, {"request locked"}},
        {0x0403, {"request everything"}},
        {0x1811, {"icon 142"}},
        {0x1810, {"icon 141"}},
        {0x1801, {}},
        {0x1804, {}},
        {0x0000, {}},
    };
    for (const Case& c : cases) {
        events.clear();
        listener.dispatch(c.code);
        EXPECT_EQ(events.log(), c.effect) << std::hex << c.code;
    }
    state.connectionIcon = TRAY_ICON_DISCONNECTED;
    events.clear();
    listener.dispatch(0x1810);
    EXPECT_EQ(events.log(), std::vector<std::string>{"icon 128"});
}

// Counts how many tray icon changes run at the same moment (the listener hands
// them over itself, one after another, never from threads of their own).
class OverlapEvents : public RecordingEvents {
public:
    // The 2 ms sleep between the increment and the decrement widens the window in which a second
    // call would be noticed. The entry is recorded after the decrement, so the measured span does
    // not include the base class's work.
    void setTrayIcon(int iconId) override {
        const int now = ++inside_;
        maxInside_ = std::max(maxInside_.load(), now);
        std::this_thread::sleep_for(2ms);
        --inside_;
        RecordingEvents::setTrayIcon(iconId);
    }
    int maxInside() const { return maxInside_.load(); }

private:
    std::atomic<int> inside_{0};
    std::atomic<int> maxInside_{0};
};

TEST(NotificationListener, TrayIconChangesTakeTurns) {
    sim::SimKeyboard keyboard;
    sim::InProcessBackend backend(keyboard);
    ConnectionState state;
    OverlapEvents events;
    NotificationListener listener(backend, state, events);
    std::vector<std::string> expected;
    // Even turns send 0x1811 and odd turns 0x1810, so the log must read 142, 128, 142, 128 and so
    // on. The state keeps its initial connectionIcon here, which is why 0x1810 gives 128 and not
    // 141.
    for (int i = 0; i < 20; ++i) {
        listener.dispatch(i % 2 == 0 ? 0x1811 : 0x1810);
        expected.push_back(i % 2 == 0 ? "icon 142" : "icon 128");
    }
    EXPECT_EQ(events.log(), expected); // one at a time, in the order of the codes
    EXPECT_EQ(events.maxInside(), 1);
}

TEST(NotificationListener, CodesFromTheKeyboardAreDispatchedAndUnplugIsSurvived) {
    sim::SimKeyboard keyboard;
    sim::InProcessBackend backend(keyboard);
    ConnectionState state;
    state.connectionIcon = TRAY_ICON_CONNECTED;
    RecordingEvents events;
    NotificationListener listener(backend, state, events);
    listener.start();
    // The listener opens the interface on its own schedule: repeat until heard.
    auto sendUntilHeard = [&](std::uint16_t code, const std::string& effect) {
        // Stops sending as soon as the effect is in the log, and gives up after 60 tries of up to
        // 50 ms, about 3 seconds. An effect already in the log ends it before anything is sent.
        for (int i = 0; i < 60 && events.count(effect) == 0; ++i) {
            keyboard.sendNotification(code);
            events.waitFor(effect, 1, 50ms);
        }
        return events.count(effect) > 0;
    };
    ASSERT_TRUE(sendUntilHeard(0x0401, "request lighting"));
    events.clear();
    // Five codes but four entries, as 0x1801 has no effect. The icon of the last code marks the
    // end of the batch: once it is logged, the full log can be compared, order included.
    for (int code : {0x0402, 0x0403, 0x1801, 0x1811, 0x1810}) {
        keyboard.sendNotification(static_cast<std::uint16_t>(code));
    }
    ASSERT_TRUE(events.waitFor("icon 141"));
    EXPECT_EQ(events.log(), (std::vector<std::string>{"request locked", "request everything",
                                                      "icon 142", "icon 141"}));

    keyboard.unplug();
    std::this_thread::sleep_for(50ms);
    keyboard.replug();
    // The batch above already logged "request everything". Without this clear, sendUntilHeard
    // would succeed at once and prove nothing about listening after the replug.
    events.clear();
    ASSERT_TRUE(sendUntilHeard(0x0403, "request everything"));
    listener.stop();
}

TEST(NotificationListener, AnExceptionInThePassIsSurvived) {
    sim::SimKeyboard keyboard;
    sim::InProcessBackend inner(keyboard);
    testing::ThrowingOnceBackend backend(inner);
    ConnectionState state;
    RecordingEvents events;
    NotificationListener listener(backend, state, events);
    listener.start();
    // The first pass throws; the listener reports it, pauses and listens again.
    bool heard = false;
    for (int i = 0; i < 100 && !heard; ++i) {
        keyboard.sendNotification(0x0401);
        heard = events.waitFor("request lighting", 1, 50ms);
    }
    // Shows that the exception really happened; a heard notification alone would also pass if the
    // backend had never thrown.
    EXPECT_TRUE(backend.thrown());
    EXPECT_TRUE(heard);
    listener.stop();
}

TEST(NotificationListener, StopEndsAReadThatWaitsWithoutTimeout) {
    sim::SimKeyboard keyboard;
    sim::InProcessBackend inner(keyboard);
    testing::ObservedBackend backend(inner);
    ConnectionState state;
    RecordingEvents events;
    NotificationListener listener(backend, state, events);
    listener.start();
    ASSERT_TRUE(backend.waitForReadsBegun(1)); // the listener waits for a report
    listener.stop();                           // a read that no stop can end would hang here
    // The read must have ended as cancelled, not merely returned. The check asks for at least one
    // because the number of reads is not fixed.
    EXPECT_GE(
        backend.count(testing::ObservedBackend::Transfer::Kind::Read, TransferResult::Cancelled),
        1u);
}

} // namespace
} // namespace qv71t::device
