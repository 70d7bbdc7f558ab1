// The main window's skin: keyboard picture, lighting panel frame, buttons.
#pragma once

#include "skin_model.h"
#include "ui/toolkit/keycap_legend.h"

namespace qv71t::skingen {

inline constexpr int kMainWidth = 1240;
inline constexpr int kMainHeight = 780;

using ui::kIsoAreaName;
using ui::kIsoEnterLowerName;
using ui::kIsoSection;

// The ANSI keyboard, with the ISO places in their own section.
DialogSkin mainSkin();
// The same picture with the keys in the ISO shape (only to draw the ISO pictures).
DialogSkin mainSkinPicturedIso();
// "Arrow.jpg": the arrow glyphs at the places named in "BUTTONINFO2".
QImage mainArrowPicture(const DialogSkin& skin, int scale = 1);

} // namespace qv71t::skingen
