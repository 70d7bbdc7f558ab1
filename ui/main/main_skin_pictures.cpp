#include "ui/main/main_skin_pictures.h"

#include "ui/toolkit/skin_picture.h"

#include <QDir>

namespace qv71t::ui {

namespace {

QString busyFrameName(int frame) {
    return QStringLiteral("jdt%1.bmp").arg(frame + 1);
}

} // namespace

QStringList mainSkinPictureFiles() {
    QStringList files{QStringLiteral("main_normal.jpg"), QStringLiteral("main_over.jpg"),
                      QStringLiteral("main_down.jpg"),   QStringLiteral("main_disable.jpg"),
                      QStringLiteral("Arrow.jpg"),       QStringLiteral("main_color0.jpg"),
                      QStringLiteral("main_color1.jpg")};
    for (int frame = 0; frame < kBusyFrames; ++frame) {
        files << busyFrameName(frame);
    }
    return files;
}

MainSkinPictures loadMainSkinPictures(const QString& skinDir, QSize clientSize,
                                      QStringList* missing) {
    auto canvas = [&](const QString& name) {
        SkinImageContext context = loadImageContext(skinDir, name, clientSize);
        if (!context.pictureLoaded && missing != nullptr) {
            missing->append(context.error.isEmpty() ? QDir(skinDir).filePath(name) : context.error);
        }
        return context.canvas;
    };
    MainSkinPictures pictures;
    const QImage normal = canvas(QStringLiteral("main_normal.jpg"));
    const QImage over = canvas(QStringLiteral("main_over.jpg"));
    const QImage down = canvas(QStringLiteral("main_down.jpg"));
    const QImage disable = canvas(QStringLiteral("main_disable.jpg"));
    pictures.keys = {normal, over, down, normal, disable};
    pictures.keyBeingEdited = {over, over, down, normal, over};
    pictures.buttons = {normal, over, down, disable, disable};
    pictures.arrows = canvas(QStringLiteral("Arrow.jpg"));
    pictures.unmarkedKey = canvas(QStringLiteral("main_color0.jpg"));
    pictures.markedKey = canvas(QStringLiteral("main_color1.jpg"));
    for (int frame = 0; frame < kBusyFrames; ++frame) {
        // The busy frames are shown whole, not cut from a canvas.
        QString error;
        pictures.busyFrames[static_cast<std::size_t>(frame)] =
            loadPictureFile(joinSkinPath(skinDir, busyFrameName(frame)), &error);
        if (pictures.busyFrames[static_cast<std::size_t>(frame)].isNull() && missing != nullptr) {
            missing->append(error);
        }
    }
    return pictures;
}

} // namespace qv71t::ui
