// Pictures for the widget tests whose pixels tell where they were cut from.
#pragma once

#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace qv71t::ui::testing {

// Every pixel encodes its own coordinates (red = x, green = y, blue = tag),
// so a grabbed face shows where it was cut out of the image.
inline QImage coordinateImage(int width, int height, int tag) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, tag));
    return image;
}

inline QImage solidImage(int width, int height, QColor colour) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

} // namespace qv71t::ui::testing
