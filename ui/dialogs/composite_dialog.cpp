/*
 * Edits one assignment slot through interchangeable pages that work on private copies. An opening
 * passes through prepareSlot() and initialise(), which load the pictures and skin, copy the slot
 * and the macros under the configuration lock and show the matching page. Page signals then only
 * mark the dialog modified, until applyChoice() builds an assignment from the current page and
 * stores it together with the macros. Whether keys are captured follows from visibility,
 * activation, page and recording, which updateKeyboardGrab() evaluates anew after a change. done()
 * undoes the opening: it ends the capture, unloads the macros and releases skin and pictures.
 */
#include "ui/dialogs/composite_dialog.h"

#include "model/lighting/key_positions.h"
#include "model/media_keys.h"
#include "model/scan_codes.h"
#include "settings/app_paths.h"
#include "settings/text_keys.h"
#include "settings/text_table.h"
#include "ui/dialogs/composite_look.h"
#include "ui/dialogs/desktop_actions.h"
#include "ui/dialogs/dialog_placement.h"
#include "ui/dialogs/keyboard_grab.h"
#include "ui/dialogs/list_page.h"
#include "ui/dialogs/macro_page.h"
#include "ui/dialogs/single_key_page.h"
#include "ui/toolkit/color_static.h"
#include "ui/toolkit/placement.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QScreen>
#include <QUrl>
#include <algorithm>
#include <iterator>

namespace qv71t::ui {

// prepareSlot() recognises the macro editor by this id, while prepare() finds the slot by the id's
// place in the array. Both must mean the last extra key, or the editor would open on another slot.
static_assert(kMacroEditorButton == model::kGKeyControlIds[model::kGKeyCount - 1],
              "G9 opens the macro editor");

namespace {

constexpr const char16_t* kSection = kCompositeSection;

} // namespace

// The base class reads the skin paths before `services` is moved into services_. The hold and the
// pictures then read services_, so it has to stay declared ahead of them.
CompositeDialog::CompositeDialog(CompositeServices services, CompositeHost& host, QWidget* parent)
    : CBaseDialog(parent, services.skinIni, services.skinDir), services_(std::move(services)),
      host_(host),
      hold_(new KeyboardHold(services_.grab, *this, services_.keyboardHoldIdleLimit, this)),
      pictures_(services_.skinDir) {
    setObjectName(QStringLiteral("compositeDialog"));
    setModal(true);
    setStyleSheet(compositeControlStyle());
    auto button = [this](const char* name) {
        return addSkinButton(*this, QString::fromLatin1(name));
    };
    auto caption = [this](const char* name) { return addCompositeCaption(*this, name); };
    mask_ = button("CONTROL_MASK");
    // The mask and the title are buttons only for their pictures; disabled, they take no clicks.
    mask_->setEnabled(false);
    title_ = button("CONTROL_TITLE");
    title_->setEnabled(false);
    titleText_ = caption("COMPOSITE_TITLE");
    subtitleText_ = caption("COMPOSITE_SUBTITLE");
    const char* pageNames[4] = {"CONTROL_KEY", "CONTROL_MACRO", "CONTROL_MEDIA",
                                "CONTROL_FUNCTION"};
    // Same order as pageNames and as pageButtons_, which other methods index directly: 0 single
    // key, 1 macro, 2 media, 3 function.
    const int pageTypes[4] = {kPageKey, kPageMacro, kPageMedia, kPageFunction};
    for (int i = 0; i < 4; ++i) {
        pageButtons_[i] = button(pageNames[i]);
        const int type = pageTypes[i];
        connect(pageButtons_[i], &QAbstractButton::clicked, this,
                [this, type] { switchPage(type); });
    }
    keySettingCaption_ = caption("KEY_SETTING");
    keyPage_ = new SingleKeyPage(*this, services_.texts, services_.desktop, *hold_);
    mediaPage_ = new ListPage(*this, "FUNC_MEDIA_SELECT", "MEDIA_SETTING_TISHI",
                              static_cast<std::uint32_t>(model::kMediaCount), 18);
    functionPage_ = new ListPage(*this, "FUNC_FUNCTION_SELECT", "FUNCTION_KEY_SETTING_TISHI",
                                 model::kFunctionCount, 11);
    ok_ = button("CONTROL_OK");
    cancel_ = button("CONTROL_CANCEL");
    apply_ = button("CONTROL_APPLY");
    // The page's test for a macro in use. It searches all tables, not just the edited one, and
    // reads the working configuration under its lock, so a choice not yet applied does not count.
    macroPage_ = new MacroPage(
        *this, services_.texts, services_.profileStore, services_.prompt, [this](std::uint16_t id) {
            return services_.sync.withWorkingConfig([id](const model::WorkingConfig& w) {
                for (const model::AssignmentTable& table : w.tables)
                    for (const model::KeyAssignment& a : table)
                        if (a.type == model::ASSIGN_MACRO && a.value == id)
                            return true;
                return false;
            });
        });

    // After Clear the type is kPageDefault; a captured key has to turn it back into kPageKey, or
    // Apply would still store the default.
    connect(keyPage_, &SingleKeyPage::keyChosen, this, [this] {
        entryType_ = kPageKey;
        setModified(true);
    });
    connect(keyPage_, &SingleKeyPage::mouseChosen, this, [this] { setModified(true); });
    connect(keyPage_, &SingleKeyPage::clearClicked, this, &CompositeDialog::clearKey);
    for (ListPage* page : {mediaPage_, functionPage_})
        connect(page, &ListPage::chosen, this, [this] { setModified(true); });
    connect(apply_, &QAbstractButton::clicked, this, [this] { applyChoice(); });
    connect(ok_, &QAbstractButton::clicked, this, &CompositeDialog::accept);
    connect(cancel_, &QAbstractButton::clicked, this, &CompositeDialog::reject);
    connect(macroPage_, &MacroPage::modified, this, [this] { setModified(true); });
    // Starting or ending a recording changes who needs the keyboard, so the hold and the event
    // filter are evaluated again.
    connect(macroPage_, &MacroPage::recordingChanged, this, [this] { updateKeyboardGrab(); });
    connect(hold_, &KeyboardHold::changed, this, &CompositeDialog::showCaptureNote);
    // The wait for a key ends; a recording goes on (only Record, Apply, OK,
    // Cancel, a pause edit or another page end it).
    connect(hold_, &KeyboardHold::idleLimitReached, this, [this] { keyPage_->resetCapture(); });
}

CompositeDialog::~CompositeDialog() {
    // The application outlives the dialog and must not keep calling its filter. The flag tells
    // whether one is installed.
    if (filterInstalled_)
        qApp->removeEventFilter(this);
    // As a child it would otherwise be deleted only by the QObject base, after this class's
    // members are gone. Deleting it here also takes it off the child list, so it is not deleted
    // twice.
    delete hold_; // lets the keyboard go
}

QString CompositeDialog::text(const char* key) const {
    return services_.texts.text(QString::fromLatin1(key));
}

// Asks the grab itself, so it can also be true during a macro recording, when waitingForKey() is
// false.
bool CompositeDialog::keyboardGrabbed() const {
    return services_.grab.held();
}

bool CompositeDialog::waitingForKey() const {
    return hold_->waiting();
}

model::KeyId CompositeDialog::capturedKeyId() const {
    return keyPage_->capturedKeyId();
}

// --- pictures and placement --------------------------------------------------------

void CompositeDialog::releasePictures() {
    // The buttons were handed these images when they were placed, so they are emptied too.
    // findChildren() searches recursively and reaches buttons nested inside the pages.
    pictures_.release();
    for (CPngButton* button : findChildren<CPngButton*>())
        button->setStateImages(ButtonImages{}, false);
}

// Runs at each opening, after entryType_ and macroEditorMode_ are set, since both select pictures
// here.
void CompositeDialog::placeControls() {
    const QString& ini = services_.skinIni;
    const ButtonImages& pageSet = macroEditorMode_ ? pictures_.macroEditor() : pictures_.key();
    const char16_t* pageKeys[4] = {u"CONTROL_KEY", u"CONTROL_MACRO", u"CONTROL_MEDIA",
                                   u"CONTROL_FUNCTION"};
    for (int i = 0; i < 4; ++i) {
        // An earlier opening as macro editor may have left three of these disabled; initialise()
        // disables them again if needed.
        pageButtons_[i]->setEnabled(true);
        placeButton(*pageButtons_[i], ini, kSection, pageKeys[i], pageSet);
        pageButtons_[i]->setTextStyle(skinButtonTextStyle(9));
    }
    placeButton(*title_, ini, kSection, u"CONTROL_TITLE", pageSet);
    title_->setEnabled(false);
    placeButton(*mask_, ini, kSection, u"CONTROL_MASK", pictures_.forPage(entryType_));
    mask_->setEnabled(false);
    // The title's words lie to the right of its badge, in two lines.
    const QRect title = compositeEntryRect(ini, u"CONTROL_TITLE");
    // The text starts 42 pixels in and loses that much width: a 200 pixel title leaves 158. A
    // title narrower than the badge gives 0 instead of a negative width.
    titleText_->setGeometry(title.x() + 42, title.y(), std::max(0, title.width() - 42), 22);
    titleText_->setFont([] {
        QFont f = compositeFont(12.5);
        f.setBold(true);
        return f;
    }());
    titleText_->setTextColour(QColor(240, 242, 246));
    subtitleText_->setGeometry(title.x() + 43, title.y() + 22, std::max(0, title.width() - 43), 16);
    subtitleText_->setFont(compositeFont(7.5));
    subtitleText_->setTextColour(QColor(150, 156, 168));
    placeControl(*keySettingCaption_, ini, kSection, u"KEY_SETTING");
    keySettingCaption_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    keyPage_->place(ini, pictures_.key());
    mediaPage_->place(ini);
    functionPage_->place(ini);
    placeButton(*ok_, ini, kSection, u"CONTROL_OK", pictures_.key());
    placeButton(*cancel_, ini, kSection, u"CONTROL_CANCEL", pictures_.key());
    placeButton(*apply_, ini, kSection, u"CONTROL_APPLY", pictures_.key());
    for (CPngButton* b : {ok_, cancel_, apply_})
        b->setTextStyle(skinButtonTextStyle(9));
    macroPage_->place(ini, pictures_.macro());
    macroPage_->recordButton().setTextStyle(skinButtonTextStyle(8));
}

// --- opening ---------------------------------------------------------------------

bool CompositeDialog::prepare(int buttonId) {
    // An extra key's slot is its place in the array added to kFirstExtraKeySlot: the first entry
    // gives that slot itself, the third gives two more. These ids are tried first and do not go
    // through the host.
    const auto special =
        std::find(std::begin(model::kGKeyControlIds), std::end(model::kGKeyControlIds), buttonId);
    if (special != std::end(model::kGKeyControlIds))
        return prepareSlot(
            buttonId,
            model::kFirstExtraKeySlot +
                static_cast<std::size_t>(special - std::begin(model::kGKeyControlIds)),
            host_.shownProfile());
    const model::KeyId id = host_.keyIdOfButton(buttonId);
    // Id 0 is the host's answer for a button that is no ordinary key. Ids from 512 up are refused
    // before they are turned into a row.
    if (id == 0 || id >= 512)
        return false;
    return prepareSlot(buttonId, model::keyIdToRow(id), host_.shownProfile());
}

// The common start of every opening. Nothing counts as open until initialise() runs, so a false
// return leaves the key button's look and openCount_ as they were.
bool CompositeDialog::prepareSlot(int buttonId, std::size_t slot, int profile) {
    // A second opening would replace the slot and table under the edits in progress.
    if (openCount_ > 0)
        return false;
    // Only the three profiles' tables are edited here; the slot must exist.
    if (profile < 0 || profile >= model::kProfileCount || slot >= model::kAssignmentSlots)
        return false;
    QString error;
    // The pictures have to be there before initialise(), because placeControls() hands them to the
    // buttons.
    if (!loadPictures(&error)) {
        services_.prompt.inform({"", error.toStdString()});
        return false;
    }
    macroEditorMode_ = buttonId == kMacroEditorButton;
    editedSlot_ = slot;
    editedTable_ = static_cast<std::size_t>(profile);
    keyButtonId_ = buttonId;
    if (!initialiseSkin()) {
        services_.prompt.inform({"", skinError().toStdString()});
        return false;
    }
    initialise();
    host_.showKeyButtonOpen(keyButtonId_, true);
    return true;
}

bool CompositeDialog::showForSlot(int buttonId, std::size_t slot, int profile) {
    if (!prepareSlot(buttonId, slot, profile))
        return false;
    open();
    return true;
}

// Fills the dialog for editedSlot_ and editedTable_, which prepareSlot() has set. The texts come
// before the selections, and the stored type before the placement and the first page.
void CompositeDialog::initialise() {
    ++openCount_;
    closing_ = false;
    // Lists, first entries selected.
    fillLists();
    mediaPage_->selectFirst();
    functionPage_->selectFirst();

    // The key's slot and the macros, under the working configuration's lock.
    model::KeyAssignment stored;
    model::MacroSet macros;
    // Both are copied out in one locked step, so they belong together. Editing the copies leaves
    // the working configuration alone until Apply.
    services_.sync.withWorkingConfig([&](const model::WorkingConfig& w) {
        stored = w.slot(editedTable_, editedSlot_);
        macros = w.macros;
    });
    macroPage_->load(macros);
    entryType_ = stored.type;
    storedValue_ = stored.value;
    // The macro editor opens on the macro page whatever type the slot holds.
    if (macroEditorMode_)
        entryType_ = kPageMacro;

    placeControls();
    keyPage_->open(macroEditorMode_);
    // Has to follow placeControls(), which enables all four page buttons.
    if (macroEditorMode_) {
        for (CPngButton* b : {pageButtons_[0], pageButtons_[2], pageButtons_[3]})
            b->setEnabled(false);
    }
    showPage(true);

    // Beside the key, inside the screen's available area.
    const QRect key = host_.keyButtonScreenRect(keyButtonId_);
    // screenAt() gives null when no screen contains the point, so the parent's screen and then the
    // primary one stand in.
    QScreen* screen = key.isEmpty() ? nullptr : QGuiApplication::screenAt(key.center());
    if (screen == nullptr && parentWidget() != nullptr)
        screen = parentWidget()->screen();
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    // Where the compositor places windows (Wayland), it decides.
    if (screen != nullptr && placesItself())
        move(compositeDialogPosition(key, size(), screen->availableGeometry(),
                                     macroEditorMode_ || key.isEmpty()));
    applyLanguage();
    // Comes last, so that a change signal raised while the pages were being filled cannot leave
    // Apply enabled.
    setModified(false);
}

int CompositeDialog::openForKey(int buttonId) {
    // -1 cannot be mistaken for a result of exec(), where Rejected is 0 and Accepted is 1.
    if (!prepare(buttonId))
        return -1;
    return exec();
}

bool CompositeDialog::showForKey(int buttonId) {
    if (!prepare(buttonId))
        return false;
    open();
    return true;
}

bool CompositeDialog::closeIfOpen() {
    // Qt's reject() leads to the virtual done(), which does the cleaning up.
    if (openCount_ > 0)
        reject();
    return true;
}

// --- pages -----------------------------------------------------------------------

bool CompositeDialog::capturePageShown() const {
    // Defined by exclusion: kPageDefault and any stored type without a page of its own also appear
    // on the single-key page.
    return entryType_ != kPageMacro && entryType_ != kPageMedia && entryType_ != kPageFunction;
}

// Shows the page of entryType_. `first` is true on opening, when the page takes the stored value;
// on a later switch it is false and the list pages keep the selection they had.
void CompositeDialog::showPage(bool first) {
    const ButtonImages& pageImages = pictures_.forPage(entryType_);
    mask_->setStateImages(pageImages, true);
    placeButton(*mask_, services_.skinIni, kSection, u"CONTROL_MASK", pageImages);
    mask_->setEnabled(false);
    // A recording cannot outlive its page, as its keys would then go into a macro that is no
    // longer shown.
    if (entryType_ != kPageMacro && macroPage_->isRecording())
        macroPage_->stopRecording();
    switch (entryType_) {
    case kPageMacro:
        // The key's macro, or the first one, so that the page always shows
        // what Apply would store.
        if (first || !macroPage_->hasCurrentMacro())
            macroPage_->selectMacroById(first ? storedValue_ : 0);
        break;
    case kPageMedia:
        if (first)
            mediaPage_->select(storedValue_);
        break;
    case kPageFunction:
        if (first)
            functionPage_->select(storedValue_);
        break;
    default:
        keyPage_->show(entryType_, storedValue_, first);
        break;
    }
    const bool keyPage = capturePageShown();
    keyPage_->setShown(keyPage, macroEditorMode_);
    mediaPage_->setShown(entryType_ == kPageMedia, !macroEditorMode_);
    functionPage_->setShown(entryType_ == kPageFunction, !macroEditorMode_);
    macroPage_->setVisible(entryType_ == kPageMacro);
    const int pageOfButton[4] = {kPageKey, kPageMacro, kPageMedia, kPageFunction};
    for (int i = 0; i < 4; ++i) {
        // Button 0 is judged by the page, not the type, so it stays selected for kPageDefault too.
        const bool current = i == 0 ? keyPage : pageOfButton[i] == entryType_;
        pageButtons_[i]->setSelected(current, true);
    }
    // Focus on the page's main control.
    if (keyPage)
        keyPage_->focus();
    else if (entryType_ == kPageMedia)
        mediaPage_->focus();
    else if (entryType_ == kPageFunction)
        functionPage_->focus();
    // A wait for a key ends with the page that would have received it.
    if (!keyPage)
        keyPage_->resetCapture();
    // Needs the final page and recording state, so it follows all of the above.
    updateKeyboardGrab();
}

void CompositeDialog::switchPage(int type) {
    // Key and default share one page. Clicking its button after Clear therefore changes nothing,
    // and the key stays cleared.
    if (type == kPageKey) {
        if (entryType_ == kPageKey || entryType_ == kPageDefault)
            return;
    } else if (entryType_ == type) {
        return;
    }
    entryType_ = type;
    showPage(false);
    // Switching alone counts as a change, because Apply stores what the new page shows.
    setModified(true);
}

void CompositeDialog::clearKey() {
    switchPage(kPageKey);
    if (entryType_ != kPageKey)
        return;
    keyPage_->clear();
    // Set after switchPage(), which may have made the type kPageKey. The page shown stays the
    // same; only the type given to buildAssignment() differs.
    entryType_ = kPageDefault;
    setModified(true);
}

void CompositeDialog::setModified(bool modified) {
    modified_ = modified;
    apply_->setEnabled(modified);
}

// --- help ------------------------------------------------------------------------

void CompositeDialog::openHelp() {
    if (macroPage_->isRecording())
        return;
    services_.desktop.openUrl(QUrl::fromLocalFile(
        settings::helpPagePath(services_.helpDir, services_.texts.languageIndex())));
}

// --- keys ------------------------------------------------------------------------

void CompositeDialog::updateKeyboardGrab() {
    // The whole keyboard only while the user waits for a key or records.
    const bool shown = isVisible() && !closing_;
    // This method only ends a wait and never begins one; a click on the key field does that in
    // eventFilter().
    if (!shown || !capturePageShown())
        hold_->setWaiting(false);
    hold_->setRecording(shown && macroPage_->isRecording());
    // An inactive window must not hold the keyboard, since the user is then typing into another
    // one.
    hold_->setWindowReady(shown && isActiveWindow());
    showCaptureNote();
    const bool needFilter = shown;
    // The filter sits on the application and sees every object's events, so it stays only while
    // the dialog is shown. The flag keeps installs and removals paired.
    if (needFilter != filterInstalled_) {
        if (needFilter)
            qApp->installEventFilter(this);
        else
            qApp->removeEventFilter(this);
        filterInstalled_ = needFilter;
    }
}

void CompositeDialog::showCaptureNote() {
    keyPage_->showCaptureNote(isVisible() && !closing_ && capturePageShown() && hold_->waiting());
}

// Returns whether the key was used up; eventFilter() passes that on, and false lets the key travel
// on to the focused control.
bool CompositeDialog::handleKeyEvent(QKeyEvent& event) {
    const KeyStroke stroke = keyStrokeOf(event);
    hold_->keyArrived();
    // A recording has the first claim on keys. Without one, the macro page and the list pages
    // leave keys to their controls.
    if (macroPage_->isRecording())
        return macroPage_->recordKey(stroke);
    if (entryType_ == kPageMacro || entryType_ == kPageMedia || entryType_ == kPageFunction)
        return false;
    return keyPage_->handleKey(stroke);
}

bool CompositeDialog::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // A click on the key field starts the wait for a key: only then is the keyboard held.
    if (type == QEvent::MouseButtonPress && keyPage_->isKeyField(watched) &&
        keyPage_->keyFieldEnabled() && openCount_ > 0)
        hold_->setWaiting(true);
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
        return CBaseDialog::eventFilter(watched, event);
    auto* widget = qobject_cast<QWidget*>(watched);
    // Popups and other dialogs are windows of their own and keep their keys. The same test passes
    // over objects that are not widgets.
    if (widget == nullptr || widget->window() != this || openCount_ == 0)
        return CBaseDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const bool active = macroPage_->isRecording() || capturePageShown();
    if (!active)
        return CBaseDialog::eventFilter(watched, event);
    if (type == QEvent::ShortcutOverride) {
        // No shortcut or mnemonic acts while keys are captured; the key event follows.
        const KeyStroke stroke = keyStrokeOf(*key);
        // Accepting the override makes Qt deliver the key as an ordinary key press instead of
        // running a shortcut. Keys without an id and media keys are not claimed here.
        if (stroke.id != 0 && !model::isMediaKeyId(stroke.id)) {
            key->accept();
            return true;
        }
        return false;
    }
    return handleKeyEvent(*key);
}

void CompositeDialog::keyPressEvent(QKeyEvent* event) {
    // Gets keys that neither the event filter nor the focused control used. QDialog would by
    // default take Enter as a click on its default button and Escape as a cancel.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        event->accept(); // neither closes the dialog
        return;
    case Qt::Key_F1:
        event->accept();
        openHelp();
        return;
    default:
        CBaseDialog::keyPressEvent(event);
    }
}

void CompositeDialog::changeEvent(QEvent* event) {
    CBaseDialog::changeEvent(event);
    // Losing or regaining activation decides whether the keyboard may be held.
    if (event->type() == QEvent::ActivationChange)
        updateKeyboardGrab();
}

void CompositeDialog::showEvent(QShowEvent* event) {
    CBaseDialog::showEvent(event);
    // isVisible() already gives the new state inside the show and hide events, so the hold and the
    // filter follow it at once.
    updateKeyboardGrab();
}

void CompositeDialog::hideEvent(QHideEvent* event) {
    CBaseDialog::hideEvent(event);
    updateKeyboardGrab();
}

// --- language --------------------------------------------------------------------

void CompositeDialog::fillLists() {
    // Texts only: the entries and the selection stay (a language switch while open).
    keyPage_->applyTexts();
    const TextLookup lookup = services_.texts.asLookup();
    QStringList media;
    // Rows follow kMediaKeys, so a row number is also the index of the media key.
    for (const model::MediaKey& m : model::kMediaKeys)
        media << QString::fromStdString(model::keyDisplayName(m.keyId, lookup));
    mediaPage_->setTexts(media, text("MEDIA_EDIT_TISHI"));
    QStringList functions;
    // Descriptions count from 1 and rows from 0: row 0 shows description 1.
    for (int i = 1; i <= settings::kKeyboardFunctionCount; ++i)
        functions << services_.texts.text(settings::functionDescriptionKey(i));
    functionPage_->setTexts(functions, text("FUNCTION_TISHI"));
}

void CompositeDialog::applyLanguage() {
    titleText_->setText(text(macroEditorMode_ ? "MACRO_EDITOR_TITLE" : "COMPOSITE_TITLE"));
    subtitleText_->setText(text(macroEditorMode_ ? "MACRO_EDITOR_SUBTITLE" : "COMPOSITE_SUBTITLE"));
    showCaptureNote();
    fillLists();
    // As macro editor the three other page buttons are disabled and lose their captions as well.
    // The mode can differ between openings, so both branches set every text.
    if (macroEditorMode_) {
        keySettingCaption_->setText(text("MACRO_EDIT_TISHI"));
        pageButtons_[0]->setText(QString());
        pageButtons_[2]->setText(QString());
        pageButtons_[3]->setText(QString());
    } else {
        keySettingCaption_->setText(text("KEY_SETTING_TISHI"));
        pageButtons_[0]->setText(text("SINGLE_KEY"));
        pageButtons_[2]->setText(text("MULTI_MEDIA"));
        pageButtons_[3]->setText(text("FUNCTION_KEY"));
    }
    pageButtons_[1]->setText(text("MACRO_SETTING"));
    ok_->setText(text("MACRO_OK"));
    cancel_->setText(text("MACRO_CANCLE"));
    apply_->setText(text("PROFILE_APPLY"));
    macroPage_->applyTexts();
    update();
}

// --- apply and close ---------------------------------------------------------------

bool CompositeDialog::applyChoice() {
    // The order matters: an open cell edit is closed and a recording ended before the current
    // macro is saved to the edited list. Reading macros() earlier would miss the latest changes.
    macroPage_->endCellEdit();
    macroPage_->stopRecording();
    macroPage_->saveCurrentMacro();
    PageChoice choice;
    choice.entryType = entryType_;
    choice.keyboardKey = keyPage_->keyboardKeyChosen();
    choice.capturedKeyId = keyPage_->capturedKeyId();
    choice.mouseIndex = keyPage_->mouseIndex();
    choice.macroPosition = macroPage_->currentMacro();
    choice.cycles = macroPage_->cycles();
    choice.mediaIndex = mediaPage_->currentIndex();
    choice.functionIndex = functionPage_->currentIndex();
    const model::MacroSet& edited = macroPage_->macros();
    const model::KeyAssignment assignment = buildAssignment(choice, editedSlot_, edited);
    // Macros and key are stored under one lock, so no other locked reader sees a key naming a
    // macro that has not been committed.
    const StoreResult result = services_.sync.withWorkingConfig([&](model::WorkingConfig& w) {
        return storeAssignment(w, editedTable_, editedSlot_, assignment, edited,
                               services_.commitMacros);
    });
    if (!result.stored) {
        services_.prompt.inform({"MACRO_ERR_COMMIT", text("MACRO_ERR_COMMIT").toStdString()});
        return false;
    }
    // The committed macros are no longer new: deleting one now asks first.
    const int current = macroPage_->currentMacro();
    model::MacroSet committed;
    // A fresh copy is read back because the commit may have changed the configuration's list. The
    // lock is taken anew and held only for the copy.
    services_.sync.withWorkingConfig([&](const model::WorkingConfig& w) { committed = w.macros; });
    // Kept across load() and put back, so reloading the macros does not disturb it.
    const int counter = macroPage_->newMacroCounter();
    macroPage_->load(committed);
    macroPage_->setNewMacroCounter(counter);
    // Loading replaces the list, so the shown macro is selected again, its position translated
    // into an id of the committed list.
    if (entryType_ == kPageMacro && current >= 0)
        macroPage_->selectMacroById(model::macroIdAt(committed, current));
    // After the reload and the new selection, so neither leaves Apply enabled; the host is told
    // last, when the dialog is consistent again.
    setModified(false);
    host_.keyAssignmentsChanged();
    return true;
}

void CompositeDialog::accept() {
    if (!applyChoice())
        return; // the failure is shown; the dialog stays open with the edits
    done(QDialog::Accepted);
}

void CompositeDialog::done(int result) {
    // Already closed, or never prepared: there is nothing to release, and the counter must not
    // drop below zero.
    if (openCount_ == 0) {
        QDialog::done(result);
        return;
    }
    // Set first, because stopping a recording signals updateKeyboardGrab() while the window is
    // still visible. With closing_ set, that call lets the keyboard go instead of holding it
    // again.
    closing_ = true;
    hold_->setWaiting(false);
    hold_->setRecording(false);
    macroPage_->stopRecording();
    // Edits that were not applied end here; applied ones are already in the working configuration.
    macroPage_->unload();
    keyPage_->resetCapture();
    setModified(false);
    --openCount_;
    host_.showKeyButtonOpen(keyButtonId_, false);
    QDialog::done(result);
    updateKeyboardGrab();
    // Released only after QDialog::done() has hidden the window, so it is not painted without its
    // pictures. The next opening loads them again.
    releaseSkin();
    releasePictures();
}

} // namespace qv71t::ui
