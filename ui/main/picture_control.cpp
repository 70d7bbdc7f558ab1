#include "ui/main/picture_control.h"

#include <QPainter>

namespace qv71t::ui {

PictureControl::PictureControl(QWidget* parent) : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
}

void PictureControl::setPicture(const QString& name, const QImage& picture) {
    name_ = name;
    picture_ = picture;
    setProperty("picture", name);
    update();
}

QSize PictureControl::sizeHint() const {
    return picture_.isNull() ? QSize(24, 24) : picture_.deviceIndependentSize().toSize();
}

void PictureControl::paintEvent(QPaintEvent*) {
    if (picture_.isNull())
        return;
    QPainter painter(this);
    // Drawn 1:1 from the top-left corner, as the skin pictures are made for
    // their places.
    painter.drawImage(QPoint(0, 0), picture_);
}

} // namespace qv71t::ui
