// Which files the update dialog may start as an update program.
#pragma once

#include <QString>

namespace qv71t::ui {

enum class UpdateProgramCheck {
    Accepted,       // a regular executable file inside the package folder
    OutsidePackage, // a regular executable file elsewhere: ask the user first
    Missing,        // no path, or nothing at the path
    NotRegularFile, // a folder, device, socket, ...
    NotExecutable,  // a regular file without execute permission
};

// Checks `path` (links followed) against `packageDir`.
UpdateProgramCheck checkUpdateProgram(const QString& path, const QString& packageDir);

// The absolute, link-free path that is started (empty when there is none).
QString updateProgramStartPath(const QString& path);

} // namespace qv71t::ui
