#include "ui/dialogs/profile_backup.h"

#include "model/profile_sync.h"
#include "ui/dialogs/desktop_seams.h"

#include <QDir>
#include <memory>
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
    auto saved = std::make_shared<bool>(false);
    model::ProfileSync& sync = backup.sync;
    const std::string target = path->toStdString();
    const QString shownPath = QDir::toNativeSeparators(*path);
    backup.runner.run(
        context, [&sync, target, saved] { *saved = sync.writeWorkingConfigToFile(target); },
        [done = std::move(done), saved, shownPath] { done(*saved, shownPath); });
}

} // namespace qv71t::ui
