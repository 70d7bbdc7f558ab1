/*
 * Turns macro actions into the cells of a report list. setUpActionColumns must run before
 * setActionRowTexts, which addresses the columns by the shared constants; the choices for the key
 * cell follow the model's key list index by index.
 */
#include "ui/dialogs/macro_action_list.h"

#include "model/key_table.h"
#include "ui/toolkit/report_ctrl.h"

#include <QHeaderView>

namespace qv71t::ui {

QStringList keyChoiceTexts(const TextLookup& lookup) {
    QStringList choices;
    for (int i = 0; i < kKeyChoiceCount; ++i)
        choices << QString::fromStdString(
            model::keyNameFromListIndex(static_cast<std::uint16_t>(i), lookup));
    return choices;
}

QString directionText(std::uint16_t direction) {
    // Values other than MACRO_RELEASE show as a press.
    return direction == model::MACRO_RELEASE ? QStringLiteral("  \u2191")
                                             : QStringLiteral("\u2193");
}

void setUpActionColumns(CReportCtrl& list) {
    // Later calls leave existing columns as they are, so laying the page out again does not reset
    // their widths.
    if (list.columnCount() >= 3)
        return;
    list.setColumnCount(0);
    const int width = list.width();
    // A width of 500 gives 200 and 125; the third column asks for 125 and is stretched over the
    // space left.
    list.insertColumn(kKeyColumn, QString(), Qt::AlignLeft, width * 2 / 5);
    list.insertColumn(kDirectionColumn, QString(), Qt::AlignLeft, width / 4);
    list.insertColumn(kPauseColumn, QString(), Qt::AlignLeft, width / 4);
    list.header()->setStretchLastSection(true);
    // Grid lines in the frame's colour, not the light default of the style.
    QPalette palette = list.palette();
    palette.setColor(QPalette::Mid, QColor(0x2a, 0x2f, 0x3a));
    list.setPalette(palette);
}

void setActionRowTexts(CReportCtrl& list, int row, const model::MacroAction& action,
                       const TextLookup& lookup) {
    const QColor grey(150, 154, 162);
    list.setItemText(row, kKeyColumn,
                     QString::fromStdString(model::keyDisplayName(action.keyId, lookup)));
    list.setItemText(row, kDirectionColumn, directionText(action.direction));
    list.setItemText(row, kPauseColumn, QString::number(action.delayMs));
    list.setItemTextColour(row, kKeyColumn, grey, false);
    list.setItemTextColour(row, kDirectionColumn, grey, false);
}

} // namespace qv71t::ui
