#include "ui/dialogs/desktop_seams.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QPointer>
#include <QProcess>
#include <QThreadPool>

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
    return QFileDialog::Options{};
}

QString initialPath(const FileChoice& choice) {
    return QDir(choice.folder).filePath(choice.proposedName);
}

std::optional<QString> chosen(const QString& path) {
    if (path.isEmpty()) {
        return std::nullopt;
    }
    return path;
}

// Adds the default suffix to a name typed without one (the static file
// dialogs of Qt do not do it themselves).
QString withSuffix(const QString& path, const QString& suffix) {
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
    // The dialog asks before it overwrites an existing file.
    return chosen(withSuffix(QFileDialog::getSaveFileName(parent, choice.title, initialPath(choice),
                                                          choice.filter, nullptr, dialogOptions()),
                             choice.defaultSuffix));
}

bool DesktopUrlOpener::open(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}

bool DetachedProgramLauncher::startDetached(const QString& absolutePath) {
    if (!QDir::isAbsolutePath(absolutePath)) {
        return false;
    }
    return QProcess::startDetached(absolutePath, {}, QFileInfo(absolutePath).absolutePath());
}

void ThreadPoolRunner::run(QObject* context, std::function<void()> work,
                           std::function<void()> done) {
    // The guard is only read on the user-interface thread, where `context`
    // dies; the application object outlives every piece of work.
    QPointer<QObject> guard(context);
    QThreadPool::globalInstance()->start(
        [guard, work = std::move(work), done = std::move(done)]() mutable {
            work();
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [guard, done = std::move(done)] {
                    if (guard && done) {
                        done();
                    }
                },
                Qt::QueuedConnection);
        });
}

void InlineRunner::run(QObject* /*context*/, std::function<void()> work,
                       std::function<void()> done) {
    work();
    if (done) {
        done();
    }
}

void DesktopClipboard::setText(const QString& text) {
    QGuiApplication::clipboard()->setText(text);
}

} // namespace qv71t::ui
