// The configurator's main window: the keyboard picture whose keys are buttons
// (KeyView), the profile buttons, Apply / OK / Cancel and the buttons around
// them. The lighting panel and the side functions plug in as parts
// (main_window_parts.h); the key-assignment dialog through KeyDialogOpener.
//
// Keyboard work (sync, Apply, profile switching, the lighting) runs as jobs
// of the KeyboardSession, which answers by signals; the window shows its busy
// picture (BusyIndicator) meanwhile and stays responsive.
#pragma once

#include "common/text_keys.h"
#include "common/user_prompt.h"
#include "device/connection_state.h"
#include "model/lighting/lighting_model.h"
#include "model/profile_sync.h"
#include "settings/settings_store.h"
#include "settings/text_table.h"
#include "ui/jobs/device_worker.h"
#include "ui/main/connection_status.h"
#include "ui/main/keyboard_request.h"
#include "ui/main/keyboard_session.h"
#include "ui/main/main_profile_view.h"
#include "ui/main/main_skin_pictures.h"
#include "ui/main/main_window_parts.h"
#include "ui/toolkit/base_dialog.h"
#include "ui/toolkit/color_static.h"
#include "ui/toolkit/png_button.h"

#include <QElapsedTimer>
#include <QString>
#include <QTimer>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace qv71t::ui {

struct MainWindowServices {
    const settings::TextTable& texts;
    // The framework's store: section "PROFILES" holds "Flip".
    settings::SettingsStore& profileStore;
    model::ProfileSync& sync;
    MainProfileView& profileView; // the view `sync` was built with
    model::LightingModel& lighting;
    // Runs the window's keyboard work; the lighting model writes through it.
    KeyboardSession& keyboard;
    device::ConnectionState& connection;
    // Messages and questions of the window (user-interface thread).
    UserPrompt& prompt;
    KeyDialogOpener& keyDialog;
    // The main skin: "Main.ini" and its pictures.
    QString skinDir;
    // Why the device layer refuses interfaces that are there, e.g. a virtual
    // HID folder that others may write to ("" when it refuses none).
    std::function<std::string()> deviceRefusal;
    // Shows why this user may not open the keyboard and the commands that fix
    // it; the "no access" note offers it when set.
    std::function<void()> explainAccess;
};

// The shown profile while the keyboard is in its locked state.
inline constexpr int kShownProfileLocked = 3;

class BusyIndicator;
class EditTracker;
class KeyView;
class PendingMarks;

class CVantorDlg final : public CBaseDialog {
    Q_OBJECT
public:
    // Loads the skin and every picture; check skinLoaded() before using the
    // window. The window starts hidden.
    explicit CVantorDlg(MainWindowServices services, QWidget* parent = nullptr);
    ~CVantorDlg() override;

    [[nodiscard]] bool skinLoaded() const { return skinLoaded_; }
    // Which pictures are missing or broken, one per line.
    [[nodiscard]] QString skinLoadError() const { return skinLoadError_; }

    // Plugs a panel in: attach() and retranslate() run at once. Not owned.
    void addPart(MainWindowPart& part);

    // ---- buttons -------------------------------------------------------------
    // Any button of the window by its layout key ("KEY_01E", "FUNC_G9",
    // "CONTROL2_APPLY", "FUNC_SWITCH"...); null when there is none.
    [[nodiscard]] CPngButton* button(const QString& layoutKey) const;
    // A key of the key view by control id (the 105 keys, Fn, G1-G9).
    [[nodiscard]] CPngButton* keyButton(int controlId) const;
    // The picture sets the window cuts its buttons from.
    [[nodiscard]] const MainSkinPictures& pictures() const { return pictures_; }
    [[nodiscard]] QString iniPath() const { return skinIniPath(); }

    // ---- services for the parts ----------------------------------------------
    [[nodiscard]] const settings::TextTable& texts() const { return services_.texts; }
    [[nodiscard]] model::ProfileSync& sync() const { return services_.sync; }
    [[nodiscard]] model::LightingModel& lighting() const { return services_.lighting; }
    [[nodiscard]] settings::SettingsStore& profileStore() const { return services_.profileStore; }
    [[nodiscard]] UserPrompt& prompt() const { return services_.prompt; }
    [[nodiscard]] device::ConnectionState& connection() const { return services_.connection; }
    [[nodiscard]] DeviceWorker& deviceWorker() { return services_.keyboard.worker(); }
    [[nodiscard]] LightingQueue& lightingQueue() { return services_.keyboard.lighting(); }
    [[nodiscard]] KeyboardSession& keyboard() { return services_.keyboard; }
    [[nodiscard]] KeyView& keyView() { return *keyView_; }
    [[nodiscard]] bool isConnected() const {
        return services_.connection.deviceConnected.load() != 0;
    }

    // ---- window state --------------------------------------------------------
    // 0-2: the profile the window shows and edits; 3: the keyboard's locked state.
    [[nodiscard]] int shownProfileIndex() const { return shownProfile_; }
    [[nodiscard]] bool keyMarkingMode() const;
    // The switch button's command; a key click then toggles the key's mark.
    void setKeyMarkingMode(bool on);
    [[nodiscard]] bool applyEnabled() const;
    // Every change of key data enables Apply (any thread).
    void setApplyEnabled(bool enabled) { services_.profileView.setApplyEnabled(enabled); }
    // False until a sync has loaded the keyboard's configuration, and after a
    // sync that failed: Apply and backups are refused then.
    [[nodiscard]] bool configurationLoaded() const { return configurationLoaded_; }
    [[nodiscard]] bool isBusy() const;
    // How the keyboard is connected, as the status line beside the busy
    // picture shows it.
    [[nodiscard]] ConnectionStatus connectionStatus() const;
    // Reads the device layer's facts and shows them; a keyboard that went
    // silent is asked again now and then, and read again once it answers.
    void refreshConnectionStatus();
    // A write the keyboard did not take: the control shows the keyboard's
    // value again, and the notice says so.
    void showWriteRefused();
    // The key dialog and the profile manager say when they open and close
    // (profile switching is refused while the key dialog is open).
    void setCompositeDialogOpen(bool open);
    // The key dialog is open: its edits may not be in the window yet.
    [[nodiscard]] bool keyDialogOpen() const { return services_.keyDialog.isOpen(); }
    void setProfileManagerOpen(bool open) { services_.profileView.setProfileManagerOpen(open); }

    // ---- unapplied edits (main_window_edits.cpp) -------------------------------
    // Undo and redo of the edits; its actions join the window's menu.
    [[nodiscard]] EditTracker& edits() { return *edits_; }
    [[nodiscard]] const PendingMarks& pendingMarks() const { return *pendingMarks_; }
    // The working configuration differs from what the keyboard holds.
    [[nodiscard]] bool hasPendingEdits() const;
    // Key data changed outside the key dialog (reset, restore): the undo steps
    // and the marks follow.
    void keyDataChanged();
    // The user's Exit (close button, menu, tray): with unapplied edits asks
    // Apply, Discard or Cancel; quitConfirmed() once the program may end. When
    // the program stays (Cancel, a failed Apply) the window is shown again, so
    // that the edits and the failure can be seen.
    void requestQuit();

    // ---- key view (each key shows its assignment in the shown profile) -------
    void refreshKeyButtons();
    void refreshKeyTooltips();
    // The button showing `slot` shows an empty assignment.
    void refreshKeyAfterReset(int slot);
    // Clears the shown profile's key and G-key slots and enables Apply.
    void resetKeyAssignments();

    // ---- commands --------------------------------------------------------------
    void clickKey(int controlId);
    void showProfile(int profile);
    void apply();
    void acceptAndHide(); // OK
    void cancelAndHide(); // Cancel, and closing the window
    // Tray "Open", a second copy's "open", the first connection: shows the
    // window while the keyboard is connected, else says it is absent.
    void openFromTray();
    // Shows the window at once, keyboard or not (a desktop without a tray).
    void showWithoutTray();
    // Re-reads the keyboard (connection, the keyboard's request).
    void syncFromKeyboard();
    // Shows what a read of the keyboard found when another window ran it (the
    // profile manager's Apply): the active profile (-1 when unknown) and
    // whether the configuration was loaded.
    void showKeyboardRead(int activeProfile, bool loaded);
    void deviceLost();
    void handleKeyboardRequest(KeyboardRequest request);
    // Sets every text from the language in force, in the window and the parts.
    void applyLanguage();
    // Exit sequence: close every dialog by its cancel path.
    void closeDialogs();
    // When the desktop has no tray, closing the window asks whether to quit.
    void setTrayAvailable(bool available) { trayAvailable_ = available; }

    // From MainProfileView (user-interface thread).
    void showFixedModeNotice(bool shown);
    void applyEnabledChanged();
    void setBusy(bool busy);
    void forEachPart(const std::function<void(MainWindowPart&)>& work);

signals:
    // The user asked to end the program (Exit, closing the window without a tray).
    void exitRequested();
    // Nothing unapplied stands in the way of ending the program (requestQuit).
    void quitConfirmed();
    // A job on the device worker finished and its results are shown.
    void keyboardWorkDone();
    // Apply finished: `ok` false when the keyboard was not written.
    void applyFinished(bool ok);
    // The key dialog closed (a profile switch that waited for it may go on).
    void keyDialogClosed();
    // The window was painted for the first time.
    void firstPainted();
    // Whether edits wait for Apply, each time the pending marks are shown.
    void pendingEditsShown(bool pending);
    // The connection's status line changed (connectionStatus()).
    void connectionStatusChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    // The no-keyboard message, or why the interfaces that are there are refused.
    void informNoDevice();
    bool loadSkin();
    void buildButtons();
    // The Tab order, group by group: profiles, the key picture, the side
    // buttons, the report rate, the lighting switch and panel, the links,
    // Apply / OK / Cancel, the title-bar buttons. Controls of parts that are
    // not named in it follow the lighting panel in their places' order.
    void orderFocus();
    void connectKeyboard();
    CPngButton* addButton(const QString& layoutKey, const ButtonImages& images);
    // A key's click: the lighting view's, a mark (when `markingApplies` and
    // marking mode is on) or the key dialog.
    void openKey(int controlId, bool markingApplies);
    void setCheckedProfile(int profile);
    // The notice beside the arrows, by its text key (empty: none).
    void showNotice(std::string_view textKey);
    void hideToTray();
    // Before the window is shown: gives it its place on the screen.
    void placeBeforeShowing();
    void showAgain();
    void runApply(bool hideAfter);
    void profileSwitched(int profile, bool switched, int activeProfile);
    void applied(bool ok, bool hideAfter);
    void enterLockedState();
    void setUpEditTracking();
    // Marks, Apply's glow and the title's "*" from the working configuration.
    void refreshPending();
    void showStepTaken();
    // The notice explains marking mode while it is on.
    void showMarkingNote();
    // The keyboard answers again after a silence: read it without a click.
    void recoverAfterSilence();
    void probeSilentKeyboard();

    MainWindowServices services_;
    MainSkinPictures pictures_;
    bool skinLoaded_ = false;
    QString skinLoadError_;

    KeyView* keyView_ = nullptr;
    std::map<QString, CPngButton*> buttons_;
    std::vector<MainWindowPart*> parts_;
    BusyIndicator* busy_ = nullptr;
    ColorStatic* fixedModeNote_ = nullptr;
    // The locked-state note's text: the working mode until the keyboard says
    // it is locked, then the warning.
    std::string_view fixedModeNoteKey_ = text_key::MAIN_WORK_MODE;
    std::string_view noticeKey_; // the notice's text key; empty while none shows
    ColorStatic* notice_ = nullptr;
    ColorStatic* reportRateCaption_ = nullptr;
    ConnectionStatusLine* connectionStatus_ = nullptr;
    QTimer connectionPoll_;
    bool probing_ = false;
    QElapsedTimer sinceProbe_;
    // The profile shown before the click that asked the keyboard to switch.
    int profileBeforeSwitch_ = 0;
    // The read after a silence is on its way: its result names the recovery.
    bool announceRecovery_ = false;

    int shownProfile_ = 0;
    bool configurationLoaded_ = false;
    // The question whether a re-read may replace unapplied edits is on screen.
    bool askingToReplaceEdits_ = false;
    bool trayAvailable_ = true;
    bool painted_ = false;
    EditTracker* edits_ = nullptr;
    PendingMarks* pendingMarks_ = nullptr;
    bool quitAfterApply_ = false;
};

} // namespace qv71t::ui
