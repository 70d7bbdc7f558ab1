#include "focus/desktop_session.h"

#include <QtGlobal>

namespace qv71t::focus {

SessionEnvironment currentSessionEnvironment() {
    return {qEnvironmentVariable("DISPLAY"), qEnvironmentVariable("WAYLAND_DISPLAY"),
            qEnvironmentVariable("XDG_SESSION_TYPE")};
}

FocusSupport focusSupportOf(const SessionEnvironment& environment) {
    if (environment.display.isEmpty()) {
        return FocusSupport::None;
    }
    const bool wayland =
        !environment.waylandDisplay.isEmpty() ||
        environment.sessionType.compare(QLatin1String("wayland"), Qt::CaseInsensitive) == 0;
    // Under Wayland, DISPLAY is XWayland's: it sees the focus only while an
    // X11 program's window has it.
    return wayland ? FocusSupport::XWaylandOnly : FocusSupport::Full;
}

} // namespace qv71t::focus
