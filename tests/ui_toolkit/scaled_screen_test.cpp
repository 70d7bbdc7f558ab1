// The skinned dialog and image buttons on a screen scaled to 200 % (this
// program sets QT_SCALE_FACTOR=2 before its application starts): the face's @2x picture fills the
// window at its logical size with every device pixel, and a button cuts its
// face from a 2x picture at the picture's own scale.
#include "test_images.h"
#include "ui/toolkit/base_dialog.h"
#include "ui/toolkit/png_button.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace qv71t::ui {
namespace {

using testing::coordinateImage;
using testing::solidImage;

TEST(ScaledScreen, TheProgramRunsAtTwiceTheDensity) {
    CBaseDialog probe(nullptr, QString(), QString());
    ASSERT_DOUBLE_EQ(probe.devicePixelRatioF(), 2.0);
}

TEST(ScaledScreen, TheDialogShowsTheSharpFaceAtItsLogicalSize) {
    QTemporaryDir dir;
    ASSERT_TRUE(solidImage(100, 80, QColor(200, 0, 0)).save(dir.filePath("face.png")));
    // The @2x face: a one-device-pixel checker that only a 2x picture can show.
    QImage sharp(200, 160, QImage::Format_RGB32);
    for (int y = 0; y < sharp.height(); ++y)
        for (int x = 0; x < sharp.width(); ++x)
            sharp.setPixel(x, y, (x + y) % 2 ? qRgb(0, 0, 200) : qRgb(0, 0, 100));
    ASSERT_TRUE(sharp.save(dir.filePath("face@2x.png")));
    QFile ini(dir.filePath("Test.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[SCREEN]\nMain=face.png\n");
    ini.close();

    CBaseDialog dialog(nullptr, ini.fileName(), dir.path());
    ASSERT_TRUE(dialog.initialiseSkin()) << dialog.skinError().toStdString();
    EXPECT_EQ(dialog.size(), QSize(100, 80));
    const QImage shot = dialog.grab().toImage();
    ASSERT_EQ(shot.size(), QSize(200, 160));
    for (const QPoint point : {QPoint(0, 0), QPoint(1, 0), QPoint(120, 77), QPoint(199, 159)}) {
        EXPECT_EQ(shot.pixel(point), sharp.pixel(point)) << point.x() << "," << point.y();
    }
}

TEST(ScaledScreen, AButtonCutsItsFaceFromA2xPictureAtThePicturesScale) {
    QWidget parent;
    parent.resize(300, 200);
    auto* button = new CPngButton(&parent);
    button->setGeometry(10, 10, 40, 20);
    QImage normal = coordinateImage(600, 400, 5);
    normal.setDevicePixelRatio(2.0);
    button->setImages(100, 50, ButtonImages{normal, normal, normal, normal, normal}, true);
    const QImage shot = button->grab().toImage();
    ASSERT_EQ(shot.size(), QSize(80, 40));
    // Logical (99, 49) is the face's corner (the one-pixel shift): device (198, 98).
    EXPECT_EQ(shot.pixel(0, 0), qRgb(198, 98, 5));
    EXPECT_EQ(shot.pixel(1, 0), qRgb(199, 98, 5)); // its own pixel, not a doubled one
    EXPECT_EQ(shot.pixel(79, 39), qRgb(277, 137, 5) & 0xFFFFFFFF ? qRgb(277 % 256, 137, 5) : 0);
}

} // namespace
} // namespace qv71t::ui

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("QT_SCALE_FACTOR", "2", 1);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
