/*
 * Hands web addresses to the desktop, and finds and starts helper programs by absolute path. The
 * path from onScreenKeyboard is what startProgram takes, and startProgram checks for itself
 * whatever path it is given.
 */
#include "ui/dialogs/desktop_actions.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace qv71t::ui {

QString findProgramOnPath(const QStringList& names) {
    // Only absolute PATH entries count: a relative one ("." or an empty entry)
    // would make whatever folder is current a place programs start from.
    QStringList folders;
    const QString path = qEnvironmentVariable("PATH");
    for (const QString& entry : path.split(QDir::listSeparator(), Qt::SkipEmptyParts))
        if (QDir::isAbsolutePath(entry))
            folders << entry;
    // findExecutable searches the whole PATH itself when its folder list is empty, which would
    // bring the relative entries back.
    if (folders.isEmpty())
        return {};
    // Preference goes by name before folder: onboard in the last folder wins over florence in the
    // first.
    for (const QString& name : names) {
        const QString found = QStandardPaths::findExecutable(name, folders);
        if (!found.isEmpty() && QFileInfo(found).isAbsolute())
            return QFileInfo(found).absoluteFilePath();
    }
    return {};
}

bool SystemDesktopActions::openUrl(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}

QString SystemDesktopActions::onScreenKeyboard() const {
    return findProgramOnPath(kOnScreenKeyboards);
}

bool SystemDesktopActions::startProgram(const QString& absolutePath) {
    const QFileInfo info(absolutePath);
    if (!info.isAbsolute() || !info.isFile() || !info.isExecutable())
        return false;
    return QProcess::startDetached(info.absoluteFilePath(), {}, QDir::homePath());
}

} // namespace qv71t::ui
