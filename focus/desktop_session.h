// What kind of desktop session the program runs in, from the environment.
#pragma once

#include "focus/focus_source.h"

#include <QDBusConnection>
#include <QString>

namespace qv71t::focus {

struct SessionEnvironment {
    QString display;        // DISPLAY
    QString waylandDisplay; // WAYLAND_DISPLAY
    QString sessionType;    // XDG_SESSION_TYPE
};

SessionEnvironment currentSessionEnvironment();
// How much of the focus an X11 connection can see in this session (before
// the connection is tried: a display that cannot be opened means None).
FocusSupport focusSupportOf(const SessionEnvironment& environment);
// The session bus when one can be found without starting one (its address,
// or the user bus of the runtime folder; with neither, libdbus would try to
// autolaunch a bus through X11); else a connection that is not connected.
QDBusConnection sessionBusIfAdvertised();

} // namespace qv71t::focus
