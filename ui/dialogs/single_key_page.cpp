#include "ui/dialogs/single_key_page.h"

#include "model/scan_codes.h"
#include "settings/text_table.h"
#include "ui/dialogs/composite_choice.h"
#include "ui/dialogs/composite_look.h"
#include "ui/dialogs/desktop_actions.h"
#include "ui/dialogs/keyboard_hold.h"
#include "ui/toolkit/base_dialog.h"
#include "ui/toolkit/color_static.h"
#include "ui/toolkit/placement.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <algorithm>

namespace qv71t::ui {

// The controls are children of the dialog, and so is the page itself, so Qt deletes them together.
// The texts, desktop and hold are kept as references and must outlive the page.
SingleKeyPage::SingleKeyPage(QWidget& dialog, const settings::TextTable& texts,
                             DesktopActions& desktop, KeyboardHold& hold)
    : QObject(&dialog), texts_(texts), desktop_(desktop), hold_(hold) {
    keyField_ = new QLineEdit(&dialog);
    keyField_->setObjectName(QStringLiteral("FUNC_KEY_INPUT"));
    // Read-only because the field shows a key's name, not typed text; showCapturedKey() is what
    // fills it.
    keyField_->setReadOnly(true);
    keyField_->setAlignment(Qt::AlignCenter);
    keyboardRadio_ = new QCheckBox(&dialog);
    keyboardRadio_->setObjectName(QStringLiteral("FUNC_KEY_RADIO_KB"));
    mouseRadio_ = new QCheckBox(&dialog);
    mouseRadio_->setObjectName(QStringLiteral("FUNC_KEY_RADIO_MOU"));
    keyboardCaption_ = addCompositeCaption(dialog, "FUNC_KEY_RADIO_KB_STATIC");
    mouseCaption_ = addCompositeCaption(dialog, "FUNC_KEY_RADIO_MOU_STATIC");
    mouseList_ = new QComboBox(&dialog);
    mouseList_->setObjectName(QStringLiteral("FUNC_KEY_COMBO_MOU"));
    clear_ = addSkinButton(dialog, QStringLiteral("CONTROL_CLEAR"));
    osk_ = addSkinButton(dialog, QStringLiteral("CONTROL_OSK"));
    pageCaption_ = addCompositeCaption(dialog, "TISHI_SINGLE_STATIC");
    grabNote_ = addCompositeCaption(dialog, "KEY_CAPTURE_NOTE");
    grabNote_->setWordWrap(true);
    grabNote_->setTextColour(QColor(232, 163, 60));
    grabNote_->hide();

    // clicked and activated report user actions only, so the setChecked() and setCurrentIndex()
    // calls made by this class do not come back as choices. A click on the box that is already
    // checked unchecks it first; showMode() then checks it again, so one of the two stays on.
    connect(keyboardRadio_, &QAbstractButton::clicked, this, [this] { chooseKeyboardKey(true); });
    connect(mouseRadio_, &QAbstractButton::clicked, this, [this] { chooseKeyboardKey(false); });
    connect(mouseList_, &QComboBox::activated, this, &SingleKeyPage::mouseChosen);
    connect(clear_, &QAbstractButton::clicked, this, &SingleKeyPage::clearClicked);
    connect(osk_, &QAbstractButton::clicked, this, &SingleKeyPage::startOnScreenKeyboard);
}

QString SingleKeyPage::text(const char* key) const {
    return texts_.text(QString::fromLatin1(key));
}

void SingleKeyPage::place(const QString& ini, const ButtonImages& images) {
    placeControl(*keyField_, ini, kCompositeSection, u"FUNC_KEY_INPUT");
    keyField_->setFont(compositeFont(18));
    placeControl(*keyboardRadio_, ini, kCompositeSection, u"FUNC_KEY_RADIO_KB");
    placeControl(*mouseRadio_, ini, kCompositeSection, u"FUNC_KEY_RADIO_MOU");
    placeControl(*keyboardCaption_, ini, kCompositeSection, u"FUNC_KEY_RADIO_KB_STATIC");
    placeControl(*mouseCaption_, ini, kCompositeSection, u"FUNC_KEY_RADIO_MOU_STATIC");
    placeControl(*mouseList_, ini, kCompositeSection, u"FUNC_KEY_COMBO_MOU");
    mouseList_->setFont(compositeFont(12));
    // Enabled first: the macro editor turns Clear off, the next key dialog needs it again.
    clear_->setEnabled(true);
    placeButton(*clear_, ini, kCompositeSection, u"CONTROL_CLEAR", images);
    placeButton(*osk_, ini, kCompositeSection, u"CONTROL_OSK", images);
    placeControl(*pageCaption_, ini, kCompositeSection, u"TISHI_SINGLE_STATIC");
    // The note on a missing keyboard grab goes under the mouse list, across the page.
    const QRect mouse = compositeEntryRect(ini, u"FUNC_KEY_COMBO_MOU");
    const QRect page = compositeEntryRect(ini, u"CONTROL_MASK");
    // The note runs from the list's left edge to 24 pixels before the page's right edge. With a
    // page at x 20, 600 wide, and the list at x 120, that is 20 + 600 - 120 - 24 = 476. A list
    // placed too far right gives 0, not a negative width.
    grabNote_->setGeometry(mouse.x(), mouse.y() + mouse.height() + 24,
                           std::max(0, page.x() + page.width() - mouse.x() - 24), 44);
    grabNote_->setFont(compositeFont(9.5));
    // No on-screen keyboard installed: no button that would do nothing.
    osk_->setVisible(!desktop_.onScreenKeyboard().isEmpty());
}

void SingleKeyPage::applyTexts() {
    keyboardCaption_->setText(text("IDS_MACRO_KB_KEY"));
    mouseCaption_->setText(text("IDS_MACRO_MOU_KEY"));
    pageCaption_->setText(text("SINGLE_STATIC"));
    QStringList mouse;
    for (const char* key :
         {"IDS_KEYBOARD_MOU_LEFT", "IDS_KEYBOARD_MOU_RIGHT", "IDS_KEYBOARD_MOU_MIDDLE",
          "IDS_KEYBOARD_ROLL_UP", "IDS_KEYBOARD_ROLL_DOWN"})
        mouse << text(key);
    setListTexts(*mouseList_, mouse);
    showCapturedKey();
    keyboardRadio_->setAccessibleName(keyboardCaption_->text());
    mouseRadio_->setAccessibleName(mouseCaption_->text());
    mouseList_->setAccessibleName(mouseCaption_->text());
    keyField_->setAccessibleName(text("ACC_KEY_FIELD"));
    clear_->setTooltip(text("COMPOSITE_PROMPT_CLEAR"), true);
    osk_->setTooltip(text("COMPOSITE_PROMPT_OSK"), true);
}

// Sets the state without touching the mode or the key field; show() or clear() brings those in
// line. Clear is only ever turned off here, so a later place() is what turns it on again.
void SingleKeyPage::open(bool macroEditor) {
    capture_.reset();
    mouseList_->setCurrentIndex(0);
    capturedKeyId_ = 0;
    if (macroEditor)
        clear_->setEnabled(false);
}

// With `first` the stored value replaces the page's key id; without it the id from the last
// capture stays, so returning to the page loses nothing. An entry of another type starts with id
// 0, which leaves the field empty.
void SingleKeyPage::show(int entryType, std::uint32_t storedValue, bool first) {
    if (first)
        capturedKeyId_ =
            entryType == kPageKey
                ? static_cast<model::KeyId>(std::min<std::uint32_t>(storedValue, 0xFFFF))
                : 0;
    // Mouse functions and keyboard keys share one range of ids, so a stored id is tried as a mouse
    // function first. A negative index means it is none, and the id is shown as a keyboard key.
    if (entryType == kPageKey && mouseIndexOf(capturedKeyId_) >= 0) {
        mouseList_->setCurrentIndex(mouseIndexOf(capturedKeyId_));
        showMode(false);
        keyField_->clear();
    } else {
        showMode(true);
        showCapturedKey();
    }
}

// Emits nothing: the caller that reacts to clearClicked decides what the slot stores. The mouse
// list keeps its row and is only disabled.
void SingleKeyPage::clear() {
    keyField_->clear();
    capturedKeyId_ = 0;
    showMode(true);
}

void SingleKeyPage::setShown(bool shown, bool macroEditor) {
    for (QWidget* w :
         std::initializer_list<QWidget*>{keyField_, keyboardRadio_, mouseRadio_, keyboardCaption_,
                                         mouseCaption_, mouseList_, pageCaption_})
        w->setVisible(shown);
    // Clear and the on-screen keyboard serve every page: Clear first shows
    // this page, so a key holding a macro or a media key is cleared in one click.
    clear_->show();
    osk_->setVisible(!desktop_.onScreenKeyboard().isEmpty());
    if (macroEditor)
        pageCaption_->hide();
}

void SingleKeyPage::focus() {
    keyField_->setFocus(Qt::OtherFocusReason);
}

void SingleKeyPage::showCaptureNote(bool waiting) {
    // While the key field waits, the page says that it holds the keyboard,
    // or, where the window system offers no grab, that the desktop may keep some keys.
    grabNote_->setText(text(hold_.held() ? "KEY_CAPTURE_ACTIVE" : "KEY_CAPTURE_NO_GRAB"));
    grabNote_->setVisible(waiting);
    // The field itself says that it waits ("Press a key…"); the key it held
    // shows again when the wait ends without one.
    if (waiting && !waitingShown_) {
        heldInWait_.clear();
        tookInWait_ = false;
    }
    waitingShown_ = waiting;
    if (waiting)
        keyField_->setText(text("KEY_CAPTURE_PROMPT"));
    else
        showCapturedKey();
    keyField_->setAccessibleDescription(waiting ? text("KEY_CAPTURE_PROMPT") : QString());
}

bool SingleKeyPage::handleKey(const KeyStroke& stroke) {
    const CaptureOutcome outcome = capture_.handle(stroke, keyboardRadio_->isChecked());
    if (outcome.captured != 0) {
        capturedKeyId_ = outcome.captured;
        tookInWait_ = true;
        if (stroke.press)
            heldInWait_.insert(stroke.id);
        emit keyChosen();
    } else if (!stroke.press) {
        heldInWait_.erase(stroke.id);
    }
    // The wait ends when the keys pressed in it are up again: the last one
    // pressed is the key (a key sent together with a modifier, as some tools
    // send Right Ctrl with Left Ctrl, is not cut short by the modifier). The
    // keyboard then goes back to the desktop.
    if (tookInWait_ && heldInWait_.empty())
        hold_.setWaiting(false);
    return outcome.swallow;
}

bool SingleKeyPage::isKeyField(const QObject* object) const {
    return object == keyField_;
}

bool SingleKeyPage::keyFieldEnabled() const {
    return keyField_->isEnabled();
}

bool SingleKeyPage::keyboardKeyChosen() const {
    return keyboardRadio_->isChecked();
}

int SingleKeyPage::mouseIndex() const {
    return mouseList_->currentIndex();
}

// Choosing the mouse ends a running wait for a key first, as the key field that was waiting is
// about to be disabled. Choosing the keyboard does not begin a wait.
void SingleKeyPage::chooseKeyboardKey(bool keyboard) {
    if (!keyboard)
        hold_.setWaiting(false);
    showMode(keyboard);
    emit keyChosen();
}

void SingleKeyPage::showMode(bool keyboard) {
    keyboardRadio_->setChecked(keyboard);
    mouseRadio_->setChecked(!keyboard);
    keyField_->setEnabled(keyboard);
    mouseList_->setEnabled(!keyboard);
}

void SingleKeyPage::showCapturedKey() {
    if (waitingShown_)
        return; // the field says "Press a key…" until the wait ends
    if (capturedKeyId_ == 0) {
        keyField_->clear();
        return;
    }
    const TextLookup lookup = texts_.asLookup();
    keyField_->setText(QString::fromStdString(model::keyDisplayName(capturedKeyId_, lookup)));
}

void SingleKeyPage::startOnScreenKeyboard() {
    // Looked up again at the click, so a program that has gone since place() leads to no start.
    const QString program = desktop_.onScreenKeyboard();
    if (!program.isEmpty())
        desktop_.startProgram(program);
}

} // namespace qv71t::ui
