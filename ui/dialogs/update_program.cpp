#include "ui/dialogs/update_program.h"

#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>

namespace qv71t::ui {
namespace {

// `file` must already be canonical; only the folder is resolved here. An empty or missing folder
// contains nothing.
bool liesInside(const QString& file, const QString& folder) {
    if (folder.isEmpty()) {
        return false;
    }
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    if (canonicalFolder.isEmpty()) {
        return false;
    }
    // The closing slash keeps siblings out: "/opt/pack" alone would also match "/opt/package/x".
    const QString prefix =
        canonicalFolder.endsWith(u'/') ? canonicalFolder : canonicalFolder + u'/';
    return file.startsWith(prefix);
}

} // namespace

UpdateProgram resolveUpdateProgram(const QString& path, const QString& packageDir) {
    UpdateProgram program;
    if (path.isEmpty()) {
        return program;
    }
    program.resolved = QFileInfo(path).canonicalFilePath();
    if (program.resolved.isEmpty()) {
        return program;
    }
    // The resolved path holds no link: lstat sees the very file that is started.
    struct stat info {};
    if (::lstat(QFile::encodeName(program.resolved).constData(), &info) != 0) {
        program.resolved.clear();
        return program;
    }
    if (S_ISREG(info.st_mode)) {
        QFile file(program.resolved);
        program.windowsProgram = file.open(QIODevice::ReadOnly) && file.read(2) == "MZ";
    }
    if (!S_ISREG(info.st_mode)) {
        program.check = UpdateProgramCheck::NotRegularFile;
    } else if (!program.windowsProgram && !QFileInfo(program.resolved).isExecutable()) {
        program.check = UpdateProgramCheck::NotExecutable;
    } else {
        program.check = liesInside(program.resolved, packageDir)
                            ? UpdateProgramCheck::Accepted
                            : UpdateProgramCheck::OutsidePackage;
    }
    return program;
}

} // namespace qv71t::ui
