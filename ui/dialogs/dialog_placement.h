// Where the key-assignment dialog opens: beside the clicked key, on the side
// where it fits inside the screen's available area.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace qv71t::ui {

// Top-left corner of a dialog of `size` for the key button at `key` (screen
// coordinates) inside `available` (the screen's available geometry). The
// macro editor is centred instead. Tried in order: below right, above right,
// below left, above left of the key; when none fits, below right of it
// moved just as far as needed to lie inside the available area.
QPoint compositeDialogPosition(const QRect& key, QSize size, const QRect& available, bool centred);

} // namespace qv71t::ui
