// The side dialogs driven by the keyboard alone, offscreen: Tab and Shift+Tab
// walk every control in reading order, the skin's controls show their focus
// ring, Enter presses the focused button, Escape closes the dialog, and every
// control is named for assistive technology in the language in force.
#include "settings/app_profile_rules.h"
#include "settings/setting_names.h"
#include "tests/ui_dialogs/service_rig.h"
#include "ui/dialogs/about_box.h"
#include "ui/dialogs/access_help_dialog.h"
#include "ui/dialogs/app_profiles_dialog.h"
#include "ui/dialogs/desktop_seams.h"
#include "ui/dialogs/profile_dialog.h"
#include "ui/dialogs/profile_menu.h"
#include "ui/dialogs/update_dialog.h"
#include "ui/toolkit/hyper_link.h"
#include "ui/toolkit/png_button.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace qv71t::ui {
namespace {

using model::testing::SimRig;

// A table describes each side dialog by a factory, its expected tab order and its closing button,
// and the parameterised tests run against every row of it. Each factory builds its dialog on the
// services of a Stage, so the Stage has to outlive the dialog it served. The fixture opens the
// dialog and waits until its window is active, because Qt reports a focus widget only in an active
// window. The naming test opens further dialogs on Stages of its own, one for each language, and
// the screenshot test takes the first row of the table directly.
class IdlePicker final : public focus::WindowPicker {
public:
    bool available() const override { return true; }
    // Refuses the pick and drops the callback, so a dialog that asks for a window never gets a
    // report, although available() says yes.
    bool pick(std::function<void(const focus::FocusReport&)>) override { return false; }
    void cancel() override {}
};

class NoClipboard final : public Clipboard {
public:
    // Discards the text, so a copy made in a test leaves the desktop's clipboard alone.
    void setText(const QString&) override {}
};

// The services every dialog may need, in one language.
struct Stage {
    // Runs after all members are built. The profile dialog's factory asks the rig's sync for the
    // active profile, so the sync has to be filled before a factory gets the Stage.
    explicit Stage(std::uint32_t languageId) : texts(languageId) { rig.sync.syncFromKeyboard(); }

    SimRig rig;
    testing::Texts texts;
    // Members are built in this order and destroyed in reverse: the folder must exist before the
    // store opens a file in it, and the store must exist before `profiles` binds to it.
    QTemporaryDir settingsDir;
    std::unique_ptr<settings::SettingsStore> store =
        settings::SettingsStore::openFile(settingsDir.filePath(QStringLiteral("profiles.ini")));
    settings::ProfileSettings profiles{*store};
    testing::ScriptedFileChooser files;
    testing::ScriptedLauncher launcher;
    testing::RecordingUrlOpener urls;
    DeviceWorker worker;
    ProfileMenu menu;
    IdlePicker picker;
    NoClipboard clipboard;
};

// A control of a dialog and the text key of its name (null: a name that is
// not a fixed text, such as a link's address or a note).
struct Control {
    // Looked up with findChild, so it has to equal the object name the dialog gives its widget.
    const char* objectName;
    const char* nameKey;
};

struct DialogCase {
    // Becomes the last part of the test's name, where GoogleTest takes only letters, digits and
    // underscores and wants no duplicates.
    const char* name;
    std::function<std::unique_ptr<QDialog>(Stage&)> open;
    std::vector<Control> tabOrder; // from the control that has the focus on opening
    // Has to name a QAbstractButton: the Enter test casts to it and fails on anything else.
    const char* closingButton;     // Enter on it closes the dialog, as Escape does
};

// GoogleTest finds this by argument-dependent lookup and prints the dialog's name in its messages,
// not the bytes of the struct.
void PrintTo(const DialogCase& c, std::ostream* out) {
    *out << c.name;
}

// A template, because prepare() and skinError() are called on the concrete dialog before the
// pointer is turned into one to QDialog. It uses EXPECT, since ASSERT needs a function that
// returns void; the dialog is handed on even if the skin failed to load.
template <class Dialog> std::unique_ptr<QDialog> prepared(std::unique_ptr<Dialog> dialog) {
    EXPECT_TRUE(dialog->prepare()) << dialog->skinError().toStdString();
    return dialog;
}

// Built on the first call, so the order of static initialisation does not matter. The profile
// dialog has to stay the first row, as the screenshot test takes front().
const std::vector<DialogCase>& dialogCases() {
    static const std::vector<DialogCase> cases{
        {"profileDialog",
         [](Stage& s) -> std::unique_ptr<QDialog> {
             auto dialog = std::make_unique<CVantor_DlgProfile>(
                 ProfileDialogServices{s.rig.sync, s.profiles, s.texts.table, s.rig.prompt, s.files,
                                       s.worker, s.menu},
                 ProfileDialogHost{[] { return false; }, [](bool) {}, [] {}, [](int, bool) {}},
                 testing::skinFile("Profile.ini"), testing::skinDir());
             // Prepared here and not through prepared(), because this prepare() is given the
             // profile to show.
             EXPECT_TRUE(dialog->prepare(s.rig.sync.activeProfile()));
             return dialog;
         },
         {{"PROGRAM_LIST", "PROFILE_TITLE"},
          {"FUNC_ADD", "PROFILE_ADD"},
          {"FUNC_LOAD", "PROFILE_LOAD"},
          {"FUNC_DELETE", "PROFILE_DELETE"},
          {"CONTROL2_APPLY", "PROFILE_APPLY"},
          {"CONTROL_OK", "PROFILE_OK"},
          {"CONTROL_CANCEL", "PROFILE_CANCLE"}},
         "CONTROL_CANCEL"},
        {"updateDialog",
         [](Stage& s) {
             return prepared(std::make_unique<CVantor_DlgUpdate>(
                 UpdateDialogServices{testing::updateModePort(s.rig.protocol), s.rig.sync,
                                      s.texts.table, s.rig.prompt, s.files, s.launcher, s.worker,
                                      QStringLiteral("/nonexistent/Package")},
                 testing::skinFile("UpdateDlg.ini"), testing::skinDir()));
         },
         {{"CONTROL_OPENButton", "UPDATE_OPEN"},
          {"CONTROL_BACKUPButton", "UPDATE_BACKUP"},
          {"CONTROL_UPButton", "UPDATE_UPDATE"},
          {"CONTROL_CUPButton", "UPDATE_CANCEL"}},
         "CONTROL_CUPButton"},
        {"appProfilesDialog",
         [](Stage& s) {
             return prepared(std::make_unique<CAppProfilesDlg>(
                 AppProfilesDialogServices{*s.store, s.texts.table, s.rig.prompt, s.picker,
                                           focus::FocusSupport::Full,
                                           [](const settings::AppProfileRules&) {}},
                 testing::skinFile("AppProfiles.ini"), testing::skinDir()));
         },
         {{"APP_ENABLED", "APP_PROFILES_ENABLED"},
          {"APP_RULE_LIST", "APP_PROFILES_TITLE"},
          {"APP_CLASS_EDIT", "APP_PROFILES_COLUMN_APP"},
          {"APP_PROFILE_COMBO", "APP_PROFILES_COLUMN_PROFILE"},
          {"FUNC_ADD", "APP_PROFILES_ADD"},
          {"FUNC_DELETE", "APP_PROFILES_REMOVE"},
          {"FUNC_PICK", "APP_PROFILES_PICK"},
          {"APP_FALLBACK_COMBO", "APP_PROFILES_FALLBACK"},
          {"APP_NOTE", nullptr},
          {"CONTROL_OK", "APP_PROFILES_OK"},
          {"CONTROL_CANCEL", "APP_PROFILES_CANCEL"}},
         "CONTROL_CANCEL"},
        {"aboutBox",
         [](Stage& s) -> std::unique_ptr<QDialog> {
             auto box = std::make_unique<CAboutDlg>(
                 s.texts.table, s.urls, s.rig.prompt,
                 QStringLiteral("https://www.example.com/qv71t-keyboard"), [] {});
             // Closing would otherwise delete the box while the unique_ptr still owns it, and the
             // Enter and Escape tests show the same dialog again after it has closed.
             box->setAttribute(Qt::WA_DeleteOnClose, false); // the test owns it
             return box;
         },
         {{"ABOUT_OK", "LANG_ABOUT_OK"}, {"ABOUT_LINK", nullptr}},
         "ABOUT_OK"},
        {"accessHelpDialog",
         [](Stage& s) -> std::unique_ptr<QDialog> {
             return std::make_unique<AccessHelpDialog>(
                 s.texts.table,
                 AccessExplanation{QStringLiteral("Give the keyboard to the group qv71t.\n"),
                                   {QStringLiteral("sudo groupadd --system qv71t")}},
                 s.clipboard);
         },
         {{"ACCESS_HELP_TEXT", "ACCESS_HELP_TITLE"},
          {"ACCESS_HELP_COPY", "ACCESS_HELP_COPY"},
          {"ACCESS_HELP_CLOSE", "ACCESS_HELP_CLOSE"}},
         "ACCESS_HELP_CLOSE"},
    };
    return cases;
}

class DialogKeyboardTest : public ::testing::TestWithParam<DialogCase> {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so the tests can use `dialog`
    // without a null check.
    void SetUp() override {
        dialog = GetParam().open(stage);
        ASSERT_NE(dialog, nullptr);
        dialog->show();
        QApplication::setActiveWindow(dialog.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    }

    // Records a failure and returns null if there is no such control; the callers check before
    // they use it.
    QWidget* control(const char* objectName) const {
        auto* found = dialog->findChild<QWidget*>(QString::fromLatin1(objectName));
        EXPECT_NE(found, nullptr) << objectName;
        return found;
    }
    // The placeholder turns a lost focus into a readable mismatch where the tests compare names.
    static QString focusedName() {
        QWidget* focused = QApplication::focusWidget();
        return focused != nullptr ? focused->objectName() : QStringLiteral("(nothing)");
    }
    // For the skin's controls, having the focus does not prove that the ring is drawn, so they are
    // asked for the ring itself.
    static bool ringShown(const QWidget& widget) {
        if (const auto* button = qobject_cast<const CPngButton*>(&widget))
            return button->focusRingShown();
        if (const auto* link = qobject_cast<const CHyperLink*>(&widget))
            return link->focusRingShown();
        return widget.hasFocus(); // Qt's own controls draw the desktop's focus
    }

    // Declared before the dialog, so the dialog is destroyed first, while its services are still
    // there.
    Stage stage{settings::kLanguageEnglish};
    std::unique_ptr<QDialog> dialog;
};

TEST_P(DialogKeyboardTest, TabAndShiftTabWalkEveryControlInOrderWithTheFocusRing) {
    // Tab passes a disabled control by (Apply with nothing to apply).
    std::vector<Control> order;
    for (const Control& c : GetParam().tabOrder) {
        if (control(c.objectName) != nullptr && control(c.objectName)->isEnabled())
            order.push_back(c);
    }
    // With a single control Tab would lead back to where it started and the walk would prove
    // nothing.
    ASSERT_GE(order.size(), 2U);
    // The dialog opens with the focus on the first control of its order.
    EXPECT_EQ(focusedName(), QString::fromLatin1(order.front().objectName));
    // Runs up to and including order.size() to cover the wrap. With two controls, step 1 expects
    // order[1] and step 2 expects order[0], which leaves the focus where the backward walk has to
    // start.
    for (std::size_t step = 1; step <= order.size(); ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        const Control& expected = order[step % order.size()];
        // Fatal, because the next key goes to whatever has the focus now and every later step
        // would be off as well.
        ASSERT_EQ(focusedName(), QString::fromLatin1(expected.objectName)) << "Tab " << step;
        EXPECT_TRUE(ringShown(*QApplication::focusWidget())) << expected.objectName;
    }
    // Qt names Shift+Tab Key_Backtab. With four controls, step 1 expects (4 - 1) % 4 = 3, the last
    // one, and step 4 is back at 0.
    for (std::size_t step = 1; step <= order.size(); ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        const Control& expected = order[(order.size() - step) % order.size()];
        ASSERT_EQ(focusedName(), QString::fromLatin1(expected.objectName)) << "Shift+Tab " << step;
    }
}

TEST_P(DialogKeyboardTest, EnterAndSpacePressTheFocusedButton) {
    // Key_Return is the main Enter key, Key_Enter the one on the keypad.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
        // QTest::toString returns an array made with new[] that the caller has to delete; the
        // unique_ptr<char[]> does so.
        const std::unique_ptr<char[]> keyName(QTest::toString(key));
        SCOPED_TRACE(keyName.get());
        // The key of the round before closed the dialog, so from the second round on it has to be
        // shown and activated again.
        if (!dialog->isVisible()) {
            dialog->show();
            QApplication::setActiveWindow(dialog.get());
            ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
        }
        auto* button = qobject_cast<QAbstractButton*>(control(GetParam().closingButton));
        ASSERT_NE(button, nullptr);
        button->setFocus(Qt::TabFocusReason);
        QSignalSpy clicked(button, &QAbstractButton::clicked);
        QTest::keyClick(button, key);
        // Exactly one: a key that pressed the button twice would fail here too.
        EXPECT_EQ(clicked.count(), 1);
        EXPECT_FALSE(dialog->isVisible());
    }
}

TEST_P(DialogKeyboardTest, EscapeClosesTheDialogFromAnyControl) {
    // Takes the whole list, disabled controls included. The key event is sent straight to the
    // control whether or not it accepted the focus, and an event the control ignores goes on to
    // its parents.
    for (const Control& c : GetParam().tabOrder) {
        if (!dialog->isVisible()) {
            dialog->show();
            QApplication::setActiveWindow(dialog.get());
            ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
        }
        QWidget* from = control(c.objectName);
        ASSERT_NE(from, nullptr);
        from->setFocus(Qt::TabFocusReason);
        QTest::keyClick(from, Qt::Key_Escape);
        EXPECT_FALSE(dialog->isVisible()) << c.objectName;
        // Rejected is 0, which is also the result of a dialog that was never closed. The
        // visibility check above shows that it closed; this one rules out that it was accepted.
        EXPECT_EQ(dialog->result(), QDialog::Rejected) << c.objectName;
    }
}

TEST_P(DialogKeyboardTest, EveryControlIsNamedInBothLanguages) {
    // Pairs each language id with the index under which the expected text is looked up: 0 for
    // English, 1 for Chinese.
    for (const auto& [languageId, index] : {std::pair{settings::kLanguageEnglish, 0},
                                            std::pair{settings::kLanguageChineseSimplified, 1}}) {
        Stage inLanguage(languageId);
        // Declared after its Stage, so in each round the dialog goes first.
        std::unique_ptr<QDialog> shown = GetParam().open(inLanguage);
        ASSERT_NE(shown, nullptr);
        shown->show();
        for (const Control& c : GetParam().tabOrder) {
            auto* widget = shown->findChild<QWidget*>(QString::fromLatin1(c.objectName));
            ASSERT_NE(widget, nullptr) << c.objectName;
            // Qt owns the interface it returns, so it must not be deleted here.
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
            ASSERT_NE(accessible, nullptr) << c.objectName;
            // A combo box tells its value as its name unless it was given one.
            const QString name = widget->accessibleName().isEmpty()
                                     ? accessible->text(QAccessible::Name)
                                     : widget->accessibleName();
            if (c.nameKey == nullptr) {
                // A link has to pass both checks: its name equals its address, and that address is
                // not empty.
                if (auto* link = qobject_cast<CHyperLink*>(widget)) {
                    EXPECT_EQ(name, link->url());
                }
                EXPECT_FALSE(name.isEmpty()) << c.objectName;
                continue;
            }
            const QString expected = inLanguage.texts.text(c.nameKey, index);
            // Without this, a text missing from the table would match a control without a name, as
            // both are empty.
            EXPECT_FALSE(expected.isEmpty()) << c.nameKey;
            EXPECT_EQ(name, expected) << c.objectName << " in language " << index;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(SideDialogs, DialogKeyboardTest, ::testing::ValuesIn(dialogCases()),
                         [](const ::testing::TestParamInfo<DialogCase>& param) {
                             return std::string(param.param.name);
                         });

TEST(DialogKeyboardScreenshot, ProfileDialogWithTheRingOnLoad) {
    Stage stage(settings::kLanguageEnglish);
    std::unique_ptr<QDialog> dialog = dialogCases().front().open(stage);
    dialog->show();
    QApplication::setActiveWindow(dialog.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    auto* load = dialog->findChild<CPngButton*>(QStringLiteral("FUNC_LOAD"));
    ASSERT_NE(load, nullptr);
    // The Tab reason stands for focus that came from the keyboard, as in the Enter and Escape
    // tests.
    load->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(load->focusRingShown());
    // The ring's orange is painted on the button's face.
    const QImage face = load->grab().toImage();
    EXPECT_EQ(face.pixelColor(2, face.height() / 2).red(), kFocusRingColour.red());
    testing::saveScreenshot(*dialog, QStringLiteral("profileDialog_focus"));
}

} // namespace
} // namespace qv71t::ui
