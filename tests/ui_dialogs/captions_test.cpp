// Every caption of the dialogs fits its control in both languages. With
// QV71T_SCREENSHOT_DIR set, the test also saves a picture of each window.
#include "settings/setting_names.h"
#include "tests/ui_dialogs/service_rig.h"
#include "ui/dialogs/about_box.h"
#include "ui/dialogs/dialog_captions.h"
#include "ui/dialogs/profile_dialog.h"
#include "ui/dialogs/profile_menu.h"
#include "ui/dialogs/update_dialog.h"
#include "ui/main/main_headings.h"
#include "ui/toolkit/report_ctrl.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <gtest/gtest.h>

namespace qv71t::ui {
namespace {

using model::testing::SimRig;

// Builds each window on simulated or recording services, switches it to the language under test,
// shows it, and asks cutCaptions for the captions that do not fit. The parameter is the language
// column, 0 for English and 1 for Chinese, and it also picks the suffix of the picture's file
// name. Each test follows the same order: prepare where the window has it, apply the language,
// show, process events, measure. Measuring earlier could see sizes from before the layout.
class CaptionsTest : public ::testing::TestWithParam<int> {
protected:
    // Reads the simulated keyboard first, so that the active profile passed to the profile
    // dialog's prepare() comes from it.
    CaptionsTest() { rig.sync.syncFromKeyboard(); }
    int language() const { return GetParam(); }
    QString suffix() const {
        return language() == 1 ? QStringLiteral("_zh") : QStringLiteral("_en");
    }

    SimRig rig;
    testing::Texts texts;
    testing::ScriptedFileChooser files;
    testing::ScriptedLauncher launcher;
    testing::RecordingUrlOpener urls;
    DeviceWorker worker;
};

TEST_P(CaptionsTest, ProfileManager) {
    QTemporaryDir dir;
    // The profile settings live in a file of the temporary folder, so one run leaves nothing for
    // the next to find.
    auto store = settings::SettingsStore::openFile(dir.filePath(QStringLiteral("p.ini")));
    settings::ProfileSettings profiles(*store);
    ProfileMenu menu;
    CVantor_DlgProfile dialog({rig.sync, profiles, texts.table, rig.prompt, files, worker, menu},
                              {}, testing::skinFile("Profile.ini"), testing::skinDir());
    ASSERT_TRUE(dialog.prepare(rig.sync.activeProfile()));
    dialog.applyLanguage(language());
    dialog.show();
    QApplication::processEvents();
    EXPECT_TRUE(cutCaptions(dialog).isEmpty()) << cutCaptions(dialog).join(u'\n').toStdString();
    // The column titles fit their columns.
    const QFontMetrics metrics(dialog.list().header()->font());
    // Column titles are measured separately, in the header's own font. The 12 pixels are room
    // beside the text: a title 60 wide needs a column of at least 72.
    for (int column = 0; column < 3; ++column)
        EXPECT_LE(metrics.horizontalAdvance(dialog.list().headerItem()->text(column)) + 12,
                  dialog.list().columnWidth(column))
            << column;
    testing::saveScreenshot(dialog, QStringLiteral("profileDialog") + suffix());
}

TEST_P(CaptionsTest, UpdateDialog) {
    // The package folder does not exist, so the captions are checked for a dialog that has no
    // package to offer.
    CVantor_DlgUpdate dialog({testing::updateModePort(rig.protocol), rig.sync, texts.table,
                              rig.prompt, files, launcher, worker,
                              QStringLiteral("/nonexistent/Package")},
                             testing::skinFile("UpdateDlg.ini"), testing::skinDir());
    ASSERT_TRUE(dialog.prepare());
    dialog.applyLanguage(language());
    dialog.show();
    QApplication::processEvents();
    EXPECT_TRUE(cutCaptions(dialog).isEmpty()) << cutCaptions(dialog).join(u'\n').toStdString();
    testing::saveScreenshot(dialog, QStringLiteral("updateDialog") + suffix());
}

TEST_P(CaptionsTest, AboutBox) {
    CAboutDlg box(texts.table, urls, rig.prompt,
                  QStringLiteral("https://www.example.com/qv71t-keyboard"), {});
    box.applyLanguage(language());
    box.show();
    QApplication::processEvents();
    EXPECT_TRUE(cutCaptions(box).isEmpty()) << cutCaptions(box).join(u'\n').toStdString();
    testing::saveScreenshot(box, QStringLiteral("aboutBox") + suffix());
}

TEST_P(CaptionsTest, MainWindowHeadings) {
    // An empty widget stands in for the main window; the headings are created as its children and
    // found again by object name. It gets its size before they are placed.
    QWidget window;
    window.resize(1240, 760);
    MainHeadings headings(window, testing::skinFile("Main.ini"), texts.table);
    headings.applyLanguage(language());
    window.show();
    QApplication::processEvents();
    // Each pair holds the label's object name and the key of its text. The two differ, so a lookup
    // with the wrong one would fail.
    const char* const keys[][2] = {{"CONTROL_SUBTITLE", "MAIN_SUBTITLE"},
                                   {"CONTROL_HEAD_LIGHTING", "MAIN_HEAD_LIGHTING"},
                                   {"CONTROL_HEAD_EFFECT", "MAIN_HEAD_EFFECT"},
                                   {"CONTROL_HEAD_COLOUR", "MAIN_HEAD_COLOUR"},
                                   {"CONTROL_HEAD_USER", "MAIN_HEAD_USER"}};
    for (const auto& [object, key] : keys) {
        const auto* label = window.findChild<QLabel*>(QString::fromLatin1(object));
        ASSERT_NE(label, nullptr) << object;
        EXPECT_EQ(label->text(), texts.text(key, language())) << object;
        EXPECT_GT(label->width(), 0) << object; // placed from the skin
    }
    EXPECT_TRUE(cutCaptions(window).isEmpty()) << cutCaptions(window).join(u'\n').toStdString();
}

// Runs each test above once per language; the value goes to applyLanguage() as well as to the text
// lookups.
INSTANTIATE_TEST_SUITE_P(BothLanguages, CaptionsTest, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& param) {
                             return param.param == 1 ? std::string("Chinese")
                                                     : std::string("English");
                         });

} // namespace
} // namespace qv71t::ui
