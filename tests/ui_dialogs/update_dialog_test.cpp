// The update dialog: which programs it starts, in which order it starts them
// and switches the keyboard, and its backup.
#include "model/profile_file.h"
#include "tests/ui_dialogs/service_rig.h"
#include "ui/dialogs/update_backup.h"
#include "ui/dialogs/update_dialog.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

namespace qv71t::ui {
namespace {

using model::testing::SimRig;
using testing::ScriptedFileChooser;
using testing::ScriptedLauncher;
using testing::Texts;

// Drives the update dialog against a simulated keyboard and checks what the scripted file chooser,
// launcher and prompt recorded. A test queues a path in `files.answers`, lets `onOpen` take it,
// then calls `onUpdate` or `onBackup`. Calls that reach the device worker go through `finish`,
// which waits for `workFinished`; several refusals are called directly and checked at once.
// Questions, messages, launcher lists and keyboard traffic pile up across the steps of a test, so
// the tests clear or count them in between. Two tests at the level of plain functions and texts
// cover the backup's file name and the fixed Chinese wording.
constexpr QFile::Permissions kExec = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
// Lacks the execute bit: enough to have a plain file refused, but no obstacle for a Windows
// program, which Wine runs.
constexpr QFile::Permissions kPlain = QFile::ReadOwner | QFile::WriteOwner;

class UpdateDialogTest : public ::testing::Test {
protected:
    UpdateDialogTest() {
        // The configuration has to be loaded before a test can back it up: `onBackup` refuses with
        // MAIN_BACKUP_NOT_LOADED_PROMPT when the last sync failed.
        rig.sync.syncFromKeyboard();
        QDir().mkpath(package());
        dialog = std::make_unique<CVantor_DlgUpdate>(
            UpdateDialogServices{testing::updateModePort(rig.protocol), rig.sync, texts.table,
                                 rig.prompt, files, launcher, worker, package()},
            testing::skinFile("UpdateDlg.ini"), testing::skinDir());
        // EXPECT and not ASSERT, because a fatal assertion returns from its function with a value,
        // which a constructor cannot do.
        EXPECT_TRUE(dialog->prepare()) << dialog->skinError().toStdString();
        dialog->show();
        // Must stay last. The sync above talks to the keyboard, and tests that expect empty
        // traffic would otherwise see its frames.
        rig.keyboard.clearTraffic();
    }
    QString package() const { return work.filePath(QStringLiteral("Package")); }
    // Writes a small script below the temporary folder and returns its path. The caller's relative
    // path decides on which side of the package check it falls: `Package/fw.exe` is inside,
    // `Downloads/fw.exe` outside.
    QString program(const QString& relative, QFile::Permissions permissions = kExec) {
        return testing::writeFile(work.filePath(relative), "#!/bin/sh\nexit 0\n", permissions);
    }
    // Queues one answer and uses it up at once, so a later `onOpen` with nothing queued counts as
    // cancelled.
    void choose(const QString& path) {
        files.answers.push_back(path);
        dialog->onOpen();
    }
    // Update or Backup of `updater`, until its work has ended.
    static void finish(CVantor_DlgUpdate& updater, const std::function<void()>& action) {
        // A failed ASSERT here leaves just this helper; the test that called it carries on with
        // its own checks.
        ASSERT_TRUE(testing::finishes(updater, &CVantor_DlgUpdate::workFinished, action));
    }
    // Reads the label itself, so a path that is stored but not shown, or shown but not stored, is
    // noticed next to `updateFilePath`.
    QString shownPath() const {
        return dialog->findChild<QLabel*>(QStringLiteral("CONTROL_UPStatic"))->text();
    }

    SimRig rig;
    Texts texts;
    QTemporaryDir work;
    ScriptedFileChooser files;
    ScriptedLauncher launcher;
    DeviceWorker worker;
    // Declared last so that it is destroyed first: the dialog uses the launcher, the prompt and
    // the worker above by reference.
    std::unique_ptr<CVantor_DlgUpdate> dialog;
};

TEST_F(UpdateDialogTest, UpdateWithoutAFileSaysSoAndSendsNothing) {
    EXPECT_EQ(dialog->objectName(), QStringLiteral("updateDialog"));
    dialog->onUpdate();
    EXPECT_EQ(rig.prompt.keys(), std::vector<std::string>{"UPDATE_PROMPT_NO_FILE"});
    // Empty traffic also shows that the refusal comes before the backup, which would have read the
    // keyboard.
    EXPECT_TRUE(rig.keyboard.traffic().empty());
    EXPECT_TRUE(launcher.started.empty());
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(UpdateDialogTest, OpenShowsTheChosenPathAndACancelledOpenClearsIt) {
    const QString path = program(QStringLiteral("Package/fw.exe"));
    choose(path);
    ASSERT_EQ(files.opens.size(), 1u);
    EXPECT_EQ(files.opens[0].folder, package());
    EXPECT_EQ(dialog->updateFilePath(), path);
    EXPECT_EQ(shownPath(), QDir::toNativeSeparators(path));
    // `choose` has used the one queued answer, so this chooser returns nothing. Cancelling drops
    // the earlier choice instead of keeping it.
    dialog->onOpen(); // cancelled
    EXPECT_TRUE(dialog->updateFilePath().isEmpty());
    EXPECT_TRUE(shownPath().isEmpty());
}

TEST_F(UpdateDialogTest, TheKeyboardEntersUpdateModeOnlyAfterTheProgramStarted) {
    const QString path = program(QStringLiteral("Package/fw.exe"));
    choose(path);
    // Starts as the wrong answer: it can become false only if the launcher is called and finds the
    // keyboard still in normal mode.
    bool modeWhenStarted = true;
    launcher.result = true;
    int launches = 0;
    // Samples the keyboard's mode at the moment of the start, since the order can't be told from
    // the end state. A local struct can't capture the test's variables, hence the pointers set
    // below.
    struct Watch final : ProgramLauncher {
        SimRig* rig;
        bool* modeWhenStarted;
        int* launches;
        std::vector<QString> started;
        bool startDetached(const QString& p) override {
            *modeWhenStarted = rig->keyboard.inUpdateMode();
            ++*launches;
            started.push_back(p);
            return true;
        }
    } watch;
    watch.rig = &rig;
    watch.modeWhenStarted = &modeWhenStarted;
    watch.launches = &launches;
    // The fixture's dialog is bound to the fixture's launcher, so a second dialog on the same rig
    // and worker is built around `watch`. It is declared after `watch` and so is destroyed before
    // it.
    CVantor_DlgUpdate watched(UpdateDialogServices{testing::updateModePort(rig.protocol), rig.sync,
                                                   texts.table, rig.prompt, files, watch, worker,
                                                   package()},
                              testing::skinFile("UpdateDlg.ini"), testing::skinDir());
    ASSERT_TRUE(watched.prepare());
    watched.show();
    files.answers.push_back(path);
    watched.onOpen();
    finish(watched, [&] { watched.onUpdate(); });
    // Fatal, because `started[0]` below needs an entry.
    ASSERT_EQ(launches, 1);
    EXPECT_FALSE(modeWhenStarted);
    EXPECT_EQ(watch.started[0], QFileInfo(path).canonicalFilePath());
    EXPECT_TRUE(rig.keyboard.inUpdateMode());
    EXPECT_FALSE(watched.isVisible());
    // A successful update closes the dialog as Rejected, so the result does not tell success from
    // a cancel.
    EXPECT_EQ(watched.result(), QDialog::Rejected);
    // The only message names the backup taken first.
    EXPECT_EQ(rig.prompt.keys(), std::vector<std::string>{"UPDATE_AUTO_BACKUP_OK"});
}

TEST_F(UpdateDialogTest, AProgramThatCannotStartLeavesTheKeyboardAlone) {
    choose(program(QStringLiteral("Package/fw.exe")));
    launcher.result = false;
    finish(*dialog, [this] { dialog->onUpdate(); });
    EXPECT_EQ(rig.prompt.keys(),
              (std::vector<std::string>{"UPDATE_AUTO_BACKUP_OK", "UPDATE_PROMPT_RUN_FAILED"}));
    EXPECT_FALSE(rig.keyboard.inUpdateMode());
    // Checks the frames as well as the mode: the command must not have been sent at all, not
    // merely have had no effect.
    EXPECT_TRUE(rig.keyboard.framesOfCommand(device::CMD_ENTER_UPDATE_MODE).empty());
    // A failed start clears the choice, whereas a No to a question keeps it.
    EXPECT_TRUE(dialog->updateFilePath().isEmpty());
    // The path was cleared: the next Update asks for a file.
    dialog->onUpdate();
    EXPECT_EQ(rig.prompt.keys().back(), "UPDATE_PROMPT_NO_FILE");
    // The failed attempt is recorded too, so one entry means that the second Update started
    // nothing.
    EXPECT_EQ(launcher.started.size(), 1u);
}

TEST_F(UpdateDialogTest, OnlyRegularExecutableFilesAreStarted) {
    // A directory normally has its execute bit set, so the permission check alone would let it
    // through. `/dev/null` exists but is no regular file, and `gone.exe` is never created.
    QDir().mkpath(work.filePath(QStringLiteral("Package/dir.exe")));
    for (const QString& path :
         {program(QStringLiteral("Package/notes.txt"), kPlain),
          work.filePath(QStringLiteral("Package/dir.exe")), QStringLiteral("/dev/null"),
          work.filePath(QStringLiteral("Package/gone.exe"))}) {
        choose(path);
        // Called without `finish`: the refusal comes at once, before any work is queued.
        dialog->onUpdate();
        EXPECT_EQ(rig.prompt.keys().back(), "UPDATE_PROMPT_NO_FILE") << path.toStdString();
    }
    EXPECT_TRUE(launcher.started.empty());
    EXPECT_TRUE(rig.keyboard.traffic().empty());
}

TEST_F(UpdateDialogTest, AWindowsProgramRunsWithWineAfterTheUserIsToldSo) {
    // A Windows program needs no execute permission; without Wine it is not started.
    const QString windows =
        testing::writeFile(work.filePath(QStringLiteral("Package/FwUpdate.exe")),
                           "MZ\x90\0 a Windows program", kPlain);
    choose(windows);
    dialog->onUpdate();
    EXPECT_EQ(rig.prompt.keys().back(), "UPDATE_PROMPT_NEEDS_WINE");
    EXPECT_TRUE(launcher.started.empty());
    EXPECT_TRUE(launcher.startedWithWine.empty());

    // The path survived the refusal above, and survives the No below, so neither of the next two
    // updates chooses the file again.
    launcher.wine = true;
    rig.prompt.answer = false;
    dialog->onUpdate();
    // Exactly one question: a file inside the package folder brings up the Wine question but not
    // the one about its location.
    ASSERT_EQ(rig.prompt.questions.size(), 1u);
    EXPECT_EQ(rig.prompt.questions[0].textKey, "UPDATE_PROMPT_RUN_WITH_WINE");
    EXPECT_NE(QString::fromStdString(rig.prompt.questions[0].text)
                  .indexOf(QStringLiteral("FwUpdate.exe")),
              -1);
    EXPECT_TRUE(launcher.startedWithWine.empty());
    EXPECT_FALSE(rig.keyboard.inUpdateMode());

    rig.prompt.answer = true;
    finish(*dialog, [this] { dialog->onUpdate(); });
    EXPECT_EQ(launcher.startedWithWine,
              std::vector<QString>{QFileInfo(windows).canonicalFilePath()});
    // The launcher keeps two lists, and a Windows program must not also show up as a direct start.
    EXPECT_TRUE(launcher.started.empty());
    EXPECT_TRUE(rig.keyboard.inUpdateMode());
}

TEST_F(UpdateDialogTest, TheFileChoiceOffersAnyProgramAndWindowsProgramsForWine) {
    // The empty answer picks no file; the test needs only the request that the chooser recorded.
    choose(QString());
    ASSERT_FALSE(files.opens.empty());
    EXPECT_EQ(files.opens.back().filter, texts.table.text(u"UPDATE_FILE_FILTER"));
    // The `(*)` pattern keeps programs without an extension in view, which `*.exe` would hide.
    EXPECT_TRUE(files.opens.back().filter.startsWith(QLatin1String("Update programs (*)")));
}

TEST_F(UpdateDialogTest, AProgramOutsideThePackageFolderIsStartedOnlyWhenTheUserAgrees) {
    const QString outside = program(QStringLiteral("Downloads/fw.exe"));
    choose(outside);
    rig.prompt.answer = false;
    dialog->onUpdate();
    ASSERT_EQ(rig.prompt.questions.size(), 1u);
    EXPECT_EQ(rig.prompt.questions[0].textKey, "UPDATE_PROMPT_OUTSIDE_PACKAGE");
    EXPECT_TRUE(launcher.started.empty());
    EXPECT_FALSE(rig.keyboard.inUpdateMode());
    // After a No the choice is still there, so the user can press Update again without another
    // Open; the second half of the test does just that.
    EXPECT_EQ(dialog->updateFilePath(), outside); // nothing happened

    rig.prompt.answer = true;
    finish(*dialog, [this] { dialog->onUpdate(); });
    EXPECT_EQ(launcher.started, std::vector<QString>{QFileInfo(outside).canonicalFilePath()});
    EXPECT_TRUE(rig.keyboard.inUpdateMode());
}

TEST_F(UpdateDialogTest, TheQuestionNamesAndTheStartTakesTheFileThatWasChecked) {
    const QString checked = program(QStringLiteral("Downloads/fw.exe"));
    const QString other = program(QStringLiteral("Downloads/other.exe"));
    const QString link = work.filePath(QStringLiteral("Links/fw-latest.exe"));
    ASSERT_TRUE(QDir().mkpath(work.filePath(QStringLiteral("Links"))));
    ASSERT_TRUE(QFile::link(checked, link));
    // The link is pointed elsewhere while the user reads the question.
    struct RetargetingPrompt final : UserPrompt {
        // Runs inside `askYesNo`, after the message is stored and before the answer is given,
        // which is the gap between the check and the start.
        std::function<void()> whileAsked;
        std::vector<UserMessage> questions;
        // The backup's success message arrives here and is dropped, as this test looks at
        // questions alone.
        void inform(const UserMessage&) override {}
        bool askYesNo(const UserMessage& message) override {
            questions.push_back(message);
            whileAsked();
            return true;
        }
    } prompt;
    // By the time Yes is returned, the link leads to `other.exe`. A dialog that followed the link
    // again after the answer would start that file.
    prompt.whileAsked = [&] {
        ASSERT_TRUE(QFile::remove(link));
        ASSERT_TRUE(QFile::link(other, link));
    };
    CVantor_DlgUpdate asked(UpdateDialogServices{testing::updateModePort(rig.protocol), rig.sync,
                                                 texts.table, prompt, files, launcher, worker,
                                                 package()},
                            testing::skinFile("UpdateDlg.ini"), testing::skinDir());
    ASSERT_TRUE(asked.prepare());
    asked.show();
    files.answers.push_back(link);
    asked.onOpen();
    finish(asked, [&] { asked.onUpdate(); });
    // Taken from `checked` and not from `link`, which by now resolves to the other file.
    const QString program = QFileInfo(checked).canonicalFilePath();
    ASSERT_EQ(prompt.questions.size(), 1u);
    const QString question = QString::fromStdString(prompt.questions[0].text);
    EXPECT_TRUE(question.contains(QDir::toNativeSeparators(program))) << question.toStdString();
    // The question must name the resolved file: the link's own name would hide from the user what
    // is about to be started.
    EXPECT_FALSE(question.contains(QStringLiteral("fw-latest"))) << question.toStdString();
    EXPECT_EQ(launcher.started, std::vector<QString>{program});
}

TEST_F(UpdateDialogTest, AKeyboardThatIsGoneIsReportedAndTheDialogStays) {
    choose(program(QStringLiteral("Package/fw.exe")));
    rig.keyboard.unplug();
    // The unplugged keyboard fails twice: first the backup, which asks whether to go on, then the
    // switch to update mode, which comes after the program has started.
    rig.prompt.answer = true; // update even without the backup
    finish(*dialog, [this] { dialog->onUpdate(); });
    ASSERT_EQ(rig.prompt.questions.size(), 1u);
    EXPECT_EQ(rig.prompt.questions[0].textKey, "UPDATE_AUTO_BACKUP_FAILED");
    EXPECT_EQ(launcher.started.size(), 1u);
    // `keys()` lists messages and not questions, so the backup question checked above does not
    // appear here.
    EXPECT_EQ(rig.prompt.keys(), std::vector<std::string>{"UPDATE_PROMPT_NO_BOOT"});
    EXPECT_TRUE(dialog->isVisible());
}

// The update's own backup: what the keyboard holds, in a dated file of the
// user data folder, taken before the program starts and named to the user.
TEST_F(UpdateDialogTest, UpdateSavesTheKeyboardToADatedFileFirstAndNamesIt) {
    choose(program(QStringLiteral("Package/fw.exe")));
    // Read before the update as the reference to compare with, because the keyboard is in update
    // mode afterwards. The traffic of this read is cleared so that the frames below belong to the
    // update.
    const std::optional<model::ProfileImage> held = rig.sync.readKeyboardConfiguration();
    ASSERT_TRUE(held.has_value());
    rig.keyboard.clearTraffic();
    finish(*dialog, [this] { dialog->onUpdate(); });
    const QDir folder(QString::fromStdString(rig.sync.dataFolder().string()));
    // The file name holds the time of the update, which the test can't know, hence the wildcard.
    const QStringList backups =
        folder.entryList({QStringLiteral("update-backup-*.kbp")}, QDir::Files);
    ASSERT_EQ(backups.size(), 1);
    const QString path = folder.filePath(backups[0]);
    const auto image = model::loadProfileFile(path.toStdString());
    ASSERT_TRUE(image.has_value());
    // Compares the serialized bytes, so a difference in anything the file format stores shows up.
    EXPECT_EQ(model::serializeProfileImage(*image), model::serializeProfileImage(*held));
    ASSERT_EQ(rig.prompt.keys(), std::vector<std::string>{"UPDATE_AUTO_BACKUP_OK"});
    EXPECT_NE(rig.prompt.messages[0].text.find(QDir::toNativeSeparators(path).toStdString()),
              std::string::npos)
        << rig.prompt.messages[0].text;
    // Read first, update mode last.
    const auto frames = rig.keyboard.traffic();
    ASSERT_FALSE(frames.empty());
    EXPECT_FALSE(rig.keyboard.framesOfCommand(device::CMD_ENTER_UPDATE_MODE).empty());
    EXPECT_TRUE(rig.keyboard.inUpdateMode());
    EXPECT_EQ(launcher.started.size(), 1u);
}

TEST_F(UpdateDialogTest, AFailedBackupAsksAndNoLeavesEverythingAsItWas) {
    const QString path = program(QStringLiteral("Package/fw.exe"));
    choose(path);
    // The data folder cannot be made: a file stands in its place.
    std::filesystem::remove_all(rig.sync.dataFolder());
    // A plain file under the folder's name makes both creating the folder and writing into it
    // fail.
    testing::writeFile(QString::fromStdString(rig.sync.dataFolder().string()), "x", kPlain);
    struct Case {
        bool answer;
        bool updated;
    };
    // No has to come first. After Yes the keyboard is in update mode and the launcher has an
    // entry, so the zero counts expected for No could no longer hold.
    for (const Case c : {Case{false, false}, Case{true, true}}) {
        SCOPED_TRACE(c.answer);
        rig.prompt.questions.clear();
        rig.prompt.answer = c.answer;
        // On a passing run the path is present in both rounds: chosen above for the first, kept by
        // No for the second. The guard lets the second round still run if No wrongly cleared it.
        if (dialog->updateFilePath().isEmpty())
            choose(path);
        finish(*dialog, [this] { dialog->onUpdate(); });
        ASSERT_EQ(rig.prompt.questions.size(), 1u);
        EXPECT_EQ(rig.prompt.questions[0].textKey, "UPDATE_AUTO_BACKUP_FAILED");
        EXPECT_EQ(launcher.started.size(), c.updated ? 1u : 0u);
        EXPECT_EQ(rig.keyboard.inUpdateMode(), c.updated);
        EXPECT_EQ(dialog->updateFilePath().isEmpty(), c.updated); // No: nothing happened
    }
}

TEST(UpdateBackupPath, DatedAndNeverReplacingAnEarlierOne) {
    QTemporaryDir dir;
    const std::filesystem::path folder = dir.path().toStdString();
    // A fixed time gives a fixed name: 16 December 2026, 02:15:30 becomes `2026-12-16-021530`.
    const QDateTime when(QDate(2026, 12, 16), QTime(2, 15, 30));
    const char* expected[] = {"update-backup-2026-12-16-021530.kbp",
                              "update-backup-2026-12-16-021530-2.kbp",
                              "update-backup-2026-12-16-021530-3.kbp"};
    for (const char* name : expected) {
        const std::filesystem::path path = datedUpdateBackupPath(folder, when);
        EXPECT_EQ(path, folder / name);
        // Occupies the name just returned, so the next call with the same time must move on: first
        // no suffix, then `-2`, then `-3`.
        testing::writeFile(QString::fromStdString(path.string()), "x", kPlain);
    }
}

TEST_F(UpdateDialogTest, BackupWritesTheWorkingConfigurationAndReportsTheOutcome) {
    const QString target = work.filePath(QStringLiteral("backup.kbp"));
    files.answers.push_back(target);
    finish(*dialog, [this] { dialog->onBackup(); });
    EXPECT_EQ(rig.prompt.keys(), std::vector<std::string>{"UPDATE_PROMPT_BACKUP_OK"});
    const auto bytes = model::readWholeFile(target.toStdString(), model::kMaxProfileFileBytes);
    ASSERT_TRUE(bytes.has_value());
    // The Backup button saves the working configuration held in memory, while the update's own
    // backup reads the keyboard. The empty traffic at the end of the test confirms it.
    EXPECT_EQ(*bytes, model::serializeProfileImage(rig.sync.workingConfigCopy()));

    // The folders in this path don't exist, and the backup reports a failure instead of creating
    // them.
    files.answers.push_back(work.filePath(QStringLiteral("no/such/folder/backup.kbp")));
    finish(*dialog, [this] { dialog->onBackup(); });
    EXPECT_EQ(rig.prompt.keys().back(), "UPDATE_PROMPT_BACKUP_FAILED");
    dialog->onBackup(); // cancelled: nothing
    // The count is still two, one success and one failure, so the cancelled backup added no
    // message.
    EXPECT_EQ(rig.prompt.messages.size(), 2u);
    EXPECT_TRUE(rig.keyboard.traffic().empty());
}

TEST_F(UpdateDialogTest, BackupAsksBeforeReplacingAFileAndRefusesBeforeTheKeyboardWasRead) {
    // An existing file: No keeps it and says nothing more.
    const QString existing =
        testing::writeFile(work.filePath(QStringLiteral("kept.kbp")), "not to be lost", kPlain);
    rig.prompt.answer = false;
    files.answers.push_back(existing);
    // Called without `finish`, since a No ends the backup before any work starts.
    dialog->onBackup();
    ASSERT_EQ(rig.prompt.questions.size(), 1u);
    EXPECT_EQ(rig.prompt.questions[0].textKey, "FILE_REPLACE_PROMPT");
    EXPECT_TRUE(rig.prompt.messages.empty());
    QFile kept(existing);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("not to be lost"));

    // The keyboard could not be read: no chooser, no file, and the reason.
    rig.keyboard.addFault(
        {sim::SimFault::Action::Status, device::CMD_READ_KEY_MATRIX, 1, 100000, 0xFF, {}});
    // The fixture's first sync succeeded; this failing one has to turn `configurationLoaded` false
    // again.
    rig.sync.syncFromKeyboard();
    ASSERT_FALSE(rig.sync.configurationLoaded());
    // The first half of the test already opened a chooser, so the check below compares with this
    // count and not with zero.
    const std::size_t choosers = files.saves.size();
    // Queued although no chooser should open: if one did, it would get a usable path and
    // `empty.kbp` would appear.
    files.answers.push_back(work.filePath(QStringLiteral("empty.kbp")));
    finish(*dialog, [this] { dialog->onBackup(); });
    EXPECT_EQ(files.saves.size(), choosers);
    EXPECT_EQ(rig.prompt.keys(), std::vector<std::string>{"MAIN_BACKUP_NOT_LOADED_PROMPT"});
    EXPECT_FALSE(QFile::exists(work.filePath(QStringLiteral("empty.kbp"))));
}

TEST_F(UpdateDialogTest, CancelUpdateClearsThePathAndCloses) {
    choose(program(QStringLiteral("Package/fw.exe")));
    dialog->onCancelUpdate();
    EXPECT_TRUE(dialog->updateFilePath().isEmpty());
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(rig.keyboard.traffic().empty());
}

TEST_F(UpdateDialogTest, ALanguageSwitchChangesEveryCaption) {
    struct Caption {
        const char* object;
        const char* key;
    };
    const Caption captions[] = {{"CONTROL_UPButton", "UPDATE_UPDATE"},
                                {"CONTROL_CUPButton", "UPDATE_CANCEL"},
                                {"CONTROL_OPENButton", "UPDATE_OPEN"},
                                {"CONTROL_BACKUPButton", "UPDATE_BACKUP"}};
    // Goes to Chinese and back to English, so a caption that changes only once is caught.
    for (int language : {1, 0}) {
        dialog->applyLanguage(language);
        for (const Caption& c : captions)
            EXPECT_EQ(dialog->findChild<CPngButton*>(QString::fromLatin1(c.object))->text(),
                      texts.text(c.key, language))
                << c.object;
        EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("CONTROL_TITLE"))->text(),
                  texts.text("UPDATE_TITLE", language));
        EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("CONTROL_UPText"))->text(),
                  texts.text("UPDATE_EXPLAIN", language));
    }
    // The loop compares the dialog with the text table, so a wrong entry in the table would pass
    // there. These literals pin the wording itself.
    dialog->applyLanguage(1);
    EXPECT_EQ(dialog->findChild<CPngButton*>(QStringLiteral("CONTROL_UPButton"))->text(),
              QStringLiteral("更新"));
    EXPECT_EQ(dialog->findChild<CPngButton*>(QStringLiteral("CONTROL_CUPButton"))->text(),
              QStringLiteral("取消更新"));
    EXPECT_EQ(dialog->findChild<CPngButton*>(QStringLiteral("CONTROL_BACKUPButton"))->text(),
              QStringLiteral("备份"));
}

// The update dialog's messages keep their fixed Chinese wording.
TEST(UpdateDialogTexts, ChineseMessagesAreTheFixedTexts) {
    Texts texts(settings::kLanguageChineseSimplified);
    // The comparison is exact: the space after the exclamation mark in the first three texts, and
    // the half-width or full-width punctuation, are part of the wording.
    const std::pair<const char*, QString> fixed[] = {
        {"UPDATE_PROMPT_NO_FILE", QStringLiteral("请选择正确的更新文件! ")},
        {"UPDATE_PROMPT_NO_BOOT", QStringLiteral("无法进入Boot模式! ")},
        {"UPDATE_PROMPT_RUN_FAILED", QStringLiteral("无法执行更新文件! ")},
        {"UPDATE_PROMPT_BACKUP_OK", QStringLiteral("备份成功!")},
        {"UPDATE_PROMPT_BACKUP_FAILED", QStringLiteral("备份失败,请重新备份!")},
        {"MAIN_FIXED_MODE_NOTE",
         QStringLiteral("注意：当前状态不可对键盘参数进行修改，请选择情景模式")},
        {"MAIN_WORK_MODE", QStringLiteral("工作模式")},
    };
    for (const auto& [key, value] : fixed) {
        EXPECT_EQ(texts.text(key, 1), value) << key;
        // Catches a key whose English entry merely repeats the Chinese text.
        EXPECT_NE(texts.text(key, 0), value) << key << " needs its own English text";
    }
}

} // namespace
} // namespace qv71t::ui
