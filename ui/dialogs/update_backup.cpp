/*
 * Builds the path from the time, to the second, and probes the disk for a free name; it creates no
 * file.
 */
#include "ui/dialogs/update_backup.h"

#include <string>

namespace qv71t::ui {

std::filesystem::path datedUpdateBackupPath(const std::filesystem::path& folder,
                                            const QDateTime& when) {
    const std::string stem =
        "update-backup-" + when.toString(QStringLiteral("yyyy-MM-dd-HHmmss")).toStdString();
    std::filesystem::path path = folder / (stem + ".kbp");
    std::error_code ec;
    // This form of exists() does not throw: an error counts as absent and ends the search.
    for (int n = 2; std::filesystem::exists(path, ec) && n < 1000; ++n) {
        path = folder / (stem + "-" + std::to_string(n) + ".kbp");
    }
    return path;
}

} // namespace qv71t::ui
