// Profiles by application in the running configurator: the entry of the main
// window's menu and of the tray menu that opens "Profiles by application",
// and the switcher, fed with the focused window, the keyboard's profile and
// the window's unapplied edits. A switch goes through the main window like a
// click on a profile button, whether the window is shown or not.
#pragma once

#include "focus/app_profile_switcher.h"
#include "focus/focus_source.h"
#include "ui/dialogs/app_profiles_dialog.h"
#include "ui/main/main_window_parts.h"

#include <QObject>
#include <QPointer>
#include <QString>

class QAction;
class QMenu;

namespace qv71t {
class UserPrompt;
}
namespace qv71t::focus {
class SwitchClock;
}
namespace qv71t::settings {
class SettingsStore;
class TextTable;
} // namespace qv71t::settings

namespace qv71t::ui {

class CTrayIcon;

struct AppProfilesServices {
    settings::SettingsStore& store; // the program's settings file, section [AppProfiles]
    const settings::TextTable& texts;
    UserPrompt& prompt;
    QString skinDir; // folder of "AppProfiles.ini", ending with '/'
    focus::FocusSource& focus;
    focus::WindowPicker& picker;
    focus::SwitchClock& clock;
    // The configurator's own windows' class: focusing them changes nothing.
    QString ownWindowClass;
};

class AppProfilesPart final : public QObject, public MainWindowPart {
    Q_OBJECT
public:
    explicit AppProfilesPart(AppProfilesServices services);
    ~AppProfilesPart() override;

    // Adds the entry to the tray menu, above its Exit.
    void addToTray(CTrayIcon& tray);

    // Adds the entry to the main window's menu and starts following the focus.
    void attach(CVantorDlg& window) override;
    void retranslate() override;
    void profileSynced() override;
    void profileShown(int profile) override;
    void deviceLost() override;
    void closeDialogs() override;

    void openDialog();
    [[nodiscard]] QAction& action() { return *action_; }
    [[nodiscard]] focus::AppProfileSwitcher& switcher() { return switcher_; }
    [[nodiscard]] CAppProfilesDlg* dialog() const { return dialog_.data(); }

private:
    void requestSwitch(int profile);
    void switchDone(int profile, bool switched);
    [[nodiscard]] bool editsPending() const;

    AppProfilesServices services_;
    focus::AppProfileSwitcher switcher_;
    QAction* action_; // a child of this object
    CVantorDlg* window_ = nullptr;
    QPointer<CAppProfilesDlg> dialog_;
    int switchingTo_ = -1; // the profile a requested switch is making active
};

} // namespace qv71t::ui
