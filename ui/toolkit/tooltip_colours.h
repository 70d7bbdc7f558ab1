// Tooltips in the colours of the dark face: light text on the face's panel
// colour, instead of the desktop's default (which may be light on light, or
// dark on the dark face).
#pragma once

#include <QPalette>

namespace qv71t::ui {

// The palette tooltips are drawn with.
QPalette skinTooltipPalette(const QPalette& base);

// Makes every tooltip of the program use skinTooltipPalette. Once, at start.
void useSkinTooltipColours();

} // namespace qv71t::ui
