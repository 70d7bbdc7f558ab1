#include "tests/ui_dialogs/service_rig.h"

#include <QWidget>

namespace qv71t::ui::testing {

void saveScreenshot(QWidget& window, const QString& name) {
    const QString folder = qEnvironmentVariable("QV71T_SCREENSHOT_DIR");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    window.grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

} // namespace qv71t::ui::testing
