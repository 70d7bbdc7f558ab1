/*
 * Loads skin pictures from disk under limits on file size and dimensions, and derives window
 * regions, canvases and cut-out parts from them. Both loading paths first read the bounded bytes
 * and then check the header, so an oversized picture is refused before its pixels are decoded.
 * loadPictureFile decodes at once, while EncodedPicture keeps the compressed bytes and decodes at
 * each decode() call, preferring a double-size variant on high-density screens. Failures come back
 * as null images, false or an unset flag, with a message where the caller supplied a string.
 */
#include "ui/toolkit/skin_picture.h"

#include "platform/file_read.h"
#include "ui/toolkit/skin_picture_scale.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <algorithm>
#include <optional>

namespace qv71t::ui {
namespace {

// The file's bytes, when it is a regular file within the byte bound.
std::optional<QByteArray> readPictureBytes(const QString& path, QString* error) {
    const platform::FileBytes file = platform::readFileBytes(
        std::filesystem::path(QFile::encodeName(path).toStdString()), kMaxPictureFileBytes);
    if (!file.ok()) {
        if (error)
            *error =
                QStringLiteral("cannot read picture: %1").arg(QString::fromStdString(file.error));
        return std::nullopt;
    }
    // This constructor copies the data, so the result does not depend on the local file buffer.
    return QByteArray(reinterpret_cast<const char*>(file.bytes.data()),
                      static_cast<qsizetype>(file.bytes.size()));
}

// True when `bytes` hold a picture that can be decoded and whose size, read
// from its header, lies within the bounds.
bool decodablePicture(QByteArray& bytes, const QString& path, QString* error) {
    // The buffer works on the caller's array without copying it, hence the non-const reference.
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer);
    // Unreadable data, or a format that cannot tell its size up front, leaves the size invalid and
    // is refused.
    const QSize size = reader.canRead() ? reader.size() : QSize();
    if (!size.isValid()) {
        if (error)
            *error = QStringLiteral("%1 is not a picture that can be decoded").arg(path);
        return false;
    }
    // The product is widened to 64 bits before multiplying: 50000 x 50000 is 2,500,000,000, which
    // does not fit in an int.
    if (size.width() > kMaxPictureSide || size.height() > kMaxPictureSide ||
        static_cast<std::int64_t>(size.width()) * size.height() > kMaxPicturePixels) {
        if (error)
            *error = QStringLiteral("%1 is a picture of %2 x %3 pixels, more than a skin picture "
                                    "may have")
                         .arg(path)
                         .arg(size.width())
                         .arg(size.height());
        return false;
    }
    return true;
}

} // namespace

QImage loadPictureFile(const QString& path, QString* error) {
    std::optional<QByteArray> bytes = readPictureBytes(path, error);
    if (!bytes || !decodablePicture(*bytes, path, error))
        return {};
    QImage image;
    // A good header does not prove good pixel data, so a file with a damaged body can still fail
    // here.
    if (!image.loadFromData(*bytes)) {
        if (error)
            *error = QStringLiteral("%1 is not a picture that can be decoded").arg(path);
        return {};
    }
    return image;
}

// Returns the area of all pixels that are not transparent. The tolerance reaches upward only: with
// transparent (250, 0, 0) and tolerance 10, red 250 to 255 and green and blue 0 to 10 count as
// transparent.
QRegion bitmapToRegion(const QImage& bitmap, const QColor& transparent, int tolerance) {
    if (bitmap.isNull())
        return {};
    // This format stores each pixel as one QRgb, which the scan line cast below relies on. The
    // picture's own alpha plays no part in the test.
    const QImage pixels = bitmap.convertToFormat(QImage::Format_RGB32);
    const int tol = std::max(0, tolerance);
    const int lowR = transparent.red(), lowG = transparent.green(), lowB = transparent.blue();
    const int highR = std::min(255, lowR + tol), highG = std::min(255, lowG + tol),
              highB = std::min(255, lowB + tol);
    auto isTransparent = [&](QRgb p) {
        const int r = qRed(p), g = qGreen(p), b = qBlue(p);
        return r >= lowR && r <= highR && g >= lowG && g <= highG && b >= lowB && b <= highB;
    };

    // Runs are added top to bottom, left to right, which keeps each union an
    // append at the end of the region's bands.
    QRegion region;
    const int width = pixels.width();
    for (int y = 0; y < pixels.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        int x = 0;
        while (x < width) {
            // Skips a transparent run, then measures the solid one after it. A row solid at x = 0,
            // 1 and 4 of 5 gives two rectangles, at 0 with width 2 and at 4 with width 1.
            while (x < width && isTransparent(line[x]))
                ++x;
            const int start = x;
            while (x < width && !isTransparent(line[x]))
                ++x;
            // After a transparent tail, start equals width and there is nothing to add.
            if (x > start)
                region += QRect(start, y, x - start, 1);
        }
    }
    return region;
}

QString joinSkinPath(const QString& dir, const QString& relativePath) {
    QString rel = relativePath;
    // Accepts both kinds of separator: "skins\red" and "a\b.png" give "skins/red/a/b.png".
    rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Adding the slash to an empty directory would turn the relative path into one from the root.
    if (dir.isEmpty())
        return rel;
    QString base = dir;
    base.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    return base + rel;
}

SkinImageContext loadImageContext(const QString& programDir, const QString& relativePath,
                                  QSize clientSize) {
    SkinImageContext context;
    // The canvas exceeds the client area by 100 pixels each way, and negative sides count as 0, so
    // a default QSize gives 100 x 100.
    const QSize canvasSize(std::max(0, clientSize.width()) + 100,
                           std::max(0, clientSize.height()) + 100);
    context.canvas = QImage(canvasSize, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory. If loading fails, the caller still gets this blank
    // canvas, with the error text set and pictureLoaded unchanged.
    context.canvas.fill(Qt::transparent);
    const QImage picture = loadPictureFile(joinSkinPath(programDir, relativePath), &context.error);
    if (picture.isNull())
        return context;
    QPainter painter(&context.canvas);
    painter.drawImage(QPoint(0, 0), picture);
    context.pictureLoaded = true;
    return context;
}

QImage cutPicture(const QImage& picture, const QRect& area) {
    if (area.isEmpty())
        return {};
    const qreal scale = picture.devicePixelRatio();
    // The area is in logical pixels. At ratio 2, an area of 20 x 10 at (10, 5) becomes a 40 x 20
    // part, taken from (20, 10) in the picture.
    QImage part((QSizeF(area.size()) * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    part.fill(Qt::transparent);
    QPainter painter(&part);
    // Device pixels onto device pixels: the part is still at ratio 1 here.
    painter.drawImage(
        QRectF(QPointF(0, 0), QSizeF(part.size())), picture,
        QRectF(area.x() * scale, area.y() * scale, area.width() * scale, area.height() * scale));
    // Painting must be finished before the image's ratio is changed and the image returned.
    painter.end();
    part.setDevicePixelRatio(scale);
    return part;
}

bool EncodedPicture::read(const QString& path, QString* error, qreal devicePixelRatio) {
    // Dropping the old bytes first means that a failed read leaves nothing of the previous picture
    // to decode.
    bytes_.clear();
    sharpBytes_.clear();
    ratio_ = 1.0;
    std::optional<QByteArray> bytes = readPictureBytes(path, error);
    if (!bytes || !decodablePicture(*bytes, path, error))
        return false;
    bytes_ = std::move(*bytes);
    QBuffer buffer(&bytes_);
    // Reads only the header; decode() uses this 1x size to judge the sharp variant.
    size_ = QImageReader(&buffer).size();
    if (devicePixelRatio > 1.0) {
        const QString sharpPath = doubleSizePicturePath(path);
        // The sharp variant is optional: if it is absent, unreadable or too large, no error is
        // reported and the ratio stays 1.
        std::optional<QByteArray> sharp =
            QFileInfo::exists(sharpPath) ? readPictureBytes(sharpPath, nullptr) : std::nullopt;
        if (sharp && decodablePicture(*sharp, sharpPath, nullptr)) {
            sharpBytes_ = std::move(*sharp);
            ratio_ = devicePixelRatio;
        }
    }
    return true;
}

QImage EncodedPicture::decode() const {
    QImage image;
    if (!sharpBytes_.isEmpty()) {
        QImage sharp;
        sharp.loadFromData(sharpBytes_);
        // A stray @2x picture of the wrong size falls back to the 1x one.
        image = sharpPictureForRatio(std::move(sharp), size_, ratio_);
        if (!image.isNull())
            return image;
    }
    // With no bytes held, after a failed read or before the first one, the result is a null image.
    if (!bytes_.isEmpty())
        image.loadFromData(bytes_);
    return image;
}

} // namespace qv71t::ui
