// The tray icons: the keyboard's state at a glance. 128: no keyboard (grey),
// 141: connected (the accent colour), 142: the keyboard reported an event that
// is still in force (accent with a blue dot). Each is drawn at the panel sizes
// too ("icon141-16.png" ... "icon141-48.png") and at twice those sizes for
// scaled screens ("icon141-16@2x.png"), each drawn for its size, not scaled.
#include "skin_files.h"
#include "skin_style.h"

#include <QLinearGradient>
#include <QPainter>

namespace qv71t::skingen {

namespace {

constexpr int kTraySize = 64; // the drawing's own units
constexpr int kPanelSizes[] = {16, 22, 24, 32, 48};

QImage trayIcon(const QColor& top, const QColor& bottom, bool dot, int size = kTraySize) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal factor = static_cast<qreal>(size) / kTraySize;
    p.scale(factor, factor);
    // A keycap seen from above: rounded body, lighter top face.
    const QRectF body(4, 6, 56, 54);
    QLinearGradient g(body.topLeft(), body.bottomLeft());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.setPen(QPen(QColor(10, 11, 14), 2));
    p.setBrush(g);
    p.drawRoundedRect(body, 12, 12);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(20, 22, 28));
    p.drawRoundedRect(QRectF(14, 14, 36, 30), 6, 6);
    // Three key rows on the cap's face.
    p.setBrush(top.lighter(120));
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4 - (row == 2 ? 2 : 0); ++column)
            p.drawRoundedRect(
                QRectF(18 + column * 7.5 + (row == 2 ? 7.5 : 0), 18 + row * 8.5, 5.5, 5.5), 1.5,
                1.5);
    if (dot) {
        p.setPen(QPen(QColor(10, 11, 14), 2));
        p.setBrush(QColor(0, 170, 255));
        p.drawEllipse(QRectF(40, 2, 22, 22));
    }
    return image;
}

} // namespace

void addTrayIcons(SkinFiles& files) {
    struct Icon {
        int id;
        QColor top, bottom;
        bool dot;
    };
    const Icon icons[] = {{128, QColor(150, 156, 168), QColor(96, 102, 114), false},
                          {141, QColor(255, 150, 20), QColor(235, 90, 0), false},
                          {142, QColor(255, 150, 20), QColor(235, 90, 0), true}};
    for (const Icon& icon : icons) {
        const QString name = QStringLiteral("icon%1").arg(icon.id);
        files.pictures[name + QStringLiteral(".png")] = trayIcon(icon.top, icon.bottom, icon.dot);
        for (int size : kPanelSizes) {
            const QString sized = name + QStringLiteral("-%1").arg(size);
            files.pictures[sized + QStringLiteral(".png")] =
                trayIcon(icon.top, icon.bottom, icon.dot, size);
            files.pictures[sized + QStringLiteral("@2x.png")] =
                trayIcon(icon.top, icon.bottom, icon.dot, 2 * size);
        }
    }
}

} // namespace qv71t::skingen
