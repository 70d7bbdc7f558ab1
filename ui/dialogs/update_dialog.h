// The update dialog: choose an update program, optionally save a backup of the
// key configuration first, then Update starts the program and switches the
// keyboard into its update mode. The main window opens it from its menu only.
#pragma once

#include "ui/toolkit/base_dialog.h"
#include "ui/toolkit/png_button.h"

#include <QLabel>
#include <QString>
#include <functional>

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

class ColorStatic;
class DeviceWorker;
class FileChooser;
class ProgramLauncher;

struct UpdateDialogServices {
    // Switches the keyboard into its update mode; true when it took the
    // command. Keyboard work: the dialog calls it on `worker`, never on the
    // user-interface thread.
    std::function<bool()> enterUpdateMode;
    model::ProfileSync& sync;
    const settings::TextTable& texts;
    UserPrompt& prompt;
    FileChooser& files;
    ProgramLauncher& launcher;
    DeviceWorker& worker;
    QString packageDir; // where update programs normally lie
};

class CVantor_DlgUpdate final : public CBaseDialog {
    Q_OBJECT
public:
    // `skinIni`, `skinDir`: "UpdateDlg.ini" and its folder.
    CVantor_DlgUpdate(UpdateDialogServices services, QString skinIni, QString skinDir,
                      QWidget* parent = nullptr);
    ~CVantor_DlgUpdate() override;

    // Loads the skin and places the controls. False when the skin cannot be loaded.
    bool prepare();
    void applyLanguage(int index);

    const QString& updateFilePath() const { return updateFilePath_; }
    bool isBusy() const { return busy_; }

    void onOpen();
    void onUpdate();
    void onCancelUpdate();
    void onBackup();

signals:
    // Keyboard or file work of Update or Backup has ended (tests wait for it).
    void workFinished();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showPath();
    void setBusy(bool busy);
    void tell(const char* key);
    QString text(const char* key) const;
    // Update's steps after the checks: the backup (asks when it fails), then
    // the program, then the keyboard's update mode.
    // `windowsProgram`: Wine starts it.
    void backUpThenStart(const QString& program, bool windowsProgram);
    void startThenEnterUpdateMode(const QString& program, bool windowsProgram);
    void finish();

    UpdateDialogServices services_;
    int languageIndex_ = 0;
    bool busy_ = false;
    // Survives closing and reopening until Update, Cancel update or a
    // cancelled Open clears it.
    QString updateFilePath_;
    ButtonImages images_;

    QLabel* title_;
    QLabel* note_;
    ColorStatic* pathLabel_;
    CPngButton* update_;
    CPngButton* cancelUpdate_;
    CPngButton* open_;
    CPngButton* backup_;
};

} // namespace qv71t::ui
