// The backup an update takes first: the keyboard's key configuration in a
// dated profile file of the user data folder, named so that it sorts by date
// and never replaces an earlier one.
#pragma once

#include <QDateTime>
#include <filesystem>

namespace qv71t::ui {

// "<folder>/update-backup-2026-12-16-021530.kbp"; "-2", "-3"... before the
// extension when that name is taken.
std::filesystem::path datedUpdateBackupPath(const std::filesystem::path& folder,
                                            const QDateTime& when);

} // namespace qv71t::ui
