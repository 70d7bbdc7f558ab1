// Captions of the skinned dialogs: the skin pictures carry no words, so each
// dialog draws its button captions and titles from the language texts with
// one style, and tests check that every caption fits its control.
#pragma once

#include "ui/toolkit/png_button.h"

#include <QStringList>

class QLabel;
class QWidget;

namespace qv71t::ui {

// Title label of a skinned dialog: large, light, on the dark face.
void styleDialogTitle(QLabel& label);
// Explanation text under a title.
void styleDialogNote(QLabel& label, bool wordWrap);

// The visible captions under `window` whose text does not fit their control,
// as "objectName: text". Buttons are checked on one line; word-wrapped labels
// by the height the wrapped text needs.
QStringList cutCaptions(const QWidget& window);

} // namespace qv71t::ui
