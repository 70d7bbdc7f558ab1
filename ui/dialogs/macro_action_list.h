// The columns of the macro page's action list and the texts of its cells:
// the key, the direction (pressed or released) and the pause after it.
#pragma once

#include "common/text_lookup.h"
#include "model/macro.h"

#include <QString>
#include <QStringList>

namespace qv71t::ui {

class CReportCtrl;

inline constexpr int kKeyColumn = 0;
inline constexpr int kDirectionColumn = 1;
inline constexpr int kPauseColumn = 2;

// The key cell's choices: the keyboard keys, three mouse buttons and the
// wheel, in the order of the key list.
inline constexpr int kKeyChoiceCount = 111;
QStringList keyChoiceTexts(const TextLookup& lookup);

// A press shows a down arrow, a release an up arrow set in a little, so that
// the two are told apart at a glance.
QString directionText(std::uint16_t direction);

// Gives a list without its columns the three, sized to the list's width.
void setUpActionColumns(CReportCtrl& list);
// The texts of `row` for `action`; the key and direction cells in grey.
void setActionRowTexts(CReportCtrl& list, int row, const model::MacroAction& action,
                       const TextLookup& lookup);

} // namespace qv71t::ui
