// The companion program beside the configurator, started detached when this
// copy becomes the running one. It runs with the user's rights, so only a file
// that nobody but the user or root could have put or changed there is started.
#pragma once

#include <QString>
#include <cstdint>

namespace qv71t::app {

enum class CompanionCheck {
    Startable,
    Missing,          // no such file (the usual case: it ships only on some systems)
    NotRegularFile,   // a folder, pipe, device, ...
    NotExecutable,    // no execute permission
    ForeignOwner,     // owned by neither this user nor root
    WritableByOthers, // its group or everybody may change it
};

struct CompanionProgram {
    CompanionCheck check = CompanionCheck::Missing;
    QString resolved; // the absolute, link-free path that was checked and is started
};

// Resolves `path` once (links followed) and checks that file for `user`.
CompanionProgram checkCompanionProgram(const QString& path, std::uint32_t user);

// Starts the checked file detached, with no arguments and its standard
// streams closed, when the check passes for this user; the program's own
// result is not looked at. True when it was started.
bool startCompanionProgram(const QString& path);

} // namespace qv71t::app
