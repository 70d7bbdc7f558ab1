// The side functions and the face's headings as a part of the main window:
// report rate, key-marking switch, Default, the backup/restore menu with the
// firmware update, help, the web links, minimize, close, the about box and the
// profile manager, wired to the window's services when the window attaches
// the part.
#pragma once

#include "settings/app_paths.h"
#include "ui/dialogs/desktop_seams.h"
#include "ui/dialogs/profile_dialog.h"
#include "ui/dialogs/profile_menu.h"
#include "ui/dialogs/update_dialog.h"
#include "ui/main/main_window_parts.h"
#include "ui/main/side_functions.h"

#include <QPointer>
#include <QString>
#include <memory>

namespace qv71t::settings {
class ProfileSettings;
}

namespace qv71t::ui {

class DeviceWorker;
class MainHeadings;

// The desktop services of the part's functions and dialogs; the desktop's
// own where left null (tests put stand-ins here).
struct SideFunctionsSeams {
    FileChooser* files = nullptr;
    UrlOpener* urls = nullptr;
    ProgramLauncher* launcher = nullptr;
};

class SideFunctionsPart final : public MainWindowPart {
public:
    // `paths`: the help page, the profile manager's and the update dialog's
    // skins and the folder of the update programs.
    explicit SideFunctionsPart(const settings::AppPaths& paths, SideFunctionsSeams seams = {});
    ~SideFunctionsPart() override;

    void attach(CVantorDlg& window) override;
    void retranslate() override;
    void profileSynced() override;
    void profileShown(int profile) override;
    void keyboardRequest(KeyboardRequest request) override;
    void deviceLost() override;
    void closeDialogs() override;
    void rebuildProfileMenu() override;
    void profileManagerShowProfile(int profile) override;

    // The about box, for the tray's "About".
    void showAbout();
    // The help page (the help button, F1 in the window and the profile manager).
    void showHelp();
    // The profile manager button: opens the one profile manager, or raises it
    // when it is open already.
    void openProfileManager();
    // The menu entry MENU_UPDATE: the update dialog, window-modal.
    void openUpdateDialog();

    SideFunctions* functions() const { return side_; }
    CVantor_DlgProfile* profileDialog() const { return profileDialog_; }
    CVantor_DlgUpdate* updateDialog() const { return updateDialog_; }
    ProfileMenu& profileMenu() { return profileMenu_; }

private:
    void showKeyboardRate();
    void showProfileButton();
    int languageIndex() const;

    settings::AppPaths paths_;
    CVantorDlg* window_ = nullptr;
    QtFileChooser desktopFiles_;
    DesktopUrlOpener desktopUrls_;
    DetachedProgramLauncher desktopLauncher_;
    FileChooser& files_;
    UrlOpener& urls_;
    ProgramLauncher& launcher_;
    std::unique_ptr<settings::ProfileSettings> profileSettings_;
    // Built once; its checked entry follows the keyboard's active profile.
    ProfileMenu profileMenu_;
    bool profileManagerOpening_ = false;
    // Children of the window, which deletes them.
    QPointer<SideFunctions> side_;
    QPointer<CVantor_DlgProfile> profileDialog_;
    QPointer<CVantor_DlgUpdate> updateDialog_;
    std::unique_ptr<MainHeadings> headings_;
};

} // namespace qv71t::ui
