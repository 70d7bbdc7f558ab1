// The key-assignment dialog: what one key of the keyboard does. Four pages
// (single key or mouse function, macro, multimedia, keyboard function); Apply
// stores the page's choice in the shown profile's table of the working
// configuration and commits the edited macros. The keyboard itself is written
// later, by the main window's Apply.
#pragma once

#include "common/user_prompt.h"
#include "model/key_table.h"
#include "model/profile_sync.h"
#include "ui/dialogs/composite_choice.h"
#include "ui/dialogs/composite_pictures.h"
#include "ui/dialogs/key_strokes.h"
#include "ui/dialogs/keyboard_hold.h"
#include "ui/toolkit/base_dialog.h"
#include "ui/toolkit/png_button.h"

#include <QRect>
#include <array>
#include <chrono>
#include <cstddef>

namespace qv71t::settings {
class SettingsStore;
class TextTable;
} // namespace qv71t::settings

namespace qv71t::ui {

class ColorStatic;
class DesktopActions;
class KeyboardGrab;
class ListPage;
class MacroPage;
class SingleKeyPage;

// The nine extra-key buttons (G1-G9) of the main window; button i edits slot 256 + i.
inline constexpr std::array<int, 9> kSpecialKeyButtons = {1000, 1001, 1002, 1003, 1004,
                                                          1140, 1141, 1142, 1143};
// G9's button, which the main window's macro editor button also uses: only the macro page.
inline constexpr int kMacroEditorButton = 1143;

struct CompositeServices {
    model::ProfileSync& sync;
    const settings::TextTable& texts;
    settings::SettingsStore& profileStore; // the record-delay option
    UserPrompt& prompt;
    DesktopActions& desktop;
    KeyboardGrab& grab;
    QString skinIni; // the dialog's skin INI ("Composite.ini")
    QString skinDir; // folder of its pictures
    QString helpDir; // folder of "index.html"
    MacroCommit commitMacros = standardMacroCommit();
    // How long the keyboard is held while no key arrives (tests use a short one).
    std::chrono::milliseconds keyboardHoldIdleLimit = kKeyboardHoldIdleLimit;
};

// What the dialog needs from the window whose key was clicked.
class CompositeHost {
public:
    virtual ~CompositeHost() = default;
    // The profile shown in the main window, whose table the dialog edits.
    virtual int shownProfile() const = 0;
    // Key id of one of the ordinary key buttons; 0 for any other id.
    virtual model::KeyId keyIdOfButton(int buttonId) const = 0;
    // The key button's rectangle on the screen; an empty one centres the dialog.
    virtual QRect keyButtonScreenRect(int /*buttonId*/) const { return {}; }
    // The key's name and what it does now ("Caps Lock: reassigned (key: Esc)"),
    // the dialog's heading; empty for none.
    virtual QString keyHeading(int /*buttonId*/) const { return {}; }
    // The key button shows its selected look while the dialog is open for it.
    virtual void showKeyButtonOpen(int /*buttonId*/, bool /*open*/) {}
    // Apply changed the working configuration: refresh the keys' looks and
    // tooltips, enable the main window's Apply.
    virtual void keyAssignmentsChanged() {}
};

class CompositeDialog : public CBaseDialog {
    Q_OBJECT
public:
    CompositeDialog(CompositeServices services, CompositeHost& host, QWidget* parent = nullptr);
    ~CompositeDialog() override;

    // Checks that every page picture is there and is a picture, without
    // keeping any: the program calls it at start. False with the reason.
    bool checkPictures(QString* error = nullptr) const { return pictures_.check(error); }
    // Loads the page pictures; they are kept until the dialog closes. False
    // with the reason when one is missing.
    bool loadPictures(QString* error = nullptr) {
        return pictures_.load(error, devicePixelRatioF());
    }

    // Opens the dialog for the key button `buttonId` and runs it modally; -1
    // when the id is no key button or the dialog cannot open.
    int openForKey(int buttonId);
    // The same without waiting: the dialog shows, window-modal, and returns.
    bool showForKey(int buttonId);
    // Opens, without waiting, for `slot` (0-511) of `profile` (0-2), as asked
    // by the key button `buttonId`; false when either is out of range.
    bool showForSlot(int buttonId, std::size_t slot, int profile);
    // Cancels the dialog when it is open (keyboard lost, exit); true.
    bool closeIfOpen();
    bool isOpen() const { return openCount_ > 0; }

    // Sets every text from the language in force (a language switch).
    void applyLanguage();

    // Apply: stores the page's choice; false when nothing could be stored.
    bool applyChoice();

    // State, for the main window and tests.
    int entryType() const { return entryType_; }
    std::size_t editedSlot() const { return editedSlot_; }
    bool isModified() const { return modified_; }
    bool macroEditorMode() const { return macroEditorMode_; }
    model::KeyId capturedKeyId() const;
    bool keyboardGrabbed() const;
    // The key field waits for a key, after the user clicked it.
    bool waitingForKey() const;
    MacroPage& macroPage() { return *macroPage_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

public slots:
    void done(int result) override;
    void accept() override;

private:
    bool prepare(int buttonId);
    bool prepareSlot(int buttonId, std::size_t slot, int profile);
    void initialise();
    void placeControls();
    void showPage(bool first);
    void fillLists();
    void switchPage(int type);
    void clearKey();
    // A choice on page `entryType`: what OK and Apply store.
    void choose(int entryType);
    void openHelp();
    void setModified(bool modified);
    void updateKeyboardGrab();
    void showCaptureNote();
    bool capturePageShown() const;
    bool handleKeyEvent(QKeyEvent& event);
    QString text(const char* key) const;
    void releasePictures();

    CompositeServices services_;
    CompositeHost& host_;
    KeyboardHold* hold_; // the keyboard grab: while waiting for a key or recording
    CompositePictures pictures_;

    // Controls, named by their layout keys.
    CPngButton* pageButtons_[4];
    CPngButton* mask_;
    CPngButton* title_;
    ColorStatic* titleText_;
    ColorStatic* subtitleText_;
    ColorStatic* keySettingCaption_;
    SingleKeyPage* keyPage_;
    MacroPage* macroPage_;
    ListPage* mediaPage_;
    ListPage* functionPage_;
    CPngButton* ok_;
    CPngButton* cancel_;
    CPngButton* apply_;

    // Dialog state.
    std::size_t editedSlot_ = 0;
    std::size_t editedTable_ = 0;
    int keyButtonId_ = 0;
    bool macroEditorMode_ = false;
    int entryType_ = 0;
    // The page of the last choice since the dialog opened or Apply; -1: none,
    // and OK leaves the key as it is.
    int chosenEntry_ = -1;
    std::uint32_t storedValue_ = 0;
    bool modified_ = false;
    int openCount_ = 0;
    bool closing_ = false;
    bool filterInstalled_ = false;
};

} // namespace qv71t::ui
