// Which skin picture a screen's device pixel ratio gets, and that it paints at
// the logical size of the 1x picture.
#include "tests/ui_toolkit/test_images.h"
#include "ui/toolkit/skin_picture.h"
#include "ui/toolkit/skin_picture_scale.h"

#include <QFile>
#include <QPainter>
#include <functional>

namespace qv71t::ui {
namespace {

using testing::solidImage;

// Writes small one-colour pictures into temporary folders, red for 1x and blue for @2x, and loads
// them back for a given screen ratio. The colour of the result shows which file was used, and its
// pixel size and ratio show how it was scaled. The direct loader and the encoded picture, which is
// read first and decoded later, are held to the same choices. The last test cuts a part from a
// sharp picture held in memory and follows single pixels.
const QColor kSingle(200, 0, 0); // the 1x picture
const QColor kDouble(0, 0, 200); // the @2x picture

// Only the last dot of the file name counts: face.v2.bmp keeps its ".v2", and the dot in the
// folder "/a.b" is left alone. A name without an extension gets the mark at its end.
TEST(SkinPictureScale, TheDoubleSizeNameSitsBeforeTheExtension) {
    EXPECT_EQ(doubleSizePicturePath("Skins/main_normal.jpg"), "Skins/main_normal@2x.jpg");
    EXPECT_EQ(doubleSizePicturePath("/a.b/icon141.png"), "/a.b/icon141@2x.png");
    EXPECT_EQ(doubleSizePicturePath("face.v2.bmp"), "face.v2@2x.bmp");
    EXPECT_EQ(doubleSizePicturePath("dir/plain"), "dir/plain@2x");
}

// Each case runs twice over the same picture: first its size, ratio and centre colour are checked,
// then it is painted and the surface is probed inside and outside the logical 20 x 12 area.
TEST(SkinPictureScale, EachRatioGetsTheBestPictureAtTheSameLogicalSize) {
    struct Case {
        const char* name;
        std::function<void(const QString& dir)> doublePicture; // writes face@2x.png
        qreal screenRatio;
        // Expected size in device pixels, which is the logical 20 x 12 times the ratio below: at
        // 1.5 that is 30 x 18.
        QSize pixels;
        // The ratio the picture ends up with. It differs from the screen's where no sharper
        // picture exists: 2.0 on a 3x screen, and 1.0 below 1.
        qreal ratio;
        QColor colour;
    };
    const auto goodDouble = [](const QString& dir) {
        ASSERT_TRUE(solidImage(40, 24, kDouble).save(dir + "/face@2x.png"));
    };
    const auto none = [](const QString&) {};
    const Case cases[] = {
        {"1x screen", goodDouble, 1.0, {20, 12}, 1.0, kSingle},
        {"below 1 (never sharper than the picture)", goodDouble, 0.75, {20, 12}, 1.0, kSingle},
        {"2x screen", goodDouble, 2.0, {40, 24}, 2.0, kDouble},
        {"3x screen: the largest there is", goodDouble, 3.0, {40, 24}, 2.0, kDouble},
        {"1.5x: the @2x scaled down", goodDouble, 1.5, {30, 18}, 1.5, kDouble},
        {"1.25x", goodDouble, 1.25, {25, 15}, 1.25, kDouble},
        {"2x without an @2x picture", none, 2.0, {20, 12}, 1.0, kSingle},
        {"an @2x picture of the wrong size is ignored",
         [](const QString& dir) {
             // One pixel too wide: only 40 x 24 is exactly twice 20 x 12.
             ASSERT_TRUE(solidImage(41, 24, kDouble).save(dir + "/face@2x.png"));
         },
         2.0,
         {20, 12},
         1.0,
         kSingle},
        {"a broken @2x picture is ignored",
         [](const QString& dir) {
             QFile file(dir + "/face@2x.png");
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             // The text starts with the PNG signature, so the file looks like a picture until it
             // is decoded. The file object closes when the lambda returns, before the loader runs.
             file.write("\x89PNG\r\n\x1a\n not really");
         },
         2.0,
         {20, 12},
         1.0,
         kSingle},
    };
    for (const Case& c : cases) {
        // A new folder for each case keeps an @2x file of an earlier case from being found by a
        // later one.
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(solidImage(20, 12, kSingle).save(dir.filePath("face.png")));
        c.doublePicture(dir.path());
        QString error;
        const QImage picture = loadPictureForRatio(dir.filePath("face.png"), c.screenRatio, &error);
        ASSERT_FALSE(picture.isNull()) << c.name << ": " << error.toStdString();
        EXPECT_EQ(picture.size(), c.pixels) << c.name;
        EXPECT_DOUBLE_EQ(picture.devicePixelRatio(), c.ratio) << c.name;
        EXPECT_EQ(picture.deviceIndependentSize(), QSizeF(20, 12)) << c.name;
        EXPECT_EQ(picture.pixelColor(picture.width() / 2, picture.height() / 2), c.colour)
            << c.name;

        // Painted on a surface of the screen's ratio, it covers the logical
        // 20 x 12 area, with the picture's own pixels where it is sharp.
        const qreal ratio = std::max<qreal>(1.0, c.screenRatio);
        QImage surface(QSize(qRound(30 * ratio), qRound(20 * ratio)), QImage::Format_RGB32);
        // With the ratio set, the painter works in logical units, so the picture is drawn at (0,
        // 0) without any scaling by the test.
        surface.setDevicePixelRatio(ratio);
        surface.fill(Qt::white);
        {
            // The inner block ends the painter before the surface's pixels are read.
            QPainter painter(&surface);
            painter.drawImage(QPoint(0, 0), picture);
        }
        // Logical (19, 11) is close to the far corner. At 1.5 it becomes device (29, 17), the last
        // pixel of 30 x 18, so a picture painted too small would show white here.
        EXPECT_EQ(surface.pixelColor(qRound(19 * ratio), qRound(11 * ratio)), c.colour) << c.name;
        EXPECT_EQ(surface.pixelColor(qRound(21 * ratio), qRound(5 * ratio)), QColor(Qt::white))
            << c.name;
        EXPECT_EQ(surface.pixelColor(qRound(5 * ratio), qRound(13 * ratio)), QColor(Qt::white))
            << c.name;
    }
}

// The 1x picture sets the logical size, so an @2x file alone does not replace it, and the error
// must name the file that was asked for.
TEST(SkinPictureScale, AMissingPictureFailsWithItsNameEvenWithAnAt2xOne) {
    QTemporaryDir dir;
    ASSERT_TRUE(solidImage(40, 24, kDouble).save(dir.filePath("face@2x.png")));
    QString error;
    const QImage picture = loadPictureForRatio(dir.filePath("face.png"), 2.0, &error);
    EXPECT_TRUE(picture.isNull());
    EXPECT_TRUE(error.contains("face.png")) << error.toStdString();
}

TEST(SkinPictureScale, AnEncodedPictureKeepsTheSharpOneForItsRatio) {
    struct Case {
        const char* name;
        QSize doubleSize; // of face@2x.png; empty for none
        qreal screenRatio;
        QSize pixels;
        QColor colour;
    };
    const Case cases[] = {
        {"1x screen", {40, 24}, 1.0, {20, 12}, kSingle},
        {"2x screen", {40, 24}, 2.0, {40, 24}, kDouble},
        {"1.5x screen", {40, 24}, 1.5, {30, 18}, kDouble},
        {"no @2x picture", {}, 2.0, {20, 12}, kSingle},
        {"an @2x picture of the wrong size", {42, 24}, 2.0, {20, 12}, kSingle},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        ASSERT_TRUE(solidImage(20, 12, kSingle).save(dir.filePath("face.png")));
        // A default QSize counts as empty, so the case without an @2x picture writes only the 1x
        // file.
        if (!c.doubleSize.isEmpty()) {
            ASSERT_TRUE(solidImage(c.doubleSize.width(), c.doubleSize.height(), kDouble)
                            .save(dir.filePath("face@2x.png")));
        }
        EncodedPicture encoded;
        QString error;
        // The ratio is given to read() and not to decode(), so the choice between the two files
        // has to be kept in the object.
        ASSERT_TRUE(encoded.read(dir.filePath("face.png"), &error, c.screenRatio))
            << c.name << ": " << error.toStdString();
        const QImage picture = encoded.decode();
        EXPECT_EQ(picture.size(), c.pixels) << c.name;
        EXPECT_EQ(picture.deviceIndependentSize(), QSizeF(20, 12)) << c.name;
        EXPECT_EQ(picture.pixelColor(picture.width() / 2, picture.height() / 2), c.colour)
            << c.name;
    }
}

TEST(SkinPictureScale, APartCutFromASharpPictureKeepsItsDensity) {
    // Each device pixel of the 2x picture is told apart by its coordinates.
    QImage sharp(40, 24, QImage::Format_RGB32);
    // The factor 5 keeps the values apart and within a byte: the largest is 39 * 5 = 195.
    for (int y = 0; y < sharp.height(); ++y)
        for (int x = 0; x < sharp.width(); ++x)
            sharp.setPixel(x, y, qRgb(x * 5, y * 5, 7));
    sharp.setDevicePixelRatio(2.0);
    // The rectangle is in logical units: (3, 2) with 5 x 4 becomes device (6, 4) with 10 x 8, so
    // the last pixel (9, 7) comes from (15, 11).
    const QImage part = cutPicture(sharp, QRect(3, 2, 5, 4));
    EXPECT_EQ(part.size(), QSize(10, 8));
    EXPECT_DOUBLE_EQ(part.devicePixelRatio(), 2.0);
    EXPECT_EQ(part.deviceIndependentSize(), QSizeF(5, 4));
    EXPECT_EQ(part.pixel(0, 0), qRgb(6 * 5, 4 * 5, 7));
    EXPECT_EQ(part.pixel(1, 0), qRgb(7 * 5, 4 * 5, 7)); // its own pixel, not a doubled one
    EXPECT_EQ(part.pixel(9, 7), qRgb(15 * 5, 11 * 5, 7));
    // Beyond the picture the part stays transparent, as at 1x.
    const QImage edge = cutPicture(sharp, QRect(18, 10, 4, 4));
    // The cut starts at device (36, 20) and is 8 x 8, but the picture ends at 40 x 24. Pixel (7,
    // 7) would come from (43, 27), which lies outside.
    EXPECT_EQ(qAlpha(edge.pixel(7, 7)), 0);
    EXPECT_EQ(edge.pixel(0, 0), qRgb(36 * 5, 20 * 5, 7));
}

} // namespace
} // namespace qv71t::ui
