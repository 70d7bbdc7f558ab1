// Every picture of the main window, loaded once at start so that a missing or
// broken file is found before any window shows.
#pragma once

#include "ui/toolkit/png_button.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>
#include <array>

namespace qv71t::ui {

inline constexpr int kBusyFrames = 10;

struct MainSkinPictures {
    // Keys of the key view: normal, over, down, disabled (= normal), selected
    // (= the "disable" picture, which shows assigned keys).
    ButtonImages keys;
    // The key whose assignment is being edited.
    ButtonImages keyBeingEdited;
    // Other buttons: disabled and selected cut from the "disable" picture.
    ButtonImages buttons;
    QImage unmarkedKey; // marking mode
    QImage markedKey;
    QImage arrows;
    std::array<QImage, kBusyFrames> busyFrames;
};

// The file names, relative to the skin folder, that loadMainSkinPictures reads.
QStringList mainSkinPictureFiles();

// Reads every picture of `skinDir` onto canvases of `clientSize` plus 100
// pixels each way. `missing` receives one line per file that could not be
// loaded (empty when all loaded).
MainSkinPictures loadMainSkinPictures(const QString& skinDir, QSize clientSize,
                                      QStringList* missing);

} // namespace qv71t::ui
