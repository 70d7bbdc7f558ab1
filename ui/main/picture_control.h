// A clickable skin picture: the lighting check box, the direction, colour
// choice, multicolour and tool pictures of the lighting panel. The owner
// swaps the picture as the state changes; the picture's file name is kept as
// the "picture" property so the window and its tests can tell which is shown.
#pragma once

#include "ui/toolkit/focus_ring.h"

#include <QAbstractButton>
#include <QImage>
#include <QString>

namespace qv71t::ui {

class PictureControl : public QAbstractButton {
    Q_OBJECT
public:
    explicit PictureControl(QWidget* parent = nullptr);

    void setPicture(const QString& name, const QImage& picture);
    QString pictureName() const { return name_; }
    const QImage& picture() const { return picture_; }

    QSize sizeHint() const override;

    // The picture is a switch (the lighting check box): assistive technology
    // is told it is a check box, on or off. The owner says which; a click
    // changes nothing by itself.
    void setSwitchState(bool on);

protected:
    void paintEvent(QPaintEvent* event) override;
    // Enter presses the focused picture as Space does.
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void nextCheckState() override {}

private:
    FocusRingState focusRing_;
    QString name_;
    QImage picture_;
};

} // namespace qv71t::ui
