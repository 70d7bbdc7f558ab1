// Placing controls from layout entries of a skin INI ("x,y,w,h", see
// settings/layout_entry.h). Dialogs call these from their initialisation,
// after the base class has loaded the face, and again when a panel changes.
#pragma once

#include "ui/toolkit/png_button.h"

#include <QString>
#include <QStringView>

class QWidget;

namespace qv71t::ui {

// Moves and sizes `button` after the entry, gives it the five images cut at
// the entry's x and y and redraws it. An entry at (1, 1), which is also what a
// missing key reads as, disables the button.
void placeButton(CPngButton& button, const QString& dialogFile, QStringView section,
                 QStringView key, const ButtonImages& images);

// Moves and sizes `control` after the entry.
void placeControl(QWidget& control, const QString& dialogFile, QStringView section,
                  QStringView key);

// Moves and sizes `button` after the first entry and cuts `image` (used for
// all five states) at the x and y of the second entry.
void placeButtonTwoEntries(CPngButton& button, const QString& dialogFile, QStringView section,
                           QStringView key, QStringView secondSection, QStringView secondKey,
                           const QImage& image);

// Moves `control` to the entry's x and y; its size stays as it is.
void moveControl(QWidget& control, const QString& dialogFile, QStringView section, QStringView key);

} // namespace qv71t::ui
