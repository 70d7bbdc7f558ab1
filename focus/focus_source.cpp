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

const char* focusGapName(FocusGap gap) {
    switch (gap) {
    case FocusGap::None:
        return "none";
    case FocusGap::NoDisplay:
        return "no-display";
    case FocusGap::CompositorTellsNothing:
        return "compositor-tells-nothing";
    case FocusGap::GnomeExtensionMissing:
        return "gnome-extension-missing";
    case FocusGap::GnomeExtensionOff:
        return "gnome-extension-off";
    case FocusGap::GnomeExtensionNeedsLogin:
        return "gnome-extension-needs-login";
    case FocusGap::GnomeExtensionFailed:
        return "gnome-extension-failed";
    }
    return "none";
}

FocusGap FocusSource::gap() const {
    switch (support()) {
    case FocusSupport::Full:
        return FocusGap::None;
    case FocusSupport::XWaylandOnly:
        return FocusGap::CompositorTellsNothing;
    case FocusSupport::None:
        break;
    }
    return FocusGap::NoDisplay;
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
