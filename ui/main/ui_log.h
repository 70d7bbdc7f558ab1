// Diagnostics of the windows. Off below warnings by default; enable with
// QT_LOGGING_RULES="qv71t.ui.info=true".
#pragma once

#include <QLoggingCategory>

namespace qv71t::ui {
Q_DECLARE_LOGGING_CATEGORY(lcUi)
} // namespace qv71t::ui
