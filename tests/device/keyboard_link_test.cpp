#include "device/device_info.h"
#include "device/keyboard_link.h"
#include "recording_events.h"
#include "sim/in_process_backend.h"
#include "sim/sim_keyboard.h"

#include <gtest/gtest.h>

namespace qv71t::device {
namespace {

using testing::RecordingEvents;
using testing::RecordingPrompt;

TEST(KeyboardLink, ConnectsWithItsThreadsAndStopsThemInOrder) {
    sim::SimKeyboard keyboard;
    RecordingEvents events;
    RecordingPrompt prompt;
    {
        KeyboardLink link(std::make_unique<sim::InProcessBackend>(keyboard), events, prompt, {});
        link.start();
        ASSERT_TRUE(events.waitFor("sync"));
        EXPECT_EQ(link.state().deviceConnected.load(), 1);
        EXPECT_TRUE(link.state().defaultMatrixRead());
        EXPECT_EQ(link.state().macroCapacity.load(),
                  DeviceInfo::fromBytes(keyboard.deviceInfo()).macroCapacity());
        EXPECT_TRUE(link.commandDevice().isOpen());

        // The listener runs too: a notification from the keyboard reaches the events.
        for (int i = 0; i < 100 && events.count("request everything") == 0; ++i) {
            keyboard.sendNotification(0x0403);
            events.waitFor("request everything", 1, std::chrono::milliseconds(50));
        }
        EXPECT_EQ(events.count("request everything"), 1);

        link.stop();
        EXPECT_FALSE(link.commandDevice().isOpen());
        const auto afterStop = events.log();
        keyboard.sendNotification(0x0401); // nobody listens any more
        link.stop();                       // a second stop is harmless
        EXPECT_EQ(events.log(), afterStop);
    } // the destructor after stop() joins nothing more

    // Destroyed while running: the destructor stops the threads itself.
    KeyboardLink running(std::make_unique<sim::InProcessBackend>(keyboard), events, prompt, {});
    running.start();
}

TEST(KeyboardLink, OneScanConnectsWithoutThreads) {
    sim::SimKeyboard keyboard;
    RecordingEvents events;
    RecordingPrompt prompt;
    KeyboardLink link(std::make_unique<sim::InProcessBackend>(keyboard), events, prompt, {});
    ASSERT_TRUE(link.monitor().scan());
    EXPECT_EQ(link.state().deviceConnected.load(), 1);
    EXPECT_EQ(events.count("sync"), 1);
}

} // namespace
} // namespace qv71t::device
