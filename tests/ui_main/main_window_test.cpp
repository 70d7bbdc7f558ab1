// The main window over the in-process simulated keyboard, driven through the
// layout keys of its buttons.
#include "device/command_protocol.h"
#include "model/lighting/key_positions.h"
#include "model/lighting/lighting_config.h"
#include "model/lighting/mode_catalogue.h"
#include "model/lighting/user_lighting_file.h"
#include "tests/ui_dialogs/desktop_stand_ins.h"
#include "tests/ui_main/main_window_rig.h"
#include "ui/main/lighting_part.h"
#include "ui/main/picture_control.h"
#include "ui/main/side_functions_part.h"
#include "ui/toolkit/bitmap_slider.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>

namespace qv71t::ui::test {
namespace {

// The window with its lighting panel and side functions, started and shown.
struct WindowWithParts {
    WindowWithParts() {
        // Both parts join the window before the start, so they are already in place when the first
        // sync brings the keyboard's data.
        rig.window().addPart(lighting);
        rig.window().addPart(side);
        rig.startAndWaitForSync();
        rig.waitForWorker();
        rig.window().openFromTray();
    }
    LightingPart lighting; // outlives the window, as in the program
    // Declared after lighting, because members are destroyed in reverse order and the window
    // inside must go first.
    MainWindowRig rig;
    testing::ScriptedFileChooser files;
    testing::RecordingUrlOpener urls;
    testing::ScriptedLauncher launcher;
    SideFunctionsPart side{rig.shell->paths(), {&files, &urls, &launcher}};
};

TEST(MainWindow, ShowsTheKeyboardAfterTheFirstSync) {
    MainWindowRig rig({.keyboard = {.activeProfile = 1}});
    // Asserted before the button checks, so that a skin that did not load is reported with its own
    // error text and not as a row of failed buttons.
    ASSERT_TRUE(rig.configurator->skinLoaded()) << rig.configurator->skinError().toStdString();
    EXPECT_EQ(rig.window().objectName(), QStringLiteral("mainWindow"));
    rig.startAndWaitForSync();

    EXPECT_TRUE(rig.window().configurationLoaded());
    // Profile indices count from 0 and the buttons from 1: activeProfile 1 gives shown index 1 and
    // selects FUNC_PROFILE2.
    EXPECT_EQ(rig.window().shownProfileIndex(), 1);
    EXPECT_FALSE(rig.button("FUNC_PROFILE1")->isSelected());
    EXPECT_TRUE(rig.button("FUNC_PROFILE2")->isSelected());
    EXPECT_FALSE(rig.button("FUNC_PROFILE3")->isSelected());
    // A sync alone leaves nothing to apply, so the button stays disabled until something is
    // edited.
    EXPECT_FALSE(rig.button("CONTROL2_APPLY")->isEnabled());
}

TEST(MainWindow, WithoutATrayTheWindowShowsAtOnceWhereTheProgramPlacedIt) {
    // No keyboard either: the window is shown before anything is read. The
    // program places it itself: a window the window manager placed alone
    // kept a stale place in Qt, and its key dialog and tooltips went astray.
    MainWindowRig rig({.plugged = false});
    CVantorDlg& window = rig.window();
    ASSERT_FALSE(window.isVisible());
    rig.configurator->start(false);
    // Checked with no event loop turn after start(), so the window must be shown within that call.
    EXPECT_TRUE(window.isVisible());
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // Both centres are relative to their own rectangle, so their difference is the top left
    // corner. On a 1920 x 1080 area at the origin, an 800 x 600 window gives (959, 539) - (399,
    // 299) = (560, 240).
    EXPECT_EQ(window.pos(), area.center() - window.rect().center());
    // Qt sets this attribute when a position was given explicitly, which tells a window placed by
    // the program from one left to the window manager.
    EXPECT_TRUE(window.testAttribute(Qt::WA_Moved));
}

TEST(MainWindow, EveryKeyOfTheKeyViewIsAButtonNamedByItsLayoutKey) {
    MainWindowRig rig;
    for (const model::KeyPosition& key : model::keyPositionTable()) {
        const QString name = QString::fromStdString(model::keyLayoutName(key.slot));
        CPngButton* button = rig.window().findChild<CPngButton*>(name);
        ASSERT_NE(button, nullptr) << name.toStdString();
        // The lookup by control id and the lookup by object name must end at the same button, or a
        // click and a drawing update could concern different keys.
        EXPECT_EQ(rig.window().keyButton(key.controlId), button) << name.toStdString();
        EXPECT_FALSE(button->accessibleName().isEmpty()) << name.toStdString();
        // geometry() is in the parent's coordinates, so the comparison with the window's own rect
        // holds for buttons that are its direct children.
        EXPECT_TRUE(rig.window().rect().contains(button->geometry())) << name.toStdString();
    }
    for (int g = 1; g <= 9; ++g)
        EXPECT_NE(rig.window().findChild<CPngButton*>(QStringLiteral("FUNC_G%1").arg(g)), nullptr)
            << g;
    EXPECT_NE(rig.window().findChild<CPngButton*>(QStringLiteral("KEY_FN")), nullptr);
}

TEST(MainWindow, KeyClickOpensTheKeyDialogForThatKeyAndShownProfile) {
    MainWindowRig rig({.keyboard = {.activeProfile = 2}});
    rig.startAndWaitForSync();
    QTest::mouseClick(rig.button("KEY_01E"), Qt::LeftButton);
    QTest::mouseClick(rig.button("FUNC_G3"), Qt::LeftButton);
    ASSERT_EQ(rig.keyDialog.opened.size(), 2u);
    // The layout name carries the slot in hexadecimal: KEY_01E is slot 0x1E, or 30.
    EXPECT_EQ(rig.keyDialog.opened[0].slot, 0x1E);
    EXPECT_EQ(rig.keyDialog.opened[0].profile, 2);
    EXPECT_EQ(rig.keyDialog.opened[1].controlId, 1002);
    // The G keys follow each other from slot 256, so G3 has 256 + 2 = 258.
    EXPECT_EQ(rig.keyDialog.opened[1].slot, 258);
}

TEST(MainWindow, MacroButtonOpensTheKeyDialogForG9) {
    MainWindowRig rig;
    rig.startAndWaitForSync();
    QTest::mouseClick(rig.button("FUNC_MACRO"), Qt::LeftButton);
    ASSERT_EQ(rig.keyDialog.opened.size(), 1u);
    EXPECT_EQ(rig.keyDialog.opened[0].controlId, 1143);
    // Slot 264 is 256 + 8, the place of G9. The control id is not the one a G button passes on, so
    // it is the slot that tells which key is edited.
    EXPECT_EQ(rig.keyDialog.opened[0].slot, 264);
}

TEST(MainWindow, ClickingTheShownProfileSendsNothing) {
    MainWindowRig rig;
    rig.startAndWaitForSync();
    // Drops the frames of the first sync, so that whatever is recorded from here on was caused by
    // the click.
    rig.keyboard.clearTraffic();
    QTest::mouseClick(rig.button("FUNC_PROFILE1"), Qt::LeftButton);
    // A command could still be queued when the click returns. Without this wait the check for no
    // traffic might run too early and pass for the wrong reason.
    rig.waitForWorker();
    EXPECT_TRUE(rig.sentCommands().empty());
    EXPECT_EQ(rig.window().shownProfileIndex(), 0);
}

TEST(MainWindow, TheLightingSwitchTurnsTheLightingViewOn) {
    // Declared before the rig so that it outlives the window, which is handed a reference to it.
    LightingPart lighting;
    MainWindowRig rig;
    rig.window().addPart(lighting);
    rig.startAndWaitForSync();
    rig.waitForWorker();
    // The window must be open for the checks below: isVisible() on a child is true when its
    // parents are shown as well.
    rig.window().openFromTray();
    auto* lightingSwitch =
        rig.window().findChild<PictureControl*>(QStringLiteral("CONTROL_DengStaPic"));
    ASSERT_NE(lightingSwitch, nullptr);
    // A click where the switch is drawn reaches the switch, not a control over it.
    const QPoint centre = lightingSwitch->geometry().center();
    EXPECT_EQ(rig.window().childAt(centre), lightingSwitch);
    QTest::mouseClick(lightingSwitch, Qt::LeftButton);
    rig.waitForWorker();
    QCoreApplication::processEvents();
    EXPECT_EQ(lightingSwitch->pictureName(), QStringLiteral("dengdown.bmp"));
    auto* modes = rig.window().findChild<QComboBox*>(QStringLiteral("CONTROL_XGcombox"));
    ASSERT_NE(modes, nullptr);
    EXPECT_TRUE(modes->isVisible());
}

// Painting the user scheme: a drag from A over S to D paints the three keys,
// one colour write each; a drag with the lighting view off does nothing.
TEST(MainWindow, DraggingAcrossKeysPaintsEachKeyPassed) {
    LightingPart lighting;
    MainWindowRig rig;
    rig.window().addPart(lighting);
    rig.startAndWaitForSync();
    rig.waitForWorker();
    rig.window().openFromTray();
    CPngButton* a = rig.button("KEY_01E");
    CPngButton* s = rig.button("KEY_01F");
    CPngButton* d = rig.button("KEY_020");
    // Makes one drag from A to D and returns how many colour write frames the keyboard received
    // for it. The traffic is cleared on entry, so each call counts its own frames.
    auto drag = [&] {
        rig.keyboard.clearTraffic();
        QTest::mousePress(a, Qt::LeftButton, {}, a->rect().center());
        for (CPngButton* over : {a, s, d}) {
            // The pressed key holds the pointer: the moves go to it.
            const QPointF global = over->mapToGlobal(QPointF(over->rect().center()));
            // The position is given in A's coordinates and lies outside A's rect once the pointer
            // is over S or D. A move has no button that caused it, hence NoButton, while the held
            // left button is passed as the state.
            QMouseEvent move(QEvent::MouseMove, a->mapFromGlobal(global), global, Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(a, &move);
        }
        // The release happens over D but is sent to A, outside its rect, so it does not complete a
        // click on A.
        QTest::mouseRelease(a, Qt::LeftButton, {},
                            a->mapFromGlobal(d->mapToGlobal(d->rect().center())));
        rig.waitForWorker();
        // The lighting queue can still hold changes when the worker has run dry, so the frames are
        // counted after both are idle.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !rig.window().lightingQueue().busy(); }, 20000));
        return rig.keyboard.framesOfCommand(device::CMD_WRITE_KEY_COLOURS).size();
    };
    EXPECT_EQ(drag(), 0u) << "the lighting view is off: a drag paints nothing";
    // The press on A ended elsewhere, so no key dialog may open either.
    EXPECT_TRUE(rig.keyDialog.opened.empty());

    auto* lightingSwitch =
        rig.window().findChild<PictureControl*>(QStringLiteral("CONTROL_DengStaPic"));
    QTest::mouseClick(lightingSwitch, Qt::LeftButton);
    rig.waitForWorker();
    ASSERT_TRUE(lighting.panel()->lightingViewOn());
    auto* modes = rig.window().findChild<QComboBox*>(QStringLiteral("CONTROL_XGcombox"));
    // A place in the combo box's list, which need not equal the mode's own number.
    const int scheme = rig.window().lighting().modeIndex().positionOf(model::kUserSchemeMode);
    // A negative position would mean that the list lacks the mode, and setCurrentIndex() would
    // then clear the selection.
    ASSERT_GE(scheme, 0);
    modes->setCurrentIndex(scheme);
    // setCurrentIndex() does not send activated(), which Qt keeps for a choice made by the user,
    // so the test sends it by hand.
    emit modes->activated(scheme);
    rig.waitForWorker();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !rig.window().lightingQueue().busy(); }, 20000));
    ASSERT_EQ(rig.window().lighting().state().mode, model::kUserSchemeMode);
    rig.window().lightingQueue().change([&] { return rig.window().lighting().setTool(0); });
    ASSERT_EQ(rig.window().lighting().state().tool, 0);
    // The press and the first move are both on A, yet A is written once: three keys give 3 frames,
    // not 4.
    EXPECT_EQ(drag(), 3u);
}

TEST(MainWindow, DefaultWithTheLightingViewOnResetsTheLightingAndTheShownProfilesSchemes) {
    WindowWithParts shown;
    MainWindowRig& rig = shown.rig;
    const settings::AppPaths& paths = rig.shell->paths();
    const QString templatePath = model::userLightingFilePath(paths.defaultLightingPrefix, 3);
    const QString schemePath = model::userLightingFilePath(paths.userLightingPrefix, 0);
    // Returns an empty array when the file cannot be opened, so a missing file and an empty one
    // look the same to the callers.
    auto readAll = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray templateBytes = readAll(templatePath);
    // Needed for the comparison at the end: two missing files would both read as empty and count
    // as equal.
    ASSERT_FALSE(templateBytes.isEmpty()) << templatePath.toStdString();

    QTest::mouseClick(rig.window().findChild<PictureControl*>(QStringLiteral("CONTROL_DengStaPic")),
                      Qt::LeftButton);
    rig.waitForWorker();
    ASSERT_TRUE(shown.lighting.panel()->lightingViewOn());
    // Away from the defaults: another brightness, rate 3, a renamed scheme.
    auto* brightness =
        rig.window().findChild<CBitmapSlider*>(QStringLiteral("CONTROL_LightSlider"));
    ASSERT_NE(brightness, nullptr);
    emit brightness->sliderMoved(1178, 3);
    // The buttons count from 1 and the stored rate from 0, so FUNC_REPORT4 stores rate 3.
    QTest::mouseClick(rig.button("FUNC_REPORT4"), Qt::LeftButton);
    ASSERT_TRUE(rig.window().lighting().renameUserSlot(0, QStringLiteral("Mine")) > 0);
    // Waits until the lighting queue and the device worker are both idle, since work in one does
    // not show in the other. Gives false when the wait times out.
    auto settled = [&rig] {
        return QTest::qWaitFor([&rig] {
            return !rig.window().lightingQueue().busy() &&
                   rig.window().deviceWorker().pending() == 0;
        });
    };
    ASSERT_TRUE(settled());
    // These three checks prove that the state really differs from the defaults. Otherwise the
    // checks after the reset could pass although nothing was reset.
    ASSERT_NE(rig.keyboard.lightingRecord(0)[model::FIELD_BRIGHTNESS], 24);
    ASSERT_EQ(rig.keyboard.lightingRecord(0)[model::FIELD_REPORT_RATE], 3);
    ASSERT_NE(readAll(schemePath), templateBytes);

    // Taken once everything has settled, so a later difference could come from the reset alone.
    const auto otherProfileBefore = rig.keyboard.lightingRecord(1);
    rig.prompt.answer = true;
    QSignalSpy finished(shown.side.functions(), &SideFunctions::workFinished);
    QTest::mouseClick(rig.button("FUNC_DEFAULT"), Qt::LeftButton);
    ASSERT_TRUE(finished.wait(20000));
    ASSERT_TRUE(settled());

    const model::LightingConfig defaults = model::defaultLightingConfig();
    const auto record = rig.keyboard.lightingRecord(0);
    // The first 32 bytes are compared with the defaults; whatever follows them in the record is
    // not checked here.
    EXPECT_TRUE(std::equal(record.begin(), record.begin() + 32, defaults.bytes.begin()));
    EXPECT_EQ(readAll(schemePath), templateBytes);
    EXPECT_NE(rig.window().lighting().schemeNames()[0], QStringLiteral("Mine"));
    EXPECT_EQ(brightness->value(), 24);
    EXPECT_TRUE(rig.button("FUNC_REPORT1")->isSelected());
    EXPECT_FALSE(rig.button("FUNC_REPORT4")->isSelected());
    // Only the shown profile's lighting was reset.
    EXPECT_EQ(rig.keyboard.lightingRecord(1), otherProfileBefore);
}

// A keyboard that stopped answering holds up only the keyboard session: the
// window shows each change at once and goes on handling its events while the
// change waits for the keyboard, its busy picture running.
TEST(MainWindow, TheWindowAnswersWhileTheKeyboardIsSilent) {
    WindowWithParts shown;
    MainWindowRig& rig = shown.rig;
    // The lighting view has to be on before the keyboard falls silent: the brightness slider is
    // checked for visibility below.
    QTest::mouseClick(rig.window().findChild<PictureControl*>(QStringLiteral("CONTROL_DengStaPic")),
                      Qt::LeftButton);
    rig.waitForWorker();
    auto* brightness =
        rig.window().findChild<CBitmapSlider*>(QStringLiteral("CONTROL_LightSlider"));
    ASSERT_NE(brightness, nullptr);
    ASSERT_TRUE(brightness->isVisible());
    const int rate = rig.keyboard.lightingRecord(0)[model::FIELD_REPORT_RATE];
    // Picks a button that is not selected yet, so that its selection proves the change. Rate 1
    // belongs to FUNC_REPORT2 and leads to FUNC_REPORT3; other rates lead to FUNC_REPORT2.
    CPngButton* otherRate = rig.button(rate == 1 ? "FUNC_REPORT3" : "FUNC_REPORT2");

    // Set after the sync and the switch to the lighting view, as both need a keyboard that
    // answers.
    rig.keyboard.setSilent(true);
    struct Action {
        const char* name;
        std::function<void()> run;
        std::function<bool()> shown;
    };
    const Action actions[] = {
        {"brightness",
         [&] { emit brightness->sliderMoved(1178, brightness->value() == 3 ? 4 : 3); },
         [&] { return brightness->value() == 3 || brightness->value() == 4; }},
        {"report rate", [&] { QTest::mouseClick(otherRate, Qt::LeftButton); },
         [&] { return otherRate->isSelected(); }},
    };
    // The keyboard stays silent through the whole loop, so the second action is made while the
    // first one still waits.
    for (const Action& action : actions) {
        SCOPED_TRACE(action.name);
        action.run();
        EXPECT_TRUE(action.shown()); // at once
        bool answered = false;
        // A zero timer fires when the event loop next turns, so `answered` becomes true just when
        // the window's thread is free to handle events.
        QTimer::singleShot(0, &rig.window(), [&answered] { answered = true; });
        ASSERT_TRUE(QTest::qWaitFor([&answered] { return answered; }));
        // The event loop ran while the keyboard work is still waiting.
        EXPECT_TRUE(rig.window().lightingQueue().busy());
        EXPECT_TRUE(rig.window().isBusy());
    }
    // Must come before the wait, because the changes still held by the worker need a keyboard that
    // answers.
    rig.keyboard.clearFaults();
    rig.waitForWorker();
}

} // namespace
} // namespace qv71t::ui::test
