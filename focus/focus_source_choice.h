// The focus source for the session the program runs in: on Wayland the
// compositor's own way when it has one (wlroots' foreign toplevels, the KWin
// script, the GNOME Shell extension), else what XWayland shows; on X11 the
// X server.
#pragma once

#include "focus/desktop_session.h"
#include "focus/focus_source.h"
#include "focus/switch_clock.h"

#include <memory>

namespace qv71t::focus {

class BusFocusReports;

// `reportClock`: the rate limit of the compositor's reports (a clock of its
// own). `busReports`: the program's focus object on the session bus; null
// when the program has no bus name (then only wlroots and X11 serve).
std::unique_ptr<FocusSource> chooseFocusSource(const SessionEnvironment& environment,
                                               SwitchClock& reportClock,
                                               BusFocusReports* busReports);

} // namespace qv71t::focus
