// The configurator on a screen scaled to 150 % or 200 % (the program sets
// QT_SCALE_FACTOR to QV71T_TEST_SCALE before its application starts): the
// window keeps its logical size, and every face, button state and lighting
// picture is drawn from the skin's double-size pictures with the screen's
// device pixels, not the 1x pictures blown up.
#include "tests/ui_main/main_window_rig.h"
#include "ui/main/lighting_part.h"
#include "ui/main/picture_control.h"
#include "ui/toolkit/bitmap_slider.h"
#include "ui/toolkit/keycap_legend.h"

#include <QApplication>
#include <QEnterEvent>
#include <QPainter>
#include <cmath>
#include <cstdlib>

namespace qv71t::ui::test {
namespace {

constexpr qreal kScale = QV71T_TEST_SCALE;

QString skinPath(const QString& name) {
    return QStringLiteral(QV71T_TEST_OUTPUT_DIR "/Skins/") + name;
}

// The skin's picture `name` as this screen should show it, made here on its
// own: the @2x file, at 150 % scaled down smoothly to the screen's pixels.
QImage sharpSkinPicture(const QString& name) {
    const QImage single(skinPath(name));
    const QString doubleName = QString(name).replace(QStringLiteral("."), QStringLiteral("@2x."));
    QImage sharp(skinPath(doubleName));
    // Qt's reader gives an "@2x" file the ratio 2; it is compared here in
    // device pixels.
    sharp.setDevicePixelRatio(1.0);
    EXPECT_EQ(sharp.size(), single.size() * 2) << doubleName.toStdString();
    if (kScale < 2.0) {
        sharp = sharp.scaled((QSizeF(single.size()) * kScale).toSize(), Qt::IgnoreAspectRatio,
                             Qt::SmoothTransformation);
    }
    return sharp.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The 1x picture blown up to the screen's pixels: what a window that ignores
// the screen's density shows.
QImage blownUpSkinPicture(const QString& name) {
    const QImage single(skinPath(name));
    return single.scaled((QSizeF(single.size()) * kScale).toSize(), Qt::IgnoreAspectRatio,
                         Qt::SmoothTransformation);
}

// Device pixels of `picture` under the logical rectangle `area`, moved by
// `shift` device pixels.
QImage devicePart(const QImage& picture, const QRect& area, QPoint shift = {}) {
    const QSize size = (QSizeF(area.size()) * kScale).toSize();
    QImage part(size, QImage::Format_ARGB32_Premultiplied);
    part.fill(Qt::transparent);
    QPainter painter(&part);
    const QPoint origin = (QPointF(area.topLeft()) * kScale).toPoint() + shift;
    painter.drawImage(QPoint(0, 0), picture, QRect(origin, size));
    return part;
}

// Mean difference per colour channel (0-255) over the pixels both pictures
// have, leaving out those in `skip` (device pixels: a key's legend).
double meanDifference(const QImage& shown, const QImage& expected, const QRect& skip = {}) {
    const QImage a = shown.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage b = expected.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int width = std::min(a.width(), b.width());
    const int height = std::min(a.height(), b.height());
    if (width <= 0 || height <= 0)
        return 255.0;
    double sum = 0;
    int counted = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            if (skip.contains(x, y))
                continue;
            ++counted;
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                   std::abs(qBlue(p) - qBlue(q));
        }
    return counted == 0 ? 255.0 : sum / (3.0 * counted);
}

// `shown` (a grab of a control at `area`, in logical pixels) is the sharp
// picture: exactly at 200 %; at 150 %, where the cut falls between device
// pixels, nearly so and much nearer than the 1x picture blown up.
// `legend`: the logical part of the control where a key prints its legend,
// left out of the comparison.
void expectSharp(const QImage& shown, const QString& picture, const QRect& area,
                 const std::string& what, const QRectF& legend = {}) {
    const QRect skip = legend.isEmpty() ? QRect()
                                        : QRectF(legend.topLeft() * kScale, legend.size() * kScale)
                                              .toAlignedRect()
                                              .adjusted(-1, -1, 1, 1);
    EXPECT_EQ(shown.size(), (QSizeF(area.size()) * kScale).toSize()) << what;
    // At 150 % a place in logical pixels may fall between device pixels: the
    // nearest of the cuts one device pixel around is compared.
    const int reach = kScale == 2.0 ? 0 : 1;
    auto nearest = [&](const QImage& whole) {
        double best = 255.0;
        for (int dy = -reach; dy <= reach; ++dy)
            for (int dx = -reach; dx <= reach; ++dx)
                best =
                    std::min(best, meanDifference(shown, devicePart(whole, area, {dx, dy}), skip));
        return best;
    };
    const double sharp = nearest(sharpSkinPicture(picture));
    const double blurred = nearest(blownUpSkinPicture(picture));
    if (kScale == 2.0) {
        EXPECT_EQ(sharp, 0.0) << what << " from " << picture.toStdString();
    } else {
        EXPECT_LT(sharp, 1.5) << what << " from " << picture.toStdString();
    }
    EXPECT_LT(sharp * 2, blurred) << what << ": the 1x picture blown up";
}

TEST(ScaledWindow, TheWindowKeepsItsLogicalSizeAndUsesEveryDevicePixel) {
    MainWindowRig rig;
    ASSERT_TRUE(rig.configurator->skinLoaded()) << rig.configurator->skinError().toStdString();
    ASSERT_DOUBLE_EQ(rig.window().devicePixelRatioF(), kScale);
    EXPECT_EQ(rig.window().size(), QSize(1240, 780));
    EXPECT_DOUBLE_EQ(rig.window().background().devicePixelRatio(), kScale);
    const QImage shot = rig.window().grab().toImage();
    EXPECT_EQ(shot.size(), (QSizeF(1240, 780) * kScale).toSize());
}

TEST(ScaledWindow, EveryButtonStateIsCutFromTheSharpPicture) {
    MainWindowRig rig;
    struct Case {
        const char* layoutKey;
        bool hover;
        bool down;
        bool selected;
        const char* picture;
    };
    const Case cases[] = {
        {"KEY_01E", false, false, false, "main_normal.jpg"},
        {"KEY_01E", true, false, false, "main_over.jpg"},
        {"KEY_01E", false, true, false, "main_down.jpg"},
        {"KEY_01E", false, false, true, "main_disable.jpg"},
        {"CONTROL_CLOSE", true, false, false, "main_over.jpg"},
        {"FUNC_G9", false, true, false, "main_down.jpg"},
    };
    for (const Case& c : cases) {
        CPngButton* button = rig.button(c.layoutKey);
        ASSERT_NE(button, nullptr) << c.layoutKey;
        if (c.hover) {
            QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), button->mapToGlobal(QPointF(2, 2)));
            QApplication::sendEvent(button, &enter);
        }
        button->setDown(c.down);
        button->setSelected(c.selected, true);
        // Buttons cut their face one pixel up and left of their place.
        const QRect area(button->pos() - QPoint(1, 1), button->size());
        const bool key = QString::fromLatin1(c.layoutKey).startsWith(QLatin1String("KEY_")) ||
                         QString::fromLatin1(c.layoutKey).startsWith(QLatin1String("FUNC_G"));
        const QRectF legend =
            key ? keycapFace(QRectF(1, 1, button->width() - 1, button->height() - 1), c.down)
                : QRectF();
        expectSharp(button->grab().toImage(), QString::fromLatin1(c.picture), area, c.layoutKey,
                    legend);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(button, &leave);
        button->setDown(false);
        button->setSelected(false, true);
    }
}

TEST(ScaledWindow, TheLightingPanelShowsSharpPicturesAtTheirLogicalSize) {
    LightingPart lighting;
    MainWindowRig rig;
    rig.window().addPart(lighting);
    rig.startAndWaitForSync();
    rig.waitForWorker();
    const auto pictures = rig.window().findChildren<PictureControl*>();
    ASSERT_FALSE(pictures.isEmpty());
    for (const PictureControl* control : pictures) {
        if (control->picture().isNull())
            continue;
        const QString name = control->pictureName();
        EXPECT_DOUBLE_EQ(control->picture().devicePixelRatio(), kScale) << name.toStdString();
        EXPECT_EQ(control->picture().deviceIndependentSize().toSize(),
                  QImage(skinPath(name)).size())
            << name.toStdString();
    }
    for (const char* name : {"CONTROL_LightSlider", "CONTROL_SpeedSlider"}) {
        auto* slider = rig.window().findChild<CBitmapSlider*>(QString::fromLatin1(name));
        ASSERT_NE(slider, nullptr) << name;
        const QString picture = slider->property("picture").toString();
        // Laid out at the 1x picture's size; drawn with the sharp one.
        EXPECT_EQ(slider->size(), QImage(skinPath(picture)).size()) << name;
        expectSharp(slider->grab().toImage(), picture, slider->rect(), name);
    }
}

TEST(ScaledWindow, TheMarkingPicturesAreSharpToo) {
    MainWindowRig rig({.keyboard = {.activeProfile = 0}});
    rig.startAndWaitForSync();
    rig.window().setKeyMarkingMode(true);
    CPngButton* key = rig.button("KEY_01E");
    ASSERT_NE(key, nullptr);
    const QImage shown = key->grab().toImage();
    const QRect area(key->pos() - QPoint(1, 1), key->size());
    const bool marked = rig.window().sync().withWorkingConfig(
        [](const model::WorkingConfig& config) { return config.slot(0, 0x1E).mark != 0; });
    expectSharp(
        shown, marked ? QStringLiteral("main_color1.jpg") : QStringLiteral("main_color0.jpg"), area,
        "KEY_01E marked", keycapFace(QRectF(1, 1, key->width() - 1, key->height() - 1), false));
    rig.window().setKeyMarkingMode(false);
}

} // namespace
} // namespace qv71t::ui::test

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("QT_SCALE_FACTOR", QT_STRINGIFY(QV71T_TEST_SCALE), 1);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
