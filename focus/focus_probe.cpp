#include "focus/focus_probe.h"

#include "focus/gnome_shell_source.h"
#include "focus/kwin_script_source.h"
#include "focus/wlr_foreign_toplevel_source.h"

#include <QDBusConnectionInterface>

namespace qv71t::focus {

FocusProbe probeFocusSource(const SessionEnvironment& environment, const QDBusConnection& bus) {
    // The same order as chooseFocusSource.
    if (!environment.waylandDisplay.isEmpty()) {
        QDBusConnectionInterface* daemon = bus.isConnected() ? bus.interface() : nullptr;
        if (daemon != nullptr &&
            daemon->isServiceRegistered(QString::fromLatin1(KWinScriptSource::kKWinService))
                .value()) {
            return {FocusSourceKind::KWinScript, FocusGap::None, {}};
        }
        if (daemon != nullptr && GnomeShellSource::onBus(bus)) {
            const QString uuid = GnomeShellSource::extensionUuidOnBus(bus);
            return {FocusSourceKind::GnomeShellExtension, GnomeShellSource::queryGap(bus, uuid),
                    uuid};
        }
        if (WlrForeignToplevelSource::offered()) {
            return {FocusSourceKind::WlrForeignToplevel, FocusGap::None, {}};
        }
    }
    switch (focusSupportOf(environment)) {
    case FocusSupport::Full:
        return {FocusSourceKind::X11, FocusGap::None, {}};
    case FocusSupport::XWaylandOnly:
        return {FocusSourceKind::XWaylandOnly, FocusGap::CompositorTellsNothing, {}};
    case FocusSupport::None:
        break;
    }
    return {FocusSourceKind::None, FocusGap::NoDisplay, {}};
}

} // namespace qv71t::focus
