#include "main_skin.h"

#include "model/lighting/key_positions.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <map>

namespace qv71t::skingen {

namespace {

using model::KeyPosition;

// Pixels per key unit, the distance from one normal key to the next.
constexpr qreal kUnit = 46.0;
// Keyboard case and the origin of the key grid inside it.
const QRectF kCase(50, 276, 1140, 340);
// The key area is 24 units wide, from 68 to 68 + 24 * 46 = 1172. The dark plate drawn in
// drawKeyboardCase() runs from 62 to 1178, which leaves 6 pixels on each side; a change to the
// unit or to this origin must keep the keys inside it.
constexpr qreal kKeyLeft = 68.0;
constexpr qreal kKeyTop = 306.0;
// Units from the left edge of the key area to the main block, the navigation
// cluster and the numeric pad.
constexpr qreal kMainBlock = 1.5;
// The main block is 15 units wide and a quarter unit of gap follows, so the navigation cluster
// starts at 16.75.
constexpr qreal kNavBlock = kMainBlock + 15.25;
// Three navigation columns and another quarter unit: 15.25 + 3 + 0.25 = 18.5, which puts the pad
// at unit 20.
constexpr qreal kPadBlock = kMainBlock + 18.5;
// Grid columns 0 to 13 belong to the main block, 14 to 16 to the navigation cluster, and 17
// upwards to the numeric pad.
constexpr int kFirstNavColumn = 14;
constexpr int kFirstPadColumn = 17;

// Top of a grid row in key units. The rows below the function row are pushed down by 0.35 of a
// unit to leave a gap, so row 1 starts at 1.35, or pixel 306 + 62.1, rounded to 368.
qreal rowTop(int row) {
    return row == 0 ? 0.0 : row + 0.35;
}

// Keys of the main block wider than one unit, by grid row and column; all
// other keys are one unit wide and follow each other in column order. The
// ANSI shape has a wide left Shift; the ISO shape shares its place with the
// extra key and gives Enter two rows (placed apart, below).
qreal mainBlockWidth(int row, int column, bool iso) {
    static const std::map<std::pair<int, int>, qreal> wide{
        {{1, 13}, 2.0},  {{2, 0}, 1.5},  {{2, 13}, 1.5},  {{3, 0}, 1.75},
        {{3, 13}, 2.25}, {{4, 0}, 2.25}, {{4, 13}, 2.75}, {{5, 0}, 1.25},
        {{5, 1}, 1.25},  {{5, 2}, 1.25}, {{5, 3}, 6.25},
    };
    if (iso && row == 4 && column == 0)
        return 1.25;
    const auto it = wide.find({row, column});
    return it == wide.end() ? 1.0 : it->second;
}

// The function row groups its keys in fours with gaps between the groups.
qreal functionRowOffset(int column) {
    // Returns the left edge in units from the main block. Column 0 ends at 1.0 and column 1 starts
    // at 2.0; column 4 ends at 6.0 and column 5 starts at 6.5; column 8 ends at 10.5 and column 9
    // starts at 11.0. Column 12 then ends at 15.0, flush with the rows below.
    if (column == 0)
        return 0.0;
    if (column <= 4)
        return 1.0 + column;
    if (column <= 8)
        return 1.5 + column;
    return 2.0 + column;
}

// Turns the table's legend into the text shown on the key. Only the four exact words, in this
// spelling, become arrow glyphs; any other legend passes through unchanged.
QString displayLegend(std::string_view legend) {
    const QString text = QString::fromUtf8(legend.data(), static_cast<qsizetype>(legend.size()));
    static const std::map<QString, QString> arrows{
        {QStringLiteral("Up"), QStringLiteral("\u2191")},
        {QStringLiteral("Down"), QStringLiteral("\u2193")},
        {QStringLiteral("Left"), QStringLiteral("\u2190")},
        {QStringLiteral("Right"), QStringLiteral("\u2192")}};
    const auto it = arrows.find(text);
    return it == arrows.end() ? text : it->second;
}

struct KeySpot {
    int row;
    int column;
    QString legend;
    QString layoutName;
    int slot;
};

// The keys whose place depends on the shape: left Shift, the extra key beside
// it, the key above (ANSI) or left of (ISO) Enter, and Enter.
constexpr int kLeftShiftSlot = 0x02A;
constexpr int kExtraIsoSlot = 0x056;
constexpr int kBackslashSlot = 0x02B;
constexpr int kEnterSlot = 0x01C;

QRect unitRect(qreal xUnits, qreal yUnits, qreal wUnits, qreal hUnits) {
    // Round the edges, not the sizes, so neighbours never overlap.
    const int left = qRound(kKeyLeft + xUnits * kUnit), top = qRound(kKeyTop + yUnits * kUnit);
    const int right = qRound(kKeyLeft + (xUnits + wUnits) * kUnit);
    const int bottom = qRound(kKeyTop + (yUnits + hUnits) * kUnit);
    return QRect(left, top, right - left, bottom - top);
}

// Rectangles of the keyboard keys in one shape, from the key position table.
std::vector<Control> keyboardControls(bool iso) {
    std::vector<KeySpot> spots;
    for (const KeyPosition& key : model::keyPositionTable()) {
        KeySpot spot{key.row, key.column, displayLegend(key.legend),
                     QString::fromStdString(model::keyLayoutName(key.slot)), key.slot};
        if (iso && key.slot == kBackslashSlot) { // moves down, left of the tall Enter
            spot.row = 3;
            spot.column = 12;
        }
        spots.push_back(spot);
    }
    const auto extras = model::extraKeyTable();
    const model::ExtraKey& fn = extras.front(); // Fn sits in the bottom row at its lighting cell
    spots.push_back(
        {fn.position / model::kGridColumns, fn.position % model::kGridColumns,
         displayLegend(fn.legend),
         QString::fromUtf8(fn.layoutName.data(), static_cast<qsizetype>(fn.layoutName.size())),
         -1});
    std::sort(spots.begin(), spots.end(), [](const KeySpot& a, const KeySpot& b) {
        return a.row != b.row ? a.row < b.row : a.column < b.column;
    });

    std::vector<Control> controls;
    auto add = [&](const KeySpot& spot, qreal xUnits, qreal yUnits, qreal wUnits, qreal hUnits) {
        controls.push_back(
            {spot.layoutName, unitRect(xUnits, yUnits, wUnits, hUnits), Kind::Key, spot.legend});
    };
    std::map<int, qreal> cursor; // main block cursor per row, in units
    for (const KeySpot& spot : spots) {
        const qreal top = rowTop(spot.row);
        if (spot.column >= kFirstPadColumn) {
            qreal x = kPadBlock + (spot.column - kFirstPadColumn);
            qreal w = 1.0, h = 1.0;
            if (spot.row == 5 && spot.column == kFirstPadColumn + 1) { // 0 spans two columns
                x -= 1.0;
                w = 2.0;
            }
            if (spot.column == kFirstPadColumn + 3 && (spot.row == 2 || spot.row == 4))
                h = 2.0 + 0.0; // + and Enter span two rows
            add(spot, x, top, w, h);
        } else if (spot.column >= kFirstNavColumn) {
            add(spot, kNavBlock + (spot.column - kFirstNavColumn), top, 1.0, 1.0);
        } else if (spot.row == 0) {
            add(spot, kMainBlock + functionRowOffset(spot.column), top, 1.0, 1.0);
        } else if (iso && spot.slot == kEnterSlot) {
            // The wide part ends row 2, the narrow part row 3.
            const qreal upperLeft = cursor[2], lowerLeft = cursor[3];
            Control enter{spot.layoutName,
                          unitRect(kMainBlock + upperLeft, rowTop(2), 15.0 - upperLeft, 2.0),
                          Kind::IsoEnter, spot.legend};
            enter.part = unitRect(kMainBlock + lowerLeft, rowTop(3), 15.0 - lowerLeft, 1.0);
            controls.push_back(enter);
            cursor[3] = 15.0;
        } else if (!iso && spot.slot == kExtraIsoSlot) {
            // No such key on ANSI boards: a place for the button, not drawn.
            controls.push_back({spot.layoutName, unitRect(kMainBlock + 1.25, top, 1.0, 1.0),
                                Kind::Plain, spot.legend});
        } else {
            const qreal w = mainBlockWidth(spot.row, spot.column, iso);
            add(spot, kMainBlock + cursor[spot.row], top, w, 1.0);
            cursor[spot.row] += w;
        }
    }
    // G1-G5 down the left edge, G6-G9 above the numeric pad.
    for (std::size_t i = 1; i < extras.size(); ++i) {
        const model::ExtraKey& g = extras[i];
        const KeySpot spot{
            0, 0, displayLegend(g.legend),
            QString::fromUtf8(g.layoutName.data(), static_cast<qsizetype>(g.layoutName.size())),
            g.slot};
        const int n = static_cast<int>(i) - 1;
        if (n < 5)
            add(spot, 0.0, rowTop(n + 1), 1.0, 1.0);
        else
            add(spot, kPadBlock + (n - 5), rowTop(0), 1.0, 1.0);
    }
    return controls;
}

bool shapeDependent(const Control& c) {
    for (int slot : {kLeftShiftSlot, kExtraIsoSlot, kBackslashSlot, kEnterSlot})
        if (c.name == QString::fromStdString(model::keyLayoutName(slot)))
            return true;
    return false;
}

// Painted from back to front: each shape covers part of the one before, so the order of the calls
// matters. Saving and restoring the painter keeps pens, brushes and fonts from leaking into the
// next part of the picture.
void drawKeyboardCase(QPainter& p) {
    p.save();
    // Shadow, body, bevel.
    p.setPen(Qt::NoPen);
    // Drawn six pixels lower than the body, which then hides all but the lower edge of it.
    p.setBrush(QColor(0, 0, 0, 110));
    p.drawRoundedRect(kCase.translated(0, 6), 18, 18);
    QLinearGradient body(kCase.topLeft(), kCase.bottomLeft());
    body.setColorAt(0, QColor(33, 37, 45));
    body.setColorAt(1, QColor(20, 23, 28));
    p.setPen(QPen(QColor(58, 64, 78), 1));
    p.setBrush(body);
    p.drawRoundedRect(kCase, 18, 18);
    // The inset is 26 at the top against 12 elsewhere. That leaves a strip from 276 to 302 for the
    // brand, the lock indicators and the D and F buttons, which mainSkin() places between 280 and
    // 300.
    const QRectF plate = kCase.adjusted(12, 26, -12, -12);
    p.setPen(QPen(QColor(8, 9, 12), 1));
    p.setBrush(QColor(12, 14, 18));
    p.drawRoundedRect(plate, 10, 10);
    // Underglow along the bottom edge: the keyboard's own RGB.
    QLinearGradient glow(kCase.left() + 40, 0, kCase.right() - 40, 0);
    const QColor hues[] = {QColor(255, 60, 90), QColor(255, 150, 0), QColor(40, 220, 120),
                           QColor(0, 170, 255), QColor(150, 80, 255)};
    // Spreads the five hues evenly at 0, 0.25, 0.5, 0.75 and 1.
    for (int i = 0; i < 5; ++i)
        glow.setColorAt(i / 4.0, hues[i]);
    p.setPen(QPen(QBrush(glow), 2.0));
    // The pen is 2 pixels wide, so a centre 1.5 above the bottom edge keeps the whole line inside
    // the case.
    p.drawLine(QPointF(kCase.left() + 40, kCase.bottom() - 1.5),
               QPointF(kCase.right() - 40, kCase.bottom() - 1.5));
    // Brand on the case.
    p.setFont(uiFont(12, true));
    p.setPen(QColor(150, 158, 172));
    // A text point is the left end of the baseline, so this text stands above y 295, inside the
    // strip over the plate.
    p.drawText(QPointF(kCase.left() + 22, kCase.top() + 19), QStringLiteral("QV71T"));
    p.setFont(uiFont(10));
    p.setPen(QColor(98, 106, 120));
    p.drawText(QPointF(kCase.left() + 74, kCase.top() + 19), QStringLiteral("RurarIZE"));
    p.restore();
}

void drawHeader(QPainter& p) {
    p.save();
    // Logo mark: a stylised keycap.
    const QRectF mark(24, 18, 30, 30);
    QLinearGradient g(mark.topLeft(), mark.bottomRight());
    g.setColorAt(0, QColor(255, 150, 20));
    g.setColorAt(1, QColor(235, 90, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(mark, 7, 7);
    p.setBrush(QColor(20, 22, 28));
    // The inset is larger at the bottom than at the top, which moves the key's face upwards and
    // leaves a visible front edge.
    p.drawRoundedRect(mark.adjusted(7, 6, -7, -10), 3, 3);
    p.setFont(uiFont(20, true));
    p.setPen(QColor(240, 242, 246));
    p.drawText(QPointF(66, 36), QStringLiteral("QV71T"));
    p.setFont(uiFont(20));
    p.setPen(colours::accent);
    // The start is a fixed x, not measured from the first word, so a change of that text or its
    // font size means moving this one too.
    p.drawText(QPointF(146, 36), QStringLiteral("RurarIZE"));
    // Separator under the header.
    p.setPen(QPen(colours::line, 1));
    // The half pixel puts the centre of a one-pixel pen in the middle of a pixel row, so the line
    // stays sharp at scale 1. The other separators do the same.
    p.drawLine(QPointF(20, 66.5), QPointF(kMainWidth - 20, 66.5));
    p.restore();
}

// Draws the frame of the four lighting sections. The marks stand 10 pixels left of the
// CONTROL_HEAD_ labels in mainSkin(), at 40 for the label at 50 and at 320 for the one at 330, so
// each pair must move together.
void drawLightingPanel(QPainter& p) {
    const QRectF card(24, 76, 1192, 188);
    drawCard(p, card, 12);
    p.save();
    p.setPen(QPen(colours::line, 1));
    for (qreal x : {304.5, 604.5, 904.5})
        p.drawLine(QPointF(x, card.top() + 14), QPointF(x, card.bottom() - 14));
    p.restore();
    for (qreal x : {40.0, 320.0, 620.0, 920.0})
        drawHeadingMark(p, {x, 86});
}

// The line lies between the end of the case at 616 and the first control of the bar at 642.
void drawBottomBar(QPainter& p) {
    p.save();
    p.setPen(QPen(colours::line, 1));
    p.drawLine(QPointF(20, 632.5), QPointF(kMainWidth - 20, 632.5));
    p.restore();
}

QRect R(int x, int y, int w, int h) {
    return QRect(x, y, w, h);
}

} // namespace

DialogSkin mainSkinPicturedIso() {
    DialogSkin skin = mainSkin();
    std::erase_if(skin.controls, [](const Control& c) {
        return c.section == kIsoSection ||
               (c.section == QLatin1String("BUTTONINFO") &&
                (c.kind == Kind::Key || c.kind == Kind::Plain) && shapeDependent(c));
    });
    for (Control& key : keyboardControls(true))
        if (shapeDependent(key))
            skin.controls.push_back(std::move(key));
    return skin;
}

DialogSkin mainSkin() {
    DialogSkin skin;
    skin.size = QSize(kMainWidth, kMainHeight);
    skin.screen = {
        {QStringLiteral("Main"), QStringLiteral("main_normal.jpg")},
        {QStringLiteral("Mask"), QStringLiteral("main_mask.bmp")},
        {QStringLiteral("Link"), QStringLiteral("https://www.example.com/qv71t-keyboard")},
        // The font the program prints the key legends in.
        {QStringLiteral("KeyFont"), ui::kDefaultKeyFont}};

    std::vector<Control>& c = skin.controls;
    // Header: profiles and window buttons.
    c.push_back({QStringLiteral("FUNC_PROFILE1"), R(470, 17, 112, 34), Kind::Toggle});
    c.push_back({QStringLiteral("FUNC_PROFILE2"), R(590, 17, 112, 34), Kind::Toggle});
    c.push_back({QStringLiteral("FUNC_PROFILE3"), R(710, 17, 112, 34), Kind::Toggle});
    c.push_back(
        {QStringLiteral("CONTROL_MENU"), R(1080, 18, 32, 32), Kind::Icon, QStringLiteral("menu")});
    c.push_back(
        {QStringLiteral("CONTROL_HELP"), R(1116, 18, 32, 32), Kind::Icon, QStringLiteral("help")});
    c.push_back({QStringLiteral("CONTROL_MINIMIZE"), R(1152, 18, 32, 32), Kind::Icon,
                 QStringLiteral("minimize")});
    c.push_back({QStringLiteral("CONTROL_CLOSE"), R(1188, 18, 32, 32), Kind::IconDanger,
                 QStringLiteral("close")});

    // The window's subtitle and the headings of the lighting panel's four
    // sections: labels whose words come from the language texts.
    c.push_back({QStringLiteral("CONTROL_SUBTITLE"), R(66, 40, 380, 18)});
    c.push_back({QStringLiteral("CONTROL_HEAD_LIGHTING"), R(50, 84, 240, 18)});
    c.push_back({QStringLiteral("CONTROL_HEAD_EFFECT"), R(330, 84, 260, 18)});
    c.push_back({QStringLiteral("CONTROL_HEAD_COLOUR"), R(630, 84, 260, 18)});
    c.push_back({QStringLiteral("CONTROL_HEAD_USER"), R(930, 84, 270, 18)});

    // Lighting panel, section "Lighting".
    // The lighting panel's lists and RGB fields draw their own frames and hide
    // with their effect, so the picture has no well under them.
    c.push_back({QStringLiteral("CONTROL_DengStaPic"), R(40, 112, 52, 26)});
    c.push_back({QStringLiteral("CONTROL_DengStatic"), R(102, 114, 190, 22)});
    c.push_back({QStringLiteral("CONTROL_XGcombox"), R(40, 150, 250, 30), Kind::Plain});
    c.push_back({QStringLiteral("CONTROL_Working"), R(40, 192, 250, 60)});
    // Section "Effect": brightness, speed, direction (three places by mode).
    c.push_back({QStringLiteral("CONTROL_LightStatic"), R(320, 108, 250, 20)});
    c.push_back({QStringLiteral("CONTROL_LightSlider"), R(320, 130, 250, 24)});
    c.push_back({QStringLiteral("CONTROL_SpeedStatic"), R(320, 164, 250, 20)});
    c.push_back({QStringLiteral("CONTROL_SpeedSlider"), R(320, 186, 250, 24)});
    c.push_back({QStringLiteral("CONTROL_BLFXStatic"), R(320, 168, 120, 22)});
    c.push_back({QStringLiteral("CONTROL_BLFXLStaPic"), R(450, 164, 44, 30)});
    c.push_back({QStringLiteral("CONTROL_BLFXRStaPic"), R(500, 164, 44, 30)});
    for (const char* suffix : {"2", "3"}) {
        const QString s = QString::fromLatin1(suffix);
        c.push_back({QStringLiteral("CONTROL_BLFXStatic") + s, R(320, 224, 120, 22)});
        c.push_back({QStringLiteral("CONTROL_BLFXLStaPic") + s, R(450, 220, 44, 30)});
        c.push_back({QStringLiteral("CONTROL_BLFXRStaPic") + s, R(500, 220, 44, 30)});
    }
    // Section "Colour": groups A and B share their places (never shown together),
    // as do the four-colour choice and the always-hidden groups.
    c.push_back({QStringLiteral("CONTROL_FYYSStatic"), R(620, 110, 110, 22)});
    c.push_back({QStringLiteral("CONTROL_FYYSButton"), R(740, 106, 64, 28)});
    c.push_back({QStringLiteral("CONTROL_FYSJSStaPic"), R(620, 146, 44, 24)});
    c.push_back({QStringLiteral("CONTROL_FYSJSStatic"), R(672, 147, 220, 22)});
    c.push_back({QStringLiteral("CONTROL_HXysStatic"), R(620, 110, 110, 22)});
    c.push_back({QStringLiteral("CONTROL_HXysButton"), R(740, 106, 64, 28)});
    c.push_back({QStringLiteral("CONTROL_HXsjsStaPic"), R(620, 146, 44, 24)});
    c.push_back({QStringLiteral("CONTROL_HXsjsStatic"), R(672, 147, 220, 22)});
    c.push_back({QStringLiteral("CONTROL_HONGPIC"), R(620, 108, 34, 34)});
    c.push_back({QStringLiteral("CONTROL_HUANGPIC"), R(662, 108, 34, 34)});
    c.push_back({QStringLiteral("CONTROL_LVPIC"), R(704, 108, 34, 34)});
    c.push_back({QStringLiteral("CONTROL_LANPIC"), R(746, 108, 34, 34)});
    c.push_back({QStringLiteral("CONTROL_RGBStatic"), R(620, 186, 80, 20)});
    c.push_back({QStringLiteral("COLOR_R"), R(620, 210, 60, 26), Kind::Plain});
    c.push_back({QStringLiteral("COLOR_G"), R(688, 210, 60, 26), Kind::Plain});
    c.push_back({QStringLiteral("COLOR_B"), R(756, 210, 60, 26), Kind::Plain});
    c.push_back({QStringLiteral("CONTROL_JTysStatic"), R(620, 110, 110, 22)});
    c.push_back({QStringLiteral("CONTROL_JTysButton"), R(740, 106, 64, 28)});
    c.push_back({QStringLiteral("CONTROL_FYCFStatic"), R(620, 146, 110, 22)});
    c.push_back({QStringLiteral("CONTROL_FYdjcfStatic"), R(672, 147, 90, 22)});
    c.push_back({QStringLiteral("CONTROL_FYggcfStatc"), R(790, 147, 90, 22)});
    c.push_back({QStringLiteral("CONTROL_FYdjcfStaPic"), R(740, 146, 24, 24)});
    c.push_back({QStringLiteral("CONTROL_FYggcfStaPic"), R(858, 146, 24, 24)});
    c.push_back({QStringLiteral("CONTROL_TSysStatic"), R(620, 110, 110, 22)});
    c.push_back({QStringLiteral("CONTROL_TSysButton"), R(740, 106, 64, 28)});
    c.push_back({QStringLiteral("CONTROL_TSsjsStatic"), R(672, 147, 220, 22)});
    c.push_back({QStringLiteral("CONTROL_TSsjsStaPic"), R(620, 146, 44, 24)});
    c.push_back({QStringLiteral("CONTROL_CDysStatic"), R(620, 110, 110, 22)});
    c.push_back({QStringLiteral("CONTROL_CDysButton"), R(740, 106, 64, 28)});
    c.push_back({QStringLiteral("CONTROL_CDsjsStatic"), R(672, 147, 220, 22)});
    c.push_back({QStringLiteral("CONTROL_CDsjsStaPic"), R(620, 146, 44, 24)});
    for (int i = 1; i <= 8; ++i)
        c.push_back({QStringLiteral("CONTROL_Color%1").arg(i), R(620 + (i - 1) * 32, 242, 24, 16)});
    // Section "User scheme".
    c.push_back({QStringLiteral("CONTROL_USERysStatic"), R(920, 110, 120, 22)});
    c.push_back({QStringLiteral("CONTROL_USERysButton"), R(1050, 106, 64, 28)});
    c.push_back({QStringLiteral("CONTROL_USERjsStatic"), R(920, 146, 120, 22)});
    c.push_back({QStringLiteral("CONTROL_USERjsButton"), R(1050, 142, 64, 28)});
    c.push_back({QStringLiteral("CONTROL_USERgjStatic"), R(920, 182, 120, 22)});
    c.push_back({QStringLiteral("CONTROL_USERgjStaPic1"), R(1050, 178, 40, 30)});
    c.push_back({QStringLiteral("CONTROL_USERgjStaPic2"), R(1096, 178, 40, 30)});
    c.push_back({QStringLiteral("CONTROL_umCombo"), R(920, 220, 280, 30), Kind::Plain});

    // Keyboard, in the ANSI shape; the places of the keys that the ISO shape
    // moves follow in their own section, with the area of the ISO pictures.
    for (Control& key : keyboardControls(false))
        c.push_back(std::move(key));
    QRect isoArea;
    for (const Control& key : keyboardControls(true)) {
        if (!shapeDependent(key))
            continue;
        Control place{key.name, key.rect, Kind::Plain, key.label, kIsoSection};
        c.push_back(place);
        isoArea |= key.rect;
    }
    c.push_back({kIsoAreaName, isoArea.adjusted(-2, -2, 2, 2), Kind::Plain, {}, kIsoSection});
    // Where Enter's narrow lower part begins in the ISO shape.
    for (const Control& key : keyboardControls(true))
        if (key.kind == Kind::IsoEnter)
            c.push_back({kIsoEnterLowerName, key.part, Kind::Plain, {}, kIsoSection});
    c.push_back({QStringLiteral("LOCK_CAPS"), R(990, 282, 44, 16), Kind::Indicator,
                 QStringLiteral("CAPS")});
    c.push_back(
        {QStringLiteral("LOCK_NUM"), R(1036, 282, 44, 16), Kind::Indicator, QStringLiteral("NUM")});
    c.push_back({QStringLiteral("LOCK_SCROLL"), R(1082, 282, 44, 16), Kind::Indicator,
                 QStringLiteral("SCRL")});
    c.push_back(
        {QStringLiteral("LOCK_AB"), R(1128, 282, 44, 16), Kind::Indicator, QStringLiteral("A/B")});
    // D1-D6 on the case's top edge; F1-F4 take the first four of their places
    // (the "Flip" setting shows one set). The program draws their captions.
    for (int i = 0; i < 6; ++i) {
        c.push_back(
            {QStringLiteral("FUNC_D%1").arg(i + 1), R(560 + i * 46, 280, 42, 20), Kind::Push});
        if (i < 4)
            c.push_back(
                {QStringLiteral("FUNC_F%1").arg(i + 1), R(560 + i * 46, 280, 42, 20), Kind::Push});
    }

    // Bottom bar.
    c.push_back({QStringLiteral("CONTROL_UsbStatic"), R(40, 642, 260, 20)});
    c.push_back({QStringLiteral("FUNC_REPORT1"), R(40, 666, 62, 32), Kind::Toggle,
                 QStringLiteral("125 Hz")});
    c.push_back({QStringLiteral("FUNC_REPORT2"), R(108, 666, 62, 32), Kind::Toggle,
                 QStringLiteral("250 Hz")});
    c.push_back({QStringLiteral("FUNC_REPORT3"), R(176, 666, 62, 32), Kind::Toggle,
                 QStringLiteral("500 Hz")});
    c.push_back({QStringLiteral("FUNC_REPORT4"), R(244, 666, 66, 32), Kind::Toggle,
                 QStringLiteral("1000 Hz")});
    c.push_back({QStringLiteral("FUNC_SWITCH"), R(340, 666, 160, 32), Kind::Push});
    c.push_back({QStringLiteral("FUNC_DEFAULT"), R(508, 666, 110, 32), Kind::Push});
    c.push_back({QStringLiteral("FUNC_PROFILES"), R(626, 666, 130, 32), Kind::Push});
    c.push_back({QStringLiteral("FUNC_MACRO"), R(764, 666, 120, 32), Kind::Push});
    c.push_back({QStringLiteral("CONTROL2_APPLY"), R(904, 666, 96, 32), Kind::Push});
    c.push_back({QStringLiteral("CONTROL_OK"), R(1008, 666, 96, 32), Kind::Push});
    c.push_back({QStringLiteral("CONTROL_CANCEL"), R(1112, 666, 96, 32), Kind::Push});
    c.push_back({QStringLiteral("CONTROL_JDTStatic"), R(904, 706, 96, 10)});
    c.push_back({QStringLiteral("MOLVEN_LINK"), R(40, 724, 260, 26), Kind::Push});
    c.push_back({QStringLiteral("CONTROL_Network"), R(312, 721, 32, 32)});
    c.push_back({QStringLiteral("CONTROL_Facebook"), R(352, 721, 32, 32), Kind::Icon,
                 QStringLiteral("share")});
    c.push_back({QStringLiteral("CONTROL_twitter"), R(392, 721, 32, 32), Kind::Icon,
                 QStringLiteral("chat")});
    c.push_back(
        {QStringLiteral("FLIP_0"), R(470, 724, 64, 26), Kind::Toggle, QStringLiteral("F / D")});
    c.push_back(
        {QStringLiteral("FLIP_1"), R(540, 724, 28, 26), Kind::Icon, QStringLiteral("left")});
    c.push_back(
        {QStringLiteral("FLIP_2"), R(572, 724, 28, 26), Kind::Icon, QStringLiteral("right")});
    c.push_back({QStringLiteral("LEFT_ARROW"), R(608, 727, 20, 20)});
    c.push_back({QStringLiteral("RIGHT_ARROW"), R(632, 727, 20, 20)});
    c.push_back({QStringLiteral("MOLVEN_VER"), R(1040, 728, 168, 20)});
    // Notices of the main window (configuration not loaded, Apply failed): two
    // lines, to the window's right margin, over the version field, which is blank.
    c.push_back({QStringLiteral("CONTROL_NOTICE"), R(660, 716, 548, 42)});
    // Where the arrow pictures are cut from "Arrow.jpg", per "Flip" state.
    int x = 700;
    for (int n = 1; n <= 2; ++n)
        for (const char* name :
             {"UP_ARROW_LEFT", "DOWN_ARROW_LEFT", "UP_ARROW_RIGHT", "DOWN_ARROW_RIGHT"}) {
            c.push_back({QString::fromLatin1(name) + QString::number(n), R(x, 727, 20, 20),
                         Kind::Plain, QString(), QStringLiteral("BUTTONINFO2")});
            x += 24;
        }

    skin.face = [](QPainter& p) {
        drawHeader(p);
        drawLightingPanel(p);
        drawKeyboardCase(p);
        drawBottomBar(p);
    };
    return skin;
}

// Paints the glyphs over the rendered skin picture and returns the result. The skin must hold the
// "BUTTONINFO2" entries that mainSkin() adds; without them the picture comes back with no arrows.
QImage mainArrowPicture(const DialogSkin& skin, int scale) {
    QImage image = renderPicture(skin, {}, scale);
    QPainter p(&image);
    // Control rectangles stay in unscaled skin pixels. With scale 2, an entry at x 700 is painted
    // from pixel 1400.
    p.scale(scale, scale);
    p.setRenderHint(QPainter::Antialiasing);
    for (const Control& c : skin.controls) {
        if (c.section != QLatin1String("BUTTONINFO2"))
            continue;
        const bool up = c.name.startsWith(QLatin1String("UP_"));
        // Searches within the name because the names end in the state number, as in
        // "UP_ARROW_LEFT1".
        const bool left = c.name.contains(QLatin1String("LEFT"));
        // The button's face is cut one pixel up and left of the entry.
        const QRectF cell = QRectF(c.rect).translated(-1, -1).adjusted(4, 4, -4, -4);
        // The entry at 700, 727 gives a cell at 699, 726, and the inset of 4 leaves a glyph of 12
        // by 12 pixels at 703, 730. Left arrows use the accent colour and right ones the selected
        // colour.
        drawIcon(p, cell, up ? QStringLiteral("up") : QStringLiteral("down"),
                 left ? colours::accent : colours::selected);
    }
    return image;
}

} // namespace qv71t::skingen
