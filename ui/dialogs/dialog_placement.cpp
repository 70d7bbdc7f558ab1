#include "ui/dialogs/dialog_placement.h"

#include <algorithm>

namespace qv71t::ui {

QPoint compositeDialogPosition(const QRect& key, QSize size, const QRect& available, bool centred) {
    const int w = size.width();
    const int h = size.height();
    if (centred)
        return {available.x() + (available.width() - w) / 2,
                available.y() + (available.height() - h) / 2};
    // Edges as positions between pixels: the key covers [left, right).
    const int left = key.x();
    const int top = key.y();
    const int right = key.x() + key.width();
    const int bottom = key.y() + key.height();
    const int screenRight = available.x() + available.width();
    const int screenBottom = available.y() + available.height();
    const bool roomRight = screenRight - right >= w;
    const bool roomLeft = left - available.x() >= w;
    const bool roomBelow = screenBottom - bottom >= h;
    const bool roomAbove = top - available.y() >= h;
    if (roomRight && roomBelow)
        return {right, bottom};
    if (roomRight && roomAbove)
        return {right, top - h};
    if (roomLeft && roomBelow)
        return {left - w, bottom};
    if (roomLeft && roomAbove)
        return {left - w, top - h};
    // Beside the key on no side: below right of it, pushed back inside the
    // screen so that no part of the dialog is cut off.
    return {std::max(available.x(), std::min(right, screenRight - w)),
            std::max(available.y(), std::min(bottom, screenBottom - h))};
}

} // namespace qv71t::ui
