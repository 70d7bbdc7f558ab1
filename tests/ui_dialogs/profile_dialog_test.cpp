// The profile manager against the in-process simulated keyboard.
#include "device/device_info.h"
#include "settings/setting_names.h"
#include "tests/ui_dialogs/service_rig.h"
#include "ui/dialogs/profile_dialog.h"
#include "ui/dialogs/profile_file_name.h"
#include "ui/dialogs/profile_menu.h"
#include "ui/toolkit/report_ctrl.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace qv71t::ui {
namespace {

using model::testing::SimRig;
using testing::ScriptedFileChooser;
using testing::Texts;

// Runs the dialog against the simulated keyboard, with fixture members standing in for the main
// window. The host callbacks read and write those members, so a test steers the dialog by setting
// a field and afterwards reads what the dialog reported. Each test gets a fresh fixture, keyboard
// and settings folder.
class ProfileDialogTest : public ::testing::Test {
protected:
    // The sync comes first because prepare() is given the active profile that it read. Members are
    // already initialised here, so the services can be built from them.
    ProfileDialogTest() {
        rig.sync.syncFromKeyboard();
        rig.view.applyEnabled = false;
        dialog = std::make_unique<CVantor_DlgProfile>(
            ProfileDialogServices{rig.sync, profiles, texts.table, rig.prompt, files, worker, menu},
            ProfileDialogHost{[this] { return mainPending; }, [this](bool on) { mainApply = on; },
                              [this] { ++menuRebuilt; },
                              [this](int active, bool loaded) {
                                  keyboardReads.push_back({active, loaded});
                              }},
            testing::skinFile("Profile.ini"), testing::skinDir());
        // A constructor cannot use the ASSERT macros, which return from the function, so a failed
        // prepare is recorded with the skin error and the test still runs.
        EXPECT_TRUE(dialog->prepare(rig.sync.activeProfile())) << dialog->skinError().toStdString();
        dialog->show();
        // Drops the frames of the opening sync, so that a test that looks for frames sees only
        // what its own steps sent.
        rig.keyboard.clearTraffic();
    }

    // Apply, until its keyboard work has ended.
    void apply() {
        // A failure here leaves only this helper; the calling test continues with its next line.
        ASSERT_TRUE(testing::finishes(*dialog, &CVantor_DlgProfile::applyFinished,
                                      [this] { dialog->onApply(); }));
    }

    // Lists, in sending order, the active profile carried by each device info write since the
    // traffic was last cleared. An empty list means that no such write went out, which is stronger
    // than finding the active profile unchanged: a write of the same number would show up here.
    std::vector<std::uint8_t> deviceInfoWrites() const {
        std::vector<std::uint8_t> profilesSent;
        for (const auto& frame : rig.keyboard.framesOfCommand(device::CMD_WRITE_DEVICE_INFO))
            profilesSent.push_back(frame[8 + device::DeviceInfo::kActiveProfileOffset]);
        return profilesSent;
    }

    // Declaration order matters from here on: the folder must exist before the store opens a file
    // in it, and the store before the profile settings bind to it. The dialog comes last, so it is
    // destroyed first, while everything it was built from is still alive.
    SimRig rig;
    Texts texts;
    QTemporaryDir settingsDir;
    std::unique_ptr<settings::SettingsStore> store =
        settings::SettingsStore::openFile(settingsDir.filePath(QStringLiteral("profiles.ini")));
    settings::ProfileSettings profiles{*store};
    ScriptedFileChooser files;
    DeviceWorker worker;
    ProfileMenu menu;
    // Read through a callback when the dialog asks, so a test may change it after the dialog is
    // built.
    bool mainPending = false;
    // Starts true so that a later false proves the dialog called back to switch the main window's
    // Apply off.
    bool mainApply = true;
    int menuRebuilt = 0;
    std::vector<std::pair<int, bool>> keyboardReads; // what the main window was told to show
    std::unique_ptr<CVantor_DlgProfile> dialog;
};

TEST_F(ProfileDialogTest, OpensWithThreeRowsAndTheKeyboardsProfileMarked) {
    EXPECT_EQ(dialog->objectName(), QStringLiteral("profileDialog"));
    EXPECT_TRUE(dialog->isOpen());
    ASSERT_EQ(dialog->list().rowCount(), 3);
    // Row numbers equal the keyboard's profile numbers, both counted from 0, so the two can be
    // compared directly.
    EXPECT_EQ(dialog->list().findItem(RowState::Checked), rig.keyboard.activeProfile());
    // The on-board profiles by their names; the folder of the file they share.
    const QString folder = folderAsUserWrites(
        QString::fromStdString(rig.sync.dataFolder().string()), QDir::homePath());
    // Captions count from 1 while rows count from 0: row 0 reads "Profile 1". All three rows point
    // to the same file, so a path alone does not tell the on-board profiles apart.
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(dialog->list().itemText(row, 1), QStringLiteral("Profile %1").arg(row + 1));
        EXPECT_EQ(dialog->list().itemText(row, 2), folder);
        EXPECT_EQ(QFileInfo(dialog->rowPath(row)).fileName(), QStringLiteral("$Profile0"));
    }
    EXPECT_FALSE(dialog->applyEnabled());
    for (const char* name :
         {"FUNC_ADD", "FUNC_LOAD", "FUNC_DELETE", "CONTROL2_APPLY", "CONTROL_OK", "CONTROL_CANCEL"})
        EXPECT_NE(dialog->findChild<CPngButton*>(QString::fromLatin1(name)), nullptr) << name;
}

TEST_F(ProfileDialogTest, ApplyWritesTheRowsAndSwitchesToTheMarkedRow) {
    dialog->list().setItemStates(2, RowState::Checked);
    EXPECT_TRUE(dialog->applyEnabled()); // a change of the mark enables Apply
    apply();
    EXPECT_EQ(rig.keyboard.activeProfile(), 2);
    EXPECT_EQ(dialog->list().findItem(RowState::Checked), 2);
    EXPECT_FALSE(dialog->applyEnabled());
    EXPECT_FALSE(mainApply);
    EXPECT_EQ(profiles.profileCount(), 3);
    // Stored paths are numbered from 1, so profilePath(1) belongs to row 0.
    EXPECT_EQ(QFileInfo(profiles.profilePath(1)).fileName(), QStringLiteral("$Profile0"));
    // The menu position is not the row number: row 2 is checked at position 4.
    EXPECT_EQ(menu.checkedPosition(), 4);
    EXPECT_GE(menuRebuilt, 1);
    // Comparing the whole list also proves that the main window was told exactly once, with
    // profile 2 as loaded.
    EXPECT_EQ(keyboardReads, (std::vector<std::pair<int, bool>>{{2, true}}));
    EXPECT_TRUE(rig.prompt.messages.empty());
}

TEST_F(ProfileDialogTest, AMarkBeyondTheThirdRowSendsNoProfile) {
    // The test never creates this file; loading only has to add its path as a row.
    const QString extra = QDir(settingsDir.path()).filePath(QStringLiteral("extra.kbp"));
    files.answers.push_back(extra);
    dialog->onLoad();
    ASSERT_EQ(dialog->list().rowCount(), 4);
    const int before = rig.keyboard.activeProfile();
    // Row 3 is the fourth row, past the on-board profiles 0 to 2, so there is no keyboard profile
    // to switch to. The row is still saved, as path 4.
    dialog->list().setItemStates(3, RowState::Checked);
    apply();
    EXPECT_TRUE(deviceInfoWrites().empty());
    EXPECT_EQ(rig.keyboard.activeProfile(), before);
    EXPECT_EQ(profiles.profileCount(), 4);
    EXPECT_EQ(profiles.profilePath(4), extra);
    EXPECT_EQ(dialog->list().findItem(RowState::Checked), before); // the keyboard's profile again
}

TEST_F(ProfileDialogTest, AFailedSwitchShowsTheKeyboardsProfileAndSaysSo) {
    const int before = rig.keyboard.activeProfile();
    // The fault hits the device info write, the command that carries the active profile, so the
    // switch itself is what fails.
    rig.keyboard.addFault({sim::SimFault::Action::Status, device::CMD_WRITE_DEVICE_INFO, 1, 0});
    // Picks an on-board row other than the active one, so that a switch is really needed: active 1
    // gives row 2, active 0 or 2 gives row 1.
    dialog->list().setItemStates(before == 1 ? 2 : 1, RowState::Checked);
    apply();
    EXPECT_EQ(rig.keyboard.activeProfile(), before);
    EXPECT_EQ(dialog->list().findItem(RowState::Checked), before);
    EXPECT_EQ(rig.prompt.keys(), std::vector<std::string>{"PROFILE_SWITCH_FAILED"});
}

TEST_F(ProfileDialogTest, PendingMainWindowEditsAreAskedAboutFirst) {
    mainPending = true;
    rig.prompt.answer = false;
    dialog->list().setItemStates(1, RowState::Checked);
    apply();
    // Asserted before indexing, since questions[0] would be out of range if nothing had been
    // asked.
    ASSERT_EQ(rig.prompt.questions.size(), 1u);
    EXPECT_EQ(rig.prompt.questions[0].textKey, "PROFILE_SELECT_PROMPT");
    EXPECT_TRUE(
        rig.keyboard.framesOfCommand(device::CMD_WRITE_KEY_MATRIX).empty()); // No: nothing applied

    mainPending = true;
    rig.prompt.answer = true;
    rig.view.applyEnabled = true; // the main window's changes
    dialog->list().setItemStates(0, RowState::Checked);
    // Without this, key matrix frames from before the second Apply could satisfy the check below.
    rig.keyboard.clearTraffic();
    apply();
    // The questions are not cleared between the two rounds, so 2 means one for each Apply.
    EXPECT_EQ(rig.prompt.questions.size(), 2u);
    EXPECT_FALSE(
        rig.keyboard.framesOfCommand(device::CMD_WRITE_KEY_MATRIX).empty()); // Yes: applied first
    EXPECT_EQ(rig.keyboard.activeProfile(), 0);
}

TEST_F(ProfileDialogTest, OnBoardRowsAndMenuEntriesFollowTheLanguage) {
    // The argument counts from 0, so 1 checks "Profile 2".
    dialog->rebuildProfileMenu(1);
    EXPECT_EQ(menu.checkedText(), QStringLiteral("Profile 2"));
    dialog->applyLanguage(1);
    EXPECT_EQ(dialog->list().itemText(2, 1), texts.text("PROFILE_3", 1));
    // Guards the check above: if both languages gave the same text, it would pass without any
    // switch of language.
    EXPECT_NE(texts.text("PROFILE_3", 1), QStringLiteral("Profile 3"));
    // The menu is rebuilt explicitly, so the next check does not depend on applyLanguage() doing
    // it.
    dialog->rebuildProfileMenu(1);
    EXPECT_EQ(menu.checkedText(), texts.text("PROFILE_2", 1));
}

TEST_F(ProfileDialogTest, AddCreatesAnEmptyProfileFileWithASafeName) {
    const QString chosen = QDir(settingsDir.path()).filePath(QStringLiteral("mine.kbp"));
    files.answers.push_back(chosen);
    dialog->onAdd();
    ASSERT_EQ(files.saves.size(), 1u);
    // The proposal is the data folder, although the scripted answer lies elsewhere; the row below
    // must take the answer.
    EXPECT_EQ(files.saves[0].folder, QString::fromStdString(rig.sync.dataFolder().string()));
    EXPECT_EQ(files.saves[0].proposedName, QStringLiteral("New profile.kbp"));
    // The file has its full size as soon as Add returns, before any Apply.
    EXPECT_EQ(QFileInfo(chosen).size(), 32832);
    ASSERT_EQ(dialog->list().rowCount(), 4);
    EXPECT_EQ(dialog->rowPath(3), chosen);
    // The name column shows the file name without its extension.
    EXPECT_EQ(dialog->list().itemText(3, 1), QStringLiteral("mine"));
    EXPECT_TRUE(dialog->applyEnabled());
}

TEST_F(ProfileDialogTest, AddOverAnExistingFileAsksFirst) {
    const QString chosen = QDir(settingsDir.path()).filePath(QStringLiteral("mine.kbp"));
    // Each pass rewrites the file and clears the questions, so both start alike. The old content
    // is 11 bytes: a size of 11 after No shows the file was left alone, and 32832 after Yes shows
    // it was replaced.
    for (const bool replace : {false, true}) {
        SCOPED_TRACE(replace ? "Yes" : "No");
        QFile file(chosen);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("my own file");
        file.close();
        rig.prompt.questions.clear();
        rig.prompt.answer = replace;
        files.answers.push_back(chosen);
        // Read again in each pass, because only the Yes pass adds a row.
        const int rows = dialog->list().rowCount();
        dialog->onAdd();
        ASSERT_EQ(rig.prompt.questions.size(), 1u);
        EXPECT_EQ(rig.prompt.questions[0].textKey, "FILE_REPLACE_PROMPT");
        EXPECT_EQ(QFileInfo(chosen).size(), replace ? 32832 : 11);
        EXPECT_EQ(dialog->list().rowCount(), rows + (replace ? 1 : 0));
    }
}

TEST_F(ProfileDialogTest, AFailedCreateAddsNoRowAndSaysSo) {
    // The parent folders do not exist, so the file cannot be created there.
    files.answers.push_back(
        QDir(settingsDir.path()).filePath(QStringLiteral("missing/folder/x.kbp")));
    dialog->onAdd();
    EXPECT_EQ(dialog->list().rowCount(), 3);
    EXPECT_FALSE(dialog->applyEnabled());
    ASSERT_EQ(rig.prompt.keys(), std::vector<std::string>{"PROFILE_CREATE_FAILED"});
    EXPECT_NE(rig.prompt.messages[0].text.find("missing/folder/x.kbp"), std::string::npos);
}

TEST_F(ProfileDialogTest, CancelledChoosersChangeNothing) {
    // No answer was queued for the chooser, which stands for the user cancelling it.
    dialog->onAdd();
    dialog->onLoad();
    EXPECT_EQ(dialog->list().rowCount(), 3);
    EXPECT_FALSE(dialog->applyEnabled());
}

TEST_F(ProfileDialogTest, DeleteRemovesTheSelectedRowAndEmptyListKeepsTheProfile) {
    dialog->onDelete(); // nothing selected
    EXPECT_EQ(dialog->list().rowCount(), 3);
    EXPECT_FALSE(dialog->applyEnabled());
    const int before = rig.keyboard.activeProfile();
    while (dialog->list().rowCount() > 0) {
        // Delete acts on the selected row, which is separate from the checked mark. The rows below
        // move up, so row 0 is the next one until the list is empty.
        dialog->list().setItemStates(0, RowState::Selected);
        dialog->onDelete();
    }
    EXPECT_TRUE(dialog->applyEnabled());
    apply();
    // An empty list is saved as a count of 0, and with no row marked no profile is sent.
    EXPECT_EQ(profiles.profileCount(), 0);
    EXPECT_TRUE(deviceInfoWrites().empty());
    EXPECT_EQ(rig.keyboard.activeProfile(), before);
}

TEST_F(ProfileDialogTest, AProfileSwitchElsewhereMovesTheMarkAndUnplugClosesAsCancel) {
    // Leaves an unapplied mark on row 2, which showProfile(1) must discard along with the enabled
    // Apply.
    dialog->list().setItemStates(2, RowState::Checked);
    ASSERT_TRUE(dialog->applyEnabled());
    dialog->showProfile(1);
    EXPECT_EQ(dialog->list().findItem(RowState::Checked), 1);
    EXPECT_FALSE(dialog->applyEnabled());
    dialog->closeAsCancel();
    EXPECT_FALSE(dialog->isOpen());
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(ProfileDialogTest, ALanguageSwitchChangesEveryCaption) {
    struct Caption {
        const char* object;
        const char* key;
    };
    const Caption captions[] = {
        {"FUNC_ADD", "PROFILE_ADD"},       {"FUNC_LOAD", "PROFILE_LOAD"},
        {"FUNC_DELETE", "PROFILE_DELETE"}, {"CONTROL2_APPLY", "PROFILE_APPLY"},
        {"CONTROL_OK", "PROFILE_OK"},      {"CONTROL_CANCEL", "PROFILE_CANCLE"}};
    // Language 1 comes first, so the pass for 0 tests a switch back and not just the captions the
    // dialog opened with.
    for (int language : {1, 0}) {
        dialog->applyLanguage(language);
        for (const Caption& c : captions) {
            const auto* button = dialog->findChild<CPngButton*>(QString::fromLatin1(c.object));
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->text(), texts.text(c.key, language)) << c.object;
        }
        EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("CONTROL_TITLE"))->text(),
                  texts.text("PROFILE_TITLE", language));
        const QTreeWidgetItem* header = dialog->list().headerItem();
        EXPECT_EQ(header->text(0), texts.text("PROFILE_COLUMN_ACTIVE", language));
        EXPECT_EQ(header->text(1), texts.text("PROFILE_COLUMN_NAME", language));
        EXPECT_EQ(header->text(2), texts.text("PROFILE_COLUMN_PATH", language));
    }
    // The loop ended in language 0, so switch again. It compared the dialog with the text table
    // only; these literals also pin the table's own content and would catch a table that gave the
    // same text for both languages.
    dialog->applyLanguage(1);
    EXPECT_EQ(dialog->list().headerItem()->text(0), QStringLiteral("激活"));
    EXPECT_EQ(dialog->list().headerItem()->text(1), QStringLiteral("名称"));
    EXPECT_EQ(dialog->list().headerItem()->text(2), QStringLiteral("路径"));
    EXPECT_EQ(dialog->findChild<CPngButton*>(QStringLiteral("FUNC_ADD"))->text(),
              QStringLiteral("添加"));
    EXPECT_EQ(dialog->findChild<CPngButton*>(QStringLiteral("FUNC_LOAD"))->text(),
              QStringLiteral("载入"));
    EXPECT_EQ(dialog->findChild<CPngButton*>(QStringLiteral("FUNC_DELETE"))->text(),
              QStringLiteral("删除"));
}

} // namespace
} // namespace qv71t::ui
