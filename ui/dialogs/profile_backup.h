// The backup of the working configuration to a profile file the user
// chooses, as the update dialog and the main window's menu offer it.
#pragma once

#include <QString>
#include <functional>

class QObject;
class QWidget;

namespace qv71t {
class UserPrompt;
}
namespace qv71t::model {
class ProfileSync;
}
namespace qv71t::settings {
class TextTable;
}

namespace qv71t::ui {

class DeviceWorker;
class FileChooser;

struct ProfileBackup {
    model::ProfileSync& sync;
    FileChooser& files;
    DeviceWorker& worker;
    UserPrompt& prompt; // asks before an existing file is replaced
    const settings::TextTable& texts;
};

enum class BackupOutcome {
    Saved,
    Failed,
    // The keyboard's settings were never read: the working configuration is
    // the empty one, and a file of it would not hold the user's settings.
    // Nothing was asked and no file was written.
    NotLoaded,
};

// Asks for the file (a chooser titled `title` over `parent`, then whether an
// existing file is replaced); nothing more when the user cancels. Else
// `started` runs, the file is written on the worker, off the user-interface
// thread, and `done(outcome, shownPath)` comes back on the user-interface
// thread with the path as the user's system writes it, unless `context` is
// gone by then. NotLoaded comes at once, without a chooser.
void backUpToChosenFile(const ProfileBackup& backup, QWidget* parent, QObject* context,
                        const QString& title, const std::function<void()>& started,
                        std::function<void(BackupOutcome outcome, const QString& shownPath)> done);

} // namespace qv71t::ui
