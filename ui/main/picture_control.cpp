#include "ui/main/picture_control.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>

namespace qv71t::ui {

PictureControl::PictureControl(QWidget* parent) : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

void PictureControl::setPicture(const QString& name, const QImage& picture) {
    name_ = name;
    picture_ = picture;
    setProperty("picture", name);
    update();
}

void PictureControl::setSwitchState(bool on) {
    setCheckable(true);
    setChecked(on);
}

QSize PictureControl::sizeHint() const {
    return picture_.isNull() ? QSize(24, 24) : picture_.deviceIndependentSize().toSize();
}

void PictureControl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Drawn 1:1 from the top-left corner, as the skin pictures are made for
    // their places.
    if (!picture_.isNull())
        painter.drawImage(QPoint(0, 0), picture_);
    if (focusRing_.shown(*this))
        // Several pictures (the lit switch, the chosen tool) are in the
        // accent colour: a white ring shows on them and on the face alike.
        drawFocusRing(painter, rect(), 2.0, FocusRingOver::Accent);
}

void PictureControl::keyPressEvent(QKeyEvent* event) {
    if (!clickOnEnter(*this, *event))
        QAbstractButton::keyPressEvent(event);
}

void PictureControl::focusInEvent(QFocusEvent* event) {
    focusRing_.focusIn(*event);
    update();
    QAbstractButton::focusInEvent(event);
}

void PictureControl::focusOutEvent(QFocusEvent* event) {
    update();
    QAbstractButton::focusOutEvent(event);
}

} // namespace qv71t::ui
