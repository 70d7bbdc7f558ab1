// Unapplied edits in the main window over the in-process simulated keyboard:
// undo and redo of real edits (the key dialog's OK, Clear, a macro commit),
// the pending marks, Apply's glow, the title's "*", the boundaries (Apply, a
// sync), and the question at quitting.
#include "common/text_keys.h"
#include "model/key_table.h"
#include "model/lighting/key_positions.h"
#include "settings/app_paths.h"
#include "settings/text_table.h"
#include "tests/ui_main/main_window_rig.h"
#include "ui/dialogs/composite_dialog.h"
#include "ui/main/composite_key_dialog.h"
#include "ui/main/edit_step_name.h"
#include "ui/main/edit_tracker.h"
#include "ui/main/pending_marks.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QKeyEvent>

namespace qv71t::ui::test {
namespace {

constexpr std::size_t kSlotA = 0x1E;
constexpr std::size_t kSlotS = 0x1F;
constexpr model::KeyId kKeyB = 0x030;

int controlOf(std::size_t slot) {
    return model::kKeyControlIdBase + static_cast<int>(slot);
}

// The main window with the real key dialog over it, after the first sync.
struct EditRig {
    EditRig()
        : keyDialog(
              settings::computeAppPaths(QStringLiteral(QV71T_TEST_OUTPUT_DIR "/qv71t-keyboard"))),
          rig({.keyboard = {.activeProfile = 1}, .keyDialog = &keyDialog}) {
        // The names and captions below are the English ones.
        rig.shell->appKey().setNumber(u"", u"dwLanguageId", settings::kLanguageEnglish);
        rig.window().applyLanguage();
        keyDialog.attach(rig.window());
        keyDialog.dialog()->loadPictures();
        rig.startAndWaitForSync();
        rig.waitForWorker();
        QCoreApplication::processEvents();
    }

    CVantorDlg& window() { return rig.window(); }
    CompositeDialog& dialog() { return *keyDialog.dialog(); }
    CPngButton& dialogButton(const char* name) {
        auto* button = dialog().findChild<CPngButton*>(QString::fromLatin1(name));
        EXPECT_NE(button, nullptr) << name;
        return *button;
    }
    std::size_t profile() { return static_cast<std::size_t>(window().shownProfileIndex()); }
    model::KeyAssignment slot(std::size_t slot) {
        return window().sync().workingConfigCopy().slot(profile(), slot);
    }
    model::MacroSet macros() { return window().sync().workingConfigCopy().macros; }

    // The key dialog: open `slot`'s key, do `edit`, press OK.
    void editInDialog(std::size_t slot, const std::function<void()>& edit) {
        window().clickKey(controlOf(slot));
        ASSERT_TRUE(keyDialog.isOpen());
        edit();
        dialogButton("CONTROL_OK").click();
        ASSERT_FALSE(keyDialog.isOpen());
        QCoreApplication::processEvents(); // the window hears of the change through its queue
    }
    void pressKeyB() {
        // Enter on the key field starts the wait for a key; then B by its
        // native scan code (evdev 48), pressed and released.
        QWidget* field = dialog().findChild<QWidget*>(QStringLiteral("FUNC_KEY_INPUT"));
        ASSERT_NE(field, nullptr);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, 28 + 8, 0, 0);
        QApplication::sendEvent(field, &enter);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, 48 + 8, 0, 0);
        QApplication::sendEvent(&dialog(), &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_B, Qt::NoModifier, 48 + 8, 0, 0);
        QApplication::sendEvent(&dialog(), &release);
    }
    // A shortcut as the user types it on the main window.
    void shortcut(Qt::Key key, Qt::KeyboardModifiers modifiers) {
        // The shortcuts belong to the main window: it is the active one, as
        // when the user types them.
        window().show();
        window().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
        // Keys go to the focus window, which follows the closed dialog a little later.
        ASSERT_TRUE(QTest::qWaitFor(
            [this] { return QGuiApplication::focusWindow() == window().windowHandle(); }));
        QTest::keyClick(&window(), key, modifiers);
        QCoreApplication::processEvents();
    }
    QString undoText() { return window().edits().undoAction()->text(); }
    QString redoText() { return window().edits().redoAction()->text(); }
    bool marked(int profile) { return window().pendingMarks().marked(profile); }
    bool glowShown() {
        const auto* glow = window().findChild<QWidget*>(QStringLiteral("PENDING_APPLY"));
        return glow != nullptr && !glow->isHidden();
    }

    CompositeKeyDialog keyDialog;
    MainWindowRig rig;
};

TEST(PendingEdits, KeyDialogClearAndMacroCommitAreStepsThatUndoAndRedoExactly) {
    EditRig rig;
    const model::KeyAssignment startA = rig.slot(kSlotA);
    const model::KeyAssignment startS = rig.slot(kSlotS);
    const model::MacroSet startMacros = rig.macros();
    EXPECT_FALSE(rig.window().edits().undoAction()->isEnabled());
    EXPECT_EQ(rig.undoText(), rig.window().texts().text(text_key::MENU_UNDO));

    rig.editInDialog(kSlotA, [&] { rig.pressKeyB(); });
    const model::KeyAssignment toB{model::ASSIGN_KEY, 0, kKeyB};
    EXPECT_EQ(rig.slot(kSlotA), toB);
    EXPECT_EQ(rig.undoText(), QStringLiteral("Undo: A \u2192 B"));

    rig.editInDialog(kSlotA, [&] { rig.dialogButton("CONTROL_CLEAR").click(); });
    EXPECT_EQ(rig.slot(kSlotA).type, model::ASSIGN_DEFAULT);
    EXPECT_EQ(rig.undoText(), QStringLiteral("Undo: A \u2192 Default"));

    rig.editInDialog(kSlotS, [&] {
        rig.dialogButton("CONTROL_MACRO").click();
        rig.dialogButton("FUNC_MACRO_ADD").click();
    });
    const model::KeyAssignment sMacro = rig.slot(kSlotS);
    const model::MacroSet withMacro = rig.macros();
    ASSERT_EQ(sMacro.type, model::ASSIGN_MACRO);
    ASSERT_EQ(withMacro.size(), startMacros.size() + 1);
    EXPECT_TRUE(rig.undoText().startsWith(QStringLiteral("Undo: S \u2192 ")))
        << rig.undoText().toStdString();
    EXPECT_EQ(rig.window().edits().history().undoSteps(), 3u);

    // Ctrl+Z takes the macro commit back whole: the key and the macro set.
    rig.shortcut(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(rig.slot(kSlotS), startS);
    EXPECT_EQ(rig.macros(), startMacros);
    EXPECT_TRUE(rig.redoText().startsWith(QStringLiteral("Redo: S \u2192 ")));
    rig.shortcut(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(rig.slot(kSlotA), toB);
    rig.shortcut(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(rig.slot(kSlotA), startA);
    EXPECT_FALSE(rig.window().edits().undoAction()->isEnabled());
    rig.shortcut(Qt::Key_Z, Qt::ControlModifier); // nothing left: nothing changes
    EXPECT_EQ(rig.slot(kSlotA), startA);

    // Both redo shortcuts make the steps again, in order.
    rig.shortcut(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(rig.slot(kSlotA), toB);
    rig.shortcut(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(rig.slot(kSlotA).type, model::ASSIGN_DEFAULT);
    rig.shortcut(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(rig.slot(kSlotS), sMacro);
    EXPECT_EQ(rig.macros(), withMacro);
    EXPECT_FALSE(rig.window().edits().redoAction()->isEnabled());

    // A new edit after an undo drops what could have been redone.
    rig.shortcut(Qt::Key_Z, Qt::ControlModifier);
    rig.editInDialog(kSlotA, [&] { rig.pressKeyB(); });
    EXPECT_FALSE(rig.window().edits().redoAction()->isEnabled());
    EXPECT_EQ(rig.slot(kSlotS), startS);
}

TEST(PendingEdits, MarksGlowAndTitleFollowTheEditsAndUndoBackClearsThem) {
    EditRig rig;
    const QString caption = rig.window().texts().text(text_key::MAIN_CAPTION);
    EXPECT_EQ(rig.window().windowTitle(), caption);
    for (int profile = 0; profile < 3; ++profile)
        EXPECT_FALSE(rig.marked(profile));
    EXPECT_FALSE(rig.glowShown());

    rig.editInDialog(kSlotA, [&] { rig.pressKeyB(); });
    EXPECT_EQ(rig.window().windowTitle(), QStringLiteral("*") + caption);
    EXPECT_TRUE(rig.marked(1));
    EXPECT_FALSE(rig.marked(0));
    EXPECT_FALSE(rig.marked(2));
    EXPECT_TRUE(rig.glowShown());
    EXPECT_TRUE(rig.rig.button("CONTROL2_APPLY")->isEnabled());
    // The dot sits on its profile button.
    const auto* dot = rig.window().findChild<QWidget*>(QStringLiteral("PENDING_PROFILE2"));
    ASSERT_NE(dot, nullptr);
    EXPECT_TRUE(rig.rig.button("FUNC_PROFILE2")->geometry().contains(dot->geometry()));
    // For a look at the marks: QV71T_SCREENSHOT_DIR=folder.
    if (const QString folder = qEnvironmentVariable("QV71T_SCREENSHOT_DIR"); !folder.isEmpty()) {
        QDir().mkpath(folder);
        rig.window().grab().save(QDir(folder).filePath(QStringLiteral("pending-edits.png")));
    }

    ASSERT_TRUE(rig.window().edits().undo());
    QCoreApplication::processEvents();
    EXPECT_EQ(rig.window().windowTitle(), caption);
    EXPECT_FALSE(rig.marked(1));
    EXPECT_FALSE(rig.glowShown());
    EXPECT_FALSE(rig.window().applyEnabled());

    ASSERT_TRUE(rig.window().edits().redo());
    QCoreApplication::processEvents();
    EXPECT_TRUE(rig.marked(1));
    EXPECT_TRUE(rig.window().applyEnabled());
}

TEST(PendingEdits, ApplyKeepsTheStepsAndASyncThatReplacedTheEditsDropsThem) {
    EditRig rig;
    rig.editInDialog(kSlotA, [&] { rig.pressKeyB(); });
    QSignalSpy finished(&rig.window(), &CVantorDlg::applyFinished);
    rig.window().apply();
    ASSERT_TRUE(finished.wait(20000));
    ASSERT_TRUE(finished.takeFirst().at(0).toBool());
    QCoreApplication::processEvents();
    EXPECT_FALSE(rig.marked(1));
    EXPECT_FALSE(rig.window().windowTitle().startsWith(QLatin1Char('*')));
    // Apply is no boundary: the step is still there, and undoing it is a pending edit.
    EXPECT_EQ(rig.window().edits().history().undoSteps(), 1u);
    ASSERT_TRUE(rig.window().edits().undo());
    QCoreApplication::processEvents();
    EXPECT_TRUE(rig.marked(1));
    ASSERT_TRUE(rig.window().edits().redo());
    QCoreApplication::processEvents();
    EXPECT_FALSE(rig.marked(1));

    // A re-read that finds what the window holds keeps the steps.
    QSignalSpy done(&rig.window(), &CVantorDlg::keyboardWorkDone);
    rig.window().syncFromKeyboard();
    ASSERT_TRUE(done.wait(20000));
    EXPECT_EQ(rig.window().edits().history().undoSteps(), 1u);

    // A re-read that replaces unapplied edits drops them.
    rig.editInDialog(kSlotS, [&] { rig.pressKeyB(); });
    EXPECT_EQ(rig.window().edits().history().undoSteps(), 2u);
    rig.rig.prompt.answer = true; // yes, replace them with the keyboard's
    rig.window().syncFromKeyboard();
    ASSERT_TRUE(done.wait(20000));
    EXPECT_EQ(rig.window().edits().history().undoSteps(), 0u);
    EXPECT_FALSE(rig.window().edits().undoAction()->isEnabled());
    EXPECT_FALSE(rig.marked(1));
}

TEST(PendingEdits, AHundredStepsAreKept) {
    EditRig rig;
    // Edits as the key dialog makes them: the working configuration, then the window told.
    for (std::uint32_t n = 0; n < 105; ++n) {
        rig.window().sync().withWorkingConfig([&](model::WorkingConfig& config) {
            config.slot(rig.profile(), kSlotA) = {model::ASSIGN_KEY, 0, 0x100 + n};
            return 0;
        });
        rig.window().setApplyEnabled(true);
        QCoreApplication::processEvents();
    }
    int undone = 0;
    while (rig.window().edits().undo())
        ++undone;
    EXPECT_EQ(undone, 100);
    // The five oldest are gone: key A keeps the fifth edit.
    EXPECT_EQ(rig.slot(kSlotA).value, 0x100u + 4);
}

TEST(PendingEdits, UndoWaitsWhileTheKeyDialogIsOpen) {
    EditRig rig;
    rig.editInDialog(kSlotA, [&] { rig.pressKeyB(); });
    rig.window().clickKey(controlOf(kSlotS));
    ASSERT_TRUE(rig.keyDialog.isOpen());
    EXPECT_FALSE(rig.window().edits().undo());
    EXPECT_EQ(rig.slot(kSlotA).type, model::ASSIGN_KEY);
    rig.keyDialog.closeIfOpen();
    EXPECT_TRUE(rig.window().edits().undo());
}

// Exit with unapplied edits asks; each answer does what it says.
TEST(PendingEdits, QuittingWithUnappliedEditsAsksApplyDiscardOrCancel) {
    struct Case {
        ThreeWayAnswer answer;
        bool quits;
        bool written;
    };
    for (const Case c :
         {Case{ThreeWayAnswer::Cancel, false, false}, Case{ThreeWayAnswer::Second, true, false},
          Case{ThreeWayAnswer::First, true, true}}) {
        SCOPED_TRACE(static_cast<int>(c.answer));
        EditRig rig;
        // The test watches the answer; the program's exit sequence stays out of it.
        QObject::disconnect(&rig.window(), &CVantorDlg::quitConfirmed, nullptr, nullptr);
        QSignalSpy quit(&rig.window(), &CVantorDlg::quitConfirmed);
        rig.editInDialog(kSlotA, [&] { rig.pressKeyB(); });
        const auto layerBefore = rig.rig.keyboard.keyMatrixLayer(1);
        rig.rig.prompt.threeWayAnswer = c.answer;
        emit rig.rig.configurator->tray().exitRequested(); // tray "Exit"
        ASSERT_EQ(rig.rig.prompt.threeWayQuestions.size(), 1u);
        const ThreeWayQuestion& asked = rig.rig.prompt.threeWayQuestions.front();
        EXPECT_EQ(asked.message.textKey, "QUIT_PENDING_PROMPT");
        EXPECT_EQ(asked.first, "Apply");
        EXPECT_EQ(asked.second, "Discard");
        EXPECT_EQ(asked.cancel, "Cancel");
        if (c.quits && quit.isEmpty()) {
            EXPECT_TRUE(quit.wait(20000));
        }
        rig.rig.waitForWorker();
        QCoreApplication::processEvents();
        EXPECT_EQ(quit.size(), c.quits ? 1 : 0);
        EXPECT_EQ(rig.rig.keyboard.keyMatrixLayer(1) != layerBefore, c.written);
        EXPECT_EQ(rig.slot(kSlotA).type, model::ASSIGN_KEY); // nothing is lost by asking
    }
}

TEST(PendingEdits, QuittingWithNothingPendingAsksNothingAndACancelOrFailedApplyKeepsTheWindow) {
    EditRig rig;
    QObject::disconnect(&rig.window(), &CVantorDlg::quitConfirmed, nullptr, nullptr);
    QSignalSpy quit(&rig.window(), &CVantorDlg::quitConfirmed);
    rig.window().requestQuit();
    EXPECT_EQ(quit.size(), 1);
    EXPECT_TRUE(rig.rig.prompt.threeWayQuestions.empty());

    rig.editInDialog(kSlotA, [&] { rig.pressKeyB(); });
    // The close button hides the window before it asks; when the program
    // stays (Cancel, or Exit's Apply failed) the window comes back.
    rig.window().show();
    auto closeButton = [&] {
        rig.window().hide();
        emit rig.window().exitRequested();
    };
    rig.rig.prompt.threeWayAnswer = ThreeWayAnswer::Cancel;
    closeButton();
    EXPECT_TRUE(rig.window().isVisible());

    rig.rig.keyboard.addFault({.action = sim::SimFault::Action::Garble,
                               .command = device::CMD_WRITE_KEY_MATRIX,
                               .nth = 1,
                               .count = 1});
    rig.rig.prompt.threeWayAnswer = ThreeWayAnswer::First;
    QSignalSpy finished(&rig.window(), &CVantorDlg::applyFinished);
    closeButton();
    EXPECT_FALSE(rig.window().isVisible());
    ASSERT_TRUE(finished.wait(20000));
    EXPECT_FALSE(finished.takeFirst().at(0).toBool());
    EXPECT_EQ(quit.size(), 1); // only the first, empty-handed quit
    QCoreApplication::processEvents();
    EXPECT_TRUE(rig.window().isVisible());
    EXPECT_TRUE(rig.marked(1)); // what did not take stays pending
}

TEST(EditStepName, NamesTheKeyAndWhatItDoesNow) {
    // Key names from the language; the rest falls back to the built-in names.
    const TextLookup texts = [](std::string_view key) -> std::string {
        if (key.starts_with("IDS_KEYBOARD_"))
            return std::string(key.substr(13));
        return kMissingText;
    };
    const model::ProfileImage before = model::emptyProfileImage();
    struct Case {
        std::size_t table;
        std::size_t slot;
        model::KeyAssignment now;
        std::string name;
    };
    const Case cases[] = {
        {0, kSlotA, {model::ASSIGN_KEY, 0, kKeyB}, "A \u2192 B"},
        {2, kSlotA, {model::ASSIGN_DISABLED, 0, 0}, "A \u2192 Disabled"},
        {1, 256, {model::ASSIGN_STOP_MACRO, 2, 0}, "G1 \u2192 Stop macro"},
        {1, 264, {model::ASSIGN_MACRO, 1, 7}, "G9 \u2192 Macro"},  // no macro 7: the kind
        {0, kSlotA, {model::ASSIGN_MEDIA, 0, 9999}, "A \u2192 ?"}, // out of range: no name
    };
    for (const Case& c : cases) {
        model::ProfileImage after = before;
        after.slot(c.table, c.slot) = c.now;
        EXPECT_EQ(editStepName(before, after, texts), c.name);
    }
    model::ProfileImage marks = before;
    marks.slot(0, kSlotA).mark = 1;
    marks.slot(0, kSlotS) = {model::ASSIGN_KEY, 0, kKeyB};
    EXPECT_EQ(editStepName(before, marks, texts), "S \u2192 B"); // the mark is no edit
    marks.slot(1, kSlotS) = {model::ASSIGN_KEY, 0, kKeyB};
    EXPECT_EQ(editStepName(before, marks, texts), "2 keys");
}

} // namespace
} // namespace qv71t::ui::test
