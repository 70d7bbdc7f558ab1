/*
 * Tests the platform name's prefix, ignoring case; an empty name gives true.
 */
#include "ui/toolkit/window_placement.h"

namespace qv71t::ui {

bool programPlacesWindows(QStringView platformName) {
    return !platformName.startsWith(u"wayland", Qt::CaseInsensitive);
}

} // namespace qv71t::ui
