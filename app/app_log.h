// Diagnostics of the application shell. Off below warnings by default; enable
// with QT_LOGGING_RULES="qv71t.app.info=true".
#pragma once

#include <QLoggingCategory>

namespace qv71t::app {
Q_DECLARE_LOGGING_CATEGORY(lcApp)
} // namespace qv71t::app
