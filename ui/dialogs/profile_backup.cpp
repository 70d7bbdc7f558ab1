/*
 * Asks for a target file, tells the caller that work starts, and has the worker write the working
 * configuration there.
 */
#include "ui/dialogs/profile_backup.h"

#include "model/profile_sync.h"
#include "ui/dialogs/desktop_seams.h"
#include "ui/jobs/device_worker.h"

#include <QDir>
#include <optional>
#include <string>

namespace qv71t::ui {

void backUpToChosenFile(const ProfileBackup& backup, QWidget* parent, QObject* context,
                        const QString& title, const std::function<void()>& started,
                        std::function<void(bool saved, const QString& shownPath)> done) {
    const FileChoice choice = profileFileChoice(title, QDir::homePath());
    const std::optional<QString> path = backup.files.saveFile(parent, choice);
    if (!path) {
        return;
    }
    if (started) {
        started();
    }
    // The job may run after this function has returned, so it takes the path by value and refers
    // to the ProfileSync itself, which has to outlive the job.
    model::ProfileSync& sync = backup.sync;
    const std::string target = path->toStdString();
    const QString shownPath = QDir::toNativeSeparators(*path);
    backup.worker.run(
        context, [&sync, target] { return sync.writeWorkingConfigToFile(target); },
        [done = std::move(done), shownPath](bool saved) { done(saved, shownPath); });
}

} // namespace qv71t::ui
