// Skin pictures: loading faces and state images, and cutting window outlines
// out of mask pictures.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QRect>
#include <QRegion>
#include <QSize>
#include <QString>
#include <cstdint>

namespace qv71t::ui {

// Skin pictures come from files beside the program: a file larger than this,
// or a picture with a longer side or more pixels, is refused before it is
// read whole or decoded (the biggest shipped picture is far smaller).
inline constexpr std::uint64_t kMaxPictureFileBytes = 16u * 1024 * 1024;
inline constexpr int kMaxPictureSide = 8192;
inline constexpr std::int64_t kMaxPicturePixels = 4096LL * 4096; // 64 MB decoded

// Decodes a picture file (JPEG, BMP, PNG, whatever Qt's image readers know).
// Returns a null image when the file is missing, unreadable, no regular file,
// not a picture or beyond the bounds above; `error` then says which and why.
QImage loadPictureFile(const QString& path, QString* error = nullptr);

// Region of the pixels that are not transparent: every pixel whose red, green
// and blue each lie in [channel of `transparent`, that + `tolerance`] (capped
// at 255) is outside, every other pixel inside. The region is the union of
// one-pixel-high runs, row by row. A null image gives an empty region.
QRegion bitmapToRegion(const QImage& bitmap, const QColor& transparent, int tolerance);

// One decoded skin picture ready to be cut into button faces. The canvas is
// the dialog's client size plus 100 pixels in each direction, with the
// picture drawn 1:1 at (0, 0); when the picture could not be decoded the
// canvas stays empty (fully transparent) and `pictureLoaded` is false.
struct SkinImageContext {
    QImage canvas;
    bool pictureLoaded = false;
    QString error;
};

// `relativePath` is relative to `programDir` and may use '\' or '/' as
// separator ("Skins\main_normal.jpg").
SkinImageContext loadImageContext(const QString& programDir, const QString& relativePath,
                                  QSize clientSize);

// Joins a folder and a file name given with either separator.
QString joinSkinPath(const QString& dir, const QString& relativePath);

// The part `area` of `picture` as a picture of its own, for a button that
// shows only that part: pixels of `area` outside `picture` stay transparent,
// as they do when the button cuts them from the whole picture. `area` is in
// logical pixels: a picture for a denser screen gives a part of the same
// density (its device pixel ratio kept).
QImage cutPicture(const QImage& picture, const QRect& area);

// A picture file kept as its bytes (a few hundred kilobytes) and decoded only
// while it is shown: a full-window picture costs megabytes once decoded.
class EncodedPicture {
public:
    // Reads the file and checks that it holds a picture of a kind that can be
    // decoded and of a known size within the bounds above. False, with
    // `error` saying which file and why, when not; the picture then stays null.
    // On a screen of `devicePixelRatio` above 1 its "@2x" picture, when there
    // is a usable one, is kept too and decode() gives the sharp picture, as
    // loadPictureForRatio does.
    bool read(const QString& path, QString* error = nullptr, qreal devicePixelRatio = 1.0);
    // The decoded picture; a null image when nothing was read or the data
    // turns out to be broken.
    [[nodiscard]] QImage decode() const;
    [[nodiscard]] bool isNull() const { return bytes_.isEmpty(); }

private:
    QByteArray bytes_;
    QSize size_;            // of the 1x picture, from its header
    QByteArray sharpBytes_; // the @2x picture, empty when not used
    qreal ratio_ = 1.0;
};

} // namespace qv71t::ui
