// The profile manager: a list of profile files, Add (a new empty file), Load
// (an existing file), Delete, and Apply, which stores the list in the settings
// and makes the marked row the keyboard's active profile.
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
class ProfileSettings;
class TextTable;
} // namespace qv71t::settings

namespace qv71t::ui {

class CReportCtrl;
class DeviceWorker;
class FileChooser;
class ProfileMenu;

// What the profile manager needs from the main window.
struct ProfileDialogHost {
    std::function<bool()> hasUnappliedChanges;     // the main window's Apply is enabled
    std::function<void(bool)> setMainApplyEnabled; // the main window's Apply button
    std::function<void()> profileMenuRebuilt;      // caption and tooltip of the profile button
    // Apply read the keyboard again: the main window shows the active profile
    // it found (-1 when unknown) and whether the configuration was loaded.
    std::function<void(int activeProfile, bool loaded)> keyboardRead;
};

struct ProfileDialogServices {
    model::ProfileSync& sync;
    settings::ProfileSettings& settings;
    const settings::TextTable& texts;
    UserPrompt& prompt;
    FileChooser& files;
    DeviceWorker& worker;
    ProfileMenu& menu;
};

class CVantor_DlgProfile final : public CBaseDialog {
    Q_OBJECT
public:
    // `skinIni`, `skinDir`: "Profile.ini" and its folder.
    CVantor_DlgProfile(ProfileDialogServices services, ProfileDialogHost host, QString skinIni,
                       QString skinDir, QWidget* parent = nullptr);
    ~CVantor_DlgProfile() override;

    // Loads the skin and fills the rows, marking `activeProfile` (the
    // keyboard's, as last read; no row for anything but 0-2). The caller then
    // shows the dialog, which is modeless. False when the skin cannot be loaded.
    bool prepare(int activeProfile);
    // Sets every caption for language `index`.
    void applyLanguage(int index);

    // Rebuilds the profile menu for the keyboard's active profile.
    void rebuildProfileMenu(int activeProfile);
    // A profile switch in the main window: mark the row, Apply goes off.
    void showProfile(int profile);
    // The keyboard went away: close as Cancel does.
    void closeAsCancel();

    bool isOpen() const { return openCount_ > 0; }
    bool applyEnabled() const;
    bool isBusy() const { return busy_; }
    CReportCtrl& list() { return *list_; }
    // Full path of `row`.
    QString rowPath(int row) const;

    void onAdd();
    void onLoad();
    void onDelete();
    void onApply();
    void onOk();
    void onCancel();

    // Closing by the window manager is Cancel.
    void reject() override;

signals:
    // Apply has finished its keyboard work (tests wait for it).
    void applyFinished(bool profileChanged);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void placeControls();
    void fillRows(int activeProfile);
    void setButtonsEnabled(bool on);
    // Appends a row for the file at `path`; returns its index.
    int appendRow(const QString& path);
    // The on-board profiles' rows read "Profile 1" ... in the language in force.
    void nameOnBoardRows();
    // The on-board profile (0-2) a row stands for, -1 for a row of a file.
    int rowProfile(int row) const;
    // Marks the row of the on-board profile `profile`; none when its row was
    // deleted or the profile is not known (-1).
    void markProfile(int profile);
    // The on-board profile of the marked row; -1 when none is marked or the
    // marked row is a file's.
    int markedProfile() const;
    void setApplyEnabled(bool on);
    void finish(int result);
    QString proposedFolder() const;
    QString text(const char* key) const;

    ProfileDialogServices services_;
    ProfileDialogHost host_;
    int languageIndex_ = 0;
    int openCount_ = 0;
    bool busy_ = false;
    bool fillingRows_ = false;
    ButtonImages images_;

    QLabel* title_;
    CReportCtrl* list_;
    CPngButton* add_;
    CPngButton* load_;
    CPngButton* delete_;
    CPngButton* apply_;
    CPngButton* ok_;
    CPngButton* cancel_;
};

} // namespace qv71t::ui
