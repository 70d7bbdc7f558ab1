// "Profiles by application": the rules that switch the keyboard's profile by
// the window in focus (application, profile), Add (a typed class or a picked
// window), Remove, the profile for other windows and the on/off switch. OK
// stores them in the program's settings file; where the desktop does not tell
// the focused window, the dialog says so and shows the command a desktop's
// own automation can run instead.
#pragma once

#include "focus/focus_source.h"
#include "settings/app_profile_rules.h"
#include "ui/toolkit/base_dialog.h"
#include "ui/toolkit/png_button.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <functional>
#include <optional>

namespace qv71t {
class UserPrompt;
}
namespace qv71t::settings {
class SettingsStore;
class TextTable;
} // namespace qv71t::settings

namespace qv71t::ui {

class CReportCtrl;

struct AppProfilesDialogServices {
    settings::SettingsStore& store; // the program's settings file
    const settings::TextTable& texts;
    UserPrompt& prompt;
    focus::WindowPicker& picker;
    focus::FocusSupport support;
    // The stored rules, after OK.
    std::function<void(const settings::AppProfileRules&)> rulesSaved;
    // The focus source in use (by default what an X11 connection gives for
    // `support`) and what it lacks.
    std::optional<focus::FocusSourceKind> source = std::nullopt;
    focus::FocusGap gap = focus::FocusGap::None;
    // Turns on the part of the source that needs the user's consent (the
    // GNOME Shell extension); empty when there is none to turn on.
    std::function<bool()> enableSource = nullptr;
};

class CAppProfilesDlg final : public CBaseDialog {
    Q_OBJECT
public:
    // `skinIni`, `skinDir`: "AppProfiles.ini" and its folder.
    CAppProfilesDlg(AppProfilesDialogServices services, QString skinIni, QString skinDir,
                    QWidget* parent = nullptr);
    ~CAppProfilesDlg() override;

    // Loads the skin and the stored rules; the caller then shows the dialog
    // (modeless). False when the skin cannot be loaded.
    bool prepare();
    void applyLanguage(int index);

    // The rules as the dialog shows them now.
    [[nodiscard]] settings::AppProfileRules shownRules() const;
    CReportCtrl& list() { return *list_; }

    void onAdd();
    void onPick();
    void onRemove();
    void onOk();
    void onCancel();
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void placeControls();
    void showRules(const settings::AppProfileRules& rules);
    void addRule(const settings::AppProfileRule& rule);
    void fillProfileChoices();
    void showNote();
    QString sourceLine() const;
    void onEnableSource();
    void picked(const focus::FocusReport& window);
    void finish(int result);
    QString profileName(int profile) const;
    QString text(const char* key) const;

    AppProfilesDialogServices services_;
    int languageIndex_ = 0;
    bool picking_ = false;
    ButtonImages images_;

    QLabel* title_;
    QCheckBox* enabled_;
    CReportCtrl* list_;
    QLineEdit* classEdit_;
    QComboBox* profile_;
    QLabel* fallbackLabel_;
    QComboBox* fallback_;
    QLabel* note_;
    CPngButton* add_;
    CPngButton* remove_;
    CPngButton* pick_;
    CPngButton* ok_;
    CPngButton* cancel_;
};

} // namespace qv71t::ui
