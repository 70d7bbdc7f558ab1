#include "ui/dialogs/desktop_seams.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>

namespace qv71t::ui {

FileChoice profileFileChoice(const QString& title, const QString& folder) {
    FileChoice choice;
    choice.title = title;
    choice.folder = folder;
    choice.proposedName = QStringLiteral("*.kbp");
    choice.filter = QStringLiteral("(*.kbp);;(*.*)");
    choice.defaultSuffix = QStringLiteral("kbp");
    return choice;
}

namespace {

QFileDialog::Options dialogOptions() {
    // With no option set, Qt shows the desktop's native file dialog where it has one.
    return QFileDialog::Options{};
}

QString initialPath(const FileChoice& choice) {
    return QDir(choice.folder).filePath(choice.proposedName);
}

std::optional<QString> chosen(const QString& path) {
    // Qt's static dialogs give an empty string on cancel.
    if (path.isEmpty()) {
        return std::nullopt;
    }
    return path;
}

// Adds the default suffix to a name typed without one (the static file
// dialogs of Qt do not do it themselves).
QString withSuffix(const QString& path, const QString& suffix) {
    // The empty test keeps a cancelled dialog from turning into ".kbp". With suffix kbp, "games"
    // becomes "games.kbp", while "games.v2" already has a suffix and stays as it is.
    if (path.isEmpty() || suffix.isEmpty() || !QFileInfo(path).suffix().isEmpty()) {
        return path;
    }
    return path + u'.' + suffix;
}

} // namespace

std::optional<QString> QtFileChooser::openFile(QWidget* parent, const FileChoice& choice) {
    return chosen(QFileDialog::getOpenFileName(parent, choice.title, initialPath(choice),
                                               choice.filter, nullptr, dialogOptions()));
}

std::optional<QString> QtFileChooser::saveFile(QWidget* parent, const FileChoice& choice) {
    // The dialog's own check would see the name before its suffix is added
    // ("test", not "test.kbp"): the caller asks about the final name instead.
    return chosen(withSuffix(
        QFileDialog::getSaveFileName(parent, choice.title, initialPath(choice), choice.filter,
                                     nullptr, dialogOptions() | QFileDialog::DontConfirmOverwrite),
        choice.defaultSuffix));
}

bool DesktopUrlOpener::open(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}

bool DetachedProgramLauncher::canRunWindowsPrograms() const {
    return !QStandardPaths::findExecutable(QStringLiteral("wine")).isEmpty();
}

bool DetachedProgramLauncher::startWindowsProgram(const QString& absolutePath) {
    const QString wine = QStandardPaths::findExecutable(QStringLiteral("wine"));
    if (wine.isEmpty() || !QFileInfo(absolutePath).isAbsolute())
        return false;
    return QProcess::startDetached(wine, {absolutePath}, QFileInfo(absolutePath).absolutePath());
}

bool DetachedProgramLauncher::startDetached(const QString& absolutePath) {
    if (!QDir::isAbsolutePath(absolutePath)) {
        return false;
    }
    // The program starts in its own folder rather than in this process's current one.
    return QProcess::startDetached(absolutePath, {}, QFileInfo(absolutePath).absolutePath());
}

void DesktopClipboard::setText(const QString& text) {
    QGuiApplication::clipboard()->setText(text);
}

} // namespace qv71t::ui
