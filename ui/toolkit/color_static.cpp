/*
 * Replaces QLabel's painting with a plain drawText in textColour_ that still follows the label's
 * font, alignment, word wrap and margin. Rich text or a pixmap set on the label is not rendered.
 */
#include "ui/toolkit/color_static.h"

#include <QPainter>

namespace qv71t::ui {

ColorStatic::ColorStatic(QWidget* parent) : QLabel(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void ColorStatic::setTextColour(const QColor& colour) {
    textColour_ = colour;
    repaint();
}

void ColorStatic::setFontHeight(int pixels) {
    QFont f = font();
    // QFont accepts only pixel sizes above 0, so smaller heights become 1.
    f.setPixelSize(std::max(1, pixels));
    setFont(f);
    repaint();
}

void ColorStatic::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font());
    painter.setPen(textColour_);
    const int flags = static_cast<int>(alignment()) | (wordWrap() ? Qt::TextWordWrap : 0);
    painter.drawText(contentsRect().adjusted(margin(), margin(), -margin(), -margin()), flags,
                     text());
}

} // namespace qv71t::ui
