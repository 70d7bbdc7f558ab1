#include "ui/toolkit/bitmap_slider.h"

#include "ui/toolkit/skin_accessible.h"

#include <QAccessible>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>

namespace qv71t::ui {

CBitmapSlider::CBitmapSlider(QWidget* parent) : QWidget(parent) {
    // Tab reaches the slider; the arrow, page, Home and End keys move it.
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    installSkinAccessibility();
}

void CBitmapSlider::moveBy(int steps) {
    setValue(value_ + steps);
    notify();
}

void CBitmapSlider::setPicture(const QImage& picture) {
    picture_ = picture;
    if (!picture.isNull())
        resize(picture.deviceIndependentSize().toSize());
    update();
}

// The ends may be given in reverse: setValue sorts them before clamping, while the position
// mapping then falls along the slider. The current value is pulled into the new range without a
// notification.
void CBitmapSlider::setRange(int minimum, int maximum) {
    minimum_ = minimum;
    maximum_ = maximum;
    setValue(value_);
}

void CBitmapSlider::setPage(int page) {
    page_ = page;
}

void CBitmapSlider::setValue(int value) {
    const int low = std::min(minimum_, maximum_);
    const int high = std::max(minimum_, maximum_);
    const int before = value_;
    value_ = std::clamp(value, low, high);
    if (value_ != before && QAccessible::isActive()) {
        QAccessibleValueChangeEvent event(this, value_);
        QAccessible::updateAccessibility(&event);
    }
    update();
}

void CBitmapSlider::setVertical(bool vertical) {
    vertical_ = vertical;
}

int CBitmapSlider::logicalExtent() const {
    // A picture for a denser screen covers the same logical pixels as its 1x one.
    const QSize size = picture_.deviceIndependentSize().toSize();
    return vertical_ ? size.height() : size.width();
}

int CBitmapSlider::valueFromPosition(int coordinate) const {
    const int extent = logicalExtent();
    if (extent <= 0)
        return minimum_;
    // Horizontal sliders read 10 pixels ahead of the mouse, so the thumb
    // drawn in the pictures sits under the pointer. Integer arithmetic
    // truncates toward zero as the mapping requires.
    const long long offset = vertical_ ? coordinate : coordinate + 10;
    return static_cast<int>(offset * (static_cast<long long>(maximum_) - minimum_) / extent) +
           minimum_;
}

int CBitmapSlider::positionFromValue(int value) const {
    const int extent = logicalExtent();
    const long long range = static_cast<long long>(maximum_) - minimum_;
    if (range == 0)
        return 0;
    return static_cast<int>((static_cast<long long>(value) - minimum_) * extent / range);
}

void CBitmapSlider::notify() {
    emit sliderMoved(controlId_, value_);
}

int CBitmapSlider::coordinateOf(const QMouseEvent* event) const {
    const QPoint point = event->position().toPoint();
    return vertical_ ? point.y() : point.x();
}

void CBitmapSlider::moveTo(int coordinate) {
    if (coordinate == positionFromValue(value_))
        return;
    setValue(valueFromPosition(coordinate));
    notify();
}

void CBitmapSlider::mousePressEvent(QMouseEvent* event) {
    if (!isEnabled() || event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Keeps moves and the release coming here when the pointer leaves the slider during a drag.
    grabMouse();
    setFocus(Qt::MouseFocusReason);
    // Separate from Qt's keyboard focus: a press sets it and leaving the slider clears it, while
    // the keys go on working as long as the focus stays.
    focusShown_ = true;
    // Set before moveTo, so that a listener already sees dragging() as true in the first
    // notification.
    dragging_ = true;
    moveTo(coordinateOf(event));
    update();
}

void CBitmapSlider::mouseMoveEvent(QMouseEvent* event) {
    if (dragging_ && isEnabled())
        moveTo(coordinateOf(event));
}

void CBitmapSlider::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        endDrag();
}

void CBitmapSlider::endDrag() {
    // A release that follows a disabling finds the drag already over and sends nothing more.
    if (!dragging_)
        return;
    releaseMouse();
    dragging_ = false;
    notify(); // the drag's last value, already shown, once more
}

void CBitmapSlider::keyPressEvent(QKeyEvent* event) {
    if (!isEnabled()) {
        QWidget::keyPressEvent(event);
        return;
    }
    int target = value_;
    switch (event->key()) {
    case Qt::Key_PageUp:
        target = value_ - page_;
        break;
    case Qt::Key_PageDown:
        target = value_ + page_;
        break;
    case Qt::Key_End:
        target = maximum_;
        break;
    case Qt::Key_Home:
        target = minimum_;
        break;
    case Qt::Key_Right:
    case Qt::Key_Down:
        target = value_ + 1;
        break;
    case Qt::Key_Left:
    case Qt::Key_Up:
        target = value_ - 1;
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    // At an end of the range the clamp keeps the old value, yet sliderMoved is still sent.
    setValue(target);
    notify();
}

void CBitmapSlider::wheelEvent(QWheelEvent* event) {
    // The wheel counts only between a press and the pointer's leaving; otherwise the event is
    // passed on, so a scrolling parent can use it.
    if (!focusShown_ || !isEnabled()) {
        event->ignore();
        return;
    }
    // One notch (120) up lowers the value by one, one notch down raises it;
    // fine-grained wheels are summed to whole notches.
    wheelRemainder_ += event->angleDelta().y();
    // Two turns of -80 show the sum at work: the first gives no step, the second makes -160, which
    // is one step of -1 (value up by one) with -40 carried over.
    int steps = wheelRemainder_ / 120;
    wheelRemainder_ -= steps * 120;
    if (steps != 0)
        setValue(value_ - steps);
    notify();
}

void CBitmapSlider::leaveEvent(QEvent* event) {
    if (focusShown_) {
        focusShown_ = false;
        update();
    }
    QWidget::leaveEvent(event);
}

bool CBitmapSlider::event(QEvent* event) {
    // The slider wants the arrow and page keys for itself, but lets Tab move
    // the focus on.
    // A disabled slider gets no release: the drag ends with the disabling.
    if (event->type() == QEvent::EnabledChange && !isEnabled())
        endDrag();
    // Accepting the override makes Qt deliver the key as a key press instead of triggering a
    // shortcut bound to it.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab)
            event->accept();
    }
    return QWidget::event(event);
}

void CBitmapSlider::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!picture_.isNull())
        painter.drawImage(QPoint(0, 0), picture_);
    if (focusShown_) {
        QPen pen(QColor(255, 255, 255, 140), 1, Qt::DotLine);
        painter.setPen(pen);
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    if (focusRing_.shown(*this))
        drawFocusRing(painter, rect(), 4.0);
}

void CBitmapSlider::focusInEvent(QFocusEvent* event) {
    focusRing_.focusIn(*event);
    update();
    QWidget::focusInEvent(event);
}

void CBitmapSlider::focusOutEvent(QFocusEvent* event) {
    update();
    QWidget::focusOutEvent(event);
}

} // namespace qv71t::ui
