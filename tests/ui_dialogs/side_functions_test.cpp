// The main window's side functions on a bare window that carries their
// buttons, against the in-process simulated keyboard.
#include "model/lighting/lighting_model.h"
#include "model/lighting/protocol_link.h"
#include "model/profile_file.h"
#include "tests/ui_dialogs/service_rig.h"
#include "ui/main/side_functions.h"
#include "ui/toolkit/hyper_link.h"
#include "ui/toolkit/png_button.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <gtest/gtest.h>

namespace qv71t::ui {
namespace {

using model::testing::SimRig;
using testing::RecordingUrlOpener;
using testing::ScriptedFileChooser;
using testing::Texts;

const char* const kButtons[] = {
    "FUNC_REPORT1", "FUNC_REPORT2",    "FUNC_REPORT3",     "FUNC_REPORT4",     "FUNC_SWITCH",
    "FUNC_DEFAULT", "CONTROL_MENU",    "CONTROL_HELP",     "CONTROL_MINIMIZE", "CONTROL_CLOSE",
    "MOLVEN_LINK",  "CONTROL_Network", "CONTROL_Facebook", "CONTROL_twitter"};

class SideFunctionsTest : public ::testing::Test {
protected:
    SideFunctionsTest()
        : SideFunctionsTest(QStringLiteral("https://www.example.com/qv71t-keyboard")) {}
    explicit SideFunctionsTest(const QString& webLink) {
        rig.sync.syncFromKeyboard();
        rig.view.applyEnabled = false;
        window.setObjectName(QStringLiteral("mainWindow"));
        for (const char* name : kButtons) {
            auto* button = new CPngButton(&window);
            button->setObjectName(QString::fromLatin1(name));
            button->setGeometry(0, 0, 160, 32);
        }
        auto* usb = new QLabel(&window);
        usb->setObjectName(QStringLiteral("CONTROL_UsbStatic"));
        lighting.readLighting();
        make(webLink);
        rig.keyboard.clearTraffic();
    }
    void make(const QString& webLink) {
        side = std::make_unique<SideFunctions>(
            window, SideFunctionServices{rig.sync, texts.table, rig.prompt, files, urls, worker},
            // The port answers at once here; the program's answers later.
            ReportRatePort{[this](int rate, std::function<void(int)> done) {
                               const int before = lighting.state().reportRate;
                               const bool written = lighting.setReportRate(rate) > 0;
                               done(lighting.readLighting() == 0 ? lighting.state().reportRate
                                    : written                    ? rate
                                                                 : before);
                           },
                           [this](std::function<void(std::optional<int>)> done) {
                               done(lighting.readLighting() == 0
                                        ? std::optional<int>(lighting.state().reportRate)
                                        : std::nullopt);
                           }},
            SideFunctionHooks{[this](bool on) { markingCalls.push_back(on); },
                              [this] { return lightingView; }, [this] { ++lightingDefaults; },
                              [] { return std::vector<model::KeyId>{}; }, [this] { ++keysChanged; },
                              [this] { ++exits; }, [this] { ++updateRequests; }},
            work.filePath(QStringLiteral("Help")), webLink);
    }
    // Default, Restore or Backup, until its work has ended.
    void finish(const std::function<void()>& action) {
        ASSERT_TRUE(testing::finishes(*side, &SideFunctions::workFinished, action));
    }
    CPngButton* button(const char* name) {
        return window.findChild<CPngButton*>(QString::fromLatin1(name));
    }
    std::vector<int> selectedRates() {
        std::vector<int> selected;
        for (int i = 0; i < 4; ++i)
            if (button(kButtons[i])->isSelected())
                selected.push_back(i);
        return selected;
    }
    int keyboardRate() const { return rig.keyboard.lightingRecord(0)[model::FIELD_REPORT_RATE]; }
    std::size_t sentFrames() const {
        std::size_t count = 0;
        for (const sim::TrafficEntry& e : rig.keyboard.traffic())
            count += e.direction == sim::TrafficEntry::Direction::HostToDevice ? 1 : 0;
        return count;
    }

    SimRig rig;
    Texts texts;
    QTemporaryDir work;
    QWidget window;
    model::CommandProtocolLink lightingLink{rig.protocol};
    model::LightingModel lighting{lightingLink,
                                  model::LightingPaths{work.filePath(QStringLiteral("User_")),
                                                       work.filePath(QStringLiteral("Default_")),
                                                       work.filePath(QStringLiteral("wskb.ini"))}};
    ScriptedFileChooser files;
    RecordingUrlOpener urls;
    DeviceWorker worker;
    std::vector<bool> markingCalls;
    bool lightingView = false;
    int lightingDefaults = 0;
    int keysChanged = 0;
    int exits = 0;
    int updateRequests = 0;
    std::unique_ptr<SideFunctions> side;
};

TEST_F(SideFunctionsTest, AReportRateClickWritesItAndChecksExactlyThatButton) {
    for (int rate : {2, 3, 0, 1}) {
        button(kButtons[rate])->click();
        EXPECT_EQ(keyboardRate(), rate);
        EXPECT_EQ(selectedRates(), std::vector<int>{rate});
    }
}

TEST_F(SideFunctionsTest, AFailedReportRateWriteShowsWhatTheKeyboardHas) {
    side->onReportRate(1);
    ASSERT_EQ(keyboardRate(), 1);
    rig.keyboard.addFault({sim::SimFault::Action::Status, device::CMD_WRITE_PARAMETERS, 1, 0});
    side->onReportRate(3);
    EXPECT_EQ(keyboardRate(), 1);
    EXPECT_EQ(selectedRates(), std::vector<int>{1});
    // Nothing answers at all: the last known rate stays shown.
    rig.keyboard.clearFaults();
    rig.keyboard.setSilent(true);
    side->onReportRate(2);
    EXPECT_EQ(selectedRates(), std::vector<int>{1});
}

TEST_F(SideFunctionsTest, ShowReportRateIgnoresValuesOutsideTheButtons) {
    side->showReportRate(2);
    for (int rate : {-1, 4, 255})
        side->showReportRate(rate);
    EXPECT_EQ(selectedRates(), std::vector<int>{2});
}

TEST_F(SideFunctionsTest, DefaultAnsweredNoChangesNothingAndSendsNothing) {
    rig.prompt.answer = false;
    side->showReportRate(2);
    const model::WorkingConfig before = rig.sync.workingConfigCopy();
    finish([this] { side->onDefault(); });
    ASSERT_EQ(rig.prompt.questions.size(), 1u);
    EXPECT_EQ(rig.prompt.questions[0].textKey, "MAIN_PROMPT_DEFAULT");
    EXPECT_EQ(sentFrames(), 0u);
    EXPECT_EQ(model::serializeProfileImage(rig.sync.workingConfigCopy()),
              model::serializeProfileImage(before));
    EXPECT_EQ(selectedRates(), std::vector<int>{2});
    EXPECT_EQ(lightingDefaults, 0);
}

TEST_F(SideFunctionsTest, DefaultWithTheLightingViewOffShowsTheKeyboardsRate) {
    side->onReportRate(2);
    const auto lightingBefore = rig.keyboard.memory(sim::MemoryArea::Lighting);
    rig.prompt.answer = true;
    finish([this] { side->onDefault(); });
    EXPECT_EQ(lightingDefaults, 0);
    EXPECT_EQ(rig.keyboard.memory(sim::MemoryArea::Lighting), lightingBefore);
    // The keyboard still has rate 2; the buttons say so instead of rate 0.
    EXPECT_EQ(selectedRates(), std::vector<int>{2});
    EXPECT_GE(keysChanged, 1);
    lightingView = true;
    finish([this] { side->onDefault(); });
    EXPECT_EQ(lightingDefaults, 1);
}

TEST_F(SideFunctionsTest, RestoreOfADamagedFileSaysWhichCheckFailedAndChangesNothing) {
    struct Case {
        const char* file;
        const char* key;
    };
    const Case cases[] = {{"short_32831.kbp", "PROFILE_CHECK_TOO_SHORT"},
                          {"bad_checksum.kbp", "PROFILE_CHECK_BAD_FORMAT"},
                          {"macro_count_101.kbp", "PROFILE_CHECK_BAD_FORMAT"},
                          {"truncated.kbp", "PROFILE_CHECK_TRUNCATED"},
                          {"no_such_file.kbp", "PROFILE_CHECK_UNREADABLE"}};
    const auto before = model::serializeProfileImage(rig.sync.workingConfigCopy());
    for (const Case& c : cases) {
        rig.prompt.messages.clear();
        files.answers.push_back(QStringLiteral(QV71T_TEST_DATA_DIR "/") +
                                QString::fromLatin1(c.file));
        side->onRestore();
        ASSERT_EQ(rig.prompt.keys(), std::vector<std::string>{c.key}) << c.file;
        EXPECT_NE(rig.prompt.messages[0].text.find(c.file), std::string::npos)
            << rig.prompt.messages[0].text;
        EXPECT_EQ(model::serializeProfileImage(rig.sync.workingConfigCopy()), before) << c.file;
    }
    EXPECT_EQ(sentFrames(), 0u);
    EXPECT_FALSE(rig.view.applyEnabled);
}

TEST_F(SideFunctionsTest, RestoreReportsItsRealOutcome) {
    const QString file = QStringLiteral(QV71T_TEST_DATA_DIR "/two_macros_text.kbp");
    files.answers.push_back(file);
    finish([this] { side->onRestore(); });
    EXPECT_EQ(rig.prompt.keys(), std::vector<std::string>{"MAIN_PROMPT_RESTORE_OK"});
    EXPECT_FALSE(rig.keyboard.framesOfCommand(device::CMD_WRITE_KEY_MATRIX).empty());
    EXPECT_EQ(rig.sync.workingConfigCopy().macros.size(), 2u);

    // The keyboard refuses the matrix: the loaded data is not on it, Apply
    // stays on, one message says so and no success is claimed.
    rig.prompt.messages.clear();
    rig.view.applyEnabled = false;
    rig.keyboard.addFault({sim::SimFault::Action::Status, device::CMD_WRITE_KEY_MATRIX, 1, 0});
    files.answers.push_back(file);
    finish([this] { side->onRestore(); });
    EXPECT_EQ(rig.prompt.keys(), std::vector<std::string>{"RESTORE_WRITE_FAILED"});
    EXPECT_TRUE(rig.view.applyEnabled);
}

TEST_F(SideFunctionsTest, BackupWritesTheWorkingConfigurationAndReportsTheOutcome) {
    const QString target = work.filePath(QStringLiteral("backup.kbp"));
    files.answers.push_back(target);
    finish([this] { side->onBackup(); });
    EXPECT_EQ(rig.prompt.keys(), std::vector<std::string>{"MAIN_PROMPT_BACKUP_OK"});
    const auto bytes = model::readWholeFile(target.toStdString(), model::kMaxProfileFileBytes);
    ASSERT_TRUE(bytes.has_value());
    // The working copy is the keyboard's backup: the file is the same bytes.
    EXPECT_EQ(*bytes,
              *model::readWholeFile(rig.sync.workingCopyPath(), model::kMaxProfileFileBytes));

    files.answers.push_back(work.filePath(QStringLiteral("missing/folder/backup.kbp")));
    finish([this] { side->onBackup(); });
    EXPECT_EQ(rig.prompt.keys().back(), "MAIN_PROMPT_BACKUP_FAILED");
    side->onBackup(); // cancelled
    EXPECT_EQ(rig.prompt.messages.size(), 2u);
}

TEST_F(SideFunctionsTest, BackupAsksBeforeReplacingAnExistingFileAndKeepsItOnNo) {
    // The chooser gives the final name ("test" has become "test.kbp"): the
    // question is about that name, whatever the chooser asked itself.
    const QString existing = work.filePath(QStringLiteral("test.kbp"));
    const QByteArray kept("not to be lost");
    struct Case {
        bool exists;
        bool answer;
        bool replaced;
        const char* message;
    };
    const Case cases[] = {{true, false, false, nullptr},
                          {true, true, true, "MAIN_PROMPT_BACKUP_OK"},
                          {false, false, true, "MAIN_PROMPT_BACKUP_OK"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.exists ? "exists" : "new") + (c.answer ? ", Yes" : ", No"));
        QFile::remove(existing);
        if (c.exists) {
            QFile file(existing);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(kept);
        }
        rig.prompt.questions.clear();
        rig.prompt.messages.clear();
        rig.prompt.answer = c.answer;
        files.answers.push_back(existing);
        if (c.message != nullptr)
            finish([this] { side->onBackup(); });
        else
            side->onBackup(); // No: ends at once
        if (c.exists) {
            ASSERT_EQ(rig.prompt.questions.size(), 1u);
            EXPECT_EQ(rig.prompt.questions[0].textKey, "FILE_REPLACE_PROMPT");
            EXPECT_NE(rig.prompt.questions[0].text.find("test.kbp"), std::string::npos)
                << rig.prompt.questions[0].text;
        } else {
            EXPECT_TRUE(rig.prompt.questions.empty());
        }
        QFile file(existing);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray content = file.readAll();
        EXPECT_EQ(content == kept, !c.replaced);
        EXPECT_EQ(rig.prompt.keys(), c.message != nullptr ? std::vector<std::string>{c.message}
                                                          : std::vector<std::string>{});
    }
}

TEST_F(SideFunctionsTest, HelpAndTheSkinLinkOpenThroughTheDesktop) {
    side->onHelp();
    button("MOLVEN_LINK")->click();
    button("CONTROL_Network")->click();
    button("CONTROL_Facebook")->click();
    button("CONTROL_twitter")->click();
    ASSERT_EQ(urls.opened.size(), 5u);
    EXPECT_EQ(urls.opened[0],
              QUrl::fromLocalFile(work.filePath(QStringLiteral("Help/index.html"))));
    EXPECT_EQ(urls.opened[1].toString(), QStringLiteral("https://www.example.com/qv71t-keyboard"));
    EXPECT_EQ(urls.opened[2], urls.opened[1]);
    for (std::size_t i = 3; i < 5; ++i)
        EXPECT_EQ(urls.opened[i].scheme(), QStringLiteral("https"));
}

TEST_F(SideFunctionsTest, ASkinLinkThatIsNoWebAddressIsNeverOpened) {
    for (const char* address :
         {"file:///etc/passwd", "javascript:alert(1)", "/usr/bin/xterm", "smb://host/x", ""}) {
        side.reset();
        make(QString::fromLatin1(address));
        side->onLink();
        side->showAbout();
        CAboutDlg* about = side->aboutBox();
        ASSERT_NE(about, nullptr);
        about->link().followLink();
        side->closeAbout();
        QApplication::processEvents();
    }
    EXPECT_TRUE(urls.opened.empty());
    // The about box's link warns through the prompt, once per refused address.
    EXPECT_EQ(rig.prompt.messages.size(), 5u);
}

TEST(SkinWebLink, ASkinWithoutLinkGetsTheMakersPageAndAGivenValueIsKept) {
    const QString fallback = skinWebLink(std::nullopt);
    EXPECT_TRUE(fallback.startsWith(QStringLiteral("https://"))) << fallback.toStdString();
    const struct {
        std::optional<QString> value;
        QString expected;
    } cases[] = {
        {std::nullopt, fallback},
        {QString(), fallback},
        {QStringLiteral("   "), fallback},
        {QStringLiteral("https://shop.example.org/kb"),
         QStringLiteral("https://shop.example.org/kb")},
        // Kept: the buttons refuse what is no web address.
        {QStringLiteral("file:///etc/passwd"), QStringLiteral("file:///etc/passwd")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(skinWebLink(c.value), c.expected)
            << c.value.value_or(QStringLiteral("(none)")).toStdString();
}

TEST_F(SideFunctionsTest, ASkinWithoutLinkShowsAndOpensTheMakersPage) {
    side.reset();
    make(skinWebLink(std::nullopt));
    const QUrl fallback(skinWebLink(std::nullopt));
    EXPECT_EQ(button("MOLVEN_LINK")->text(), fallback.host());
    EXPECT_FALSE(button("MOLVEN_LINK")->text().isEmpty());
    EXPECT_EQ(button("MOLVEN_LINK")->toolTip(), fallback.toString());
    button("MOLVEN_LINK")->click();
    button("CONTROL_Network")->click();
    ASSERT_EQ(urls.opened.size(), 2u);
    EXPECT_EQ(urls.opened[0], fallback);
    EXPECT_EQ(urls.opened[1], fallback);
}

TEST_F(SideFunctionsTest, TwoAboutRequestsShowOneModelessBox) {
    side->showAbout();
    side->showAbout();
    const auto boxes = window.findChildren<QDialog*>(QStringLiteral("aboutBox"));
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_FALSE(boxes[0]->isModal());
    EXPECT_TRUE(boxes[0]->isVisible());
    EXPECT_EQ(boxes[0]->windowTitle(), texts.text("LANG_ABOUT_TITLE", 0));
    side->closeAbout(); // the keyboard went away
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(side->aboutBox(), nullptr);
    side->showAbout();
    EXPECT_EQ(window.findChildren<QDialog*>(QStringLiteral("aboutBox")).size(), 1);
}

TEST_F(SideFunctionsTest, TheSwitchCaptionIsAlwaysALanguageText) {
    for (int language : {0, 1}) {
        side->applyLanguage(language);
        const QString off = texts.text("MAIN_SWITCH_FUNCTION_TEXT", language);
        const QString on = texts.text("MAIN_SWITCH_COLOR_TEXT", language);
        ASSERT_NE(off, on);
        EXPECT_EQ(button("FUNC_SWITCH")->text(), off);
        button("FUNC_SWITCH")->click();
        EXPECT_TRUE(side->markingMode());
        EXPECT_EQ(button("FUNC_SWITCH")->text(), on);
        side->resetMarkingMode();
        EXPECT_FALSE(side->markingMode());
        EXPECT_EQ(button("FUNC_SWITCH")->text(), off);
        for (const QString& caption : {off, on}) {
            EXPECT_FALSE(caption.startsWith(QStringLiteral("MAIN_")));
            EXPECT_NE(caption, QStringLiteral("#Error"));
        }
    }
    EXPECT_EQ(markingCalls, (std::vector<bool>{true, false, true, false}));
}

TEST_F(SideFunctionsTest, TheAboutBoxShowsTheProgramsVersion) {
    const QString before = QCoreApplication::applicationVersion();
    QCoreApplication::setApplicationVersion(QStringLiteral("9.8.7"));
    side->showAbout();
    for (int language : {1, 0}) {
        side->applyLanguage(language);
        const auto* version = side->aboutBox()->findChild<QLabel*>(QStringLiteral("ABOUT_VERSION"));
        ASSERT_NE(version, nullptr);
        EXPECT_EQ(version->text(), settings::formatText(texts.text("ABOUT_VERSION", language),
                                                        {QStringLiteral("9.8.7")}));
        EXPECT_TRUE(version->text().contains(QStringLiteral("9.8.7")));
    }
    side->closeAbout();
    QCoreApplication::setApplicationVersion(before);
}

TEST_F(SideFunctionsTest, ALanguageSwitchChangesEveryCaptionTooltipAndMenuText) {
    side->showAbout();
    for (int language : {1, 0}) {
        side->applyLanguage(language);
        EXPECT_EQ(button("FUNC_DEFAULT")->text(), texts.text("PROFILE_DEFAULT", language));
        EXPECT_EQ(button("CONTROL_HELP")->tooltipText(), texts.text("MAIN_HELP_PROMPT", language));
        EXPECT_EQ(button("CONTROL_MENU")->tooltipText(), texts.text("MAIN_MENU_PROMPT", language));
        EXPECT_EQ(button("CONTROL_CLOSE")->tooltipText(),
                  texts.text("MAIN_CLOSE_PROMPT", language));
        EXPECT_EQ(button("CONTROL_MINIMIZE")->tooltipText(),
                  texts.text("MAIN_MINIMIZE_PROMPT", language));
        // The icon-only web buttons say what they open.
        for (const auto& [name, key] : {std::pair{"CONTROL_Network", "MAIN_WEB_PROMPT"},
                                        std::pair{"CONTROL_Facebook", "MAIN_SOCIAL_PROMPT"},
                                        std::pair{"CONTROL_twitter", "MAIN_CHAT_PROMPT"}}) {
            EXPECT_FALSE(texts.text(key, language).isEmpty()) << key;
            EXPECT_EQ(button(name)->tooltipText(), texts.text(key, language)) << name;
        }
        EXPECT_EQ(side->restoreAction()->text(), texts.text("MENU_1", language));
        EXPECT_EQ(side->backupAction()->text(), texts.text("MENU_2", language));
        EXPECT_EQ(side->updateAction()->text(), texts.text("MENU_UPDATE", language));
        EXPECT_EQ(window.findChild<QLabel*>(QStringLiteral("CONTROL_UsbStatic"))->text(),
                  texts.table.lightText(u"Usb", language));
        EXPECT_EQ(side->aboutBox()->windowTitle(), texts.text("LANG_ABOUT_TITLE", language));
    }
}

TEST_F(SideFunctionsTest, TheUpdateDialogIsReachedFromTheMenuAndCloseEndsTheProgram) {
    side->updateAction()->trigger();
    EXPECT_EQ(updateRequests, 1);
    window.show();
    button("CONTROL_CLOSE")->click();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(exits, 1);
}

TEST_F(SideFunctionsTest, AProfileSwitchThatFailsShowsTheKeyboardsProfile) {
    const int before = rig.keyboard.activeProfile();
    const int wanted = before == 1 ? 2 : 1;
    rig.keyboard.addFault({sim::SimFault::Action::Status, device::CMD_WRITE_DEVICE_INFO, 1, 0});
    EXPECT_EQ(switchAndReadProfile(rig.sync, wanted), before);
    rig.keyboard.clearFaults();
    EXPECT_EQ(switchAndReadProfile(rig.sync, wanted), wanted);
    EXPECT_EQ(rig.keyboard.activeProfile(), wanted);
}

} // namespace
} // namespace qv71t::ui
