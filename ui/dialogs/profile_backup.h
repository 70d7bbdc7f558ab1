// The backup of the working configuration to a profile file the user
// chooses, as the update dialog and the main window's menu offer it.
#pragma once

#include <QString>
#include <functional>

class QObject;
class QWidget;

namespace qv71t::model {
class ProfileSync;
}

namespace qv71t::ui {

class DeviceWorker;
class FileChooser;

struct ProfileBackup {
    model::ProfileSync& sync;
    FileChooser& files;
    DeviceWorker& worker;
};

// Asks for the file (a chooser titled `title` over `parent`); nothing more
// when the user cancels. Else `started` runs, the file is written on the
// worker, off the user-interface thread, and `done(saved, shownPath)` comes
// back on the user-interface thread with the path as the user's system
// writes it, unless `context` is gone by then.
void backUpToChosenFile(const ProfileBackup& backup, QWidget* parent, QObject* context,
                        const QString& title, const std::function<void()>& started,
                        std::function<void(bool saved, const QString& shownPath)> done);

} // namespace qv71t::ui
