// The tray icons: the keyboard's state at a glance. 128: no keyboard (grey),
// 141: connected (the accent colour), 142: the keyboard reported an event that
// is still in force (accent with a blue dot).
#include "skin_files.h"
#include "skin_style.h"

#include <QLinearGradient>
#include <QPainter>

namespace qv71t::skingen {

namespace {

constexpr int kTraySize = 64;

QImage trayIcon(const QColor& top, const QColor& bottom, bool dot) {
    QImage image(kTraySize, kTraySize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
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
    files.pictures[QStringLiteral("icon128.png")] =
        trayIcon(QColor(150, 156, 168), QColor(96, 102, 114), false);
    files.pictures[QStringLiteral("icon141.png")] =
        trayIcon(QColor(255, 150, 20), QColor(235, 90, 0), false);
    files.pictures[QStringLiteral("icon142.png")] =
        trayIcon(QColor(255, 150, 20), QColor(235, 90, 0), true);
}

} // namespace qv71t::skingen
