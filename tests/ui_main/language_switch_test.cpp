// The language menu: the languages with a file beside the program, a choice
// that changes every open window at once (main window, its about box, the
// tray menu) and is kept as "dwLanguageId", and Qt's own words with it.
#include "common/text_keys.h"
#include "settings/text_table.h"
#include "tests/ui_main/main_window_rig.h"
#include "ui/dialogs/about_box.h"
#include "ui/main/language_part.h"
#include "ui/main/side_functions.h"
#include "ui/main/side_functions_part.h"
#include "ui/main/tray_icon.h"

#include <QAction>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <gtest/gtest.h>

namespace qv71t::ui::test {
namespace {

QString cancelButtonText() {
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Cancel);
    return box.button(QMessageBox::Cancel)->text();
}

TEST(LanguageSwitch, AChoiceChangesEveryOpenWindowAtOnceAndIsKept) {
    MainWindowRig rig;
    ASSERT_TRUE(rig.configurator->skinLoaded());
    ASSERT_TRUE(rig.shell->appKey().setNumber({}, u"dwLanguageId", settings::kLanguageEnglish));
    SideFunctionsPart side(rig.shell->paths());
    QtTranslations qt;
    LanguagePart language(rig.shell->texts(), rig.shell->appKey(), qt);
    rig.window().addPart(side);
    language.addToTray(rig.configurator->tray());
    rig.window().addPart(language);
    side.showAbout();
    CAboutDlg* about = rig.window().findChild<SideFunctions*>()->aboutBox();
    ASSERT_NE(about, nullptr);
    const settings::TextTable& texts = rig.window().texts();

    // Both languages are offered, each in its own words, in both menus.
    QMenu& menu = language.menu();
    ASSERT_EQ(menu.actions().size(), 2);
    EXPECT_EQ(menu.actions().at(0)->text(), QStringLiteral("English"));
    EXPECT_EQ(menu.actions().at(1)->text(), QStringLiteral("简体中文"));
    EXPECT_TRUE(menu.actions().at(0)->isChecked());
    EXPECT_TRUE(rig.configurator->tray().menu().actions().contains(menu.menuAction()));
    EXPECT_TRUE(
        rig.window().findChild<SideFunctions*>()->menu().actions().contains(menu.menuAction()));
    EXPECT_EQ(cancelButtonText(), QStringLiteral("Cancel"));

    menu.actions().at(1)->trigger();
    EXPECT_EQ(rig.shell->appKey().number({}, u"dwLanguageId"),
              settings::kLanguageChineseSimplified);
    EXPECT_EQ(rig.button("FUNC_PROFILE1")->text(), texts.text(u"PROFILE_1", 1));
    EXPECT_NE(rig.button("FUNC_PROFILE1")->text(), texts.text(u"PROFILE_1", 0));
    EXPECT_EQ(about->windowTitle(), texts.text(u"LANG_ABOUT_TITLE", 1));
    EXPECT_EQ(rig.configurator->tray().action(TRAY_COMMAND_EXIT)->text(),
              texts.text(u"MENU_33", 1));
    EXPECT_EQ(menu.title(), texts.text(QString::fromLatin1(text_key::MENU_LANGUAGE), 1));
    EXPECT_TRUE(menu.actions().at(1)->isChecked());
    // Qt's own words: message-box buttons, file and colour dialogs.
    EXPECT_EQ(cancelButtonText(), QStringLiteral("取消"));

    menu.actions().at(0)->trigger();
    EXPECT_EQ(rig.button("FUNC_PROFILE1")->text(), texts.text(u"PROFILE_1", 0));
    EXPECT_EQ(about->windowTitle(), texts.text(u"LANG_ABOUT_TITLE", 0));
    EXPECT_EQ(cancelButtonText(), QStringLiteral("Cancel"));
}

} // namespace
} // namespace qv71t::ui::test
