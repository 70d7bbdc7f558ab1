// The side functions as the configurator plugs them into its main window:
// they show what the keyboard has and change it; the profile manager button
// and the menu's firmware update entry open their dialogs.
#include "common/text_keys.h"
#include "device/command_protocol.h"
#include "device/device_events.h"
#include "model/lighting/lighting_config.h"
#include "model/profile_sync.h"
#include "settings/ini_file.h"
#include "sim/control_commands.h"
#include "tests/ui_dialogs/desktop_stand_ins.h"
#include "tests/ui_main/main_window_rig.h"
#include "ui/dialogs/profile_dialog.h"
#include "ui/dialogs/update_dialog.h"
#include "ui/main/device_bridge.h"
#include "ui/main/side_functions.h"
#include "ui/main/side_functions_part.h"
#include "ui/toolkit/report_ctrl.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

namespace qv71t::ui::test {
namespace {

// Index of the key slot that editKeyA changes and keyAType reads back, so both speak of the same
// key in whatever profile they are given.
constexpr std::size_t kSlotA = 0x1E;

// Indexes, counted from 0, of the report rate buttons that look selected. A list rather than a
// single number lets a test notice that none or two are selected: with only FUNC_REPORT3 lit the
// result is {2}.
std::vector<int> selectedRates(MainWindowRig& rig) {
    std::vector<int> selected;
    // The buttons' names count from 1 and the keyboard's rate values from 0, so index 0 belongs to
    // FUNC_REPORT1.
    for (int i = 0; i < kReportRateCount; ++i)
        if (rig.window().button(QStringLiteral("FUNC_REPORT%1").arg(i + 1))->isSelected())
            selected.push_back(i);
    return selected;
}

// The configurator with the side functions plugged in, the desktop's
// services replaced, after the first read of the keyboard.
struct SideRig {
    // `beforeStart` prepares the keyboard before the first read (faults).
    explicit SideRig(RigOptions options = {},
                     const std::function<void(MainWindowRig&)>& beforeStart = {})
        : rig(std::move(options)) {
        EXPECT_TRUE(rig.configurator->skinLoaded());
        // The part is added before the start below, so it is already in the window when the
        // keyboard is read for the first time.
        rig.window().addPart(part);
        // An empty std::function converts to false and is skipped. The call has to come before
        // startAndWaitForSync, because a fault added later would miss the first read.
        if (beforeStart)
            beforeStart(rig);
        rig.startAndWaitForSync();
        rig.waitForWorker();
    }

    // Looks among the dialog's own children, because names repeat: the main window has a
    // CONTROL_OK too. The result is null when the dialog has no such button.
    CPngButton* dialogButton(QWidget* dialog, const char* name) {
        return dialog->findChild<CPngButton*>(QString::fromLatin1(name));
    }
    // Opens the manager the way a user does, by its button in the main window, and returns the
    // dialog the part holds. Tests check the pointer before using it, and a second call returns
    // the same dialog.
    CVantor_DlgProfile* openProfileManager() {
        QTest::mouseClick(rig.button("FUNC_PROFILES"), Qt::LeftButton);
        rig.waitForWorker();
        return part.profileDialog();
    }
    // Marks `row` in the open profile manager and presses its Apply; true
    // when the Apply finished.
    bool applyInManager(CVantor_DlgProfile& dialog, int row) {
        dialog.list().setItemStates(row, RowState::Checked);
        // The spy has to exist before the click, since the Apply may finish while the click is
        // still being handled.
        QSignalSpy finished(&dialog, &CVantor_DlgProfile::applyFinished);
        QTest::mouseClick(dialogButton(&dialog, "CONTROL2_APPLY"), Qt::LeftButton);
        // QSignalSpy::wait only counts signals that arrive after it is called, so a signal already
        // recorded must be looked for first. Without that check a quick Apply would wait the full
        // 20 seconds and be reported as not finished.
        return !finished.isEmpty() || finished.wait(20000);
    }
    // Gives key A another key in `profile`, as the key dialog does.
    void editKeyA(int profile) {
        // The change goes into the working configuration only; nothing is written to the keyboard
        // here. The 0 the callback returns is not used.
        rig.window().sync().withWorkingConfig([&](model::WorkingConfig& config) {
            config.slot(static_cast<std::size_t>(profile), kSlotA) = {model::ASSIGN_KEY, 0, 0x30, 0,
                                                                      0};
            return 0;
        });
        // The edit went past the key dialog, so the window has to be told by hand that there is
        // something to apply. Tests with pending edits depend on this state.
        rig.window().setApplyEnabled(true);
        QCoreApplication::processEvents();
    }
    // Type of key A's assignment in the working configuration, not in the keyboard's memory.
    // ASSIGN_KEY means that the edit made by editKeyA is still there.
    auto keyAType(int profile) {
        return rig.window().sync().withWorkingConfig([&](model::WorkingConfig& config) {
            return config.slot(static_cast<std::size_t>(profile), kSlotA).type;
        });
    }
    // The simulated keyboard's answer to the status command as plain text; the update dialog's
    // test searches it for "update=0" and "update=1".
    std::string simStatus() { return sim::runControlCommand(rig.keyboard, nullptr, "status").text; }
    QString text(std::string_view key) { return rig.window().texts().text(key); }

    MainWindowRig rig;
    testing::ScriptedFileChooser files;
    testing::RecordingUrlOpener urls;
    testing::ScriptedLauncher launcher;
    SideFunctionsPart part{rig.shell->paths(), {&files, &urls, &launcher}};
};

TEST(SideFunctionsPart, ReportRateButtonsShowAndChangeWhatTheKeyboardHas) {
    SideRig side;
    MainWindowRig& rig = side.rig;

    // The expected button comes from the keyboard's own record for the shown profile, so the test
    // does not depend on which rate the simulator starts with.
    const int before =
        rig.keyboard.lightingRecord(rig.window().shownProfileIndex())[model::FIELD_REPORT_RATE];
    EXPECT_EQ(selectedRates(rig), std::vector<int>{before});

    // Picks a rate that differs from the present one, or the click would prove nothing. With 0
    // before, 2 is wanted and FUNC_REPORT3 is clicked; with 2 before, 1 is wanted and FUNC_REPORT2
    // is clicked.
    const int wanted = before == 2 ? 1 : 2;
    QTest::mouseClick(rig.window().button(QStringLiteral("FUNC_REPORT%1").arg(wanted + 1)),
                      Qt::LeftButton);
    EXPECT_EQ(selectedRates(rig), std::vector<int>{wanted}); // at once
    rig.waitForWorker(); // written and read back on the keyboard session
    EXPECT_EQ(
        rig.keyboard.lightingRecord(rig.window().shownProfileIndex())[model::FIELD_REPORT_RATE],
        wanted);
    // The read back must not move the selection away from the rate that was just written.
    EXPECT_EQ(selectedRates(rig), std::vector<int>{wanted});
}

// A rate the keyboard does not take (refused, or not answered at all) never
// looks selected: the keyboard's rate shows again, and the window says so.
TEST(SideFunctionsPart, ARateTheKeyboardDidNotTakeShowsItsRateAgainAndSaysSo) {
    const struct {
        const char* name;
        bool silent;
    } cases[] = {{"refused", false}, {"no answer", true}};
    for (const auto& c : cases) {
        SideRig side;
        MainWindowRig& rig = side.rig;
        rig.configurator->session().protocol().setTiming({40, 40, 1});
        // Read before the fault is set up; this is the rate the buttons have to fall back to.
        const int before =
            rig.keyboard.lightingRecord(rig.window().shownProfileIndex())[model::FIELD_REPORT_RATE];
        // Again a rate other than the present one: 3 becomes 1, anything else becomes 3. Otherwise
        // the old rate showing again could not be told from the new one staying.
        const int wanted = before == 3 ? 1 : 3;
        if (c.silent)
            rig.keyboard.setSilent(true);
        else
            rig.keyboard.addFault(
                {sim::SimFault::Action::Status, device::CMD_WRITE_PARAMETERS, 1, 100000, 0xFF, {}});
        QTest::mouseClick(rig.window().button(QStringLiteral("FUNC_REPORT%1").arg(wanted + 1)),
                          Qt::LeftButton);
        // The click has already changed the buttons. The worker and the lighting queue must both
        // be done before they are looked at, or the test could see the rate that was only asked
        // for.
        rig.waitForWorker();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !rig.window().lightingQueue().busy(); }, 20000));
        EXPECT_EQ(selectedRates(rig), std::vector<int>{before}) << c.name;
        const auto* notice = rig.window().findChild<QLabel*>(QStringLiteral("CONTROL_NOTICE"));
        ASSERT_NE(notice, nullptr);
        // isVisibleTo tells whether the notice would be seen if the window were shown, so this
        // test does not have to show the window.
        EXPECT_TRUE(notice->isVisibleTo(&rig.window())) << c.name;
        EXPECT_EQ(notice->text(), side.text("MAIN_WRITE_REFUSED_PROMPT")) << c.name;
        rig.keyboard.clearFaults();
    }
}

TEST(SideFunctionsPart, SwitchTurnsTheWindowsMarkingModeOnAndHeadingsComeFromTheTexts) {
    SideRig side;
    MainWindowRig& rig = side.rig;

    EXPECT_FALSE(rig.window().keyMarkingMode());
    QTest::mouseClick(rig.window().button(QStringLiteral("FUNC_SWITCH")), Qt::LeftButton);
    EXPECT_TRUE(rig.window().keyMarkingMode());

    auto* subtitle = rig.window().findChild<QLabel*>(QStringLiteral("CONTROL_SUBTITLE"));
    ASSERT_NE(subtitle, nullptr);
    EXPECT_EQ(subtitle->text(), rig.window().texts().text(u"MAIN_SUBTITLE"));
    // Two empty strings would pass the comparison above, so the text itself must be there as well.
    EXPECT_FALSE(subtitle->text().isEmpty());
}

// Key marking explains itself in the window while it is on, in each
// language; the flip buttons and the arrows say what they do.
TEST(SideFunctionsPart, KeyMarkingExplainsItselfAndTheFlipControlsHaveTooltips) {
    SideRig side;
    MainWindowRig& rig = side.rig;
    CVantorDlg& window = rig.window();
    // isVisible is false for a child of a hidden window, so the checks on the notice below need
    // the window shown.
    window.show();
    const auto* notice = window.findChild<QLabel*>(QStringLiteral("CONTROL_NOTICE"));
    ASSERT_NE(notice, nullptr);
    CPngButton* toggle = window.button(QStringLiteral("FUNC_SWITCH"));
    for (int language : {settings::kLanguageEnglish, settings::kLanguageChineseSimplified}) {
        // The language number is stored in the program's settings first; applyLanguage then makes
        // the window take it up. The texts expected below are looked up after that, so they are in
        // the same language.
        rig.shell->appKey().setNumber(u"", u"dwLanguageId", language);
        window.applyLanguage();
        // Holds in the second round too, because the first one ends with marking mode off and its
        // notice gone.
        EXPECT_FALSE(notice->isVisible()) << language;
        window.showWriteRefused(); // an older notice gives way to it
        QTest::mouseClick(toggle, Qt::LeftButton);
        ASSERT_TRUE(window.keyMarkingMode());
        EXPECT_TRUE(notice->isVisible()) << language;
        EXPECT_EQ(notice->text(), side.text("MAIN_MARKING_NOTE")) << language;
        EXPECT_FALSE(notice->text().isEmpty());
        // Another notice clears and gives way to it again.
        window.showWriteRefused();
        EXPECT_EQ(notice->text(), side.text("MAIN_WRITE_REFUSED_PROMPT")) << language;
        // The other notice took only the place of the explanation, not the mode itself: this click
        // turns marking off and the next one turns it on again, ready for the step below.
        QTest::mouseClick(toggle, Qt::LeftButton);
        ASSERT_FALSE(window.keyMarkingMode());
        QTest::mouseClick(toggle, Qt::LeftButton);
        ASSERT_TRUE(window.keyMarkingMode());
        // A read of the keyboard ends marking mode, and its explanation with it.
        window.showKeyboardRead(0, true);
        EXPECT_FALSE(window.keyMarkingMode()) << language;
        EXPECT_FALSE(notice->isVisible()) << language;

        // Pairs of a control's object name and the key of its tooltip text. FLIP_1 and FLIP_2
        // share one text, and so do the two arrows.
        const struct {
            const char* name;
            const char* tip;
        } tips[] = {{"FLIP_0", "MAIN_FLIP_PROMPT"},
                    {"FLIP_1", "MAIN_FLIP_SWITCH_PROMPT"},
                    {"FLIP_2", "MAIN_FLIP_SWITCH_PROMPT"},
                    {"LEFT_ARROW", "MAIN_FLIP_ARROW_PROMPT"},
                    {"RIGHT_ARROW", "MAIN_FLIP_ARROW_PROMPT"}};
        for (const auto& t : tips) {
            CPngButton* control = window.findChild<CPngButton*>(QString::fromLatin1(t.name));
            ASSERT_NE(control, nullptr) << t.name;
            // A missing text would be empty and could equal an empty tooltip, so this is checked
            // before the two are compared.
            EXPECT_FALSE(side.text(t.tip).isEmpty()) << t.tip;
            EXPECT_EQ(control->tooltipText(), side.text(t.tip)) << t.name << " " << language;
            // The pointer reaches it, or its tooltip could never show.
            EXPECT_FALSE(control->testAttribute(Qt::WA_TransparentForMouseEvents)) << t.name;
        }
    }
}

// The test starts with marking on, lets the keyboard report its locked state, and then checks the
// window, the side functions and the button's caption, which have to change together.
TEST(SideFunctionsPart, TheLockedStateTurnsMarkingOffWithTheSwitchsCaption) {
    SideRig side;
    MainWindowRig& rig = side.rig;
    CPngButton* toggle = rig.window().button(QStringLiteral("FUNC_SWITCH"));
    QTest::mouseClick(toggle, Qt::LeftButton);
    ASSERT_TRUE(rig.window().keyMarkingMode());
    ASSERT_EQ(toggle->text(), side.text("MAIN_SWITCH_COLOR_TEXT"));

    bool locked = false;
    // Listens on the same bridge signal that carries the keyboard's requests to the interface. The
    // flag stays set once the locked state was seen, so a different request arriving afterwards
    // cannot clear it.
    QObject::connect(&rig.configurator->session().bridge(), &DeviceBridge::keyboardRequested,
                     toggle, [&locked](device::KeyboardRequest request) {
                         locked = locked || request == device::KeyboardRequest::LockedState;
                     });
    // This notification has to arrive as KeyboardRequest::LockedState. It comes in some time after
    // the call, which is why the test waits for the flag instead of checking at once.
    rig.keyboard.sendNotification(0x0402);
    ASSERT_TRUE(QTest::qWaitFor([&locked] { return locked; }, 20000));
    EXPECT_FALSE(rig.window().keyMarkingMode());
    // The window and the side functions each answer for the marking mode. If only one of them had
    // gone off, the next click could act on the stale state and fail to turn marking on.
    EXPECT_FALSE(side.part.functions()->markingMode());
    EXPECT_EQ(toggle->text(), side.text("MAIN_SWITCH_FUNCTION_TEXT"));

    // One click turns marking on again.
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_TRUE(rig.window().keyMarkingMode());
    EXPECT_EQ(toggle->text(), side.text("MAIN_SWITCH_COLOR_TEXT"));
}

// The visible controls of the window that `widget` would cover (the key view
// is a layer under everything and is left out).
QStringList controlsUnder(CVantorDlg& window, const QWidget& widget) {
    QStringList covered;
    // Only direct children are compared, because geometry() is relative to the parent and deeper
    // widgets would be measured from another origin. Hidden controls do not count, and whatever
    // fills the whole window is taken for the key view. An empty result means that nothing visible
    // lies under the widget; otherwise the names show in the failed check.
    for (QWidget* other : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (other != &widget && other->isVisibleTo(&window) && other->geometry() != window.rect() &&
            other->geometry().intersects(widget.geometry()))
            covered << other->objectName();
    return covered;
}

TEST(SideFunctionsPart, TheWebButtonsAreThereWithTheirTooltipsAndOpenTheirPages) {
    SideRig side;
    CVantorDlg& window = side.rig.window();
    window.show();
    // The first button's page comes from the window's ini file. The fallback is empty, so a
    // missing entry stops the test here instead of comparing empty addresses later.
    const QString link = settings::readProfileString(window.iniPath(), u"SCREEN", u"Link", {});
    ASSERT_FALSE(link.isEmpty());
    // The order of this table is the order of the clicks, and so of the addresses in urls.opened
    // that are checked after the loop.
    const struct {
        const char* name;
        const char* tip;
    } buttons[] = {{"CONTROL_Network", "MAIN_WEB_PROMPT"},
                   {"CONTROL_Facebook", "MAIN_SOCIAL_PROMPT"},
                   {"CONTROL_twitter", "MAIN_CHAT_PROMPT"}};
    for (const auto& b : buttons) {
        CPngButton* button = window.findChild<CPngButton*>(QString::fromLatin1(b.name));
        ASSERT_NE(button, nullptr) << b.name;
        EXPECT_TRUE(button->isVisible()) << b.name;
        EXPECT_FALSE(button->geometry().isEmpty()) << b.name;
        // The button must lie wholly inside the window; a part outside the edge could be neither
        // seen nor clicked.
        EXPECT_TRUE(window.rect().contains(button->geometry())) << b.name;
        EXPECT_EQ(controlsUnder(window, *button), QStringList{}) << b.name;
        EXPECT_FALSE(button->tooltipText().isEmpty()) << b.name;
        EXPECT_EQ(button->tooltipText(), side.text(b.tip)) << b.name;
        // The click goes to the middle of the button, which for the round logo lies inside its
        // mask; a click in a corner would miss it.
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    }
    // The logo answers inside its round mask only, in its own pictures.
    CPngButton* web = window.findChild<CPngButton*>(QStringLiteral("CONTROL_Network"));
    EXPECT_TRUE(web->pngOn());
    // In Qt an empty mask means that the widget has none and answers over its whole rectangle. So
    // the mask must exist, leave out the corner and hold the centre.
    EXPECT_FALSE(web->mask().isEmpty());
    EXPECT_FALSE(web->mask().contains(QPoint(0, 0)));
    EXPECT_TRUE(web->mask().contains(web->rect().center()));

    // One address for each of the three clicks: none was lost and none opened twice. The count
    // also has to be right before the entries are indexed.
    ASSERT_EQ(side.urls.opened.size(), 3u);
    EXPECT_EQ(side.urls.opened[0], QUrl(link));
    // For the other two buttons only the scheme is fixed, along with the rule that the three
    // addresses differ, so two buttons wired to the same page are noticed.
    for (std::size_t i = 1; i < 3; ++i) {
        EXPECT_EQ(side.urls.opened[i].scheme(), QStringLiteral("https")) << i;
        EXPECT_NE(side.urls.opened[i], side.urls.opened[0]) << i;
    }
    EXPECT_NE(side.urls.opened[1], side.urls.opened[2]);
}

// Where no browser opens anything, each link says so and gives its address.
TEST(SideFunctionsPart, ALinkNothingOpensSaysSoWithItsAddress) {
    SideRig side;
    CVantorDlg& window = side.rig.window();
    window.show();
    side.urls.answer = false;
    const QString link = settings::readProfileString(window.iniPath(), u"SCREEN", u"Link", {});
    const QString help =
        QDir(side.rig.shell->paths().helpDir).absoluteFilePath(QStringLiteral("index.html"));
    // CONTROL_HELP has to stay last: the lists are emptied at the start of each round, and the
    // check after the loop expects the help page's path in the message that is left.
    const char* buttons[] = {"MOLVEN_LINK", "CONTROL_Network", "CONTROL_Facebook",
                             "CONTROL_twitter", "CONTROL_HELP"};
    for (const char* name : buttons) {
        // Both lists start empty for each button, so the single entry expected below belongs to
        // this click.
        side.rig.prompt.messages.clear();
        side.urls.opened.clear();
        CPngButton* button = window.findChild<CPngButton*>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        ASSERT_EQ(side.urls.opened.size(), 1u) << name;
        const QUrl& url = side.urls.opened.front();
        // A local page is named by its file path, without the file scheme, and a web page by its
        // full address. The message has to use the same form.
        const QString address = url.isLocalFile() ? url.toLocalFile() : url.toString();
        ASSERT_EQ(side.rig.prompt.messages.size(), 1u) << name;
        const UserMessage& said = side.rig.prompt.messages.front();
        EXPECT_EQ(said.textKey, "MAIN_LINK_FAILED_PROMPT") << name;
        EXPECT_EQ(QString::fromStdString(said.text),
                  side.text("MAIN_LINK_FAILED_PROMPT") + QStringLiteral("\n\n") + address)
            << name;
        EXPECT_TRUE(QString::fromStdString(said.text).contains(address)) << name;
    }
    EXPECT_TRUE(QString::fromStdString(side.rig.prompt.messages.front().text).contains(help));
    // A desktop that opens them says nothing.
    side.urls.answer = true;
    // The last failed link left its message behind; without this the check for silence would fail.
    side.rig.prompt.messages.clear();
    QTest::mouseClick(window.findChild<CPngButton*>(QStringLiteral("MOLVEN_LINK")), Qt::LeftButton);
    EXPECT_TRUE(side.rig.prompt.messages.empty());
    EXPECT_FALSE(link.isEmpty());
}

TEST(SideFunctionsPart, TheReportRateHasItsCaptionAboveItsButtonsInEachLanguage) {
    SideRig side;
    CVantorDlg& window = side.rig.window();
    window.show();
    auto* caption = window.findChild<QLabel*>(QStringLiteral("CONTROL_UsbStatic"));
    ASSERT_NE(caption, nullptr);
    EXPECT_TRUE(caption->isVisible());
    // The rates are laid out from FUNC_REPORT1 to FUNC_REPORT4, so these two buttons give the span
    // the caption has to cover.
    const QRect first = window.button(QStringLiteral("FUNC_REPORT1"))->geometry();
    const QRect last = window.button(QStringLiteral("FUNC_REPORT4"))->geometry();
    // QRect::bottom is the last row inside the rectangle, top + height - 1. Equality here would
    // still be an overlap of one row, which the controlsUnder check below rules out.
    EXPECT_LE(caption->geometry().bottom(), first.top());
    EXPECT_LE(caption->geometry().left(), first.left());
    EXPECT_GE(caption->geometry().right(), last.left());
    EXPECT_EQ(controlsUnder(window, *caption), QStringList{});
    // Both languages are tried because the caption's width changes with its text, and the place it
    // must fit does not.
    for (int language : {settings::kLanguageChineseSimplified, settings::kLanguageEnglish}) {
        side.rig.shell->appKey().setNumber(u"", u"dwLanguageId", language);
        window.applyLanguage();
        const QString expected = window.texts().lightText(u"Usb");
        EXPECT_FALSE(expected.isEmpty()) << language;
        EXPECT_EQ(caption->text(), expected) << language;
        // The whole caption fits its place.
        EXPECT_LE(caption->fontMetrics().horizontalAdvance(caption->text()), caption->width())
            << language;
    }
}

TEST(SideFunctionsPart, F1OpensTheHelpPageFromTheWindowAndTheProfileManager) {
    SideRig side;
    CVantorDlg& window = side.rig.window();
    window.show();
    const QUrl help = QUrl::fromLocalFile(
        QDir(side.rig.shell->paths().helpDir).absoluteFilePath(QStringLiteral("index.html")));

    // On the window, and from a control that has the focus.
    QTest::keyClick(&window, Qt::Key_F1);
    CPngButton* profile = window.button(QStringLiteral("FUNC_PROFILE1"));
    profile->setFocus();
    QTest::keyClick(profile, Qt::Key_F1);
    // The count is asserted before the entries are indexed, so a key press without effect ends the
    // test instead of reading past the end.
    ASSERT_EQ(side.urls.opened.size(), 2u);
    EXPECT_EQ(side.urls.opened[0], help);
    EXPECT_EQ(side.urls.opened[1], help);
    // F1 with a modifier is no help request.
    QTest::keyClick(&window, Qt::Key_F1, Qt::ShiftModifier);
    EXPECT_EQ(side.urls.opened.size(), 2u);

    CVantor_DlgProfile* dialog = side.openProfileManager();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->isVisible());
    // The manager is a window of its own, so F1 is tried on the dialog and also on its list, where
    // the focus can be while the user picks a row.
    QTest::keyClick(dialog, Qt::Key_F1);
    QTest::keyClick(&dialog->list(), Qt::Key_F1);
    ASSERT_EQ(side.urls.opened.size(), 4u);
    EXPECT_EQ(side.urls.opened[2], help);
    EXPECT_EQ(side.urls.opened[3], help);
    EXPECT_TRUE(dialog->isVisible()); // F1 is no Cancel
}

TEST(SideFunctionsPart, TheWindowAndTheAboutBoxShowTheProgramsIcon) {
    SideRig side;
    const QIcon icon = side.rig.window().windowIcon();
    // Without an icon both pictures compared at the end would be empty and therefore equal.
    ASSERT_FALSE(icon.isNull());
    side.part.showAbout();
    SideFunctions* functions = side.part.functions();
    ASSERT_NE(functions, nullptr);
    CAboutDlg* box = functions->aboutBox();
    ASSERT_NE(box, nullptr);
    const auto* label = box->findChild<QLabel*>(QStringLiteral("ABOUT_ICON"));
    ASSERT_NE(label, nullptr);
    // The pixmaps are compared as images because QPixmap offers no comparison of its contents.
    // Both are taken at 48 x 48, so a box that shows another size fails.
    EXPECT_EQ(label->pixmap().toImage(), icon.pixmap(48, 48).toImage());
}

// ---- before the keyboard was read -----------------------------------------------

// The first read fails (the key matrix does not answer): the working
// configuration is the empty one, which is not the user's.
void failTheFirstRead(MainWindowRig& rig) {
    // Handed to SideRig as beforeStart, since the fault must be in place before the first read. It
    // concerns the reading of the key matrix, and the tests assert configurationLoaded() to be
    // false before they go on.
    rig.keyboard.addFault(
        {sim::SimFault::Action::Status, device::CMD_READ_KEY_MATRIX, 1, 100000, 0xFF, {}});
}

TEST(SideFunctionsPart, DefaultAfterAFailedReadRefusesAndSaysWhy) {
    SideRig side({}, failTheFirstRead);
    MainWindowRig& rig = side.rig;
    ASSERT_FALSE(rig.window().configurationLoaded());
    // Copies of the key matrix and the macro memory, taken before the click and compared at the
    // end to show that nothing was overwritten.
    const auto layers = rig.keyboard.memory(sim::MemoryArea::KeyMatrix);
    const auto macros = rig.keyboard.macroMemory();
    rig.prompt.answer = true; // whoever asks gets Yes
    // Forgets what the failed first read sent, so that sentCommands() below lists only what the
    // click caused.
    rig.keyboard.clearTraffic();

    QSignalSpy finished(side.part.functions(), &SideFunctions::workFinished);
    QTest::mouseClick(rig.button("FUNC_DEFAULT"), Qt::LeftButton);
    ASSERT_TRUE(!finished.isEmpty() || finished.wait(20000));
    rig.waitForWorker();

    // The text after << is evaluated only when the check fails, so questions[0] is not touched
    // while the list is empty.
    EXPECT_TRUE(rig.prompt.questions.empty()) << rig.prompt.questions[0].textKey;
    // From the keyboard's thread: the message comes through with its text only.
    ASSERT_EQ(rig.prompt.messages.size(), 1u);
    EXPECT_EQ(QString::fromStdString(rig.prompt.messages[0].text),
              side.text(text_key::MAIN_DEFAULT_NOT_LOADED_PROMPT));
    EXPECT_TRUE(rig.sentCommands().empty());
    EXPECT_EQ(rig.keyboard.memory(sim::MemoryArea::KeyMatrix), layers);
    EXPECT_EQ(rig.keyboard.macroMemory(), macros);
}

TEST(SideFunctionsPart, BackupAfterAFailedReadWritesNoFileAndSaysWhy) {
    SideRig side({}, failTheFirstRead);
    MainWindowRig& rig = side.rig;
    ASSERT_FALSE(rig.window().configurationLoaded());
    const QString target = rig.dir.filePath(QStringLiteral("backup.kbp"));
    // The chooser has an answer ready. If the backup went ahead in spite of the failed read, a
    // file could really be written and the checks below would notice it.
    side.files.answers.push_back(target);

    QSignalSpy finished(side.part.functions(), &SideFunctions::workFinished);
    side.part.functions()->backupAction()->trigger();
    ASSERT_TRUE(!finished.isEmpty() || finished.wait(20000));

    EXPECT_TRUE(side.files.saves.empty()) << "nothing to choose a file for";
    EXPECT_FALSE(QFile::exists(target));
    // Compares the whole list, so a second message next to the refusal would fail as well.
    ASSERT_EQ(rig.prompt.keys(), std::vector<std::string>{"MAIN_BACKUP_NOT_LOADED_PROMPT"});
    EXPECT_FALSE(rig.prompt.informed("MAIN_PROMPT_BACKUP_OK"));
    // The model refuses as well, whoever asks it.
    EXPECT_FALSE(rig.window().sync().writeWorkingConfigToFile(target.toStdString()));
    EXPECT_FALSE(QFile::exists(target));
}

// ---- profile manager ----------------------------------------------------------

TEST(SideFunctionsPart, ManagerApplySwitchesToTheProfileOfTheMarkedRowNotItsPosition) {
    // Rows and on-board profiles agree only until a row is deleted, so the test first makes them
    // differ. It then marks a row with a profile, has the marked row's profile disappear, and
    // marks a row that stands for a file.
    SideRig side;
    MainWindowRig& rig = side.rig;
    CVantor_DlgProfile* dialog = side.openProfileManager();
    ASSERT_NE(dialog, nullptr);
    // "Profile 1" deleted: "Profile 3" is the second row now.
    ASSERT_TRUE(dialog->list().setItemStates(0, RowState::Selected));
    // Selected and Checked are two different row states: Delete works on the selected row, while
    // Apply works on the checked one.
    QTest::mouseClick(side.dialogButton(dialog, "FUNC_DELETE"), Qt::LeftButton);
    ASSERT_EQ(dialog->list().rowCount(), 2);
    // Row 1 now holds "Profile 3", the keyboard's profile 2. Applying it must give 2; going by the
    // row's position would give 1.
    ASSERT_EQ(dialog->list().itemText(1, 1), side.text(text_key::PROFILE_3));

    ASSERT_TRUE(side.applyInManager(*dialog, 1));
    rig.waitForWorker();
    // Lets calls that were queued for the window's thread run before the window and the list are
    // looked at.
    QCoreApplication::processEvents();
    EXPECT_EQ(rig.keyboard.activeProfile(), 2);
    EXPECT_EQ(rig.window().shownProfileIndex(), 2);
    EXPECT_EQ(dialog->list().findItem(RowState::Checked), 1); // still the "Profile 3" row

    // The keyboard goes to profile 1, whose row is gone: no row is marked.
    QSignalSpy done(&rig.window(), &CVantorDlg::keyboardWorkDone);
    QTest::mouseClick(rig.button("FUNC_PROFILE1"), Qt::LeftButton);
    ASSERT_TRUE(done.wait(20000));
    rig.waitForWorker();
    QCoreApplication::processEvents();
    EXPECT_EQ(rig.keyboard.activeProfile(), 0);
    // findItem returns -1 when no row has the state. Leaving the mark on the "Profile 3" row would
    // show a profile that is not in use.
    EXPECT_EQ(dialog->list().findItem(RowState::Checked), -1);

    // A marked row of a file is no on-board profile: the keyboard stays.
    const QString file = rig.dir.filePath(QStringLiteral("other.kbp"));
    side.files.answers.push_back(file);
    QTest::mouseClick(side.dialogButton(dialog, "FUNC_LOAD"), Qt::LeftButton);
    // The loaded file becomes the third row, at position 2. That is also the index of a real
    // on-board profile, so a manager going by position would switch the keyboard to it.
    ASSERT_EQ(dialog->list().rowCount(), 3);
    rig.keyboard.clearTraffic();
    ASSERT_TRUE(side.applyInManager(*dialog, 2));
    rig.waitForWorker();
    // Checked together with the active profile: there must be no write of the device information
    // at all, not merely one that leaves the same profile in use.
    EXPECT_TRUE(rig.keyboard.framesOfCommand(device::CMD_WRITE_DEVICE_INFO).empty());
    EXPECT_EQ(rig.keyboard.activeProfile(), 0);
}

TEST(SideFunctionsPart, ProfileButtonOpensOneModelessManagerAndASecondClickRaisesIt) {
    SideRig side({.keyboard = {.activeProfile = 1}});
    CPngButton* button = side.rig.button("FUNC_PROFILES");
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isVisibleTo(&side.rig.window()));
    EXPECT_EQ(button->text(), side.text(text_key::PROFILE_TITLE));
    EXPECT_FALSE(button->text().isEmpty());

    CVantor_DlgProfile* dialog = side.openProfileManager();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->isModal());
    EXPECT_EQ(dialog->windowModality(), Qt::NonModal);
    // The mark is on the row of the keyboard's profile as soon as the dialog opens; the rig starts
    // it at 1, so a fixed first row would not pass.
    EXPECT_EQ(dialog->list().findItem(RowState::Checked), 1); // the keyboard's profile

    CVantor_DlgProfile* again = side.openProfileManager();
    EXPECT_EQ(again, dialog);
    EXPECT_TRUE(dialog->isVisible());
    // The same pointer alone would not show that a second, forgotten dialog was created beside it.
    EXPECT_EQ(side.rig.window().findChildren<CVantor_DlgProfile*>().size(), 1);

    // Closed and opened again: still the one dialog, filled afresh.
    QTest::mouseClick(side.dialogButton(dialog, "CONTROL_CANCEL"), Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(dialog->isOpen());
    EXPECT_EQ(side.openProfileManager(), dialog);
    EXPECT_TRUE(dialog->isOpen());
    // Filling afresh replaces the rows; adding to the old ones would give 6.
    EXPECT_EQ(dialog->list().rowCount(), 3);
}

TEST(SideFunctionsPart, AProfileChosenInTheMainWindowMovesTheManagersMark) {
    SideRig side;
    CVantor_DlgProfile* dialog = side.openProfileManager();
    ASSERT_NE(dialog, nullptr);
    dialog->list().setItemStates(2, RowState::Checked);
    // Marking row 2 while the keyboard is on profile 0 leaves a choice to apply. The profile
    // button clicked next has to override it.
    ASSERT_TRUE(dialog->applyEnabled());

    QSignalSpy done(&side.rig.window(), &CVantorDlg::keyboardWorkDone);
    QTest::mouseClick(side.rig.button("FUNC_PROFILE2"), Qt::LeftButton);
    ASSERT_TRUE(done.wait(20000));
    side.rig.waitForWorker();
    QCoreApplication::processEvents(); // the profile operations' calls to the window
    EXPECT_EQ(side.rig.keyboard.activeProfile(), 1);
    EXPECT_EQ(dialog->list().findItem(RowState::Checked), 1);
    // The mark and the keyboard agree again, so the manager's earlier choice is dropped and there
    // is nothing left to apply.
    EXPECT_FALSE(dialog->applyEnabled());
}

TEST(SideFunctionsPart, ManagerApplyAsksAboutPendingEditsAndTheMainWindowFollows) {
    // Runs once for each answer to the question about pending edits. Each round has a rig of its
    // own, so the edit written in the first cannot show up in the second.
    for (const bool applyFirst : {true, false}) {
        SCOPED_TRACE(applyFirst ? "Yes: applied first" : "No: dropped");
        SideRig side;
        MainWindowRig& rig = side.rig;
        side.editKeyA(0);
        ASSERT_TRUE(rig.window().applyEnabled());
        CVantor_DlgProfile* dialog = side.openProfileManager();
        ASSERT_NE(dialog, nullptr);
        rig.prompt.answer = applyFirst;
        rig.keyboard.clearTraffic();

        QSignalSpy shown(&rig.window(), &CVantorDlg::keyboardWorkDone);
        ASSERT_TRUE(side.applyInManager(*dialog, 2));
        // The window must have been told of the finished work by the time the manager reports its
        // Apply as done; nothing is waited for in between.
        ASSERT_FALSE(shown.isEmpty());

        ASSERT_EQ(rig.prompt.questions.size(), 1u);
        EXPECT_EQ(rig.prompt.questions[0].textKey, "PROFILE_SELECT_PROMPT");
        // Key matrix frames may exist only after Yes: empty() has to be false when applyFirst is
        // true, and true when the edits are dropped.
        EXPECT_EQ(rig.keyboard.framesOfCommand(device::CMD_WRITE_KEY_MATRIX).empty(), !applyFirst);
        // The keyboard's copy now, with the edit when it was applied.
        EXPECT_EQ(side.keyAType(0), applyFirst ? model::ASSIGN_KEY : model::ASSIGN_DEFAULT);
        EXPECT_EQ(rig.keyboard.activeProfile(), 2);
        // The main window shows the profile the keyboard has now.
        EXPECT_EQ(rig.window().shownProfileIndex(), 2);
        EXPECT_TRUE(rig.button("FUNC_PROFILE3")->isSelected());
        EXPECT_FALSE(rig.button("FUNC_PROFILE1")->isSelected());
        EXPECT_FALSE(rig.window().applyEnabled());
        EXPECT_EQ(dialog->list().findItem(RowState::Checked), 2);
        // A profile's place in the menu is its index plus 2, here 2 + 2 = 4; place 0 belongs to
        // the default entry.
        EXPECT_EQ(side.part.profileMenu().checkedPosition(), 4);
        EXPECT_EQ(rig.button("FUNC_PROFILES")->tooltipText(),
                  side.text(text_key::PROFILE_TIP) + side.text(text_key::PROFILE_3));
    }
}

TEST(SideFunctionsPart, ManagerApplyKeepsPendingEditsWhenTheyCannotBeWritten) {
    SideRig side;
    MainWindowRig& rig = side.rig;
    side.editKeyA(0);
    CVantor_DlgProfile* dialog = side.openProfileManager();
    ASSERT_NE(dialog, nullptr);
    rig.prompt.answer = true;
    // Added after the first read, so the configuration is loaded and only the writing of the
    // pending edit fails. With Yes as the answer, that write comes before the switch of profile.
    rig.keyboard.addFault(
        {sim::SimFault::Action::Status, device::CMD_WRITE_KEY_MATRIX, 1, 1000, 0xFE, {}});
    rig.keyboard.clearTraffic();

    // applyFinished also comes after a failed Apply, so true here says only that it ended; the
    // outcome is read from the checks below.
    ASSERT_TRUE(side.applyInManager(*dialog, 2));
    rig.waitForWorker();
    QCoreApplication::processEvents();

    EXPECT_TRUE(rig.prompt.informed("MAIN_APPLY_FAILED_PROMPT"));
    // The switch must not be sent once the edits could not be written, because reading the new
    // profile's data would put the unsaved edit at risk.
    EXPECT_TRUE(rig.keyboard.framesOfCommand(device::CMD_WRITE_DEVICE_INFO).empty());
    EXPECT_EQ(rig.keyboard.activeProfile(), 0);
    EXPECT_EQ(side.keyAType(0), model::ASSIGN_KEY); // the edit is still there
    EXPECT_TRUE(rig.window().applyEnabled());
    EXPECT_TRUE(dialog->isOpen());
    EXPECT_TRUE(dialog->applyEnabled()); // the choice is still pending
    EXPECT_EQ(dialog->list().findItem(RowState::Checked), 2);
}

TEST(SideFunctionsPart, OkOfTheManagerClosesOnlyAfterItsApplyWentThrough) {
    SideRig side;
    MainWindowRig& rig = side.rig;
    side.editKeyA(0);
    CVantor_DlgProfile* dialog = side.openProfileManager();
    ASSERT_NE(dialog, nullptr);
    rig.prompt.answer = true;
    rig.keyboard.addFault(
        {sim::SimFault::Action::Status, device::CMD_WRITE_KEY_MATRIX, 1, 1000, 0xFE, {}});
    // Row 1 differs from the active profile 0, so OK has something to apply and cannot simply
    // close the dialog.
    dialog->list().setItemStates(1, RowState::Checked);
    QSignalSpy finished(dialog, &CVantor_DlgProfile::applyFinished);
    QTest::mouseClick(side.dialogButton(dialog, "CONTROL_OK"), Qt::LeftButton);
    ASSERT_TRUE(finished.wait(20000));
    // OK closes the dialog only on success, so after the failed write it has to be open still,
    // with the choice in it.
    EXPECT_TRUE(dialog->isVisible()); // the failure is said and the dialog stays
}

TEST(SideFunctionsPart, UnplugClosesTheManagerAsCancel) {
    SideRig side;
    CVantor_DlgProfile* dialog = side.openProfileManager();
    ASSERT_NE(dialog, nullptr);
    // Leaves a choice unapplied, so that a dialog which applied it on closing would be found out
    // by the last check.
    dialog->list().setItemStates(2, RowState::Checked);
    side.rig.keyboard.unplug();
    // The loss of the keyboard is noticed some time after unplug() returns, so the dialog's
    // closing is waited for.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog->isOpen(); }, 20000));
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(side.rig.keyboard.activeProfile(), 0); // nothing applied
}

TEST(SideFunctionsPart, AfterTheKeyboardIsLostTheFocusIsOnTheFirstReportRateButton) {
    SideRig side;
    MainWindowRig& rig = side.rig;
    rig.window().openFromTray();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&rig.window()));
    // The focus starts on another button on purpose; otherwise it might be on FUNC_REPORT1 already
    // and the move would not be proved.
    rig.button("CONTROL_OK")->setFocus(Qt::OtherFocusReason);
    ASSERT_EQ(rig.window().focusWidget(), rig.button("CONTROL_OK"));
    rig.keyboard.unplug();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return rig.window().focusWidget() == rig.button("FUNC_REPORT1"); }, 20000));
}

TEST(SideFunctionsPart, TheProfileButtonsTooltipNamesTheActiveProfileAndStaysBounded) {
    // Locked state: the keyboard's profile byte is 3, past the menu's profiles.
    SideRig side({.keyboard = {.activeProfile = 3}});
    CPngButton* button = side.rig.button("FUNC_PROFILES");
    // Place 0 is the menu's default entry, which stands in for a profile byte that none of the
    // three on-board profiles matches. The tooltip takes its name from the same entry.
    EXPECT_EQ(side.part.profileMenu().checkedPosition(), 0);
    EXPECT_EQ(button->tooltipText(),
              side.text(text_key::PROFILE_TIP) + side.text(text_key::DEFAULT_PROFILE_NAME));

    QSignalSpy done(&side.rig.window(), &CVantorDlg::keyboardWorkDone);
    QTest::mouseClick(side.rig.button("FUNC_PROFILE2"), Qt::LeftButton);
    ASSERT_TRUE(done.wait(20000));
    side.rig.waitForWorker();
    QCoreApplication::processEvents(); // the profile operations' calls to the window
    // Profile index 1 plus 2 gives place 3, as for the other on-board profiles.
    EXPECT_EQ(side.part.profileMenu().checkedPosition(), 3);
    EXPECT_EQ(button->tooltipText(),
              side.text(text_key::PROFILE_TIP) + side.text(text_key::PROFILE_2));
    EXPECT_EQ(button->text(), side.text(text_key::PROFILE_TITLE));
}

TEST(SideFunctionsPart, TheProfileMenuNamesTheOnBoardProfilesInTheLanguageInForce) {
    SideRig side;
    // Reads the menu anew on each call, so it shows the texts after a change of language.
    // Separators carry no name and are left out, which makes the list shorter than the menu's own
    // places.
    const auto entryTexts = [&side] {
        std::vector<QString> texts;
        for (const QAction* action : side.part.profileMenu().menu().actions())
            if (!action->isSeparator())
                texts.push_back(action->text());
        return texts;
    };
    const int checked = side.part.profileMenu().checkedPosition();
    ASSERT_EQ(checked, 2); // the keyboard's profile 0
    // English comes last because the check after the loop expects the English name to be in force.
    for (const std::uint32_t language :
         {settings::kLanguageChineseSimplified, settings::kLanguageEnglish}) {
        side.rig.shell->appKey().setNumber(u"", u"dwLanguageId", language);
        side.rig.window().applyLanguage();
        // Built inside the loop, after applyLanguage, since text() answers in the language in
        // force at the moment of the call.
        const std::vector<QString> expected{
            side.text(text_key::DEFAULT_PROFILE_NAME), side.text(text_key::PROFILE_1),
            side.text(text_key::PROFILE_2), side.text(text_key::PROFILE_3)};
        EXPECT_EQ(entryTexts(), expected) << language;
        // Renaming the entries must not move the check mark; the menu still points at the
        // keyboard's profile.
        EXPECT_EQ(side.part.profileMenu().checkedPosition(), checked) << language;
        for (const QString& text : expected)
            EXPECT_FALSE(text.contains(QLatin1Char('$'))) << text.toStdString();
    }
    // The comparisons above take both sides from the same text table, so this one pins a name
    // literally.
    EXPECT_EQ(side.text(text_key::PROFILE_2), QStringLiteral("Profile 2"));
}

// ---- update dialog --------------------------------------------------------------

QString writeProgram(const QString& path) {
    // Creates a small script that ends at once with success, together with the folders above it.
    // The path comes back on success and an empty string when the file cannot be opened or
    // written, which the caller asserts against.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write("#!/bin/sh\nexit 0\n") < 0)
        return {};
    file.close();
    // The owner's execute permission makes the file a program and not just a text; a newly created
    // file does not normally have it.
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

TEST(SideFunctionsPart, UpdateDialogOpensFromTheMenuOnlyAndUpdateModeFollowsAStartedProgram) {
    SideRig side;
    MainWindowRig& rig = side.rig;
    SideFunctions* functions = side.part.functions();
    ASSERT_NE(functions, nullptr);
    QAction* entry = functions->updateAction();
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->isVisible());
    EXPECT_TRUE(functions->menu().actions().contains(entry));
    // The dialog is made on first use, so a null pointer here shows that neither the start nor the
    // first read opened it.
    EXPECT_EQ(side.part.updateDialog(), nullptr); // nothing else has opened it

    entry->trigger();
    CVantor_DlgUpdate* dialog = side.part.updateDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    EXPECT_EQ(dialog->parentWidget(), &rig.window());

    // A program outside the package folder: the user is asked, and says Yes.
    const QString program = writeProgram(rig.dir.filePath(QStringLiteral("updates/flash")));
    ASSERT_FALSE(program.isEmpty());
    rig.prompt.answer = true;
    // Starts as true so that the later check for false also fails if the launcher never called
    // onStart.
    bool updateModeAtStart = true;
    side.launcher.onStart = [&] { updateModeAtStart = rig.keyboard.inUpdateMode(); };

    // The program does not start: the keyboard is left alone.
    side.launcher.result = false;
    // The file chooser gives out prepared answers, so one is added for each click on the open
    // button.
    side.files.answers.push_back(program);
    QTest::mouseClick(side.dialogButton(dialog, "CONTROL_OPENButton"), Qt::LeftButton);
    QTest::mouseClick(side.dialogButton(dialog, "CONTROL_UPButton"), Qt::LeftButton);
    rig.waitForWorker();
    ASSERT_EQ(side.launcher.started.size(), 1u);
    EXPECT_TRUE(rig.prompt.informed("UPDATE_PROMPT_RUN_FAILED"));
    // The keyboard may be put into update mode only once the flashing program runs; otherwise it
    // would be left there with nothing to update it.
    EXPECT_TRUE(rig.keyboard.framesOfCommand(device::CMD_ENTER_UPDATE_MODE).empty());
    EXPECT_NE(side.simStatus().find("update=0"), std::string::npos) << side.simStatus();
    EXPECT_TRUE(dialog->isVisible());

    // It starts: only then the keyboard goes into its update mode.
    side.launcher.result = true;
    side.files.answers.push_back(program);
    QTest::mouseClick(side.dialogButton(dialog, "CONTROL_OPENButton"), Qt::LeftButton);
    // The spy is set up before the update button is clicked, so a quick finish is still recorded.
    QSignalSpy finished(dialog, &CVantor_DlgUpdate::workFinished);
    QTest::mouseClick(side.dialogButton(dialog, "CONTROL_UPButton"), Qt::LeftButton);
    ASSERT_TRUE(!finished.isEmpty() || finished.wait(20000));
    ASSERT_EQ(side.launcher.started.size(), 2u);
    // The launcher gets the canonical path, with links and relative parts resolved, so the
    // comparison resolves the test's own path in the same way.
    EXPECT_EQ(side.launcher.started[1], QFileInfo(program).canonicalFilePath());
    // Read at the moment of the launch: the keyboard was still in normal operation then, and the
    // status checked next shows that it changed over afterwards.
    EXPECT_FALSE(updateModeAtStart);
    EXPECT_NE(side.simStatus().find("update=1"), std::string::npos) << side.simStatus();
    EXPECT_FALSE(dialog->isVisible());

    // The menu opens the same dialog again.
    entry->trigger();
    EXPECT_EQ(side.part.updateDialog(), dialog);
    EXPECT_TRUE(dialog->isVisible());
}

} // namespace
} // namespace qv71t::ui::test
