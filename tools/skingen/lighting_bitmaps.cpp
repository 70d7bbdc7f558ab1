// The small pictures of the lighting panel: switches, direction chips,
// colour choices, slider positions and the busy animation.
#include "main_skin.h"
#include "skin_files.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <algorithm>
#include <functional>

namespace qv71t::skingen {

namespace {

// Colour of the lighting panel card at window row y (its vertical gradient),
// so opaque pictures blend into the card they sit on.
QColor cardColourAt(int y) {
    // The card spans rows 76 to 264, and rows outside take the colour of the nearer end. Row 170
    // gives t = 0.5 and the colour (26, 30, 38).
    const qreal t = std::clamp((y - 76) / 188.0, 0.0, 1.0);
    return QColor(qRound(29 - 6 * t), qRound(33 - 6 * t), qRound(42 - 8 * t));
}

QColor windowColourAt(int y) {
    // The cast keeps the division from truncating to a whole number. The colour runs from (21, 24,
    // 31) at row 0 to (15, 17, 22) at row kMainHeight.
    const qreal t = std::clamp(y / static_cast<qreal>(kMainHeight), 0.0, 1.0);
    return QColor(qRound(21 - 6 * t), qRound(24 - 7 * t), qRound(31 - 9 * t));
}

// Picture of `size` (drawn at `scale` times that many pixels) whose
// background continues the card behind `top`.
QImage canvas(QSize size, int top, int scale, bool onCard = true) {
    // The pixels start uninitialised, so the fill below has to cover the whole image.
    QImage image(size * scale, QImage::Format_RGB32);
    QPainter p(&image);
    // The gradient's length is in pixels, as this painter is not scaled, while `top` and the
    // height that pick its colours are 1x window rows. A 26 row picture at row 112 therefore runs
    // from (28, 32, 40), the card at row 112, to (27, 31, 39), the card at row 138, at either
    // scale. Two stops are enough because the card's colour is linear between its ends.
    QLinearGradient g(0, 0, 0, size.height() * scale);
    g.setColorAt(0, onCard ? cardColourAt(top) : windowColourAt(top));
    g.setColorAt(1,
                 onCard ? cardColourAt(top + size.height()) : windowColourAt(top + size.height()));
    p.fillRect(image.rect(), g);
    return image;
}

// A painter that draws on `image` in the 1x picture's coordinates: every
// shape is vector work, so the double-size picture is as sharp as the screen.
void beginScaled(QPainter& p, QImage& image, int scale) {
    // Expects a painter that is not active yet. Callers declare the image before the painter, so
    // the painter is destroyed first and painting ends while the image still exists.
    p.begin(&image);
    p.scale(scale, scale);
    p.setRenderHint(QPainter::Antialiasing);
}

QImage switchPicture(bool on, int scale) {
    QImage image = canvas({52, 26}, 112, scale);
    QPainter p;
    beginScaled(p, image, scale);
    // The end caps have radius 9, so their centres are at x = 12 and x = 40 on row 13. The knob
    // sits on one of these two points.
    const QRectF track(3, 4, 46, 18);
    if (on) {
        QLinearGradient g(track.topLeft(), track.topRight());
        g.setColorAt(0, QColor(255, 150, 20));
        g.setColorAt(1, QColor(235, 100, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(g);
    } else {
        p.setPen(QPen(QColor(60, 66, 80), 1));
        p.setBrush(QColor(16, 19, 25));
    }
    p.drawRoundedRect(track, 9, 9);
    const QPointF knob(on ? 40 : 12, 13);
    p.setPen(Qt::NoPen);
    // A translucent shadow, half a unit wider and one unit lower than the knob. It has to be drawn
    // first so that the knob covers its middle.
    p.setBrush(QColor(0, 0, 0, 80));
    p.drawEllipse(knob + QPointF(0, 1), 7.5, 7.5);
    p.setBrush(on ? QColor(255, 255, 255) : QColor(130, 138, 152));
    p.drawEllipse(knob, 7, 7);
    return image;
}

// `top` is the window row the chip is placed at; it affects the background alone. The icon is
// drawn last, over the chip's fill.
QImage chipPicture(QSize size, int top, const QString& icon, bool selectedChip, int scale) {
    QImage image = canvas(size, top, scale);
    QPainter p;
    beginScaled(p, image, scale);
    // The inset leaves room for the rim, whose stroke spreads half a unit beyond the rectangle. A
    // 44 by 30 chip gets a 41 by 27 body.
    const QRectF r = QRectF(QPointF(0, 0), QSizeF(size)).adjusted(1.5, 1.5, -1.5, -1.5);
    if (selectedChip) {
        QLinearGradient g(r.topLeft(), r.bottomLeft());
        g.setColorAt(0, QColor(48, 132, 255));
        g.setColorAt(1, QColor(30, 98, 220));
        p.setPen(QPen(QColor(110, 165, 255), 1));
        p.setBrush(g);
    } else {
        p.setPen(QPen(QColor(56, 63, 78), 1));
        p.setBrush(QColor(33, 38, 48));
    }
    p.drawRoundedRect(r, 6, 6);
    // The icon's square is 0.56 of the body's shorter side, centred: 27 * 0.56 = 15.12 for a body
    // 27 high.
    const qreal s = std::min(r.width(), r.height()) * 0.56;
    drawIcon(p, QRectF(r.center() - QPointF(s / 2, s / 2), QSizeF(s, s)), icon,
             selectedChip ? QColor(255, 255, 255) : QColor(150, 158, 172));
    return image;
}

QImage colourChoicePicture(const QColor& colour, bool chosen, int scale) {
    QImage image = canvas({34, 34}, 108, scale);
    QPainter p;
    beginScaled(p, image, scale);
    const QPointF c(17, 17);
    // The ring reaches 16 units from the centre with its 2 wide pen, just inside the 34 unit
    // picture. The dot shrinks from 12 to 11 when chosen, which leaves background showing between
    // dot and ring.
    if (chosen) {
        p.setPen(QPen(QColor(255, 255, 255), 2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(c, 15, 15);
    }
    // The gradient's centre is moved up and to the left of the dot, so the lighter tone reads as a
    // highlight.
    QRadialGradient g(c - QPointF(3, 4), 14);
    g.setColorAt(0, colour.lighter(135));
    g.setColorAt(1, colour);
    p.setPen(QPen(QColor(0, 0, 0, 120), 1));
    p.setBrush(g);
    p.drawEllipse(c, chosen ? 11 : 12, chosen ? 11 : 12);
    // Lightness is halfway between the largest and smallest channel, not perceived brightness:
    // (255, 205, 0) gives 127, so even that yellow gets a white mark.
    if (chosen)
        drawIcon(p, QRectF(11, 11, 12, 12), QStringLiteral("check"),
                 colour.lightness() > 150 ? QColor(30, 30, 30) : QColor(255, 255, 255));
    return image;
}

QImage multicolourPicture(bool on, int scale) {
    QImage image = canvas({44, 24}, 146, scale);
    QPainter p;
    beginScaled(p, image, scale);
    const QRectF track(2, 3, 40, 18);
    QLinearGradient g(track.topLeft(), track.topRight());
    const QColor hues[] = {QColor(255, 60, 80), QColor(255, 190, 0), QColor(40, 220, 120),
                           QColor(0, 170, 255), QColor(170, 90, 255)};
    // Five hues at 0, 0.25, 0.5, 0.75 and 1. The off state keeps each hue but lowers saturation to
    // 70 and value to 95, so the strip looks dimmed but still multicoloured. The hue has to be
    // defined, so a grey would not fit in this list.
    for (int i = 0; i < 5; ++i) {
        QColor h = hues[i];
        if (!on)
            h = QColor::fromHsv(h.hsvHue(), 70, 95);
        g.setColorAt(i / 4.0, h);
    }
    p.setPen(QPen(on ? QColor(255, 255, 255, 90) : QColor(60, 66, 80), 1));
    p.setBrush(g);
    p.drawRoundedRect(track, 9, 9);
    // As in switchPicture, the knob's two places are the centres of the track's end caps: 2 + 9 =
    // 11 and 42 - 9 = 33.
    const QPointF knob(on ? 33 : 11, 12);
    p.setPen(Qt::NoPen);
    p.setBrush(on ? QColor(255, 255, 255) : QColor(120, 128, 142));
    p.drawEllipse(knob, 6.5, 6.5);
    return image;
}

QImage sliderPicture(int position, bool speed, int scale) {
    constexpr int width = 250, height = 24;
    // The speed and brightness sliders sit at different window rows, so their backgrounds differ
    // slightly too.
    QImage image = canvas({width, height}, speed ? 186 : 130, scale);
    QPainter p;
    beginScaled(p, image, scale);
    // A step is 250 / 24, about 10.4 units, shifted left by 5. Position 12 gives 120; position 0
    // would give -5 and is held at 9, position 24 would give 245 and is held at 241. The limits
    // keep the knob, 8 units in radius with its rim, inside the picture.
    const qreal knob = std::clamp(position * width / 24.0 - 5.0, 9.0, width - 9.0);
    const QRectF track(4, 9, width - 8, 6);
    p.setPen(QPen(QColor(8, 10, 14), 1));
    p.setBrush(QColor(14, 16, 21));
    p.drawRoundedRect(track, 3, 3);
    // Position marks every 6 steps.
    p.setPen(QPen(QColor(60, 66, 80), 1));
    for (int i = 0; i <= 4; ++i) {
        // Must stay the same formula as the knob's, or the marks drift from the positions they
        // stand for. They land at 9, 57.5, 120, 182.5 and 241.
        const qreal x = std::clamp(i * 6 * width / 24.0 - 5.0, 9.0, width - 9.0);
        p.drawLine(QPointF(x, 19.5), QPointF(x, 22.5));
    }
    // The gradient spans the whole track, not the filled part, so moving the knob right uncovers
    // brighter colours instead of stretching the same ones.
    QLinearGradient fill(track.topLeft(), track.topRight());
    if (speed) {
        fill.setColorAt(0, QColor(20, 80, 200));
        fill.setColorAt(1, QColor(0, 200, 255));
    } else {
        fill.setColorAt(0, QColor(120, 50, 0));
        fill.setColorAt(1, QColor(255, 160, 20));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    // The filled part ends under the knob's centre. Its width is at least 6, twice the corner
    // radius, so the rounded ends keep their shape: with the knob at 9 the plain difference would
    // be 5.
    p.drawRoundedRect(
        QRectF(track.left(), track.top(), std::max(6.0, knob - track.left()), track.height()), 3,
        3);
    const QColor accent = speed ? QColor(0, 180, 255) : colours::accent;
    QColor glow = accent;
    // Drawn before the knob, so it shows as a soft halo around the rim.
    glow.setAlpha(70);
    p.setBrush(glow);
    p.drawEllipse(QPointF(knob, 12), 10, 10);
    p.setPen(QPen(accent, 2));
    p.setBrush(QColor(240, 242, 246));
    p.drawEllipse(QPointF(knob, 12), 7, 7);
    return image;
}

QImage busyPicture(int frame, int scale) {
    // The bar lies on the window background, not on the card, hence the false.
    QImage image = canvas({96, 10}, 706, scale, false);
    QPainter p;
    beginScaled(p, image, scale);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(28, 32, 40));
    p.drawRoundedRect(QRectF(0.5, 2.5, 95, 5), 2.5, 2.5);
    // A bright segment that runs along the bar, one tenth per frame.
    const qreal start = (frame - 1) * 9.6 - 24;
    // Moves with the segment: transparent at the tail and brightest at the leading end.
    QLinearGradient g(start, 0, start + 36, 0);
    g.setColorAt(0, QColor(255, 130, 0, 0));
    g.setColorAt(0.6, QColor(255, 150, 20));
    g.setColorAt(1, QColor(255, 220, 150));
    p.setBrush(g);
    // Needed because the segment overhangs the bar in the first and last frames. It is set after
    // the groove is painted and limits just the segment.
    p.setClipRect(QRectF(0.5, 2.5, 95, 5));
    p.drawRoundedRect(QRectF(start, 2.5, 36, 5), 2.5, 2.5);
    return image;
}

QImage swatchPicture(const QColor& colour, int scale) {
    QImage image = canvas({24, 16}, 242, scale);
    QPainter p;
    beginScaled(p, image, scale);
    p.setPen(QPen(QColor(0, 0, 0, 140), 1));
    p.setBrush(colour);
    p.drawRoundedRect(QRectF(1.5, 1.5, 21, 13), 3, 3);
    return image;
}

// Antialiasing stays off here, unlike in the scaled pictures, so the mask holds pure black and
// pure white with no greys along the edge.
QImage logoMask() {
    QImage image(32, 32, QImage::Format_RGB32);
    image.fill(QColor(255, 255, 255));
    QPainter p(&image);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0));
    p.drawEllipse(QRectF(0, 0, 32, 32));
    return image;
}

QImage webPicture(State state, int scale) {
    // Has an alpha channel, unlike the canvas pictures: the corners around the disc stay
    // transparent, so no background colour has to be matched. The fill is needed because a new
    // image is uninitialised.
    QImage image(32 * scale, 32 * scale, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p;
    beginScaled(p, image, scale);
    // The normal colours. A state not handled below keeps them, and Disabled changes the icon and
    // rim but not the fill.
    QColor fill(33, 38, 48), icon(170, 178, 192), rim(56, 63, 78);
    if (state == State::Over) {
        fill = QColor(48, 54, 67);
        icon = colours::accent;
        rim = colours::accent;
    }
    if (state == State::Down) {
        fill = QColor(22, 25, 31);
        icon = colours::pressed;
        rim = colours::pressed;
    }
    if (state == State::Disabled) {
        icon = QColor(70, 75, 86);
        rim = QColor(40, 44, 52);
    }
    p.setPen(QPen(rim, 1));
    p.setBrush(fill);
    // With a 1 wide pen, the half unit inset makes the rim end exactly at the picture's edge.
    p.drawEllipse(QRectF(0.5, 0.5, 31, 31));
    drawIcon(p, QRectF(8, 8, 16, 16), QStringLiteral("web"), icon);
    return image;
}

} // namespace

void addLightingBitmaps(SkinFiles& files) {
    // Every picture at 1x and, for scaled screens, at twice the size under
    // "<name>@2x.<ext>"; the outline mask only at 1x (outlines stay logical).
    auto add = [&files](const QString& name, const std::function<QImage(int)>& draw) {
        // Both sizes are drawn at once, so `draw` is not kept after the call. It must scale its
        // picture by its argument itself.
        files.pictures[name] = draw(1);
        files.pictures[doubleSizeName(name)] = draw(2);
    };
    add(QStringLiteral("dengup.bmp"), [](int s) { return switchPicture(false, s); });
    add(QStringLiteral("dengdown.bmp"), [](int s) { return switchPicture(true, s); });
    const std::pair<const char*, const char*> chips[] = {
        {"left", "left"}, {"right", "right"},   {"up", "up"},
        {"down", "down"}, {"kuosan", "spread"}, {"julong", "gather"},
    };
    // "left" gives leftup.bmp and leftdown.bmp, and "up" gives upup.bmp and updown.bmp: the suffix
    // tells unselected from selected, not a direction. The second name of a pair is the glyph in
    // the icon table, and one missing there makes drawIcon throw.
    for (const auto& [name, icon] : chips) {
        const QString base = QString::fromLatin1(name);
        const QString glyph = QString::fromLatin1(icon);
        // The spread and gather chips are "kuosan.bmp" / "kuosandown.bmp".
        const bool plain = base == QLatin1String("kuosan") || base == QLatin1String("julong");
        add(base + (plain ? QStringLiteral(".bmp") : QStringLiteral("up.bmp")), [glyph](int s) {
            return chipPicture({44, 30}, 164, glyph, false, s);
        });
        add(base + QStringLiteral("down.bmp"), [glyph](int s) {
            return chipPicture({44, 30}, 164, glyph, true, s);
        });
    }

    const std::pair<const char*, QColor> choices[] = {{"hong", QColor(240, 40, 50)},
                                                      {"huang", QColor(255, 205, 0)},
                                                      {"lv", QColor(30, 200, 90)},
                                                      {"lan", QColor(30, 110, 255)}};
    // The plain name is the unchosen picture and the "ok" suffix the chosen one, as in hong.bmp
    // and hongok.bmp.
    for (const auto& [name, colour] : choices) {
        const QColor c = colour;
        add(QString::fromLatin1(name) + QStringLiteral(".bmp"),
            [c](int s) { return colourChoicePicture(c, false, s); });
        add(QString::fromLatin1(name) + QStringLiteral("ok.bmp"),
            [c](int s) { return colourChoicePicture(c, true, s); });
    }
    add(QStringLiteral("sjsup.bmp"), [](int s) { return multicolourPicture(false, s); });
    add(QStringLiteral("sjsdown.bmp"), [](int s) { return multicolourPicture(true, s); });
    const std::pair<const char*, const char*> tools[] = {{"user1", "brush"}, {"user2", "bucket"}};
    // Same chips as above but 40 wide and at row 178, so size and background row differ.
    for (const auto& [name, icon] : tools) {
        const QString glyph = QString::fromLatin1(icon);
        add(QString::fromLatin1(name) + QStringLiteral("up.bmp"), [glyph](int s) {
            return chipPicture({40, 30}, 178, glyph, false, s);
        });
        add(QString::fromLatin1(name) + QStringLiteral("down.bmp"), [glyph](int s) {
            return chipPicture({40, 30}, 178, glyph, true, s);
        });
    }
    // File numbers start at 1, matching the frame count busyPicture expects.
    for (int frame = 1; frame <= 10; ++frame)
        add(QStringLiteral("jdt%1.bmp").arg(frame),
            [frame](int s) { return busyPicture(frame, s); });
    // Brightness positions 0-24 are 0.bmp-24.bmp, speed positions 0-24 are
    // 25.bmp-49.bmp.
    for (int position = 0; position <= 24; ++position) {
        add(QStringLiteral("%1.bmp").arg(position),
            [position](int s) { return sliderPicture(position, false, s); });
        add(QStringLiteral("%1.bmp").arg(25 + position),
            [position](int s) { return sliderPicture(position, true, s); });
    }
    const QColor swatches[] = {QColor(255, 0, 0),   QColor(255, 128, 0),  QColor(255, 255, 0),
                               QColor(0, 255, 0),   QColor(0, 255, 255),  QColor(0, 0, 255),
                               QColor(160, 0, 255), QColor(255, 255, 255)};
    // The bound has to match the array's length. Files are numbered from 1, so swatches[0] becomes
    // Color1.bmp.
    for (int i = 0; i < 8; ++i) {
        const QColor c = swatches[i];
        add(QStringLiteral("Color%1.bmp").arg(i + 1), [c](int s) { return swatchPicture(c, s); });
    }
    files.pictures[QStringLiteral("logo_mask.bmp")] = logoMask();
    const std::pair<const char*, State> webStates[] = {{"web_normal.png", State::Normal},
                                                       {"web_over.png", State::Over},
                                                       {"web_down.png", State::Down},
                                                       {"web_other.png", State::Disabled}};
    for (const auto& [name, state] : webStates) {
        const State st = state;
        add(QString::fromLatin1(name), [st](int s) { return webPicture(st, s); });
    }
}

void addMainSkin(SkinFiles& files) {
    const DialogSkin skin = mainSkin();
    files.texts[QStringLiteral("Main.ini")] = renderIni(skin);
    files.pictures[QStringLiteral("main_mask.bmp")] = renderMask(skin);
    addPictureWithDoubleSize(files, QStringLiteral("main_normal.jpg"), skin,
                             {State::Normal, State::Normal, State::Normal});
    addPictureWithDoubleSize(files, QStringLiteral("main_over.jpg"), skin,
                             {State::Over, State::Over, State::Over});
    addPictureWithDoubleSize(files, QStringLiteral("main_down.jpg"), skin,
                             {State::Down, State::Down, State::Down});
    // Keys use this picture for their selected (assigned) state, check buttons
    // for their checked state, the other buttons for their disabled state.
    addPictureWithDoubleSize(files, QStringLiteral("main_disable.jpg"), skin,
                             {State::Selected, State::Disabled, State::Selected});
    addPictureWithDoubleSize(files, QStringLiteral("main_color0.jpg"), skin,
                             {State::Marked0, State::Normal, State::Normal});
    addPictureWithDoubleSize(files, QStringLiteral("main_color1.jpg"), skin,
                             {State::Marked1, State::Normal, State::Normal});
    // The keys that the ISO shape moves, cut from the same pictures drawn in that shape.
    const DialogSkin iso = mainSkinPicturedIso();
    const QRect area = findControl(skin, kIsoAreaName)->rect;
    const std::pair<const char*, PictureRecipe> isoPictures[] = {
        {"main_normal.jpg", {State::Normal, State::Normal, State::Normal}},
        {"main_over.jpg", {State::Over, State::Over, State::Over}},
        {"main_down.jpg", {State::Down, State::Down, State::Down}},
        {"main_disable.jpg", {State::Selected, State::Disabled, State::Selected}},
        {"main_color0.jpg", {State::Marked0, State::Normal, State::Normal}},
        {"main_color1.jpg", {State::Marked1, State::Normal, State::Normal}}};
    for (const auto& [window, recipe] : isoPictures) {
        const QString name = ui::isoPictureName(QString::fromLatin1(window));
        files.pictures[name] = renderPicture(iso, recipe).copy(area);
        files.pictures[doubleSizeName(name)] =
            renderPicture(iso, recipe, 2).copy(QRect(area.topLeft() * 2, area.size() * 2));
    }
    files.pictures[QStringLiteral("Arrow.jpg")] = mainArrowPicture(skin);
    files.pictures[doubleSizeName(QStringLiteral("Arrow.jpg"))] = mainArrowPicture(skin, 2);
}

} // namespace qv71t::skingen
