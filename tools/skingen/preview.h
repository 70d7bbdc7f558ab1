// Renders the generated main window the way the program shows it: the skin
// loaded by the toolkit's dialog base, every button placed from Main.ini and
// cut from the state pictures. Used to look at the skin.
#pragma once

#include <QString>

namespace qv71t::skingen {

// Writes main_preview_normal.png, main_preview_over.png and
// main_preview_selected.png into `outDir`. Returns false with `error` set when
// the skin cannot be loaded.
bool writeMainPreviews(const QString& skinDir, const QString& outDir, QString* error);

} // namespace qv71t::skingen
