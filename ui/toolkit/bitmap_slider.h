// Slider drawn as one picture; the brightness and speed controls of the
// lighting panel. The owner swaps the picture as the value changes.
#pragma once

#include "ui/toolkit/focus_ring.h"

#include <QImage>
#include <QWidget>

namespace qv71t::ui {

// Number of the private message by which the slider reports a move; kept for
// the owners that route notifications by message number.
inline constexpr int MSG_SLIDER_MOVED = 0x28D1;

class CBitmapSlider : public QWidget {
    Q_OBJECT
public:
    explicit CBitmapSlider(QWidget* parent = nullptr);

    // The slider shows `picture` 1:1 and takes its size.
    void setPicture(const QImage& picture);
    void setRange(int minimum, int maximum);
    void setPage(int page);
    // Clamps to the range and repaints.
    void setValue(int value);
    void setVertical(bool vertical);
    // Moves as the arrow keys do (and tells the owner): assistive technology
    // sets the value through it.
    void moveBy(int steps);
    // The owner's id of this control, passed along with every notification.
    void setControlId(int id) { controlId_ = id; }

    int value() const { return value_; }
    int minimum() const { return minimum_; }
    int maximum() const { return maximum_; }
    int page() const { return page_; }
    int controlId() const { return controlId_; }
    bool focusShown() const { return focusShown_; }
    // The keyboard focus ring shows (Tab brought the focus).
    bool focusRingShown() const { return focusRing_.shown(*this); }
    // The mouse holds the slider: moves are steps of one drag, whose end is
    // announced by a last sliderMoved after `dragging` went false.
    bool dragging() const { return dragging_; }
    QImage picture() const { return picture_; }

    // Value for a mouse coordinate along the slider (unclamped) and the
    // coordinate of a value.
    int valueFromPosition(int coordinate) const;
    int positionFromValue(int value) const;
    // The picture's length along the slider, in logical pixels.
    int logicalExtent() const;

signals:
    // MSG_SLIDER_MOVED: sent after every mouse or key move and on release.
    void sliderMoved(int controlId, int value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void notify();
    void endDrag();
    void moveTo(int coordinate);
    int coordinateOf(const QMouseEvent* event) const;

    int minimum_ = 0;
    int maximum_ = 100;
    int value_ = 0;
    int page_ = 10;
    int controlId_ = 0;
    QImage picture_;
    bool vertical_ = false;
    bool dragging_ = false;
    bool focusShown_ = false;
    int wheelRemainder_ = 0;
    FocusRingState focusRing_;
};

} // namespace qv71t::ui
