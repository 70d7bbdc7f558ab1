// The key view prints the legends of the user's layout: Automatic follows what
// the desktop says, a choice in the "Key legends" menu wins and is kept, the
// ISO shape moves its four keys, and the key names follow the legends.
#include "keylegends/keycap_names.h"
#include "keylegends/legend_choice.h"
#include "model/lighting/key_positions.h"
#include "settings/layout_entry.h"
#include "tests/ui_main/main_window_rig.h"
#include "ui/main/key_view.h"
#include "ui/main/legends_part.h"
#include "ui/main/side_functions.h"
#include "ui/main/side_functions_part.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <gtest/gtest.h>

namespace qv71t::ui::test {
namespace {

constexpr int kKeyQ = model::kKeyControlIdBase + 0x010;
constexpr int kKeyZ = model::kKeyControlIdBase + 0x02C;

keylegends::AutomaticSources frenchDesktop() {
    keylegends::AutomaticSources sources;
    sources.desktopLayout = keylegends::LayoutName{"fr", ""};
    return sources;
}

QAction* legendEntry(QMenu& menu, const char* id) {
    for (QAction* action : menu.actions())
        if (action->objectName() == QStringLiteral("MENU_LEGENDS_") + QString::fromLatin1(id))
            return action;
    return nullptr;
}

QRect iniPlace(const QString& ini, QStringView section, const QString& key) {
    const settings::LayoutEntry e = settings::readLayoutEntry(ini, section, key);
    return QRect(e.x, e.y, e.w, e.h);
}

TEST(KeyLegends, TheMenusChoiceOverridesTheDesktopsLayoutAndIsKept) {
    MainWindowRig rig;
    ASSERT_TRUE(rig.configurator->skinLoaded());
    SideFunctionsPart side(rig.shell->paths());
    LegendsPart legends(rig.shell->texts(), rig.shell->appKey(), frenchDesktop);
    rig.window().addPart(side);
    rig.window().addPart(legends);
    KeyView& view = rig.window().keyView();

    // Automatic: the desktop's French board.
    EXPECT_EQ(legends.choice(), QStringLiteral("auto"));
    EXPECT_EQ(view.keycapText(kKeyQ).main, QStringLiteral("A"));
    EXPECT_EQ(view.shape(), keylegends::KeyboardShape::Iso);

    // The submenu sits in the window's menu; choosing German shows it at once.
    QMenu* submenu = legends.menu().menuAction()->menu();
    ASSERT_TRUE(
        rig.window().findChild<SideFunctions*>()->menu().actions().contains(submenu->menuAction()));
    EXPECT_EQ(submenu->title(), rig.window().texts().text(keylegends::kLegendsMenuKey));
    QAction* german = legendEntry(*submenu, "de");
    ASSERT_NE(german, nullptr);
    german->trigger();
    EXPECT_TRUE(german->isChecked());
    EXPECT_EQ(view.keycapText(kKeyZ).main, QStringLiteral("Y"));
    EXPECT_EQ(view.keycapText(model::kKeyControlIdBase + 0x010).altGr, QStringLiteral("@"));
    EXPECT_EQ(rig.shell->appKey().text({}, u"KeyLegends"), QStringLiteral("de"));
    // Tooltips, accessible names and the key dialog's names follow the legends.
    EXPECT_EQ(rig.button("KEY_02C")->accessibleName(), QStringLiteral("Y"));
    EXPECT_EQ(rig.window().texts().text(u"IDS_KEYBOARD_Z"), QStringLiteral("Y"));

    // The choice outlasts the program: a new part reads it.
    LegendsPart again(rig.shell->texts(), rig.shell->appKey(), frenchDesktop);
    EXPECT_EQ(again.choice(), QStringLiteral("de"));

    // Back to Automatic: the desktop's layout again.
    legendEntry(*submenu, "auto")->trigger();
    EXPECT_EQ(view.keycapText(kKeyQ).main, QStringLiteral("A"));
    EXPECT_EQ(rig.window().texts().text(u"IDS_KEYBOARD_Z"), QStringLiteral("W"));
}

TEST(KeyLegends, AutomaticFollowsTheDesktopWhenItsLayoutChanges) {
    MainWindowRig rig;
    ASSERT_TRUE(rig.configurator->skinLoaded());
    SideFunctionsPart side(rig.shell->paths());
    keylegends::LayoutName desktop{"us", ""};
    LegendsPart legends(rig.shell->texts(), rig.shell->appKey(), [&desktop] {
        keylegends::AutomaticSources sources;
        sources.desktopLayout = desktop;
        return sources;
    });
    rig.window().addPart(side);
    rig.window().addPart(legends);
    EXPECT_EQ(rig.window().keyView().keycapText(kKeyZ).main, QStringLiteral("Z"));

    desktop = {"de", ""}; // "setxkbmap de" while the program runs
    QEvent changed(QEvent::KeyboardLayoutChange);
    QApplication::sendEvent(&rig.window(), &changed);
    EXPECT_EQ(rig.window().keyView().keycapText(kKeyZ).main, QStringLiteral("Y"));

    // A manual choice stays whatever the desktop does.
    legends.choose(QStringLiteral("fr"));
    desktop = {"us", ""};
    QApplication::sendEvent(&rig.window(), &changed);
    EXPECT_EQ(rig.window().keyView().keycapText(kKeyQ).main, QStringLiteral("A"));
}

TEST(KeyLegends, AStoredValueTheMenuDoesNotOfferReadsAsAutomatic) {
    MainWindowRig rig;
    ASSERT_TRUE(rig.shell->appKey().setText({}, u"KeyLegends", QStringLiteral("../../x")));
    LegendsPart legends(rig.shell->texts(), rig.shell->appKey(), frenchDesktop);
    EXPECT_EQ(legends.choice(), QStringLiteral("auto"));
}

TEST(KeyLegends, TheIsoShapeMovesItsFourKeysAndAnsiHidesTheExtraKey) {
    MainWindowRig rig;
    ASSERT_TRUE(rig.configurator->skinLoaded());
    SideFunctionsPart side(rig.shell->paths());
    LegendsPart legends(rig.shell->texts(), rig.shell->appKey(), frenchDesktop);
    rig.window().addPart(side);
    rig.window().addPart(legends);
    const QString ini = rig.window().iniPath();
    const QStringList moved{QStringLiteral("KEY_02A"), QStringLiteral("KEY_056"),
                            QStringLiteral("KEY_02B"), QStringLiteral("KEY_01C")};

    legends.choose(QStringLiteral("gb"));
    ASSERT_EQ(rig.window().keyView().shape(), keylegends::KeyboardShape::Iso);
    for (const QString& key : moved) {
        CPngButton* button = rig.window().button(key);
        EXPECT_EQ(button->geometry(), iniPlace(ini, u"BUTTONINFO_ISO", key)) << key.toStdString();
        EXPECT_FALSE(button->isHidden()) << key.toStdString();
    }
    // The tall Enter takes clicks on its two parts only: the key left of its
    // lower part gets its own.
    CPngButton* enter = rig.button("KEY_01C");
    const QRect lower = iniPlace(ini, u"BUTTONINFO_ISO", QStringLiteral("ISO_ENTER_LOWER"));
    EXPECT_TRUE(enter->mask().contains(QPoint(2, 2)));
    EXPECT_TRUE(enter->mask().contains(lower.center() - enter->pos()));
    EXPECT_FALSE(enter->mask().contains(QPoint(2, enter->height() - 3)));
    EXPECT_EQ(rig.window().keyView().keycapText(model::kKeyControlIdBase + 0x02B).main,
              QStringLiteral("#"));

    legends.choose(QStringLiteral("us"));
    ASSERT_EQ(rig.window().keyView().shape(), keylegends::KeyboardShape::Ansi);
    for (const QString& key : moved) {
        CPngButton* button = rig.window().button(key);
        EXPECT_EQ(button->geometry(), iniPlace(ini, u"BUTTONINFO", key)) << key.toStdString();
        EXPECT_EQ(button->isHidden(), key == QLatin1String("KEY_056")) << key.toStdString();
    }
    EXPECT_TRUE(enter->mask().isEmpty());
}

} // namespace
} // namespace qv71t::ui::test
