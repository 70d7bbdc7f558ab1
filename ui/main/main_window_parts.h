// The seams through which the other windows and panels plug into the main
// window. Each is handed to the main window through its constructor (the key
// dialog) or `addPart` (the lighting panel, the side functions); the main
// window calls them on the user-interface thread only.
#pragma once

#include "ui/main/keyboard_request.h"

#include <QString>
#include <filesystem>

namespace qv71t::ui {

class CVantorDlg;

// Opens the key-assignment dialog. The main window calls `openForKey` for a
// click on a key of the key view in assignment mode (never in marking mode,
// which the main window handles itself, and never while the lighting view
// takes the click).
class KeyDialogOpener {
public:
    virtual ~KeyDialogOpener() = default;
    // `controlId`: the key's control id (model/lighting/key_positions.h);
    // `slot`: its assignment slot (0-511; the G-keys 256-264); `profile`: the
    // shown profile, always 0-2.
    virtual void openForKey(int controlId, int slot, int profile) = 0;
    [[nodiscard]] virtual bool isOpen() const = 0;
    // Closes the dialog by its cancel path when it is open.
    virtual void closeIfOpen() = 0;
    // The language changed: set every text again.
    virtual void retranslate() {}
};

// A panel or group of controls of the main window (the lighting panel, the
// side functions). Every call defaults to nothing.
class MainWindowPart {
public:
    virtual ~MainWindowPart() = default;

    // Once, when the main window has placed its own buttons: create and place
    // the part's controls (children of `window`), connect its buttons.
    virtual void attach(CVantorDlg& /*window*/) {}
    // The language changed (also once right after attach).
    virtual void retranslate() {}
    // A fresh read of the keyboard finished (connection, the keyboard's request): the
    // shown profile is window.shownProfileIndex() (0-2, or 3 when locked).
    virtual void profileSynced() {}
    // The user chose another profile button (0-2): re-read what depends on it.
    virtual void profileShown(int /*profile*/) {}
    // A key of the key view was clicked. Return true when the part used the
    // click (the lighting view paints the key); the main window then does
    // nothing else with it. Fn and the 105 keys only, never the G-keys.
    virtual bool keyClicked(int /*controlId*/) { return false; }
    // A drag across the keys passed this key (Fn and the 105 keys only).
    // Return true when the part used it (the lighting view paints each key
    // passed); a drag does nothing else.
    virtual bool keyDraggedOver(int /*controlId*/) { return false; }
    // The keyboard asked for something: RereadLighting, or LockedState (the
    // main window has already set the shown profile to 3 and unchecked the
    // profile buttons). RereadEverything arrives as profileSynced.
    virtual void keyboardRequest(KeyboardRequest /*request*/) {}
    // The keyboard went away: close the part's dialogs.
    virtual void deviceLost() {}
    // Exit sequence: close the part's dialogs by their cancel path.
    virtual void closeDialogs() {}
    // Profile operations that ran off the user-interface thread asked for these.
    virtual void rebuildProfileMenu() {}
    virtual void profileManagerShowProfile(int /*profile*/) {}
    virtual void dataFolderCreated(const std::filesystem::path& /*folder*/) {}
};

} // namespace qv71t::ui
