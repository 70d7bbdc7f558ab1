// The main window's skin: keyboard picture, lighting panel frame, buttons.
#pragma once

#include "skin_model.h"

namespace qv71t::skingen {

inline constexpr int kMainWidth = 1240;
inline constexpr int kMainHeight = 780;

DialogSkin mainSkin();
// "Arrow.jpg": the arrow glyphs at the places named in "BUTTONINFO2".
QImage mainArrowPicture(const DialogSkin& skin, int scale = 1);

} // namespace qv71t::skingen
