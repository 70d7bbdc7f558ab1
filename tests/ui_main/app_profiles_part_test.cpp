// Profiles by application in the running configurator: a rule's switch while
// the key dialog is open waits for it to close instead of being refused, and
// is dropped when the focus moved on meanwhile. The focus comes from a fake
// source, the time from a hand-set clock.
#include "focus/focus_source.h"
#include "tests/focus/fake_switch_clock.h"
#include "tests/ui_main/main_window_rig.h"
#include "ui/main/app_profiles_part.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace qv71t::ui::test {
namespace {

using std::chrono::milliseconds;

class FakeFocusSource final : public focus::FocusSource {
public:
    focus::FocusSupport support() const override { return focus::FocusSupport::Full; }
    bool start(std::function<void(const focus::FocusReport&)> changed) override {
        changed_ = std::move(changed);
        return true;
    }
    void focus(const char* instance, const char* className) {
        ASSERT_TRUE(changed_) << "the part did not start following the focus";
        changed_(
            settings::WindowClass{QString::fromLatin1(instance), QString::fromLatin1(className)});
    }

private:
    std::function<void(const focus::FocusReport&)> changed_;
};

class NoWindowPicker final : public focus::WindowPicker {
public:
    bool available() const override { return false; }
    bool pick(std::function<void(const focus::FocusReport&)>) override { return false; }
    void cancel() override {}
};

class AppProfilesPartTest : public ::testing::Test {
protected:
    void SetUp() override {
        part = std::make_unique<AppProfilesPart>(
            AppProfilesServices{rig.shell->appKey(), rig.shell->texts(), rig.prompt,
                                QStringLiteral(QV71T_TEST_OUTPUT_DIR "/Skins/"), focusSource,
                                picker, clock, QStringLiteral("qv71t-keyboard")});
        rig.window().addPart(*part);
        rig.startAndWaitForSync();
        rig.waitForWorker();
        // xcalc gets profile 2; other windows leave the profile as it is.
        part->switcher().setRules({true, settings::kLeaveProfile, {{QStringLiteral("xcalc"), 2}}});
        ASSERT_EQ(rig.keyboard.activeProfile(), 0);
        ASSERT_EQ(rig.window().shownProfileIndex(), 0);
    }
    // The part outlives the window it is part of, as in the program.
    void TearDown() override {
        rig.configurator.reset();
        part.reset();
    }

    // As the key dialog does when it opens and closes.
    void setKeyDialogOpen(bool open) {
        rig.keyDialog.open = open;
        rig.window().setCompositeDialogOpen(open);
    }
    void settleFocus() { clock.advanceTo(clock.now() + focus::AppProfileSwitcher::kSettleTime); }

    MainWindowRig rig;
    FakeFocusSource focusSource;
    NoWindowPicker picker;
    focus::testing::FakeSwitchClock clock;
    std::unique_ptr<AppProfilesPart> part;
};

TEST_F(AppProfilesPartTest, ASwitchWaitsForTheKeyDialogAndHappensWhenItCloses) {
    setKeyDialogOpen(true);
    focusSource.focus("xcalc", "XCalc");
    settleFocus();

    // Waiting, not refused: no message, nothing sent to the keyboard.
    EXPECT_EQ(part->switcher().state(), focus::AppProfileSwitcher::State::WaitingForEdits);
    EXPECT_EQ(part->switcher().pendingProfile(), 2);
    EXPECT_TRUE(rig.prompt.messages.empty());
    EXPECT_EQ(rig.window().deviceWorker().pending(), 0);
    EXPECT_EQ(rig.window().shownProfileIndex(), 0);

    QSignalSpy switched(&rig.window().keyboard(), &KeyboardSession::profileSwitched);
    setKeyDialogOpen(false);
    ASSERT_TRUE(switched.wait(20000)) << "the waiting switch was not made";
    EXPECT_EQ(switched.at(0).at(0).toInt(), 2);
    EXPECT_TRUE(switched.at(0).at(1).toBool());
    rig.waitForWorker();
    EXPECT_EQ(rig.keyboard.activeProfile(), 2);
    EXPECT_EQ(rig.window().shownProfileIndex(), 2);
    EXPECT_FALSE(rig.prompt.informed("PROFILE_SEELCT_PROMPT2"));
    EXPECT_TRUE(rig.prompt.messages.empty());
}

TEST_F(AppProfilesPartTest, AWaitingSwitchIsDroppedWhenTheFocusMovedOn) {
    setKeyDialogOpen(true);
    focusSource.focus("xcalc", "XCalc");
    settleFocus();
    ASSERT_EQ(part->switcher().pendingProfile(), 2);
    focusSource.focus("xterm", "XTerm"); // no rule: the profile stays as it is
    settleFocus();
    EXPECT_EQ(part->switcher().pendingProfile(), -1);

    QSignalSpy switched(&rig.window().keyboard(), &KeyboardSession::profileSwitched);
    setKeyDialogOpen(false);
    QCoreApplication::processEvents(); // the queued look after the close
    EXPECT_EQ(part->switcher().state(), focus::AppProfileSwitcher::State::Idle);
    EXPECT_EQ(rig.window().deviceWorker().pending(), 0);
    EXPECT_TRUE(switched.isEmpty());
    EXPECT_EQ(rig.keyboard.activeProfile(), 0);
    EXPECT_TRUE(rig.prompt.messages.empty());
}

TEST_F(AppProfilesPartTest, UnappliedEditsLeftWhenTheDialogClosesKeepTheSwitchWaiting) {
    setKeyDialogOpen(true);
    focusSource.focus("xcalc", "XCalc");
    settleFocus();
    rig.window().setApplyEnabled(true); // the dialog's OK put its edit into the window
    setKeyDialogOpen(false);
    QCoreApplication::processEvents();
    EXPECT_EQ(part->switcher().state(), focus::AppProfileSwitcher::State::WaitingForEdits);
    EXPECT_EQ(rig.window().deviceWorker().pending(), 0);
    EXPECT_TRUE(rig.prompt.questions.empty());
    EXPECT_EQ(rig.keyboard.activeProfile(), 0);
}

} // namespace
} // namespace qv71t::ui::test
