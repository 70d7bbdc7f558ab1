/*
 * Draws the skinned controls' focus outline, remembers whether the last focus came from a mouse
 * click, and lets Enter act as a click on buttons.
 */
#include "ui/toolkit/focus_ring.h"

#include <QAbstractButton>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QWidget>

namespace qv71t::ui {

void drawFocusRing(QPainter& painter, const QRectF& area, qreal radius, FocusRingOver over) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    // The dark edge first, one pixel outside the orange line.
    painter.setPen(QPen(QColor(0, 0, 0, 170), 1.0));
    // The half-pixel inset puts the 1-wide pen exactly on the outermost pixel, 0 to 1 from the
    // edge; the 2-wide pen at inset 2 then covers 1 to 3, so the lines meet without overlapping.
    painter.drawRoundedRect(area.adjusted(0.5, 0.5, -0.5, -0.5), radius + 1, radius + 1);
    painter.setPen(
        QPen(over == FocusRingOver::Accent ? QColor(0xF4, 0xF6, 0xFA) : kFocusRingColour, 2.0));
    painter.drawRoundedRect(area.adjusted(2.0, 2.0, -2.0, -2.0), radius, radius);
    painter.restore();
}

bool clickOnEnter(QAbstractButton& button, QKeyEvent& event) {
    // Repeats of a held key return false, so holding Enter clicks once and the caller handles the
    // rest.
    if ((event.key() != Qt::Key_Return && event.key() != Qt::Key_Enter) || event.isAutoRepeat() ||
        !button.isEnabled())
        return false;
    event.accept();
    button.click();
    return true;
}

void FocusRingState::focusIn(const QFocusEvent& event) {
    // A window that comes back to the front keeps what its control showed.
    if (event.reason() == Qt::ActiveWindowFocusReason) {
        return;
    }
    fromMouse_ = event.reason() == Qt::MouseFocusReason;
}

bool FocusRingState::shown(const QWidget& control) const {
    return control.hasFocus() && !fromMouse_;
}

} // namespace qv71t::ui
