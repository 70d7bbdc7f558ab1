// Which focus source the configurator would use in this session, and what
// it lacks, found without loading or starting anything: for `qv71tctl
// doctor`, which runs beside the configurator or without it.
#pragma once

#include "focus/desktop_session.h"
#include "focus/focus_source.h"

#include <QDBusConnection>
#include <QString>

namespace qv71t::focus {

struct FocusProbe {
    FocusSourceKind kind = FocusSourceKind::None;
    FocusGap gap = FocusGap::NoDisplay;
    QString gnomeExtension; // the UUID of the Shell extension, under GNOME Shell
};

FocusProbe probeFocusSource(const SessionEnvironment& environment, const QDBusConnection& bus);

} // namespace qv71t::focus
