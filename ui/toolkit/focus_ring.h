// The keyboard focus ring of the skinned controls: an orange outline with a
// dark edge, so that it shows on the dark face and on light pictures alike.
// It is drawn in logical pixels (two wide), so a denser screen draws it with
// proportionally more device pixels and it keeps its weight at every scale.
//
// The ring follows focus that came from the keyboard (Tab, arrows, a dialog
// opening); a click that gives a button the focus shows none, as a mouse
// user needs no ring.
#pragma once

#include <QColor>
#include <QRectF>

class QAbstractButton;
class QFocusEvent;
class QKeyEvent;
class QPainter;
class QWidget;

namespace qv71t::ui {

inline constexpr QColor kFocusRingColour{0xFF, 0x8C, 0x1A};

// What the ring is drawn over: the dark face (orange ring) or a picture in
// the accent colour itself, such as the lit Lighting switch (a white ring).
enum class FocusRingOver { Face, Accent };

// Draws the ring just inside `area` (the control's rect()).
void drawFocusRing(QPainter& painter, const QRectF& area, qreal radius = 3.0,
                   FocusRingOver over = FocusRingOver::Face);

// Enter (or Return) clicks the focused skinned button, as Space does; true
// when `event` was taken. For the buttons' keyPressEvent.
bool clickOnEnter(QAbstractButton& button, QKeyEvent& event);

// Whether a control shows its ring: tracks the reason of its last focus-in.
class FocusRingState {
public:
    // From the control's focusInEvent.
    void focusIn(const QFocusEvent& event);
    // Whether `control` draws its ring now.
    [[nodiscard]] bool shown(const QWidget& control) const;

private:
    bool fromMouse_ = false;
};

} // namespace qv71t::ui
