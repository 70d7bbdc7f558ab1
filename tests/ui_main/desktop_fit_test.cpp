// How the configurator fits the desktop it runs on: who places its window
// (the program under X11, the compositor under Wayland) and a tray icon drawn
// for every panel size and screen density.
#include "tests/ui_main/main_window_rig.h"
#include "ui/main/tray_icon.h"
#include "ui/toolkit/window_placement.h"

#include <QGuiApplication>
#include <QScreen>

namespace qv71t::ui::test {
namespace {

TEST(WindowPlacement, OnlyWaylandCompositorsPlaceTheWindows) {
    const std::pair<const char*, bool> cases[] = {
        {"xcb", true},          {"offscreen", true}, {"minimal", true},       {"wayland", false},
        {"wayland-egl", false}, {"Wayland", false},  {"wayland-brcm", false}, {"", true},
    };
    for (const auto& [name, programPlaces] : cases) {
        EXPECT_EQ(programPlacesWindows(QString::fromLatin1(name)), programPlaces) << name;
    }
}

TEST(WindowPlacement, OpenFromTheTrayCentresTheWindowOnlyWhereTheProgramPlacesIt) {
    MainWindowRig rig;
    rig.startAndWaitForSync();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QPoint centred = area.center() - rig.window().rect().center();
    ASSERT_NE(centred, QPoint(0, 0)) << "the screen must be larger than the window";
    const std::pair<const char*, QPoint> cases[] = {
        {"xcb", centred},
        {"wayland", QPoint(0, 0)}, // no move that the compositor would ignore anyway
        {"offscreen", centred},
    };
    for (const auto& [platform, expected] : cases) {
        rig.window().hide();
        rig.window().move(0, 0);
        rig.window().setPlatformName(QString::fromLatin1(platform));
        rig.window().openFromTray();
        EXPECT_TRUE(rig.window().isVisible()) << platform;
        EXPECT_EQ(rig.window().pos(), expected) << platform;
    }
}

// The pixels of a picture file of the skin, at the device pixel ratio given.
QImage skinIcon(const QString& name) {
    QImage picture(QStringLiteral(QV71T_TEST_OUTPUT_DIR "/Skins/") + name);
    EXPECT_FALSE(picture.isNull()) << name.toStdString();
    return picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

TEST(TrayIcon, EachPanelSizeAndDensityGetsThePictureDrawnForIt) {
    const QString skins = QStringLiteral(QV71T_TEST_OUTPUT_DIR "/Skins");
    for (const int iconId : {128, 141, 142}) {
        const QIcon icon = loadTrayIcon(skins, iconId);
        ASSERT_FALSE(icon.isNull()) << iconId;
        for (const int size : kTrayIconSizes) {
            for (const qreal ratio : {1.0, 2.0}) {
                const QString file = QStringLiteral("icon%1-%2%3.png")
                                         .arg(iconId)
                                         .arg(size)
                                         .arg(ratio > 1.0 ? QStringLiteral("@2x") : QString());
                const QPixmap shown = icon.pixmap(QSize(size, size), ratio);
                EXPECT_EQ(shown.deviceIndependentSize(), QSizeF(size, size)) << file.toStdString();
                const QImage pixels =
                    shown.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
                // Exactly the picture drawn for it, not another size scaled.
                EXPECT_EQ(pixels, skinIcon(file)) << file.toStdString();
            }
        }
    }
}

TEST(TrayIcon, ASkinWithOnlyTheLargePictureStillHasAnIcon) {
    QTemporaryDir dir;
    QImage large(64, 64, QImage::Format_ARGB32_Premultiplied);
    large.fill(QColor(255, 150, 20));
    ASSERT_TRUE(large.save(dir.filePath(QStringLiteral("icon141.png"))));
    const QIcon icon = loadTrayIcon(dir.path(), 141);
    ASSERT_FALSE(icon.isNull());
    const QImage shown = icon.pixmap(QSize(22, 22), 1.0).toImage();
    EXPECT_EQ(shown.size(), QSize(22, 22));
    EXPECT_EQ(shown.pixelColor(11, 11), QColor(255, 150, 20));
    EXPECT_TRUE(loadTrayIcon(dir.path(), 128).isNull()) << "no picture, no icon";
}

} // namespace
} // namespace qv71t::ui::test
