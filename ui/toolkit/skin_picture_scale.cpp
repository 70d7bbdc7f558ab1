/*
 * Chooses between a picture and its double-size sibling file. loadPictureForRatio decodes the 1x
 * file first, because its size is what sharpPictureForRatio checks the sibling against before
 * scaling and marking it.
 */
#include "ui/toolkit/skin_picture_scale.h"

#include "ui/toolkit/skin_picture.h"

#include <QFileInfo>
#include <cmath>

namespace qv71t::ui {

QString doubleSizePicturePath(const QString& path) {
    const QFileInfo info(path);
    const QString suffix = info.suffix();
    const QString name = suffix.isEmpty()
                             ? info.fileName() + QStringLiteral("@2x")
                             : info.completeBaseName() + QStringLiteral("@2x.") + suffix;
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? name : path.left(slash + 1) + name;
}

QImage loadPictureForRatio(const QString& path, qreal devicePixelRatio, QString* error) {
    QImage picture = loadPictureFile(path, error);
    // Written as a negation so that a NaN ratio also ends with the 1x picture.
    if (picture.isNull() || !(devicePixelRatio > 1.0)) {
        return picture;
    }
    const QString doublePath = doubleSizePicturePath(path);
    if (!QFileInfo::exists(doublePath)) {
        return picture;
    }
    // No error pointer is passed here: a failing @2x file falls back to the 1x picture and is not
    // reported to the caller.
    QImage sharp =
        sharpPictureForRatio(loadPictureFile(doublePath), picture.size(), devicePixelRatio);
    // A stray or damaged @2x picture must not change the layout.
    return sharp.isNull() ? picture : sharp;
}

QImage sharpPictureForRatio(QImage sharp, QSize singleSize, qreal devicePixelRatio) {
    if (sharp.isNull() || sharp.size() != singleSize * 2 || !(devicePixelRatio > 1.0)) {
        return {};
    }
    if (devicePixelRatio >= 2.0) {
        sharp.setDevicePixelRatio(2.0);
        return sharp;
    }
    // Rounded to whole device pixels: a 101x50 picture at ratio 1.5 becomes 152x75.
    const QSize devicePixels(static_cast<int>(std::lround(singleSize.width() * devicePixelRatio)),
                             static_cast<int>(std::lround(singleSize.height() * devicePixelRatio)));
    QImage scaled = sharp.scaled(devicePixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    scaled.setDevicePixelRatio(devicePixelRatio);
    return scaled;
}

} // namespace qv71t::ui
