#include "app_icon.h"

#include "skin_style.h"

#include <QDir>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace qv71t::skingen {

const std::vector<int>& appIconSizes() {
    static const std::vector<int> sizes{16, 22, 24, 32, 48, 64, 128, 256};
    return sizes;
}

QImage drawAppIcon(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    // Small sizes get a thicker edge and no inner detail, or they turn to mush.
    const bool tiny = size < 32;
    const qreal margin = s * 0.06;
    const QRectF body(margin, margin + s * 0.04, s - 2 * margin, s - 2 * margin - s * 0.04);
    const qreal radius = s * 0.18;

    // Body: the keyboard's dark shell.
    QLinearGradient shell(body.topLeft(), body.bottomLeft());
    shell.setColorAt(0, colours::card.lighter(125));
    shell.setColorAt(1, colours::windowBase);
    p.setPen(QPen(colours::windowEdge.lighter(140), tiny ? 1.0 : s / 64.0));
    p.setBrush(shell);
    p.drawRoundedRect(body, radius, radius);

    // Light band along the bottom, as the keyboard's RGB strip.
    const QRectF band(body.left() + s * 0.1, body.bottom() - s * 0.2, body.width() - s * 0.2,
                      s * 0.09);
    QLinearGradient glow(band.topLeft(), band.topRight());
    glow.setColorAt(0, colours::accent);
    glow.setColorAt(0.5, colours::marked);
    glow.setColorAt(1, colours::selected);
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawRoundedRect(band, band.height() / 2, band.height() / 2);

    // Keycaps: three rows, the middle one with a lit key.
    const int columns = tiny ? 3 : 4;
    const int rows = tiny ? 2 : 3;
    const QRectF keys(body.left() + s * 0.12, body.top() + s * 0.12, body.width() - s * 0.24,
                      s * (tiny ? 0.36 : 0.46));
    const qreal gap = s * (tiny ? 0.06 : 0.04);
    const qreal keyW = (keys.width() - gap * (columns - 1)) / columns;
    const qreal keyH = (keys.height() - gap * (rows - 1)) / rows;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const QRectF key(keys.left() + c * (keyW + gap), keys.top() + r * (keyH + gap), keyW,
                             keyH);
            const bool lit = r == rows / 2 && c == columns / 2;
            p.setBrush(lit ? colours::accent : colours::text.darker(tiny ? 115 : 135));
            p.drawRoundedRect(key, keyW * 0.18, keyW * 0.18);
        }
    }
    p.end();
    return image;
}

bool writeAppIcons(const QString& folder, QString* error) {
    for (int size : appIconSizes()) {
        const QString dir = QStringLiteral("%1/hicolor/%2x%2/apps").arg(folder).arg(size);
        if (!QDir().mkpath(dir)) {
            *error = QStringLiteral("cannot create %1").arg(dir);
            return false;
        }
        const QString file = dir + QStringLiteral("/qv71t-keyboard.png");
        if (!drawAppIcon(size).save(file, "PNG")) {
            *error = QStringLiteral("cannot write %1").arg(file);
            return false;
        }
    }
    return true;
}

} // namespace qv71t::skingen
