// Skin pictures for screens with more device pixels than logical ones (display
// scaling at 150 % or 200 %). Beside a picture "name.ext" the skin may hold
// "name@2x.ext", drawn at twice the size; the loader takes the one that suits
// the screen and marks it with its device pixel ratio, so that layout stays in
// the logical pixels of the 1x picture and painting uses every device pixel.
#pragma once

#include <QImage>
#include <QString>

namespace qv71t::ui {

// "Skins/main_normal.jpg" -> "Skins/main_normal@2x.jpg".
QString doubleSizePicturePath(const QString& path);

// The picture at `path` for a screen of `devicePixelRatio`:
//  - up to 1, or without a usable @2x picture: the 1x picture (ratio 1);
//  - 2 and more: the @2x picture (ratio 2);
//  - between 1 and 2: the @2x picture scaled down smoothly to the screen's
//    device pixels (ratio `devicePixelRatio`), sharper than the 1x one scaled up.
// An @2x picture is usable only when it decodes and is exactly twice the 1x
// size; otherwise it is ignored. A missing or broken 1x picture gives a null
// image with `error` saying why, as loadPictureFile does.
QImage loadPictureForRatio(const QString& path, qreal devicePixelRatio, QString* error = nullptr);

// The @2x picture `sharp` of a 1x picture of `singleSize` made ready for a
// screen of `devicePixelRatio` (above 1), as loadPictureForRatio does: ratio 2
// from 2 on, scaled down smoothly below. Null when `sharp` is not exactly
// twice `singleSize`.
QImage sharpPictureForRatio(QImage sharp, QSize singleSize, qreal devicePixelRatio);

} // namespace qv71t::ui
