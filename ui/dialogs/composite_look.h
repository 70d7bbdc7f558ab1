// What the key dialog and its pages share: the layout section of the skin
// INI, the skin's font, the captions' look, and lists whose texts change
// with the language while their entries and selection stay.
#pragma once

#include <QFont>
#include <QRect>
#include <QStringList>
#include <QStringView>

class QComboBox;
class QWidget;

namespace qv71t::ui {

class ColorStatic;

inline constexpr char16_t kCompositeSection[] = u"BUTTONINFO";

QFont compositeFont(double points);
// Native controls drawn to sit in the skin's dark wells.
QString compositeControlStyle();
// The rectangle of a layout entry of the section.
QRect compositeEntryRect(const QString& skinIni, QStringView key);
// A light caption in the skin's font, named after its layout key.
ColorStatic* addCompositeCaption(QWidget& dialog, const char* layoutKey);
// Sets the entries' texts; the selection stays when the count is the same.
void setListTexts(QComboBox& list, const QStringList& texts);

} // namespace qv71t::ui
