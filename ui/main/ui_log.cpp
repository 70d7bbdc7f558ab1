/*
 * Defines the lcUi category that the header declares for its users.
 */
#include "ui/main/ui_log.h"

namespace qv71t::ui {
Q_LOGGING_CATEGORY(lcUi, "qv71t.ui", QtWarningMsg)
} // namespace qv71t::ui
