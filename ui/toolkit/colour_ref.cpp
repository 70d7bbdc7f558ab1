/*
 * Translates text format bits into one horizontal and one vertical Qt alignment, plus wrapping for
 * multi-line text.
 */
#include "ui/toolkit/colour_ref.h"

namespace qv71t::ui {

// Centre wins over right. 37 (1 + 4 + 32) gives AlignHCenter with AlignVCenter; 5 lacks the
// single-line bit and gives AlignHCenter with AlignTop.
int qtTextFlags(int textFormat) {
    int flags = 0;
    if (textFormat & kTextCenter)
        flags |= Qt::AlignHCenter;
    else if (textFormat & kTextRight)
        flags |= Qt::AlignRight;
    else
        flags |= Qt::AlignLeft;
    // Vertical placement only applies to single lines, as with the classic flags.
    if (textFormat & kTextSingleLine) {
        if (textFormat & kTextVCenter)
            flags |= Qt::AlignVCenter;
        else if (textFormat & kTextBottom)
            flags |= Qt::AlignBottom;
        else
            flags |= Qt::AlignTop;
    } else {
        flags |= Qt::AlignTop;
        if (textFormat & kTextWordBreak)
            flags |= Qt::TextWordWrap;
    }
    return flags;
}

} // namespace qv71t::ui
