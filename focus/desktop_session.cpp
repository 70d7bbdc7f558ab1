#include "focus/desktop_session.h"

#include <QFileInfo>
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

QDBusConnection sessionBusIfAdvertised() {
    bool advertised = !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS");
    if (!advertised) {
        const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
        advertised = !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus"));
    }
    return advertised ? QDBusConnection::sessionBus()
                      : QDBusConnection(QStringLiteral("qv71t-no-session-bus"));
}

} // namespace qv71t::focus
