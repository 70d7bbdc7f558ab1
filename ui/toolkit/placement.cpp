/*
 * Applies layout entries of a skin INI to widgets. Each function looks its entries up on every
 * call and keeps nothing between calls, so a dialog can call it again to place the same control
 * anew.
 */
#include "ui/toolkit/placement.h"

#include "settings/layout_entry.h"

#include <QWidget>

namespace qv71t::ui {

using settings::LayoutEntry;
using settings::readLayoutEntry;

void placeButton(CPngButton& button, const QString& dialogFile, QStringView section,
                 QStringView key, const ButtonImages& images) {
    const LayoutEntry entry = readLayoutEntry(dialogFile, section, key);
    // The geometry comes first because setImages repaints at once and cuts the picture to the
    // button's current size.
    button.setGeometry(entry.x, entry.y, entry.w, entry.h);
    button.setImages(entry.x, entry.y, images, true);
    // This step only disables; a later entry with a real place does not enable the button again.
    if (settings::isButtonDisabled(entry))
        button.setEnabled(false);
}

void placeControl(QWidget& control, const QString& dialogFile, QStringView section,
                  QStringView key) {
    const LayoutEntry entry = readLayoutEntry(dialogFile, section, key);
    control.setGeometry(entry.x, entry.y, entry.w, entry.h);
}

void placeButtonTwoEntries(CPngButton& button, const QString& dialogFile, QStringView section,
                           QStringView key, QStringView secondSection, QStringView secondKey,
                           const QImage& image) {
    const LayoutEntry place = readLayoutEntry(dialogFile, section, key);
    // Only x and y of this entry count; its width and height are ignored.
    const LayoutEntry source = readLayoutEntry(dialogFile, secondSection, secondKey);
    button.setGeometry(place.x, place.y, place.w, place.h);
    button.setImages(source.x, source.y, ButtonImages{image, image, image, image, image}, true);
}

void moveControl(QWidget& control, const QString& dialogFile, QStringView section,
                 QStringView key) {
    const LayoutEntry entry = readLayoutEntry(dialogFile, section, key);
    control.move(entry.x, entry.y);
    control.update();
}

} // namespace qv71t::ui
