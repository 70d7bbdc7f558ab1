/*
 * Checks the path from picture files to a skinned window: a picture becomes a region by leaving
 * out one colour, parts are cut from it, files are read within size bounds, and a dialog uses the
 * result for its size, outline and background. The picture helpers are tested on images made in
 * memory or saved to a temporary folder. The dialog tests write a small INI file and its pictures
 * first, then build the dialog on them and call initialiseSkin, which has to succeed before size,
 * mask or background mean anything.
 */
#include "test_images.h"
#include "ui/toolkit/base_dialog.h"
#include "ui/toolkit/skin_picture.h"

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace qv71t::ui {
namespace {

using testing::solidImage;

// A 100 x 80 picture: white border of 10 pixels around a dark shape.
QImage borderedShape() {
    QImage image = solidImage(100, 80, Qt::white);
    // The upper bounds are exclusive, so the dark shape covers x 10 to 89 and y 10 to 69, which is
    // 80 x 60 pixels.
    for (int y = 10; y < 70; ++y)
        for (int x = 10; x < 90; ++x)
            image.setPixel(x, y, qRgb(20, 30, 40));
    return image;
}

TEST(BitmapToRegion, WhiteBorderIsCutAwayExactly) {
    const QRegion region = bitmapToRegion(borderedShape(), Qt::white, 0);
    EXPECT_EQ(region, QRegion(10, 10, 80, 60));
    // Both sides of the edge are probed: 9 is the last white column on the left, and 90 = 10 + 80
    // the first one on the right.
    EXPECT_FALSE(region.contains(QPoint(9, 40)));
    EXPECT_TRUE(region.contains(QPoint(10, 40)));
    EXPECT_FALSE(region.contains(QPoint(90, 40)));
}

TEST(BitmapToRegion, ToleranceWidensTheTransparentRangeAndNullGivesNothing) {
    QImage image = solidImage(10, 1, Qt::white);
    // This pixel is off white by 5 in each channel, so it stays at tolerance 0 and goes once the
    // tolerance covers it.
    image.setPixel(3, 0, qRgb(250, 250, 250));
    image.setPixel(6, 0, qRgb(0, 0, 0));
    EXPECT_EQ(bitmapToRegion(image, Qt::white, 0), QRegion(3, 0, 1, 1) + QRegion(6, 0, 1, 1));
    // Both 250 and 255 lie within 10 of 245. White is off by exactly 10 and is still cut away, so
    // the limit itself belongs to the range.
    EXPECT_EQ(bitmapToRegion(image, QColor(245, 245, 245), 10), QRegion(6, 0, 1, 1));
    EXPECT_TRUE(bitmapToRegion(QImage(), Qt::white, 0).isEmpty());
    // A picture wholly in the transparent colour gives the same empty region as a null one;
    // AllWhiteMaskLeavesTheWindowRectangular shows what a dialog does with that.
    EXPECT_TRUE(bitmapToRegion(solidImage(5, 5, Qt::white), Qt::white, 0).isEmpty());
}

TEST(CutPicture, KeepsThePartExactlyAndLeavesWhatLiesOutsideTransparent) {
    // Each pixel of this image holds its own x and y as red and green, and 7 as blue, so a pixel
    // of the cut tells where it came from.
    const QImage picture = testing::coordinateImage(50, 40, 7);
    const QImage inside = cutPicture(picture, QRect(10, 5, 8, 6));
    ASSERT_EQ(inside.size(), QSize(8, 6));
    EXPECT_EQ(inside.pixel(0, 0), qRgb(10, 5, 7));
    // The last pixel of the 8 x 6 cut comes from x 10 + 7 = 17 and y 5 + 5 = 10.
    EXPECT_EQ(inside.pixel(7, 5), qRgb(17, 10, 7));

    // Over the bottom-right and the top-left edges.
    const QImage edge = cutPicture(picture, QRect(45, 35, 10, 10));
    // The picture ends at x 49 and y 39, so in a cut starting at (45, 35) pixel (4, 4) is the last
    // one covered, and index 5 in either direction lies outside.
    EXPECT_EQ(edge.pixel(4, 4), qRgb(49, 39, 7));
    EXPECT_EQ(qAlpha(edge.pixel(5, 4)), 0);
    EXPECT_EQ(qAlpha(edge.pixel(4, 5)), 0);
    const QImage corner = cutPicture(picture, QRect(-1, -1, 3, 3));
    EXPECT_EQ(qAlpha(corner.pixel(0, 0)), 0);
    // With the cut starting at (-1, -1), its pixel (1, 1) is the picture's (0, 0).
    EXPECT_EQ(corner.pixel(1, 1), qRgb(0, 0, 7));

    // A rectangle without width gives a null image, not an empty canvas.
    EXPECT_TRUE(cutPicture(picture, QRect(0, 0, 0, 5)).isNull());
}

TEST(EncodedPicture, ReadsAPictureAndDecodesItOnlyWhenAsked) {
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("face.png"));
    const QImage picture = testing::coordinateImage(30, 20, 3);
    ASSERT_TRUE(picture.save(png));
    EncodedPicture encoded;
    QString error;
    ASSERT_TRUE(encoded.read(png, &error)) << error.toStdString();
    EXPECT_FALSE(encoded.isNull());
    // QImage compares unequal when the formats differ, and a decoder picks the format by the file,
    // hence the conversion first.
    EXPECT_EQ(encoded.decode().convertToFormat(QImage::Format_RGB32), picture);
}

TEST(EncodedPicture, MissingOrNonPictureFilesAreRefusedAndSayWhich) {
    QTemporaryDir dir;
    const QString text = dir.filePath(QStringLiteral("notes.jpg"));
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture at all");
    file.close();
    // One path does not exist, the other has a picture's ending but plain text inside, so the
    // ending alone must not be enough.
    for (const QString& path : {dir.filePath(QStringLiteral("absent.jpg")), text}) {
        EncodedPicture encoded;
        QString error;
        EXPECT_FALSE(encoded.read(path, &error)) << path.toStdString();
        EXPECT_TRUE(error.contains(path)) << error.toStdString();
        EXPECT_TRUE(encoded.isNull());
        EXPECT_TRUE(encoded.decode().isNull());
    }
}

TEST(SkinPicture, FilesAndPicturesBeyondTheBoundsAreRefusedBeforeDecoding) {
    QTemporaryDir dir;
    struct Case {
        const char* name;
        std::function<bool(const QString&)> make;
        // Text that has to appear in the error, so a file refused for a different reason fails the
        // case.
        const char* reason;
    };
    const Case cases[] = {
        {"too_large.png",
         [](const QString& path) {
             // Sparse: a file that claims more bytes than a picture may have costs nothing.
             QFile file(path);
             return file.open(QIODevice::WriteOnly) &&
                    file.resize(static_cast<qint64>(kMaxPictureFileBytes) + 1);
         },
         "too large"},
        {"too_wide.png",
         [](const QString& path) {
             // One pixel over the side limit, but only 2 high, so the total number of pixels stays
             // small and only the side rule can refuse it.
             return testing::solidImage(kMaxPictureSide + 1, 2, Qt::black).save(path);
         },
         "8193 x 2 pixels"},
        {"too_many_pixels.png",
         [](const QString& path) { return testing::solidImage(5000, 4000, Qt::black).save(path); },
         "5000 x 4000 pixels"},
    };
    // Every case goes through both loadPictureFile and EncodedPicture, which have to keep the same
    // bounds. The 5000 x 4000 picture is under the side limit both ways and is refused for its
    // 20,000,000 pixels.
    for (const Case& c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        ASSERT_TRUE(c.make(path)) << c.name;
        QString error;
        EXPECT_TRUE(loadPictureFile(path, &error).isNull()) << c.name;
        EXPECT_TRUE(error.contains(c.reason) && error.contains(path)) << error.toStdString();
        EncodedPicture encoded;
        // Cleared so that the text from the first loader cannot satisfy the check on the second.
        error.clear();
        EXPECT_FALSE(encoded.read(path, &error)) << c.name;
        EXPECT_TRUE(error.contains(c.reason)) << error.toStdString();
        EXPECT_TRUE(encoded.isNull());
    }
    // The largest picture within the bounds still loads.
    const QString fits = dir.filePath(QStringLiteral("fits.png"));
    // Exactly the maximum side is allowed; the bound is inclusive.
    ASSERT_TRUE(testing::solidImage(kMaxPictureSide, 2, Qt::black).save(fits));
    EXPECT_EQ(loadPictureFile(fits).size(), QSize(kMaxPictureSide, 2));
}

class BaseDialogTest : public ::testing::Test {
protected:
    QTemporaryDir dir;

    // Each call overwrites the same Test.ini, so a dialog has to have read its skin before the
    // next call. The file is closed when the function returns, and so is complete before anyone
    // uses the path.
    QString writeSkin(const QByteArray& screenSection) {
        const QString ini = dir.filePath(QStringLiteral("Test.ini"));
        QFile file(ini);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[SCREEN]\n" + screenSection);
        return ini;
    }
    void savePicture(const QImage& image, const char* name) {
        ASSERT_TRUE(image.save(dir.filePath(QString::fromLatin1(name))));
    }
};

TEST_F(BaseDialogTest, FaceSizesTheWindowAndMaskCutsTheOutline) {
    QImage face = solidImage(100, 80, QColor(40, 40, 60));
    savePicture(face, "face.png");
    savePicture(borderedShape(), "mask.bmp");
    // The face has no white in it, so the outline checked below can come only from the mask
    // picture.
    CBaseDialog dialog(nullptr, writeSkin("Main=face.png\nMask=mask.bmp\n"), dir.path());
    dialog.resize(400, 300); // whatever the template says
    ASSERT_TRUE(dialog.initialiseSkin()) << dialog.skinError().toStdString();
    EXPECT_EQ(dialog.size(), QSize(100, 80));
    EXPECT_EQ(dialog.mask(), QRegion(10, 10, 80, 60));
    EXPECT_EQ(dialog.grab().toImage().pixel(50, 40), qRgb(40, 40, 60));
}

TEST_F(BaseDialogTest, WithoutMaskTheFaceIsItsOwnMask) {
    savePicture(borderedShape(), "face.png");
    // The folder is given with a trailing slash here and without one in the other tests; both
    // forms have to work.
    CBaseDialog dialog(nullptr, writeSkin("Main=face.png\n"), dir.path() + QStringLiteral("/"));
    ASSERT_TRUE(dialog.initialiseSkin());
    EXPECT_EQ(dialog.mask(), QRegion(10, 10, 80, 60));
}

TEST_F(BaseDialogTest, AllWhiteMaskLeavesTheWindowRectangular) {
    savePicture(solidImage(50, 40, Qt::white), "face.png");
    CBaseDialog dialog(nullptr, writeSkin("Main=face.png\n"), dir.path());
    ASSERT_TRUE(dialog.initialiseSkin());
    // An empty mask() is how Qt reports a widget without a mask. Using the empty region as the
    // outline would leave nothing of the window to see.
    EXPECT_TRUE(dialog.mask().isEmpty());
    EXPECT_EQ(dialog.size(), QSize(50, 40));
}

TEST_F(BaseDialogTest, MissingPictureOrIniIsReportedAndReleaseDropsPictures) {
    CBaseDialog noIni(nullptr, dir.filePath(QStringLiteral("none.ini")), dir.path());
    EXPECT_FALSE(noIni.initialiseSkin());
    EXPECT_FALSE(noIni.skinError().isEmpty());

    CBaseDialog badPicture(nullptr, writeSkin("Main=absent.jpg\n"), dir.path());
    EXPECT_FALSE(badPicture.initialiseSkin());
    EXPECT_TRUE(badPicture.skinError().contains(QStringLiteral("absent.jpg")));

    savePicture(borderedShape(), "face.png");
    CBaseDialog good(nullptr, writeSkin("Main=face.png\n"), dir.path());
    ASSERT_TRUE(good.initialiseSkin());
    good.releaseSkin();
    EXPECT_TRUE(good.background().isNull());
}

TEST_F(BaseDialogTest, DraggingTheBackgroundMovesTheWindowButNotAControl) {
    savePicture(solidImage(200, 100, QColor(10, 10, 10)), "face.png");
    CBaseDialog dialog(nullptr, writeSkin("Main=face.png\n"), dir.path());
    ASSERT_TRUE(dialog.initialiseSkin());
    auto* control = new QPushButton(&dialog);
    control->setGeometry(150, 10, 40, 20);
    dialog.move(100, 100);
    dialog.show();
    const QPoint start = dialog.pos();

    auto send = [](QWidget* target, QEvent::Type type, QPoint local, Qt::MouseButtons held) {
        // The global position is worked out from where the target is at that moment, so it shifts
        // along once the dialog has moved.
        const QPointF globalPos = target->mapToGlobal(QPointF(local));
        QMouseEvent event(type, QPointF(local), globalPos, Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    };
    // The control is dragged by (20, 30), far enough to show if the dialog took the movement for
    // its own.
    send(control, QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton);
    send(control, QEvent::MouseMove, {25, 35}, Qt::LeftButton);
    send(control, QEvent::MouseButtonRelease, {25, 35}, Qt::NoButton);
    EXPECT_EQ(dialog.pos(), start);

    send(&dialog, QEvent::MouseButtonPress, {20, 20}, Qt::LeftButton);
    send(&dialog, QEvent::MouseMove, {50, 45}, Qt::LeftButton);
    // The dialog has moved by now, so the same local point maps a further (30, 25) away on the
    // screen. The release must not add that to the position.
    send(&dialog, QEvent::MouseButtonRelease, {50, 45}, Qt::NoButton);
    EXPECT_EQ(dialog.pos(), start + QPoint(30, 25));
}

} // namespace
} // namespace qv71t::ui
