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
class FileChooser;
class ProfileMenu;
class WorkRunner;

// What the profile manager needs from the main window.
struct ProfileDialogHost {
    std::function<bool()> hasUnappliedChanges;     // the main window's Apply is enabled
    std::function<void(bool)> setMainApplyEnabled; // the main window's Apply button
    std::function<void()> profileMenuRebuilt;      // caption and tooltip of the profile button
};

struct ProfileDialogServices {
    model::ProfileSync& sync;
    settings::ProfileSettings& settings;
    const settings::TextTable& texts;
    UserPrompt& prompt;
    FileChooser& files;
    WorkRunner& runner;
    ProfileMenu& menu;
};

class CVantor_DlgProfile final : public CBaseDialog {
    Q_OBJECT
public:
    // `skinIni`, `skinDir`: "Profile.ini" and its folder.
    CVantor_DlgProfile(ProfileDialogServices services, ProfileDialogHost host, QString skinIni,
                       QString skinDir, QWidget* parent = nullptr);
    ~CVantor_DlgProfile() override;

    // Loads the skin, fills the rows and shows the dialog (modeless in tests,
    // `exec` from the main window). False when the skin cannot be loaded.
    bool prepare();
    // Sets every caption for language `index`.
    void applyLanguage(int index);

    // Rebuilds the profile menu from the keyboard's active profile.
    void rebuildProfileMenu();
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

signals:
    // Apply has finished its keyboard work (tests wait for it).
    void applyFinished(bool profileChanged);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    CPngButton* makeButton(const QString& key);
    void placeControls();
    void fillRows();
    void appendRow(const QString& path);
    void markRow(int row);
    int markedRow() const;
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
