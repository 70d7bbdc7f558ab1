// The file name proposed for a new profile. The name comes from a language
// text, so it is made safe before it is joined to the folder.
#pragma once

#include <QString>

namespace qv71t::ui {

// `text` with path separators, control characters and characters that file
// systems refuse replaced by '_', without leading dots or blanks and at most
// 100 characters long; "Profile" when nothing is left.
QString safeProfileFileName(const QString& text);

// `folder` joined with the safe name of `text` and ".kbp".
QString newProfilePath(const QString& folder, const QString& text);

// `folder` as a user writes it: "~/" for the home folder `home`, ending in
// "/" ("~/.local/share/QV71T RurarIZE Keyboard/"). Folders outside the home
// stay whole.
QString folderAsUserWrites(const QString& folder, const QString& home);

} // namespace qv71t::ui
