/*
 * Loads the main window's skin pictures and sorts them into sets by control and state.
 * loadMainSkinPictures() decodes the files, cuts the arrow faces out of their shared picture and
 * adds the ISO pictures only if the layout has an ISO area. A file that cannot be loaded does not
 * stop the rest: its error text is collected and its place stays empty. mainSkinPictureFiles()
 * names the files separately, so a picture added to the loading belongs in that list too.
 */
#include "ui/main/main_skin_pictures.h"

#include "settings/layout_entry.h"
#include "ui/toolkit/keycap_legend.h"
#include "ui/toolkit/skin_picture_scale.h"

#include <QDir>

namespace qv71t::ui {

namespace {

const QString kNormalFile = QStringLiteral("main_normal.jpg");
const QString kArrowFile = QStringLiteral("Arrow.jpg");

// Frames count from 0 in the code and from 1 in the file names: frame 0 is jdt1.bmp.
QString busyFrameName(int frame) {
    return QStringLiteral("jdt%1.bmp").arg(frame + 1);
}

// Both names pass through joinSkinPath() with an empty folder and are compared without regard to
// case, so MAIN_NORMAL.JPG matches main_normal.jpg.
bool sameSkinFile(const QString& a, const QString& b) {
    return joinSkinPath(QString(), a).compare(joinSkinPath(QString(), b), Qt::CaseInsensitive) == 0;
}

// Each arrow button's face, cut at its place in "Arrow.jpg" with the size of
// the button, as the button would cut it from the whole picture.
ArrowPictures cutArrows(const QImage& arrowPicture, const QString& iniPath) {
    ArrowPictures arrows;
    for (const bool flipped : {false, true}) {
        for (const bool right : {false, true}) {
            const QString side = right ? QStringLiteral("RIGHT") : QStringLiteral("LEFT");
            // Only the size is used from this entry; the position in the arrow picture comes from
            // the one below. For flipped and right these are RIGHT_ARROW and DOWN_ARROW_RIGHT1,
            // and the result is faces[1][1].
            const settings::LayoutEntry place =
                settings::readLayoutEntry(iniPath, u"BUTTONINFO", side + QStringLiteral("_ARROW"));
            const settings::LayoutEntry source = settings::readLayoutEntry(
                iniPath, u"BUTTONINFO2",
                (flipped ? QStringLiteral("DOWN_ARROW_") : QStringLiteral("UP_ARROW_")) + side +
                    QStringLiteral("1"));
            // Layout positions start at 1 and picture pixels at 0, so an entry at 1,1 cuts from
            // pixel 0,0.
            arrows.faces[flipped ? 1 : 0][right ? 1 : 0] =
                cutPicture(arrowPicture, QRect(source.x - 1, source.y - 1, place.w, place.h));
        }
    }
    return arrows;
}

} // namespace

QStringList mainSkinPictureFiles() {
    QStringList files{kNormalFile,
                      QStringLiteral("main_over.jpg"),
                      QStringLiteral("main_down.jpg"),
                      QStringLiteral("main_disable.jpg"),
                      kArrowFile,
                      QStringLiteral("main_color0.jpg"),
                      QStringLiteral("main_color1.jpg")};
    for (int frame = 0; frame < kBusyFrames; ++frame) {
        files << busyFrameName(frame);
    }
    // The arrow picture and the busy frames have no ISO counterpart. These names are listed
    // whether or not the layout has an ISO area.
    for (const char* window : {"main_normal.jpg", "main_over.jpg", "main_down.jpg",
                               "main_disable.jpg", "main_color0.jpg", "main_color1.jpg"}) {
        files << isoPictureName(QString::fromLatin1(window));
    }
    return files;
}

// `missing` may be null, in which case errors are dropped; otherwise it receives error texts, not
// file names.
MainSkinPictures loadMainSkinPictures(const QString& skinDir, const QString& iniPath,
                                      const QImage& face, const QString& faceFile,
                                      QStringList* missing, qreal devicePixelRatio) {
    auto note = [missing](const QString& error) {
        if (missing != nullptr) {
            missing->append(error);
        }
    };
    auto decode = [&](const QString& name) {
        QString error;
        QImage picture = loadPictureForRatio(joinSkinPath(skinDir, name), devicePixelRatio, &error);
        if (picture.isNull()) {
            note(error);
        }
        return picture;
    };
    // Unlike decode(), this keeps the picture as an EncodedPicture. The object is returned even
    // when reading failed, after the error is noted.
    auto encoded = [&](const QString& name) {
        EncodedPicture picture;
        if (QString error; !picture.read(joinSkinPath(skinDir, name), &error, devicePixelRatio)) {
            note(error);
        }
        return picture;
    };

    MainSkinPictures pictures;
    // If the caller's face is already the normal picture, it is used as it is, which saves
    // decoding the file a second time.
    const QImage normal =
        !face.isNull() && sameSkinFile(faceFile, kNormalFile) ? face : decode(kNormalFile);
    const QImage over = decode(QStringLiteral("main_over.jpg"));
    const QImage down = decode(QStringLiteral("main_down.jpg"));
    const QImage disable = decode(QStringLiteral("main_disable.jpg"));
    // Each set fills five state slots from four pictures. QImage shares its pixels, so repeating
    // one adds no copy. A key being edited differs from a plain key in the first and last slots,
    // where it has the "over" picture.
    pictures.keys = {normal, over, down, normal, disable};
    pictures.keyBeingEdited = {over, over, down, normal, over};
    pictures.buttons = {normal, over, down, disable, disable};
    pictures.unmarkedKey = encoded(QStringLiteral("main_color0.jpg"));
    pictures.markedKey = encoded(QStringLiteral("main_color1.jpg"));
    // Only the arrows are kept of the arrow picture.
    if (const QImage arrowPicture = decode(kArrowFile); !arrowPicture.isNull()) {
        pictures.arrows = cutArrows(arrowPicture, iniPath);
    }
    // A frame that fails to load leaves a null picture at its own index, so the later frames keep
    // their places.
    for (int frame = 0; frame < kBusyFrames; ++frame) {
        // The busy frames are shown whole, not cut from a larger picture.
        pictures.busyFrames[static_cast<std::size_t>(frame)] = decode(busyFrameName(frame));
    }
    const settings::LayoutEntry isoArea =
        settings::readLayoutEntry(iniPath, kIsoSection, kIsoAreaName);
    // With such an entry the ISO set keeps its defaults, and its files are neither read nor
    // reported as missing.
    if (isoArea.w > 1 && isoArea.h > 1) { // a missing entry reads as 1,1,1,1
        auto iso = [&](const char* window) {
            return decode(isoPictureName(QString::fromLatin1(window)));
        };
        const QImage isoNormal = iso("main_normal.jpg"), isoOver = iso("main_over.jpg");
        const QImage isoDown = iso("main_down.jpg"), isoDisable = iso("main_disable.jpg");
        pictures.iso.area = QRect(isoArea.x, isoArea.y, isoArea.w, isoArea.h);
        // Same slot order as pictures.keys and pictures.keyBeingEdited, so one state index fits
        // both shapes; a change to one order has to be made in the other.
        pictures.iso.keys = {isoNormal, isoOver, isoDown, isoNormal, isoDisable};
        pictures.iso.keyBeingEdited = {isoOver, isoOver, isoDown, isoNormal, isoOver};
        pictures.iso.unmarkedKey = iso("main_color0.jpg");
        pictures.iso.markedKey = iso("main_color1.jpg");
    }
    return pictures;
}

} // namespace qv71t::ui
