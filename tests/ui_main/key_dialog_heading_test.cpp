// The key dialog names the key it edits and what the key does now, in the
// language in force; the macro editor shows only its own page.
#include "settings/app_paths.h"
#include "settings/text_table.h"
#include "tests/ui_main/main_window_rig.h"
#include "ui/dialogs/composite_dialog.h"
#include "ui/main/composite_key_dialog.h"
#include "ui/toolkit/color_static.h"

#include <QDir>
#include <QTest>
#include <gtest/gtest.h>

namespace qv71t::ui::test {
namespace {

// Clicks one key in the main window and checks the heading its dialog shows, first with the
// default assignment and then with another key assigned. The whole sequence runs once in English
// and once in Simplified Chinese. Each pass stores the language, writes the key's slot, refreshes
// the tooltips and clicks; the tooltip then supplies the expected wording. All passes share one
// window and one dialog, so the dialog is closed after each check. The macro button is clicked
// last, to see which page buttons are visible.
constexpr std::size_t kSlotA = 0x1E;

// Finds the label by its object name. A missing label gives an empty string, so the caller's
// comparison fails instead of the test crashing.
QString heading(CompositeKeyDialog& keyDialog) {
    auto* line = keyDialog.dialog()->findChild<ColorStatic*>(QStringLiteral("COMPOSITE_SUBTITLE"));
    return line != nullptr ? line->text() : QString();
}

TEST(KeyDialogHeading, NamesTheKeyAndItsAssignmentInEachLanguage) {
    const settings::AppPaths paths =
        settings::computeAppPaths(QStringLiteral(QV71T_TEST_OUTPUT_DIR "/qv71t-keyboard"));
    CompositeKeyDialog keyDialog(paths);
    MainWindowRig rig({.keyDialog = &keyDialog});
    ASSERT_TRUE(rig.configurator->skinLoaded());
    keyDialog.attach(rig.window());
    ASSERT_TRUE(keyDialog.dialog()->loadPictures());
    rig.startAndWaitForSync();
    rig.waitForWorker();
    rig.window().openFromTray();

    for (std::uint32_t language :
         {settings::kLanguageEnglish, settings::kLanguageChineseSimplified}) {
        rig.shell->appKey().setNumber(u"", u"dwLanguageId", language);
        rig.window().applyLanguage();
        const settings::TextTable& texts = rig.window().texts();
        // The previous pass left the slot reassigned, so it must go back to the default before the
        // name is read.
        rig.window().sync().withWorkingConfig([](model::WorkingConfig& config) {
            config.slot(0, kSlotA) = {model::ASSIGN_DEFAULT, 0, 0, 0, 0};
            return 0;
        });
        rig.window().refreshKeyTooltips();
        QTest::mouseClick(rig.button("KEY_01E"), Qt::LeftButton);
        ASSERT_TRUE(keyDialog.isOpen()) << language;
        // Read while the assignment is the default, when the tooltip is the bare key name; the
        // reassigned heading must still start with it.
        const QString keyName = rig.button("KEY_01E")->tooltipText();
        ASSERT_FALSE(keyName.isEmpty());
        EXPECT_EQ(heading(keyDialog), keyName + texts.text(u"KEY_HEADING_DEFAULT")) << language;
        keyDialog.closeIfOpen();

        // Reassigned to B: the heading says so.
        rig.window().sync().withWorkingConfig([](model::WorkingConfig& config) {
            config.slot(0, kSlotA) = {model::ASSIGN_KEY, 0, 0x30, 0, 0};
            return 0;
        });
        rig.window().refreshKeyTooltips();
        QTest::mouseClick(rig.button("KEY_01E"), Qt::LeftButton);
        ASSERT_TRUE(keyDialog.isOpen()) << language;
        const QString shown = heading(keyDialog);
        EXPECT_TRUE(shown.startsWith(keyName)) << shown.toStdString();
        EXPECT_TRUE(shown.contains(texts.text(u"KEY_PROMPT_SET"))) << shown.toStdString();
        // Once the key is reassigned, heading and tooltip carry the same full text, with no suffix
        // added.
        EXPECT_EQ(shown, rig.button("KEY_01E")->tooltipText());
        EXPECT_NE(shown, texts.text(u"COMPOSITE_SUBTITLE"));
        // Pictures of the dialog for a look, in the build's folder.
        const QString folder = QStringLiteral(QV71T_TEST_OUTPUT_DIR "/key_dialog_pictures");
        QDir().mkpath(folder);
        // Language and pixel ratio go into the file name, so a ratio of 2 ends in "_2x" and does
        // not overwrite the pictures of another scale.
        const QString tag =
            QStringLiteral("%1_%2x").arg(language).arg(keyDialog.dialog()->devicePixelRatioF());
        EXPECT_TRUE(
            keyDialog.dialog()->grab().save(folder + QStringLiteral("/key_%1.png").arg(tag)));
        keyDialog.closeIfOpen();

        // The macro editor: only its own page button.
        QTest::mouseClick(rig.button("FUNC_MACRO"), Qt::LeftButton);
        // Children of a closed dialog count as invisible, so the page checks below prove something
        // only once it is open.
        ASSERT_TRUE(keyDialog.isOpen());
        for (const char* page : {"CONTROL_KEY", "CONTROL_MEDIA", "CONTROL_FUNCTION"})
            EXPECT_FALSE(
                keyDialog.dialog()->findChild<QWidget*>(QString::fromLatin1(page))->isVisible())
                << page;
        EXPECT_TRUE(keyDialog.dialog()
                        ->findChild<QWidget*>(QStringLiteral("FUNC_MACRO_INSERT"))
                        ->isVisible());
        EXPECT_TRUE(
            keyDialog.dialog()->grab().save(folder + QStringLiteral("/macro_%1.png").arg(tag)));
        keyDialog.closeIfOpen();
    }
}

} // namespace
} // namespace qv71t::ui::test
