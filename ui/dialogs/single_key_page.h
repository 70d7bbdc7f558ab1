// The single-key page of the key dialog: a keyboard key caught from the
// keyboard, or a mouse function from a list. A click on the key field starts
// the wait for a key, and only then is the whole keyboard held (a note says
// so, or that the desktop may keep some keys); Clear goes back to the key's
// default; a button starts the on-screen keyboard where one is installed.
#pragma once

#include "model/key_table.h"
#include "ui/dialogs/key_strokes.h"
#include "ui/toolkit/png_button.h"

#include <QObject>
#include <QString>
#include <cstdint>
#include <set>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QWidget;

namespace qv71t::settings {
class TextTable;
} // namespace qv71t::settings

namespace qv71t::ui {

class ColorStatic;
class DesktopActions;
class KeyboardHold;

class SingleKeyPage : public QObject {
    Q_OBJECT
public:
    SingleKeyPage(QWidget& dialog, const settings::TextTable& texts, DesktopActions& desktop,
                  KeyboardHold& hold);

    // Places the controls from the dialog's skin INI; the buttons cut their faces from `images`.
    void place(const QString& skinIni, const ButtonImages& images);
    void applyTexts();
    // The dialog opens: nothing captured, the first mouse function. In the
    // macro editor the page cannot be reached and Clear is off.
    void open(bool macroEditor);
    // Shows what the slot holds: `entryType` and `storedValue` as stored
    // (`first`), or the page's own choice when the user comes back to it.
    void show(int entryType, std::uint32_t storedValue, bool first);
    // Clear: no key, keyboard-key mode.
    void clear();
    void setShown(bool shown, bool macroEditor);
    void focus();
    // The note under the mouse list and the field's "Press a key…" while the
    // key field waits for a key.
    void showCaptureNote(bool waiting);

    // A key event on the page; true when it is swallowed.
    bool handleKey(const KeyStroke& stroke);
    void resetCapture() { capture_.reset(); }
    bool isKeyField(const QObject* object) const;
    bool keyFieldEnabled() const;

    bool keyboardKeyChosen() const;
    model::KeyId capturedKeyId() const { return capturedKeyId_; }
    int mouseIndex() const;

signals:
    // The page now stores a key: one was caught, or keyboard or mouse mode was chosen.
    void keyChosen();
    // A mouse function was picked.
    void mouseChosen();
    void clearClicked();

private:
    void chooseKeyboardKey(bool keyboard);
    // The radios and which of the key field and the mouse list is on.
    void showMode(bool keyboard);
    void showCapturedKey();
    void startOnScreenKeyboard();
    QString text(const char* key) const;

    const settings::TextTable& texts_;
    DesktopActions& desktop_;
    KeyboardHold& hold_;

    QLineEdit* keyField_;
    QCheckBox* keyboardRadio_;
    QCheckBox* mouseRadio_;
    ColorStatic* keyboardCaption_;
    ColorStatic* mouseCaption_;
    QComboBox* mouseList_;
    CPngButton* clear_;
    CPngButton* osk_;
    ColorStatic* pageCaption_;
    ColorStatic* grabNote_;

    model::KeyId capturedKeyId_ = 0;
    KeyCapture capture_;
    bool waitingShown_ = false; // the field shows "Press a key…"
    // In the running wait: the keys taken and not yet released, and whether one was taken.
    std::set<model::KeyId> heldInWait_;
    bool tookInWait_ = false;
};

} // namespace qv71t::ui
