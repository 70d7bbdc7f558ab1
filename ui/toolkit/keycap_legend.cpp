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
    if (legend.size() <= 1)
        return 15;
    if (legend.size() <= 3)
        return 12;
    return legend.size() == 4 ? 11 : 10;
}

// The largest size from `size` down to 7 at which `text` fits `width`.
QFont fitted(const QString& family, int size, const QString& text, qreal width) {
    QFont font = keyFont(family, size);
    while (size > 7 && QFontMetricsF(font).horizontalAdvance(text) > width)
        font = keyFont(family, --size);
    return font;
}

} // namespace

QRectF keycapFace(const QRectF& cell, bool pressed) {
    const qreal shift = pressed ? 1.5 : 0.0;
    const QRectF outer = cell.adjusted(2.5, 2.5, -2.5, -2.5);
    return outer.adjusted(4, 3 + shift, -4, -7 + shift);
}

void drawKeycapText(QPainter& painter, const QRectF& cell, const KeycapText& text,
                    const QColor& colour, const QString& fontFamily, bool pressed) {
    if (text.main.isEmpty() && text.shifted.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(colour);
    const QRectF face = keycapFace(cell, pressed);
    const QRectF area = face.adjusted(2, 0, -2, -1);
    if (text.shifted.isEmpty()) {
        // With an AltGr symbol the main one moves left to make room.
        const QRectF room = text.altGr.isEmpty() ? area : area.adjusted(0, 0, -area.width() / 3, 0);
        painter.setFont(fitted(fontFamily, singleSize(text.main), text.main, room.width() - 3));
        painter.drawText(room, Qt::AlignCenter, text.main);
    } else {
        const qreal half = area.height() / 2;
        const QRectF upper(area.left() + 1, area.top(), area.width() / 2, half);
        const QRectF lower(area.left() + 1, area.top() + half, area.width() / 2, half);
        painter.setFont(fitted(fontFamily, 12, text.shifted, upper.width() + 4));
        painter.drawText(upper, Qt::AlignLeft | Qt::AlignVCenter, text.shifted);
        painter.setFont(fitted(fontFamily, 12, text.main, lower.width() + 4));
        painter.drawText(lower, Qt::AlignLeft | Qt::AlignVCenter, text.main);
    }
    if (!text.altGr.isEmpty()) {
        const qreal half = area.height() / 2;
        const QRectF corner(area.left() + area.width() / 2, area.top() + half, area.width() / 2 - 1,
                            half);
        QColor dim = colour;
        dim.setAlphaF(0.7f);
        painter.setPen(dim);
        painter.setFont(fitted(fontFamily, 10, text.altGr, corner.width() + 2));
        painter.drawText(corner, Qt::AlignRight | Qt::AlignVCenter, text.altGr);
    }
    painter.restore();
}

} // namespace qv71t::ui
