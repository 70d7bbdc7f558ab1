// The glyphs of the icon buttons, drawn by name from one table.
#pragma once

#include <QColor>
#include <QPainter>
#include <QRect>
#include <QString>
#include <QStringList>
#include <stdexcept>

namespace qv71t::skingen {

// Thrown for a glyph name the table does not have: a skin that names one is
// a mistake of the generator, not a blank picture.
class UnknownIcon : public std::invalid_argument {
public:
    explicit UnknownIcon(const QString& name);
};

// Draws the glyph `icon` into `r` in `colour`; throws UnknownIcon.
void drawIcon(QPainter& p, const QRectF& r, const QString& icon, const QColor& colour);

// Every glyph name, in table order.
QStringList iconNames();

} // namespace qv71t::skingen
