// Asks the desktop which keyboard layout the user types with: the X server's
// keymap (X11 and XWayland), else, in a Wayland session without it, KDE's
// keyboard settings or GNOME's input sources. Outside input: every name is
// checked by the readers of keylegends/layout_name.h before it is used.
#pragma once

#include "keylegends/legend_choice.h"

namespace qv71t::app {

keylegends::AutomaticSources desktopKeyboardLayout();

} // namespace qv71t::app
