#include "ui/dialogs/update_program.h"

#include <QDir>
#include <QFileInfo>

namespace qv71t::ui {
namespace {

bool liesInside(const QString& file, const QString& folder) {
    if (folder.isEmpty()) {
        return false;
    }
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    if (canonicalFolder.isEmpty()) {
        return false;
    }
    const QString prefix =
        canonicalFolder.endsWith(u'/') ? canonicalFolder : canonicalFolder + u'/';
    return file.startsWith(prefix);
}

} // namespace

UpdateProgramCheck checkUpdateProgram(const QString& path, const QString& packageDir) {
    if (path.isEmpty()) {
        return UpdateProgramCheck::Missing;
    }
    const QFileInfo info(path);
    if (!info.exists()) {
        return UpdateProgramCheck::Missing;
    }
    if (!info.isFile()) {
        return UpdateProgramCheck::NotRegularFile;
    }
    if (!info.isExecutable()) {
        return UpdateProgramCheck::NotExecutable;
    }
    return liesInside(info.canonicalFilePath(), packageDir) ? UpdateProgramCheck::Accepted
                                                            : UpdateProgramCheck::OutsidePackage;
}

QString updateProgramStartPath(const QString& path) {
    if (path.isEmpty()) {
        return {};
    }
    return QFileInfo(path).canonicalFilePath();
}

} // namespace qv71t::ui
