// Who places top-level windows. Under X11 a program may move its windows
// (centre them, open a dialog beside a key). A Wayland compositor places every
// window itself and ignores a program's move(): there the program leaves
// placement to it instead of moving windows in vain.
#pragma once

#include <QStringView>

namespace qv71t::ui {

// False for Qt's Wayland platforms ("wayland", "wayland-egl", ...), true for
// the others (xcb, offscreen, ...). `platformName` is what
// QGuiApplication::platformName() says.
bool programPlacesWindows(QStringView platformName);

} // namespace qv71t::ui
