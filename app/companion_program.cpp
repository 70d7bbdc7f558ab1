/*
 * Decides whether a companion file may run and starts it detached. The start uses the resolved
 * path from the check, not the path passed in, so a link that is changed in between does not
 * redirect it.
 */
#include "app/companion_program.h"

#include "app/app_log.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <sys/stat.h>
#include <unistd.h>

namespace qv71t::app {

CompanionProgram checkCompanionProgram(const QString& path, std::uint32_t user) {
    CompanionProgram program;
    if (path.isEmpty()) {
        return program;
    }
    program.resolved = QFileInfo(path).canonicalFilePath();
    struct stat info {};
    // A missing file or dangling link resolves to an empty path, and lstat fails when the file
    // vanishes after resolving. Both leave the result at Missing with no path.
    if (program.resolved.isEmpty() ||
        ::lstat(QFile::encodeName(program.resolved).constData(), &info) != 0) {
        program.resolved.clear();
        return program;
    }
    // The first failing test decides. A root-owned file with mode 0755 is startable, while mode
    // 0775 gives WritableByOthers because of the group's write bit.
    if (!S_ISREG(info.st_mode)) {
        program.check = CompanionCheck::NotRegularFile;
    } else if ((info.st_mode & S_IXUSR) == 0) {
        program.check = CompanionCheck::NotExecutable;
    } else if (info.st_uid != user && info.st_uid != 0) {
        program.check = CompanionCheck::ForeignOwner;
    } else if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        program.check = CompanionCheck::WritableByOthers;
    } else {
        program.check = CompanionCheck::Startable;
    }
    return program;
}

bool startCompanionProgram(const QString& path) {
    const CompanionProgram program = checkCompanionProgram(path, ::getuid());
    if (program.check != CompanionCheck::Startable) {
        if (program.check != CompanionCheck::Missing) {
            qCWarning(lcApp) << "companion: not started," << program.resolved
                             << "is no regular executable file of this user or root that only "
                                "its owner may change";
        }
        return false;
    }
    QProcess process;
    process.setProgram(program.resolved);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    // A detached child goes on running after the local QProcess is destroyed.
    const bool started = process.startDetached();
    qCInfo(lcApp) << "companion: started" << started;
    return started;
}

} // namespace qv71t::app
