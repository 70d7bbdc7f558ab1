// Skin pictures: loading faces and state images, and cutting window outlines
// out of mask pictures.
#pragma once

#include <QColor>
#include <QImage>
#include <QRegion>
#include <QSize>
#include <QString>

namespace qv71t::ui {

// Decodes a picture file (JPEG, BMP, PNG, whatever Qt's image readers know).
// Returns a null image when the file is missing, unreadable or not a picture;
// `error` then says which and why.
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

} // namespace qv71t::ui
