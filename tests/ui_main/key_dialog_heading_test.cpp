// The key dialog names the key it edits and what the key does now, in the
// language in force.
#include "settings/app_paths.h"
#include "settings/text_table.h"
#include "tests/ui_main/main_window_rig.h"
#include "ui/dialogs/composite_dialog.h"
#include "ui/main/composite_key_dialog.h"
#include "ui/toolkit/color_static.h"

#include <QTest>
#include <gtest/gtest.h>

namespace qv71t::ui::test {
namespace {

constexpr std::size_t kSlotA = 0x1E;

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
        rig.window().sync().withWorkingConfig([](model::WorkingConfig& config) {
            config.slot(0, kSlotA) = {model::ASSIGN_DEFAULT, 0, 0, 0, 0};
            return 0;
        });
        rig.window().refreshKeyTooltips();
        QTest::mouseClick(rig.button("KEY_01E"), Qt::LeftButton);
        ASSERT_TRUE(keyDialog.isOpen()) << language;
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
        EXPECT_EQ(shown, rig.button("KEY_01E")->tooltipText());
        EXPECT_NE(shown, texts.text(u"COMPOSITE_SUBTITLE"));
        keyDialog.closeIfOpen();
    }
}

} // namespace
} // namespace qv71t::ui::test
