/*
 * Draws named line glyphs from a fixed table that pairs names with drawing functions. drawIcon
 * looks the name up, puts a round stroke pen and an empty brush on the painter, and hands painter
 * and target square to the table's function as a Glyph. The drawings place their points as
 * fractions of that square, so one drawing serves different sizes. drawIcon saves the painter
 * before the drawing and restores it after, so a drawing may leave a changed pen or font behind.
 * iconNames walks the same table, so a new entry is both drawable and listed.
 */
#include "icons.h"

#include "skin_style.h"

#include <QPainterPath>
#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

namespace qv71t::skingen {

UnknownIcon::UnknownIcon(const QString& name)
    : std::invalid_argument("unknown icon \"" + name.toStdString() + "\"") {}

namespace {

// What a glyph drawing sees: the painter set up with the stroke pen, the
// square it fills and helpers in fractions of that square.
struct Glyph {
    // A reference: drawings change the caller's painter directly, and a Glyph must not outlive it.
    QPainter& p;
    QRectF r;
    QColor colour;
    // The pen already set on the painter, kept so that a drawing can derive a variant from it, as
    // "spread" does.
    QPen pen;

    qreal w() const { return r.width(); }
    qreal h() const { return r.height(); }
    QPointF c() const { return r.center(); }
    QPointF at(qreal fx, qreal fy) const {
        return QPointF(r.left() + fx * w(), r.top() + fy * h());
    }

    // Filled triangle with its tip at `tip`, pointing along (dx, dy).
    void arrowHead(QPointF tip, qreal dx, qreal dy) const {
        // (dx, dy) should be close to unit length, since it scales the head as well as turning it.
        // The base lies s behind the tip, with a corner 0.8 s to either side. In a square of 100
        // with tip (50, 10) and direction (0, -1), s is 32 and the corners are (75.6, 42) and
        // (24.4, 42).
        const qreal s = std::min(w(), h()) * 0.32;
        QPainterPath path;
        path.moveTo(tip);
        path.lineTo(tip - QPointF(dx * s, dy * s) + QPointF(-dy * s * 0.8, dx * s * 0.8));
        path.lineTo(tip - QPointF(dx * s, dy * s) - QPointF(-dy * s * 0.8, dx * s * 0.8));
        path.closeSubpath();
        // Save and restore give the stroke pen and empty brush back to whatever the glyph draws
        // next.
        p.save();
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawPath(path);
        p.restore();
    }
};

void cross(Glyph& g) {
    g.p.drawLine(g.at(0.15, 0.15), g.at(0.85, 0.85));
    g.p.drawLine(g.at(0.85, 0.15), g.at(0.15, 0.85));
}

// An arrow to an edge: a bar along the edge and an arrow pointing at it.
void toEdge(Glyph& g, bool up) {
    // y grows downwards, so `up` puts the bar at 0.1. The tip stops at 0.25, short of the bar, and
    // the head covers the start of the shaft at 0.45.
    g.p.drawLine(g.at(0.1, up ? 0.1 : 0.9), g.at(0.9, up ? 0.1 : 0.9));
    g.p.drawLine(g.at(0.5, up ? 0.45 : 0.1), g.at(0.5, up ? 0.9 : 0.55));
    g.arrowHead(g.at(0.5, up ? 0.25 : 0.75), 0, up ? -1 : 1);
}

// The shaft ends just inside the head: for `up` in a square, the head spans 0.1 to 0.42 and the
// shaft starts at 0.4. A shorter head in arrowHead would open a gap here and in horizontal.
void vertical(Glyph& g, bool up) {
    g.p.drawLine(g.at(0.5, up ? 0.4 : 0.1), g.at(0.5, up ? 0.9 : 0.6));
    g.arrowHead(g.at(0.5, up ? 0.1 : 0.9), 0, up ? -1 : 1);
}

void horizontal(Glyph& g, bool left) {
    g.p.drawLine(g.at(left ? 0.4 : 0.1, 0.5), g.at(left ? 0.9 : 0.6, 0.5));
    g.arrowHead(g.at(left ? 0.1 : 0.9, 0.5), left ? -1 : 1, 0);
}

void folder(Glyph& g) {
    QPainterPath f;
    f.moveTo(g.at(0.05, 0.85));
    f.lineTo(g.at(0.05, 0.18));
    f.lineTo(g.at(0.38, 0.18));
    f.lineTo(g.at(0.48, 0.3));
    f.lineTo(g.at(0.95, 0.3));
    f.lineTo(g.at(0.95, 0.85));
    f.closeSubpath();
    g.p.drawPath(f);
}

void letters(Glyph& g, const QString& text, qreal size, bool italic) {
    // `size` is a fraction of the square's height, cut to a whole number: 0.72 of 16 is 11.52 and
    // gives 11.
    QFont f = uiFont(static_cast<int>(g.h() * size), true);
    f.setItalic(italic);
    g.p.setFont(f);
    g.p.drawText(g.r, Qt::AlignCenter, text);
}

// The name views a string literal and draw is a plain function pointer, so a lambda in the table
// must not capture anything.
struct IconEntry {
    std::string_view name;
    void (*draw)(Glyph& g);
};

// findIcon takes the first match, so a repeated name would hide the later entry. Two names may
// share a drawing, as "close" and "clear" do.
constexpr auto kIcons = std::to_array<IconEntry>({
    {"menu",
     [](Glyph& g) {
         for (qreal fy : {0.2, 0.5, 0.8})
             g.p.drawLine(g.at(0.1, fy), g.at(0.9, fy));
     }},
    {"help",
     [](Glyph& g) {
         g.p.drawEllipse(g.r);
         letters(g, QStringLiteral("?"), 0.72, false);
     }},
    {"minimize", [](Glyph& g) { g.p.drawLine(g.at(0.12, 0.62), g.at(0.88, 0.62)); }},
    {"close", cross},
    {"clear", cross},
    {"plus",
     [](Glyph& g) {
         g.p.drawLine(g.at(0.5, 0.1), g.at(0.5, 0.9));
         g.p.drawLine(g.at(0.1, 0.5), g.at(0.9, 0.5));
     }},
    {"minus", [](Glyph& g) { g.p.drawLine(g.at(0.1, 0.5), g.at(0.9, 0.5)); }},
    {"top", [](Glyph& g) { toEdge(g, true); }},
    {"bottom", [](Glyph& g) { toEdge(g, false); }},
    {"up", [](Glyph& g) { vertical(g, true); }},
    {"down", [](Glyph& g) { vertical(g, false); }},
    {"left", [](Glyph& g) { horizontal(g, true); }},
    {"right", [](Glyph& g) { horizontal(g, false); }},
    {"trash",
     [](Glyph& g) {
         g.p.drawLine(g.at(0.1, 0.2), g.at(0.9, 0.2));
         g.p.drawLine(g.at(0.38, 0.08), g.at(0.62, 0.08));
         QPainterPath bin;
         // Left open at the top, where the lid line at 0.2 already joins both sides.
         bin.moveTo(g.at(0.2, 0.2));
         bin.lineTo(g.at(0.28, 0.92));
         bin.lineTo(g.at(0.72, 0.92));
         bin.lineTo(g.at(0.8, 0.2));
         g.p.drawPath(bin);
         g.p.drawLine(g.at(0.5, 0.35), g.at(0.5, 0.78));
     }},
    {"keyboard",
     [](Glyph& g) {
         g.p.drawRoundedRect(QRectF(g.at(0.02, 0.22), g.at(0.98, 0.82)), 2, 2);
         g.p.save();
         g.p.setPen(Qt::NoPen);
         g.p.setBrush(g.colour);
         // The last key of a row starts at 0.14 + 4 * 0.155 = 0.76 and ends at 0.85. The second
         // row ends at 0.59, above the long key at 0.66.
         for (int row = 0; row < 2; ++row)
             for (int col = 0; col < 5; ++col)
                 g.p.drawRect(QRectF(g.at(0.14 + col * 0.155, 0.34 + row * 0.16),
                                     QSizeF(g.w() * 0.09, g.h() * 0.09)));
         g.p.drawRect(QRectF(g.at(0.28, 0.66), QSizeF(g.w() * 0.44, g.h() * 0.07)));
         g.p.restore();
     }},
    {"folder", folder},
    {"open", folder},
    {"web",
     [](Glyph& g) {
         g.p.drawEllipse(g.r.adjusted(g.w() * 0.05, g.h() * 0.05, -g.w() * 0.05, -g.h() * 0.05));
         // Shares its top and bottom with the circle, so the two meet at the poles like a meridian
         // on a globe.
         g.p.drawEllipse(QRectF(g.at(0.3, 0.05), g.at(0.7, 0.95)));
         g.p.drawLine(g.at(0.05, 0.5), g.at(0.95, 0.5));
     }},
    {"share",
     [](Glyph& g) {
         const QPointF a = g.at(0.75, 0.18), b = g.at(0.25, 0.5), d = g.at(0.75, 0.82);
         g.p.drawLine(a, b);
         g.p.drawLine(b, d);
         g.p.save();
         // The dots come after the lines to cover their ends. The pen stays on, so they come out
         // half a stroke larger than 0.12.
         g.p.setBrush(g.colour);
         for (QPointF q : {a, b, d})
             g.p.drawEllipse(q, g.w() * 0.12, g.h() * 0.12);
         g.p.restore();
     }},
    {"chat",
     [](Glyph& g) {
         QPainterPath bubble;
         bubble.addRoundedRect(QRectF(g.at(0.05, 0.1), g.at(0.95, 0.7)), g.w() * 0.15,
                               g.h() * 0.15);
         g.p.drawPath(bubble);
         g.p.drawLine(g.at(0.3, 0.7), g.at(0.22, 0.92));
         g.p.drawLine(g.at(0.22, 0.92), g.at(0.5, 0.7));
     }},
    {"record",
     [](Glyph& g) {
         g.p.save();
         g.p.setPen(Qt::NoPen);
         // A fixed red: the caller's colour has no effect on this glyph.
         g.p.setBrush(QColor(235, 64, 64));
         g.p.drawEllipse(g.c(), g.w() * 0.4, g.h() * 0.4);
         g.p.restore();
     }},
    {"spread",
     [](Glyph& g) {
         // A ripple: a dot with rings running outward.
         g.p.save();
         // The filled brush is confined to the dot, because the rings must stay hollow.
         g.p.setBrush(g.colour);
         g.p.drawEllipse(g.c(), g.w() * 0.1, g.h() * 0.1);
         g.p.restore();
         g.p.drawEllipse(g.c(), g.w() * 0.3, g.h() * 0.3);
         QPen faint = g.pen;
         QColor soft = g.colour;
         soft.setAlpha(150);
         faint.setColor(soft);
         g.p.setPen(faint);
         g.p.drawEllipse(g.c(), g.w() * 0.5, g.h() * 0.5);
     }},
    {"gather",
     [](Glyph& g) {
         g.p.drawEllipse(g.c(), g.w() * 0.12, g.h() * 0.12);
         for (int k = 0; k < 4; ++k) {
             // The four diagonals. With y downwards, k = 0 points to the lower right, from about
             // (0.66, 0.66) to (0.84, 0.84).
             const qreal a = k * M_PI / 2 + M_PI / 4;
             const QPointF dir(std::cos(a), std::sin(a));
             const QPointF from = g.c() + QPointF(dir.x() * g.w() * 0.22, dir.y() * g.h() * 0.22);
             const QPointF to = g.c() + QPointF(dir.x() * g.w() * 0.48, dir.y() * g.h() * 0.48);
             g.p.drawLine(from, to);
             // The tip sits at the inner end and the direction is reversed, so the arrows point at
             // the centre.
             g.arrowHead(from, -dir.x(), -dir.y());
         }
     }},
    {"brush",
     [](Glyph& g) {
         g.p.drawLine(g.at(0.85, 0.1), g.at(0.42, 0.56));
         g.p.save();
         g.p.setBrush(g.colour);
         QPainterPath tip;
         tip.moveTo(g.at(0.42, 0.5));
         tip.cubicTo(g.at(0.1, 0.5), g.at(0.22, 0.8), g.at(0.08, 0.92));
         tip.cubicTo(g.at(0.4, 0.92), g.at(0.55, 0.75), g.at(0.5, 0.6));
         tip.closeSubpath();
         g.p.drawPath(tip);
         g.p.restore();
     }},
    {"bucket",
     [](Glyph& g) {
         QPainterPath b;
         b.moveTo(g.at(0.15, 0.4));
         b.lineTo(g.at(0.5, 0.08));
         b.lineTo(g.at(0.85, 0.42));
         b.lineTo(g.at(0.5, 0.78));
         b.closeSubpath();
         g.p.drawPath(b);
         g.p.save();
         g.p.setBrush(g.colour);
         g.p.drawEllipse(g.at(0.85, 0.78), g.w() * 0.08, g.h() * 0.12);
         g.p.restore();
     }},
    {"check",
     [](Glyph& g) {
         g.p.drawLine(g.at(0.12, 0.52), g.at(0.4, 0.8));
         g.p.drawLine(g.at(0.4, 0.8), g.at(0.9, 0.2));
     }},
    {"macro",
     [](Glyph& g) {
         g.p.drawRoundedRect(QRectF(g.at(0.05, 0.15), g.at(0.95, 0.85)), 3, 3);
         g.p.drawLine(g.at(0.25, 0.4), g.at(0.45, 0.5));
         g.p.drawLine(g.at(0.45, 0.5), g.at(0.25, 0.6));
         g.p.drawLine(g.at(0.55, 0.62), g.at(0.78, 0.62));
     }},
    {"media",
     [](Glyph& g) {
         QPainterPath play;
         play.moveTo(g.at(0.18, 0.12));
         play.lineTo(g.at(0.88, 0.5));
         play.lineTo(g.at(0.18, 0.88));
         play.closeSubpath();
         g.p.drawPath(play);
     }},
    {"function", [](Glyph& g) { letters(g, QStringLiteral("Fn"), 0.7, true); }},
    {"key",
     [](Glyph& g) {
         g.p.drawRoundedRect(QRectF(g.at(0.1, 0.1), g.at(0.9, 0.9)), 3, 3);
         g.p.drawRoundedRect(QRectF(g.at(0.25, 0.2), g.at(0.75, 0.65)), 2, 2);
     }},
    {"profile",
     [](Glyph& g) {
         g.p.drawRoundedRect(QRectF(g.at(0.1, 0.05), g.at(0.9, 0.95)), 2, 2);
         for (qreal fy : {0.3, 0.5, 0.7})
             g.p.drawLine(g.at(0.28, fy), g.at(0.72, fy));
     }},
    {"update",
     [](Glyph& g) {
         // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock.
         // The arc runs from 60 to 340 degrees, and the arrow tip at 45 degrees lies in the gap
         // that is left.
         g.p.drawArc(g.r.adjusted(g.w() * 0.1, g.h() * 0.1, -g.w() * 0.1, -g.h() * 0.1), 60 * 16,
                     280 * 16);
         g.arrowHead(g.at(0.78, 0.22), 0.7, -0.7);
     }},
    {"backup",
     [](Glyph& g) {
         g.p.drawLine(g.at(0.5, 0.1), g.at(0.5, 0.62));
         g.arrowHead(g.at(0.5, 0.72), 0, 1);
         g.p.drawLine(g.at(0.1, 0.9), g.at(0.9, 0.9));
     }},
});

const IconEntry* findIcon(const QString& name) {
    // `wanted` is a view of these bytes, so the array has to live until the search is done. The
    // match is exact and case-sensitive.
    const QByteArray latin1 = name.toLatin1();
    const std::string_view wanted(latin1.constData(), static_cast<std::size_t>(latin1.size()));
    const auto it = std::find_if(kIcons.begin(), kIcons.end(),
                                 [&](const IconEntry& entry) { return entry.name == wanted; });
    return it == kIcons.end() ? nullptr : &*it;
}

} // namespace

void drawIcon(QPainter& p, const QRectF& r, const QString& icon, const QColor& colour) {
    // Looked up before the painter is touched, so an unknown name throws with the painter's state
    // unchanged.
    const IconEntry* entry = findIcon(icon);
    if (entry == nullptr)
        throw UnknownIcon(icon);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // An eighth of the shorter side but at least 1.6: a 16 unit square gets 2, a 12 unit square
    // gets 1.6 instead of 1.5.
    const qreal stroke = std::max<qreal>(1.6, std::min(r.width(), r.height()) / 8.0);
    Glyph glyph{p, r, colour, QPen(colour, stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin)};
    p.setPen(glyph.pen);
    // Outline glyphs such as the folder count on this; a brush left by the caller would fill them.
    p.setBrush(Qt::NoBrush);
    entry->draw(glyph);
    p.restore();
}

QStringList iconNames() {
    QStringList names;
    for (const IconEntry& entry : kIcons)
        names << QString::fromLatin1(entry.name.data(), static_cast<qsizetype>(entry.name.size()));
    return names;
}

} // namespace qv71t::skingen
