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

class FileChooser;
class WorkRunner;

struct ProfileBackup {
    model::ProfileSync& sync;
    FileChooser& files;
    WorkRunner& runner;
};

// Asks for the file (a chooser titled `title` over `parent`); nothing more
// when the user cancels. Else `started` runs, the file is written through the
// runner, off the user-interface thread, and `done(saved, shownPath)` comes
// back on `context`'s thread with the path as the user's system writes it.
void backUpToChosenFile(const ProfileBackup& backup, QWidget* parent, QObject* context,
                        const QString& title, const std::function<void()>& started,
                        std::function<void(bool saved, const QString& shownPath)> done);

} // namespace qv71t::ui
