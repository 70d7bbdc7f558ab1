// The side functions as the configurator plugs them into its main window:
// they show what the keyboard has and change it.
#include "model/lighting/lighting_config.h"
#include "tests/ui_main/main_window_rig.h"
#include "ui/main/side_functions.h"
#include "ui/main/side_functions_part.h"

#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

namespace qv71t::ui::test {
namespace {

std::vector<int> selectedRates(MainWindowRig& rig) {
    std::vector<int> selected;
    for (int i = 0; i < kReportRateCount; ++i)
        if (rig.window().button(QStringLiteral("FUNC_REPORT%1").arg(i + 1))->isSelected())
            selected.push_back(i);
    return selected;
}

TEST(SideFunctionsPart, ReportRateButtonsShowAndChangeWhatTheKeyboardHas) {
    MainWindowRig rig;
    ASSERT_TRUE(rig.configurator->skinLoaded());
    SideFunctionsPart part(rig.dir.filePath(QStringLiteral("Help")));
    rig.window().addPart(part);
    rig.startAndWaitForSync();
    rig.waitForWorker();

    const int before =
        rig.keyboard.lightingRecord(rig.window().shownProfileIndex())[model::FIELD_REPORT_RATE];
    EXPECT_EQ(selectedRates(rig), std::vector<int>{before});

    const int wanted = before == 2 ? 1 : 2;
    QTest::mouseClick(rig.window().button(QStringLiteral("FUNC_REPORT%1").arg(wanted + 1)),
                      Qt::LeftButton);
    EXPECT_EQ(
        rig.keyboard.lightingRecord(rig.window().shownProfileIndex())[model::FIELD_REPORT_RATE],
        wanted);
    EXPECT_EQ(selectedRates(rig), std::vector<int>{wanted});
}

TEST(SideFunctionsPart, SwitchTurnsTheWindowsMarkingModeOnAndHeadingsComeFromTheTexts) {
    MainWindowRig rig;
    ASSERT_TRUE(rig.configurator->skinLoaded());
    SideFunctionsPart part(rig.dir.filePath(QStringLiteral("Help")));
    rig.window().addPart(part);
    rig.startAndWaitForSync();
    rig.waitForWorker();

    EXPECT_FALSE(rig.window().keyMarkingMode());
    QTest::mouseClick(rig.window().button(QStringLiteral("FUNC_SWITCH")), Qt::LeftButton);
    EXPECT_TRUE(rig.window().keyMarkingMode());

    auto* subtitle = rig.window().findChild<QLabel*>(QStringLiteral("CONTROL_SUBTITLE"));
    ASSERT_NE(subtitle, nullptr);
    EXPECT_EQ(subtitle->text(), rig.window().texts().text(u"MAIN_SUBTITLE"));
    EXPECT_FALSE(subtitle->text().isEmpty());
}

} // namespace
} // namespace qv71t::ui::test
