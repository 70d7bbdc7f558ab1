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

// The program the dialog would start: `path` resolved once (absolute, links
// followed) and that resolved file checked. The dialog shows and starts
// `resolved` itself, so a link retargeted after the check changes nothing.
struct UpdateProgram {
    UpdateProgramCheck check = UpdateProgramCheck::Missing;
    QString resolved; // empty when Missing
    // A Windows program ("MZ" header, usually a .exe): Wine runs it, and the
    // user is told so first. It needs no execute permission.
    bool windowsProgram = false;
    bool startable() const {
        return check == UpdateProgramCheck::Accepted || check == UpdateProgramCheck::OutsidePackage;
    }
};

UpdateProgram resolveUpdateProgram(const QString& path, const QString& packageDir);

} // namespace qv71t::ui
