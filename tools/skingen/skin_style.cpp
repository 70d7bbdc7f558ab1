/*
 * Paints the building blocks of the skin pictures, such as the window frame, panels, keycaps and
 * buttons, with plain QPainter calls. Both key functions only work out two outlines, skirt and
 * face, and pass them to drawCap, which chooses the colours for the state. The cap, indicator and
 * button functions turn on antialiasing themselves and restore the painter afterwards. The frame,
 * card, well and heading mark do neither: they use the caller's render hints and leave their own
 * pen and brush set. Rectangles are moved in by half a pixel in many places, so that a 1-pixel
 * line fills one row of pixels instead of blurring over two.
 */
#include "skin_style.h"

#include "ui/toolkit/keycap_legend.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>

namespace qv71t::skingen {

// The size is in pixels, not points, so text keeps its proportion to the artwork whatever
// resolution the paint device reports. It must be greater than zero.
QFont uiFont(int pixelSize, bool bold) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

QFont cjkFont(int pixelSize, bool bold) {
    QFont font(QStringLiteral("WenQuanYi Micro Hei"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

// The switch lists the states without a default, so a compiler that checks enum switches can point
// out a newly added one. Marked1 is nearly black because its cap is bright green; light text would
// be hard to read there.
QColor stateTextColour(State state) {
    switch (state) {
    case State::Over:
        return QColor(255, 255, 255);
    case State::Down:
        return colours::pressed;
    case State::Disabled:
        return QColor(92, 98, 110);
    case State::Selected:
        return QColor(160, 196, 255);
    case State::Marked0:
        return QColor(110, 117, 130);
    case State::Marked1:
        return QColor(8, 28, 24);
    case State::Normal:
        break;
    }
    return colours::text;
}

void drawWindowFrame(QPainter& p, QSize size, int radius) {
    // For a width of 1240 the outline runs from 0.5 to 1239.5, and its 1-pixel pen exactly fills
    // the outermost columns. The corners outside the rounding are not painted.
    const QRectF r(0.5, 0.5, size.width() - 1.0, size.height() - 1.0);
    QLinearGradient g(0, 0, 0, size.height());
    g.setColorAt(0, QColor(21, 24, 31));
    g.setColorAt(1, colours::windowBase);
    p.setPen(QPen(colours::windowEdge, 1));
    p.setBrush(g);
    p.drawRoundedRect(r, radius, radius);
    // A hairline of light along the top edge.
    p.setPen(QPen(QColor(255, 255, 255, 18), 1));
    // Stops short of the rounded corners: with width 1240 and radius 14 it runs from 14 to 1226.
    // At y 1.5 it fills the second row, directly below the rim.
    p.drawLine(QPointF(radius, 1.5), QPointF(size.width() - radius, 1.5));
}

// The lighter end of the gradient is at the top, which makes the panel look raised.
void drawCard(QPainter& p, const QRectF& r, int radius) {
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, QColor(29, 33, 42));
    g.setColorAt(1, QColor(23, 27, 34));
    p.setPen(QPen(colours::line, 1));
    p.setBrush(g);
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}

void drawWell(QPainter& p, const QRectF& r, int radius) {
    p.setPen(QPen(QColor(10, 12, 16), 1));
    p.setBrush(QColor(16, 19, 25));
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    // The faint light lies on the bottom edge, the reverse of the window frame, and so the field
    // looks sunken. It is drawn over the border's own bottom row and must come after it.
    p.setPen(QPen(QColor(255, 255, 255, 12), 1));
    p.drawLine(QPointF(r.left() + radius, r.bottom() - 0.5),
               QPointF(r.right() - radius, r.bottom() - 0.5));
}

void drawHeadingMark(QPainter& p, QPointF at) {
    p.setPen(Qt::NoPen);
    p.setBrush(colours::accent);
    // The bar starts 2 pixels below `at`. A radius of half its 3-pixel width gives it fully round
    // ends.
    p.drawRoundedRect(QRectF(at.x(), at.y() + 2, 3, 12), 1.5, 1.5);
}

namespace {

QRectF inset(const QRectF& r, qreal d) {
    return r.adjusted(d, d, -d, -d);
}

} // namespace

namespace {

// A keycap of any outline: `outer` is the skirt, `face` the top it is pressed on.
void drawCap(QPainter& p, const QPainterPath& outer, const QPainterPath& face, State state) {
    // The layers must be painted in this order: shadow, skirt, face, then the state's rim and dot.
    // Each later one covers part of those before it.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // These starting colours are the Normal look; the switch replaces them for the other states.
    QColor skirtTop(38, 43, 53), skirtBottom(24, 27, 34), topA(47, 53, 65), topB(36, 41, 51);
    QColor rim(12, 14, 18);
    switch (state) {
    case State::Over:
        skirtTop = QColor(52, 58, 71);
        skirtBottom = QColor(30, 34, 42);
        topA = QColor(62, 69, 84);
        topB = QColor(48, 54, 66);
        break;
    case State::Down:
        skirtTop = QColor(24, 27, 33);
        skirtBottom = QColor(18, 20, 25);
        topA = QColor(30, 34, 42);
        topB = QColor(26, 29, 36);
        break;
    case State::Selected:
        skirtTop = QColor(28, 40, 66);
        skirtBottom = QColor(18, 26, 44);
        topA = QColor(34, 52, 88);
        topB = QColor(27, 41, 70);
        break;
    case State::Marked0:
        skirtTop = QColor(30, 33, 39);
        skirtBottom = QColor(22, 24, 29);
        topA = QColor(34, 37, 44);
        topB = QColor(30, 33, 39);
        break;
    case State::Marked1:
        skirtTop = QColor(14, 150, 120);
        skirtBottom = QColor(9, 104, 84);
        topA = QColor(40, 214, 174);
        topB = QColor(22, 186, 148);
        break;
    // Disabled shares the Normal colours, so a disabled key looks the same as one at rest.
    case State::Normal:
    case State::Disabled:
        break;
    }
    // The gradients run over the bounding boxes, so a cap joined from two parts is shaded as one
    // piece.
    const QRectF bounds = outer.boundingRect();
    const QRectF top = face.boundingRect();

    // Soft shadow under the cap.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 90));
    // Only a 2-pixel strip below the cap stays visible, since the skirt is painted over the rest.
    p.drawPath(outer.translated(0, 2));

    QLinearGradient skirt(bounds.topLeft(), bounds.bottomLeft());
    skirt.setColorAt(0, skirtTop);
    skirt.setColorAt(1, skirtBottom);
    p.setPen(QPen(rim, 1));
    p.setBrush(skirt);
    p.drawPath(outer);

    QLinearGradient faceFill(top.topLeft(), top.bottomLeft());
    faceFill.setColorAt(0, topA);
    faceFill.setColorAt(1, topB);
    // The light edge is stronger on the bright Marked1 face, where an alpha of 16 would hardly
    // show.
    p.setPen(QPen(QColor(255, 255, 255, state == State::Marked1 ? 60 : 16), 1));
    p.setBrush(faceFill);
    p.drawPath(face);

    // State accents: a glowing rim on hover and press, a blue rim and dot when
    // the key carries an assignment.
    if (state == State::Over || state == State::Down || state == State::Selected) {
        const QColor c = state == State::Over   ? colours::accent
                         : state == State::Down ? colours::pressed
                                                : colours::selected;
        QColor glow = c;
        glow.setAlpha(70);
        p.setBrush(Qt::NoBrush);
        // A wide translucent stroke under a thin solid one gives the glow. It reaches 1.5 pixels
        // beyond the outline, which fits in the 3-pixel margin the key functions leave inside the
        // cell.
        p.setPen(QPen(glow, 3));
        p.drawPath(outer);
        p.setPen(QPen(c, 1.3));
        p.drawPath(outer);
        if (state == State::Selected) {
            p.setPen(Qt::NoPen);
            p.setBrush(c);
            // Placed from the face's top right corner, which on the ISO Enter lies in the wide
            // upper part.
            p.drawEllipse(QPointF(top.right() - 5, top.top() + 5), 2.6, 2.6);
        }
    }
    p.restore();
}

QPainterPath rounded(const QRectF& r, qreal radius) {
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    return path;
}

} // namespace

void drawKeycap(QPainter& p, const QRectF& cell, State state) {
    // The skirt ends 3 pixels inside the cell on each side, 2.5 here and 0.5 in the next step: a
    // 50-pixel cell gets a 44-pixel cap. The margin leaves room for the shadow and the glow. The
    // face comes from the toolkit's keycapFace, which is told whether the key is pressed.
    const QRectF outer = inset(cell, 2.5);
    drawCap(p, rounded(outer.adjusted(0.5, 0.5, -0.5, -0.5), 6),
            rounded(ui::keycapFace(cell, state == State::Down), 4.5), state);
}

void drawIsoEnterCap(QPainter& p, const QRectF& upperCell, const QRectF& lowerCell, State state) {
    // Two caps joined: the upper row's wide part and the lower row's narrow one.
    const bool down = state == State::Down;
    // The bottom edge is not moved in by the extra half pixel as in drawKeycap. The lower part
    // below does that for its own bottom, so the Enter ends level with the other caps of its row.
    const QRectF upper = inset(upperCell, 2.5).adjusted(0.5, 0.5, -0.5, 0);
    // The lower part reaches well into the upper one, so that its rounded top
    // corners vanish inside it and the right edge runs straight down.
    const QRectF lower(inset(lowerCell, 2.5).left() + 0.5, upper.top() + 12,
                       inset(lowerCell, 2.5).width() - 1,
                       inset(lowerCell, 2.5).bottom() - 0.5 - (upper.top() + 12));
    const QRectF upperFace = ui::keycapFace(upperCell, down);
    const QRectF lowerFace = ui::keycapFace(lowerCell, down);
    // Stretches the lower face up to the top of the upper one, so that the skirt does not show
    // between the two rows.
    const QRectF joinedLower(lowerFace.left(), upperFace.top(), lowerFace.width(),
                             lowerFace.bottom() - upperFace.top());
    // The parts are united before drawing. Drawn one after the other, each would have its own rim,
    // and a line would cross the key.
    drawCap(p, rounded(upper, 6).united(rounded(lower, 6)),
            rounded(upperFace, 4.5).united(rounded(joinedLower, 4.5)), state);
}

void drawIndicator(QPainter& p, const QRectF& r, const QString& label) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The light spans 2.5 to 9.5 pixels from the left edge and the label starts at 14, so the two
    // cannot touch.
    const QPointF centre(r.left() + 6, r.center().y());
    QRadialGradient led(centre, 5);
    led.setColorAt(0, QColor(110, 210, 255));
    led.setColorAt(1, QColor(20, 80, 140));
    p.setPen(QPen(QColor(10, 12, 16), 1));
    p.setBrush(led);
    p.drawEllipse(centre, 3.5, 3.5);
    p.setFont(uiFont(9, true));
    p.setPen(QColor(120, 128, 142));
    p.drawText(r.adjusted(14, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, label);
    p.restore();
}

void drawButton(QPainter& p, const QRectF& r, State state, const QString& label, int radius) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF b = r.adjusted(0.5, 0.5, -0.5, -0.5);
    // The Normal look, which the marking states also keep through the default case.
    QColor top(40, 45, 56), bottom(30, 34, 43), border(56, 63, 78);
    switch (state) {
    case State::Over:
        top = QColor(50, 56, 70);
        bottom = QColor(37, 42, 53);
        border = colours::accent;
        break;
    case State::Down:
        top = QColor(22, 25, 31);
        bottom = QColor(27, 31, 38);
        border = colours::pressed;
        break;
    case State::Disabled:
        top = QColor(27, 30, 36);
        bottom = QColor(24, 27, 32);
        border = QColor(38, 42, 50);
        break;
    case State::Selected:
        top = QColor(24, 32, 50);
        bottom = QColor(17, 23, 37);
        border = colours::selected;
        break;
    default:
        break;
    }
    QLinearGradient g(b.topLeft(), b.bottomLeft());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    // Painted before the button itself, which then covers the inner half of the stroke. The outer
    // half reaches 1 pixel beyond `r`.
    if (state == State::Over) {
        QColor glow = colours::accent;
        glow.setAlpha(60);
        p.setPen(QPen(glow, 3));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(b, radius, radius);
    }
    p.setPen(QPen(border, 1));
    p.setBrush(g);
    p.drawRoundedRect(b, radius, radius);
    if (state == State::Selected) {
        // An active bar along the bottom edge marks the chosen one.
        p.setPen(Qt::NoPen);
        p.setBrush(colours::selected);
        // The bar keeps clear of the rounded corners: a button 100 wide with radius 7 gets a bar
        // of 85. The button must be wider than twice the radius. The bar ends half a pixel above
        // the border line.
        p.drawRoundedRect(QRectF(b.left() + radius, b.bottom() - 3.5, b.width() - 2 * radius, 3),
                          1.5, 1.5);
    } else if (state != State::Down && state != State::Disabled) {
        // A pressed button gets no light on its top edge because it should look pushed in, and a
        // disabled one stays flat.
        p.setPen(QPen(QColor(255, 255, 255, 22), 1));
        p.drawLine(QPointF(b.left() + radius, b.top() + 1.5),
                   QPointF(b.right() - radius, b.top() + 1.5));
    }
    if (!label.isEmpty()) {
        p.setFont(uiFont(12, true));
        // Selected and Over use their own caption colours here instead of those of
        // stateTextColour, to match the border.
        QColor c = state == State::Selected ? QColor(110, 165, 255) : stateTextColour(state);
        if (state == State::Over)
            c = colours::accent;
        p.setPen(c);
        // The caption moves down 1 pixel with the press.
        p.drawText(b.translated(0, state == State::Down ? 1 : 0), Qt::AlignCenter, label);
    }
    p.restore();
}

void drawIconButton(QPainter& p, const QRectF& r, State state, const QString& icon, bool danger) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF b = r.adjusted(0.5, 0.5, -0.5, -0.5);
    // Without a fill the background shows through, as it does for Normal and Disabled. `danger`
    // changes only the Over and Down colours.
    QColor fill = Qt::transparent, iconColour(170, 178, 192);
    switch (state) {
    case State::Over:
        fill = danger ? QColor(224, 57, 62) : QColor(48, 54, 67);
        iconColour = danger ? QColor(255, 255, 255) : colours::accent;
        break;
    case State::Down:
        fill = danger ? QColor(170, 40, 45) : QColor(26, 29, 36);
        iconColour = danger ? QColor(255, 220, 220) : colours::pressed;
        break;
    case State::Disabled:
        iconColour = QColor(70, 75, 86);
        break;
    case State::Selected:
        fill = QColor(30, 80, 180);
        iconColour = QColor(255, 255, 255);
        break;
    default:
        break;
    }
    // Only the resting button has an outline. A disabled one has neither outline nor fill, just
    // the dimmed icon.
    p.setPen(state == State::Normal ? QPen(QColor(46, 52, 64), 1) : Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(b, 6, 6);
    // Icons are square, centred in the button whatever its shape.
    const qreal side = std::round(std::min(b.width(), b.height()) * 0.46);
    const QRectF square(b.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
    drawIcon(p, square.translated(0, state == State::Down ? 1 : 0), icon, iconColour);
    p.restore();
}

} // namespace qv71t::skingen
