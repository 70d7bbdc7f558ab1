#include "focus/focus_source_choice.h"

#include "focus/gnome_shell_source.h"
#include "focus/kwin_script_source.h"
#include "focus/wlr_foreign_toplevel_source.h"
#include "focus/x11_focus_source.h"

#include <QLoggingCategory>

namespace qv71t::focus {
namespace {

Q_LOGGING_CATEGORY(lcChoice, "qv71t.appprofiles.focus", QtInfoMsg)

} // namespace

std::unique_ptr<FocusSource> chooseFocusSource(const SessionEnvironment& environment,
                                               SwitchClock& reportClock,
                                               BusFocusReports* busReports) {
    std::unique_ptr<FocusSource> source;
    // On X11 the X server tells every window; on Wayland the compositor's own way.
    if (!environment.waylandDisplay.isEmpty()) {
        if (busReports != nullptr) {
            source = KWinScriptSource::load(*busReports, reportClock);
            if (!source) {
                source = GnomeShellSource::connect(*busReports, reportClock,
                                                   focusSupportOf(environment));
            }
        }
        if (!source) {
            source = WlrForeignToplevelSource::connect(reportClock);
        }
    }
    if (!source) {
        source = std::make_unique<X11FocusSource>(focusSupportOf(environment));
    }
    qCInfo(lcChoice, "focus source: %s", focusSourceName(source->kind()));
    return source;
}

} // namespace qv71t::focus
