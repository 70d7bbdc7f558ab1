#include "focus/focus_source.h"

namespace qv71t::focus {

const char* focusSourceName(FocusSourceKind kind) {
    switch (kind) {
    case FocusSourceKind::XWaylandOnly:
        return "XWayland windows only";
    case FocusSourceKind::X11:
        return "X11";
    case FocusSourceKind::WlrForeignToplevel:
        return "wlroots foreign toplevels";
    case FocusSourceKind::KWinScript:
        return "KWin script";
    case FocusSourceKind::GnomeShellExtension:
        return "GNOME Shell extension";
    case FocusSourceKind::None:
        break;
    }
    return "none";
}

FocusSourceKind x11SourceKind(FocusSupport support) {
    switch (support) {
    case FocusSupport::Full:
        return FocusSourceKind::X11;
    case FocusSupport::XWaylandOnly:
        return FocusSourceKind::XWaylandOnly;
    case FocusSupport::None:
        break;
    }
    return FocusSourceKind::None;
}

} // namespace qv71t::focus
