// The switcher driving the in-process simulated keyboard through the profile
// operations: what reaches the keyboard, and how often its memory is written.
#include "device/command_protocol.h"
#include "device/device_info.h"
#include "focus/app_profile_switcher.h"
#include "tests/focus/fake_switch_clock.h"
#include "tests/model/sim_rig.h"

#include <gtest/gtest.h>

namespace qv71t::focus {
namespace {

using std::chrono::milliseconds;

class SwitcherSimTest : public ::testing::Test {
protected:
    SwitcherSimTest() {
        switcher.setRules(
            {true, 0, {{QStringLiteral("xcalc"), 2}, {QStringLiteral("steam_app_570"), 1}}});
        switcher.keyboardProfileChanged(rig.sync.activeProfile());
        rig.keyboard.clearTraffic();
    }

    void focus(const char* instance, const char* className) {
        switcher.focusChanged(
            settings::WindowClass{QString::fromLatin1(instance), QString::fromLatin1(className)});
    }
    std::size_t profileWrites() const {
        return rig.keyboard.framesOfCommand(device::CMD_WRITE_DEVICE_INFO).size();
    }

    model::testing::SimRig rig;
    testing::FakeSwitchClock clock;
    AppProfileSwitcher switcher{clock, [this](int profile) {
                                    // As the configurator's worker does it.
                                    rig.sync.setActiveProfile(profile);
                                    switcher.switchFinished(rig.sync.activeProfile());
                                }};
};

TEST_F(SwitcherSimTest, TheFocusedApplicationsProfileBecomesActiveOnTheKeyboard) {
    ASSERT_EQ(rig.keyboard.activeProfile(), 0);
    focus("xcalc", "XCalc");
    clock.advanceTo(milliseconds(300));
    EXPECT_EQ(rig.keyboard.activeProfile(), 2);
    focus("xterm", "XTerm");
    clock.advanceTo(milliseconds(2000));
    EXPECT_EQ(rig.keyboard.activeProfile(), 0);
    EXPECT_EQ(profileWrites(), 2u);
}

TEST_F(SwitcherSimTest, RestlessFocusWritesTheKeyboardAtMostOncePerSecond) {
    // Ten seconds of a window change every 350 ms (each settles).
    for (int i = 0; i < 28; ++i) {
        clock.advanceTo(milliseconds(350 * i));
        if (i % 2 == 0) {
            focus("xcalc", "XCalc");
        } else {
            focus("steam_app_570", "steam_app_570");
        }
    }
    clock.advanceTo(milliseconds(20000));
    const std::size_t writes = profileWrites();
    EXPECT_GE(writes, 2u);
    EXPECT_LE(writes, 11u); // 9.8 s of changes, one per second at most, plus the last
    EXPECT_EQ(rig.keyboard.activeProfile(), 1); // the last window's rule won
}

TEST_F(SwitcherSimTest, ASwitchLostWithTheKeyboardIsMadeWhenItIsBack) {
    rig.keyboard.unplug();
    focus("xcalc", "XCalc");
    clock.advanceTo(milliseconds(300));
    EXPECT_EQ(switcher.state(), AppProfileSwitcher::State::WaitingForKeyboard);
    EXPECT_EQ(switcher.pendingProfile(), 2);

    rig.link.monitor().checkPresence(); // the monitor notices the unplug
    ASSERT_EQ(rig.state.deviceConnected.load(), 0);
    rig.keyboard.replug();
    ASSERT_TRUE(rig.link.monitor().scan());
    ASSERT_NE(rig.state.deviceConnected.load(), 0);
    rig.sync.forgetActiveProfile();
    clock.advanceTo(milliseconds(5000));
    switcher.keyboardProfileChanged(rig.sync.activeProfile()); // the window read it again
    EXPECT_EQ(rig.keyboard.activeProfile(), 2);
    EXPECT_EQ(switcher.state(), AppProfileSwitcher::State::Idle);
}

} // namespace
} // namespace qv71t::focus
