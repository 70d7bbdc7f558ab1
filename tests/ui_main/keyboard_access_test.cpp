// The main window driven from the keyboard alone: the Tab order reaches every
// control group, the arrow keys move inside the key picture and the lighting
// panel, Enter and Space press the focused control, the focus ring shows.
#include "tests/ui_dialogs/desktop_stand_ins.h"
#include "tests/ui_main/main_window_rig.h"
#include "ui/main/key_view.h"
#include "ui/main/lighting_part.h"
#include "ui/main/picture_control.h"
#include "ui/main/side_functions_part.h"
#include "ui/toolkit/bitmap_slider.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>

namespace qv71t::ui::test {
namespace {

// Drives a shown main window with key events alone and checks where the focus lands, what the
// pressed control does and when the focus ring appears. Each test builds its own window through
// this fixture, which adds the lighting and side parts, waits for the first sync and the worker,
// then shows and activates the window. The Tab tests walk the focus round a full circle and
// compare the names collected. The others set the focus on one control, send it a key and look at
// the focus, a value or a recorded call.
struct ShownWindow {
    LightingPart lighting;
    MainWindowRig rig;
    testing::ScriptedFileChooser files;
    testing::RecordingUrlOpener urls;
    testing::ScriptedLauncher launcher;
    SideFunctionsPart side{rig.shell->paths(), {&files, &urls, &launcher}};

    ShownWindow() {
        rig.window().addPart(lighting);
        rig.window().addPart(side);
        rig.startAndWaitForSync();
        rig.waitForWorker();
        rig.window().openFromTray();
        rig.window().activateWindow();
        // Qt reports no focus widget while the application has no active window, so every test
        // depends on this wait. A constructor cannot use ASSERT, hence EXPECT.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&rig.window()));
    }
    QWidget* focused() const { return QApplication::focusWidget(); }
    QString focusedName() const {
        return focused() != nullptr ? focused()->objectName() : QStringLiteral("(none)");
    }
    // The names Tab (or Shift+Tab) reaches from the first profile button,
    // until it comes back there.
    QStringList tabCycle(bool backwards) {
        rig.button("FUNC_PROFILE1")->setFocus(Qt::TabFocusReason);
        QStringList names{focusedName()};
        // The bound ends the walk if the focus never returns to the first button; the list then
        // holds 201 names.
        for (int i = 0; i < 200; ++i) {
            // Qt delivers Shift+Tab as Key_Backtab with the Shift modifier. The key goes to
            // whichever widget has the focus now, so each press continues from the last stop.
            QTest::keyClick(focused(), backwards ? Qt::Key_Backtab : Qt::Key_Tab,
                            backwards ? Qt::ShiftModifier : Qt::NoModifier);
            if (focusedName() == names.front())
                break;
            names << focusedName();
        }
        return names;
    }
};

TEST(KeyboardOnly, TabReachesEveryGroupInOrderAndShiftTabGoesBack) {
    ShownWindow shown;
    // A disabled button takes no focus: an edit enables Apply.
    shown.rig.window().setApplyEnabled(true);
    shown.rig.window().applyEnabledChanged();
    ASSERT_TRUE(shown.rig.button("CONTROL2_APPLY")->isEnabled());
    const QStringList forward = shown.tabCycle(false);
    // Each group once, in this order; the key picture is one stop (its first key).
    const QStringList expected{
        "FUNC_PROFILE1",    "FUNC_PROFILE2",    "FUNC_PROFILE3",      "KEY_001",
        "FLIP_1",           "FLIP_2",           "FUNC_SWITCH",        "FUNC_DEFAULT",
        "FUNC_PROFILES",    "FUNC_MACRO",       "FUNC_REPORT1",       "FUNC_REPORT2",
        "FUNC_REPORT3",     "FUNC_REPORT4",     "CONTROL_DengStaPic", "MOLVEN_LINK",
        "CONTROL_Network",  "CONTROL_Facebook", "CONTROL_twitter",    "CONTROL2_APPLY",
        "CONTROL_OK",       "CONTROL_CANCEL",   "CONTROL_MENU",       "CONTROL_HELP",
        "CONTROL_MINIMIZE", "CONTROL_CLOSE"};
    qsizetype at = 0;
    for (const QString& name : expected) {
        // The search starts at the previous match, so a name that occurs only earlier gives -1 and
        // fails. Stops that are not in the expected list may lie in between.
        const qsizetype found = forward.indexOf(name, at);
        EXPECT_GE(found, at) << name.toStdString() << " in " << forward.join(' ').toStdString();
        // After a miss, found is -1 and the position stays put, so the remaining names are still
        // checked.
        at = std::max(at, found);
    }
    EXPECT_EQ(forward.count(QStringLiteral("KEY_001")), 1);
    QStringList backward = shown.tabCycle(true);
    // Both walks begin at the same button, so only the rest is reversed: forward A B C D gives
    // backward A D C B, which turns into A B C D.
    std::reverse(backward.begin() + 1, backward.end());
    EXPECT_EQ(backward, forward);
}

TEST(KeyboardOnly, TheLightingPanelJoinsTheTabOrderAndItsArrowsMoveTheSliders) {
    ShownWindow shown;
    auto* lightingSwitch =
        shown.rig.window().findChild<PictureControl*>(QStringLiteral("CONTROL_DengStaPic"));
    ASSERT_NE(lightingSwitch, nullptr);
    lightingSwitch->setFocus(Qt::TabFocusReason);
    QTest::keyClick(lightingSwitch, Qt::Key_Space);
    shown.rig.waitForWorker();
    auto* brightness =
        shown.rig.window().findChild<CBitmapSlider*>(QStringLiteral("CONTROL_LightSlider"));
    ASSERT_TRUE(brightness->isVisible()) << "Space did not turn the lighting view on";
    const QStringList cycle = shown.tabCycle(false);
    const qsizetype sliderAt = cycle.indexOf(QStringLiteral("CONTROL_LightSlider"));
    // A slider missing from the cycle has index -1 and fails here too.
    EXPECT_GT(sliderAt, cycle.indexOf(QStringLiteral("CONTROL_DengStaPic")));
    EXPECT_LT(sliderAt, cycle.indexOf(QStringLiteral("CONTROL_OK")));
    EXPECT_TRUE(cycle.contains(QStringLiteral("CONTROL_XGcombox")));

    brightness->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(brightness->focusRingShown());
    const int before = brightness->value();
    // At the minimum, Left could not change the value, so Right is sent there instead.
    QTest::keyClick(brightness, before > brightness->minimum() ? Qt::Key_Left : Qt::Key_Right);
    EXPECT_NE(brightness->value(), before);
}

TEST(KeyboardOnly, ArrowsMoveBetweenKeysOfARowAndHomeEndReachItsEnds) {
    ShownWindow shown;
    struct Step {
        const char* from;
        Qt::Key key;
        // Null for Home and End, whose target is checked by its place in the row rather than by
        // name.
        const char* to;
    };
    // KEY_010 is Q, KEY_011 W, KEY_002 is 1, KEY_01E A (rows of the picture).
    const Step steps[] = {
        {"KEY_010", Qt::Key_Right, "KEY_011"}, {"KEY_011", Qt::Key_Left, "KEY_010"},
        {"KEY_010", Qt::Key_Up, "KEY_002"},    {"KEY_010", Qt::Key_Down, "KEY_01E"},
        {"KEY_011", Qt::Key_Home, nullptr},    {"KEY_011", Qt::Key_End, nullptr},
    };
    for (const Step& step : steps) {
        CPngButton* from = shown.rig.button(step.from);
        // Every step sets its own starting key, so no step depends on where the one before it
        // ended.
        from->setFocus(Qt::TabFocusReason);
        QTest::keyClick(from, step.key);
        const QWidget* now = shown.focused();
        ASSERT_NE(now, nullptr);
        if (step.to != nullptr) {
            EXPECT_EQ(now->objectName(), QString::fromLatin1(step.to))
                << step.from << " key " << step.key;
            continue;
        }
        // Home and End: the row's first and last key, on the same row.
        EXPECT_NE(now, from);
        // Centres may differ by half the starting key's height: with a key 40 pixels high, up to
        // 20 still counts as the same row.
        EXPECT_NEAR(now->geometry().center().y(), from->geometry().center().y(),
                    from->height() / 2);
        const bool home = step.key == Qt::Key_Home;
        // The end of a row is the key with no neighbour further out: none to the left after Home,
        // none to the right after End.
        EXPECT_EQ(shown.rig.window().keyView().neighbour(*static_cast<const CPngButton*>(now),
                                                         home ? Qt::Key_Left : Qt::Key_Right),
                  nullptr);
    }
    // The key last focused is where Tab comes back into the picture.
    EXPECT_EQ(shown.rig.window().keyView().currentKey(), shown.focused());
    // The current key accepts Tab and KEY_010, focused in earlier steps, no longer does; this is
    // what keeps the whole picture a single Tab stop.
    EXPECT_TRUE(shown.rig.window().keyView().currentKey()->focusPolicy() & Qt::TabFocus);
    EXPECT_FALSE(shown.rig.button("KEY_010")->focusPolicy() & Qt::TabFocus);
}

TEST(KeyboardOnly, EnterOrSpaceOpensTheFocusedKeyAndPressesButtons) {
    ShownWindow shown;
    // Key_Return is the main Enter key and Key_Enter the one on the number pad, so both are tried.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
        // Emptied for each key, so that a size of 1 counts this press alone.
        shown.rig.keyDialog.opened.clear();
        CPngButton* a = shown.rig.button("KEY_01E");
        a->setFocus(Qt::TabFocusReason);
        QTest::keyClick(a, key);
        ASSERT_EQ(shown.rig.keyDialog.opened.size(), 1u) << key;
        EXPECT_EQ(shown.rig.keyDialog.opened[0].slot, 0x1E);
    }
    CPngButton* profile2 = shown.rig.button("FUNC_PROFILE2");
    profile2->setFocus(Qt::TabFocusReason);
    QTest::keyClick(profile2, Qt::Key_Return);
    // The profile change is checked only after the worker is done. The index counts from 0, so the
    // second profile is 1.
    shown.rig.waitForWorker();
    EXPECT_EQ(shown.rig.window().shownProfileIndex(), 1);
}

TEST(KeyboardOnly, TheFocusRingFollowsKeyboardFocusNotClicks) {
    ShownWindow shown;
    // Serves only as another place for the focus to go; it is never pressed.
    CPngButton* apply = shown.rig.button("CONTROL_OK");
    CPngButton* key = shown.rig.button("KEY_01E");
    EXPECT_FALSE(key->focusRingShown());
    key->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(key->focusRingShown());
    // Kept to compare with the same key after it loses the focus, which shows that the ring is
    // really painted and not just reported.
    const QImage withRing = key->grab().toImage();
    apply->setFocus(Qt::TabFocusReason);
    EXPECT_FALSE(key->focusRingShown());
    EXPECT_NE(key->grab().toImage(), withRing) << "the ring is not drawn";
    // The focus is on the other button by now, so the key gains it afresh, this time with a
    // click's reason, and must show no ring.
    key->setFocus(Qt::MouseFocusReason);
    EXPECT_FALSE(key->focusRingShown());
}

} // namespace
} // namespace qv71t::ui::test
