/*
 * Works out where the legends of one keycap go and draws them. fitKeycapText picks the font sizes
 * for a cell, and drawKeycapText paints the text with them; both take their rectangles from
 * areasOf, which builds on keycapFace, so measuring and drawing agree. An empty `shifted` selects
 * the layout with one centred legend, otherwise two are stacked on the left. Fonts must therefore
 * be fitted with the same text they are later drawn with.
 */
#include "ui/toolkit/keycap_legend.h"

#include <QFontMetricsF>

namespace qv71t::ui {
namespace {

QFont keyFont(const QString& family, int pixelSize) {
    QFont font(family);
    font.setPixelSize(pixelSize);
    font.setBold(true);
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

// Names shrink with their length; a single symbol stands large.
int singleSize(const QString& legend) {
    // Sizes to start fitting from: "A" gets 15 pixels, "Tab" 12, "Ctrl" 11 and "Enter" 10.
    if (legend.size() <= 1)
        return 15;
    if (legend.size() <= 3)
        return 12;
    return legend.size() == 4 ? 11 : 10;
}

// The largest size from `size` down to 7 at which `text` fits `width`.
QFont fitted(const QString& family, int size, const QString& text, qreal width) {
    QFont font = keyFont(family, size);
    // Steps down one pixel at a time. At 7 the loop ends even when the text is still too wide, so
    // a long name may exceed `width`.
    while (size > 7 && QFontMetricsF(font).horizontalAdvance(text) > width)
        font = keyFont(family, --size);
    return font;
}

} // namespace

QRectF keycapFace(const QRectF& cell, bool pressed) {
    const qreal shift = pressed ? 1.5 : 0.0;
    const QRectF outer = cell.adjusted(2.5, 2.5, -2.5, -2.5);
    // The shift goes into top and bottom alike, so a pressed face moves down without changing
    // size. A 50 by 50 cell at the origin gives a face from (6.5, 5.5) to (43.5, 40.5), and
    // pressed from (6.5, 7) to (43.5, 42).
    return outer.adjusted(4, 3 + shift, -4, -7 + shift);
}

namespace {

// Where the parts of a cap's text go inside its face.
struct KeycapAreas {
    QRectF single; // a lone symbol or name (left of the AltGr symbol when there is one)
    QRectF upper;  // the Shift symbol
    QRectF lower;  // the base symbol under it
    QRectF corner; // the AltGr symbol
};

KeycapAreas areasOf(const QRectF& cell, const KeycapText& text, bool pressed) {
    const QRectF area = keycapFace(cell, pressed).adjusted(2, 0, -2, -1);
    const qreal half = area.height() / 2;
    KeycapAreas areas;
    // An AltGr symbol takes the right third away from the centred legend.
    areas.single = text.altGr.isEmpty() ? area : area.adjusted(0, 0, -area.width() / 3, 0);
    areas.upper = QRectF(area.left() + 1, area.top(), area.width() / 2, half);
    areas.lower = QRectF(area.left() + 1, area.top() + half, area.width() / 2, half);
    areas.corner =
        QRectF(area.left() + area.width() / 2, area.top() + half, area.width() / 2 - 1, half);
    return areas;
}

} // namespace

KeycapFonts fitKeycapText(const QRectF& cell, const KeycapText& text, const QString& fontFamily) {
    // Measuring the unpressed cap is enough, since pressing moves the areas but keeps their
    // widths.
    const KeycapAreas areas = areasOf(cell, text, false);
    KeycapFonts fonts;
    if (text.shifted.isEmpty()) {
        fonts.main = fitted(fontFamily, singleSize(text.main), text.main, areas.single.width() - 3);
    } else {
        fonts.shifted = fitted(fontFamily, 12, text.shifted, areas.upper.width() + 4);
        fonts.main = fitted(fontFamily, 12, text.main, areas.lower.width() + 4);
    }
    if (!text.altGr.isEmpty())
        fonts.altGr = fitted(fontFamily, 10, text.altGr, areas.corner.width() + 2);
    return fonts;
}

void drawKeycapText(QPainter& painter, const QRectF& cell, const KeycapText& text,
                    const KeycapFonts& fonts, const QColor& colour, bool pressed) {
    // A cap with nothing but an AltGr symbol prints nothing.
    if (text.main.isEmpty() && text.shifted.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(colour);
    const KeycapAreas areas = areasOf(cell, text, pressed);
    if (text.shifted.isEmpty()) {
        painter.setFont(fonts.main);
        painter.drawText(areas.single, Qt::AlignCenter, text.main);
    } else {
        painter.setFont(fonts.shifted);
        painter.drawText(areas.upper, Qt::AlignLeft | Qt::AlignVCenter, text.shifted);
        painter.setFont(fonts.main);
        painter.drawText(areas.lower, Qt::AlignLeft | Qt::AlignVCenter, text.main);
    }
    if (!text.altGr.isEmpty()) {
        QColor dim = colour;
        // Replaces the alpha `colour` came with; it does not multiply it.
        dim.setAlphaF(0.7f);
        painter.setPen(dim);
        painter.setFont(fonts.altGr);
        painter.drawText(areas.corner, Qt::AlignRight | Qt::AlignVCenter, text.altGr);
    }
    painter.restore();
}

void drawKeycapText(QPainter& painter, const QRectF& cell, const KeycapText& text,
                    const QColor& colour, const QString& fontFamily, bool pressed) {
    drawKeycapText(painter, cell, text, fitKeycapText(cell, text, fontFamily), colour, pressed);
}

} // namespace qv71t::ui
