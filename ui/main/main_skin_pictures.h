// Every picture of the main window, read once at start so that a missing or
// broken file is found before any window shows.
//
// The pictures are kept as small as they can be without changing a pixel:
// the key pictures are the decoded files themselves (the normal one is the
// window's face, shared), the marking-mode pictures stay encoded until
// marking mode needs them, and of "Arrow.jpg" only the arrows are kept.
#pragma once

#include "ui/toolkit/png_button.h"
#include "ui/toolkit/skin_picture.h"

#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>
#include <array>

namespace qv71t::ui {

inline constexpr int kBusyFrames = 10;

// The pictures of the two arrow buttons ("LEFT_ARROW", "RIGHT_ARROW"), cut
// from "Arrow.jpg" at their "BUTTONINFO2" places: "UP_ARROW_LEFT1" /
// "UP_ARROW_RIGHT1" while "Flip" is 0, "DOWN_ARROW_LEFT1" /
// "DOWN_ARROW_RIGHT1" while it is 1. Each is exactly the button's face.
struct ArrowPictures {
    [[nodiscard]] const QImage& face(bool right, bool flipped) const {
        return faces[flipped ? 1 : 0][right ? 1 : 0];
    }
    std::array<std::array<QImage, 2>, 2> faces; // [flipped][right]
};

// The keys that the ISO shape moves (left Shift, the key beside it, the key
// left of the tall Enter, Enter), cut from their own pictures, which cover
// `area` of the window. A skin without the ISO section has an empty area
// and shows the ANSI shape only.
struct IsoKeyPictures {
    QRect area;
    ButtonImages keys;
    ButtonImages keyBeingEdited;
    QImage unmarkedKey;
    QImage markedKey;
};

struct MainSkinPictures {
    // Keys of the key view: normal, over, down, disabled (= normal), selected
    // (= the "disable" picture, which shows assigned keys).
    ButtonImages keys;
    // The key whose assignment is being edited.
    ButtonImages keyBeingEdited;
    // Other buttons: disabled and selected cut from the "disable" picture.
    ButtonImages buttons;
    // Marking mode: "main_color0.jpg" shows an unmarked key, "main_color1.jpg"
    // a marked one.
    EncodedPicture unmarkedKey;
    EncodedPicture markedKey;
    ArrowPictures arrows;
    std::array<QImage, kBusyFrames> busyFrames;
    IsoKeyPictures iso;
};

// The file names, relative to the skin folder, that loadMainSkinPictures reads.
QStringList mainSkinPictureFiles();

// Reads every picture of `skinDir`. `face` is the window's face, already
// decoded from the file `faceFile` (the "Main" of the skin): when that is
// "main_normal.jpg" the keys share it instead of decoding it again.
// `iniPath` is the skin INI with the arrows' places. `missing` receives one
// line per file that could not be loaded (empty when all loaded). On a screen
// of `devicePixelRatio` above 1 each picture is its sharp "@2x" one where the
// skin has it (see loadPictureForRatio).
MainSkinPictures loadMainSkinPictures(const QString& skinDir, const QString& iniPath,
                                      const QImage& face, const QString& faceFile,
                                      QStringList* missing, qreal devicePixelRatio = 1.0);

} // namespace qv71t::ui
