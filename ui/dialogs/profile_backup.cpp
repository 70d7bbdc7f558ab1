#include "ui/dialogs/profile_backup.h"

#include "model/profile_sync.h"
#include "ui/dialogs/desktop_seams.h"
#include "ui/dialogs/file_to_save.h"
#include "ui/jobs/device_worker.h"

#include <QDir>
#include <optional>
#include <string>

namespace qv71t::ui {

void backUpToChosenFile(const ProfileBackup& backup, QWidget* parent, QObject* context,
                        const QString& title, const std::function<void()>& started,
                        std::function<void(BackupOutcome outcome, const QString& shownPath)> done) {
    if (!backup.sync.configurationLoaded()) {
        done(BackupOutcome::NotLoaded, QString());
        return;
    }
    const FileChoice choice = profileFileChoice(title, QDir::homePath());
    const std::optional<QString> path =
        chooseFileToSave(backup.files, backup.prompt, backup.texts, parent, choice);
    if (!path) {
        return;
    }
    if (started) {
        started();
    }
    model::ProfileSync& sync = backup.sync;
    const std::string target = path->toStdString();
    const QString shownPath = QDir::toNativeSeparators(*path);
    backup.worker.run(
        context, [&sync, target] { return sync.writeWorkingConfigToFile(target); },
        [done = std::move(done), shownPath](bool saved) {
            done(saved ? BackupOutcome::Saved : BackupOutcome::Failed, shownPath);
        });
}

} // namespace qv71t::ui
