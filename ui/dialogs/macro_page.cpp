/*
 * Drives the macro editor of the key dialog: builds its widgets, holds a copy of the macros being
 * edited and records or edits the steps of the current one. Item i of the name box is macros_[i],
 * and row i of the action list is rows_[i]. showMacro copies a record into rows_ and the list;
 * edits then change rows_ alone until saveCurrentMacro writes them back, so save before current_
 * moves on. updatingList_ is set around changes the code itself makes to the name box, to keep
 * them from counting as the user's choice. User edits end in modified().
 */
#include "ui/dialogs/macro_page.h"

#include "model/key_table.h"
#include "settings/setting_names.h"
#include "settings/settings_store.h"
#include "settings/text_table.h"
#include "ui/dialogs/composite_look.h"
#include "ui/dialogs/macro_action_list.h"
#include "ui/dialogs/macro_fields.h"
#include "ui/toolkit/base_dialog.h"
#include "ui/toolkit/color_static.h"
#include "ui/toolkit/combo_box_4_list_ctrl.h"
#include "ui/toolkit/placement.h"
#include "ui/toolkit/report_ctrl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QInputEvent>
#include <QLineEdit>
#include <QWidget>

namespace qv71t::ui {

namespace {

constexpr const char16_t* kSection = kCompositeSection;
// A step inserted by hand: a press of A, the shortest pause.
constexpr model::KeyId kHandStepKey = 0x01E;
constexpr std::int32_t kHandStepPauseMs = 10;

} // namespace

// The page is a child of the dialog, as are the widgets made here with the dialog as parent, so Qt
// deletes them with it. The text table, the store and the prompt are held by reference and must
// outlive the page. macroInUse may be empty; deleteMacro then asks nothing.
MacroPage::MacroPage(QWidget& dialog, const settings::TextTable& texts,
                     settings::SettingsStore& profileStore, UserPrompt& prompt,
                     std::function<bool(std::uint16_t)> macroInUse)
    : QObject(&dialog), dialog_(dialog), texts_(texts), profileStore_(profileStore),
      prompt_(prompt), macroInUse_(std::move(macroInUse)) {
    auto button = [&](const char* name) {
        return addSkinButton(dialog, QString::fromLatin1(name));
    };
    auto caption = [&](const char* name) {
        return addSkinCaption(dialog, QString::fromLatin1(name), QColor(228, 228, 228));
    };
    macroList_ = new QComboBox(&dialog);
    macroList_->setObjectName(QStringLiteral("FUNC_MACRO_LIST"));
    macroList_->setEditable(true);
    macroList_->setInsertPolicy(QComboBox::NoInsert);
    macroList_->lineEdit()->setMaxLength(static_cast<int>(model::kMacroNameMaxChars));
    add_ = button("FUNC_MACRO_ADD");
    delete_ = button("FUNC_MACRO_DELETE");
    actions_ = new CReportCtrl(&dialog);
    actions_->setObjectName(QStringLiteral("FUNC_MACRO_LIST2"));
    actions_->setCheckStyle(CheckStyle::None);
    actions_->setEditable(true);
    actions_->setSortable(false);
    actions_->setGridLines(true);
    record_ = button("FUNC_MACRO_RECORD");
    record_->installEventFilter(this);
    deleteAction_ = button("FUNC_MACRO_DELETE2");
    clearActions_ = button("FUNC_MACRO_CLEAR");
    insertAction_ = button("FUNC_MACRO_INSERT");
    // The order counts: the index in moves_ is the `how` that moveSelectedAction gets, 0 top, 1
    // up, 2 down, 3 bottom. place and applyTexts rely on the same order.
    const char* moveNames[4] = {"FUNC_MACRO_UP_TOP", "FUNC_MACRO_UP", "FUNC_MACRO_DOWN",
                                "FUNC_MACRO_DOWN_BOTTOM"};
    for (int i = 0; i < 4; ++i)
        moves_[i] = button(moveNames[i]);
    delayCheck_ = new QCheckBox(&dialog);
    delayCheck_->setObjectName(QStringLiteral("FUNC_MACRO_RECORD_DELAY"));
    delayCaption_ = caption("FUNC_MACRO_RECORD_DELAY2");
    cycles_ = new QLineEdit(&dialog);
    cycles_->setObjectName(QStringLiteral("FUNC_MACRO_CYCLES"));
    cycles_->setMaxLength(6);
    cyclesCaption_ = caption("FUNC_MACRO_CYCLES_PROMPT");
    nameCaption_ = caption("MARCO_NAME_SETTING");

    connect(macroList_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (updatingList_)
            return;
        selectMacro(index);
        emit modified(); // the key now names another macro
    });
    // textEdited comes from the user's typing and not from setEditText or setText, so renameMacro
    // and checkCycles can correct their fields without being called again.
    connect(macroList_->lineEdit(), &QLineEdit::textEdited, this, &MacroPage::renameMacro);
    connect(add_, &QAbstractButton::clicked, this, &MacroPage::addMacro);
    connect(delete_, &QAbstractButton::clicked, this, &MacroPage::deleteMacro);
    connect(cycles_, &QLineEdit::textEdited, this, &MacroPage::checkCycles);
    connect(delayCheck_, &QAbstractButton::clicked, this, &MacroPage::toggleRecordDelay);
    connect(record_, &QAbstractButton::clicked, this, &MacroPage::toggleRecording);
    connect(deleteAction_, &QAbstractButton::clicked, this, &MacroPage::deleteSelectedAction);
    connect(clearActions_, &QAbstractButton::clicked, this, &MacroPage::clearActions);
    connect(insertAction_, &QAbstractButton::clicked, this, &MacroPage::insertActionByHand);
    for (int i = 0; i < 4; ++i)
        connect(moves_[i], &QAbstractButton::clicked, this, [this, i] { moveSelectedAction(i); });
    // The first callback opens a cell and the second closes it. The pause cell uses the list's own
    // edit box, the other two a combo box made by beginCellEdit; both kinds end in
    // endCellEditWith, with either the typed text or the chosen index.
    actions_->setEditCallbacks(
        [this](CReportCtrl&, int row, int column, CellEditStyle& style) {
            style.maxLength = 12;
            style.numbersOnly = column == kPauseColumn; // a pause is a number of milliseconds
            return beginCellEdit(row, column);
        },
        [this](CReportCtrl& list, bool accept, bool& result) {
            const int row = list.editRow();
            const int column = list.editColumn();
            if (column == kPauseColumn && list.cellEditor() != nullptr) {
                const QString typed = list.cellEditor()->text();
                list.cellEditor()->hide();
                endCellEditWith(row, column, accept, -1, typed);
            } else {
                // Read before closeCellCombo, which sets the pointer to null. With no combo open
                // the index is -1, and that changes nothing.
                const int chosen = cellCombo_ != nullptr ? cellCombo_->currentIndex() : -1;
                closeCellCombo();
                endCellEditWith(row, column, accept, chosen, QString());
            }
            list.setFocus(Qt::OtherFocusReason);
            result = true;
            return false;
        });
    setMacroButtonsEnabled();
}

MacroPage::~MacroPage() = default;

QString MacroPage::text(const char* key) const {
    return texts_.text(QString::fromLatin1(key));
}

void MacroPage::place(const QString& ini, const ButtonImages& images) {
    placeControl(*macroList_, ini, kSection, u"FUNC_MACRO_LIST");
    placeButton(*add_, ini, kSection, u"FUNC_MACRO_ADD", images);
    placeButton(*delete_, ini, kSection, u"FUNC_MACRO_DELETE", images);
    placeControl(*actions_, ini, kSection, u"FUNC_MACRO_LIST2");
    placeButton(*record_, ini, kSection, u"FUNC_MACRO_RECORD", images);
    placeButton(*deleteAction_, ini, kSection, u"FUNC_MACRO_DELETE2", images);
    placeButton(*clearActions_, ini, kSection, u"FUNC_MACRO_CLEAR", images);
    placeButton(*insertAction_, ini, kSection, u"FUNC_MACRO_INSERT", images);
    const char16_t* moveKeys[4] = {u"FUNC_MACRO_UP_TOP", u"FUNC_MACRO_UP", u"FUNC_MACRO_DOWN",
                                   u"FUNC_MACRO_DOWN_BOTTOM"};
    for (int i = 0; i < 4; ++i)
        placeButton(*moves_[i], ini, kSection, moveKeys[i], images);
    placeControl(*delayCheck_, ini, kSection, u"FUNC_MACRO_RECORD_DELAY");
    placeControl(*delayCaption_, ini, kSection, u"FUNC_MACRO_RECORD_DELAY2");
    placeControl(*cycles_, ini, kSection, u"FUNC_MACRO_CYCLES");
    placeControl(*cyclesCaption_, ini, kSection, u"FUNC_MACRO_CYCLES_PROMPT");
    placeControl(*nameCaption_, ini, kSection, u"MARCO_NAME_SETTING");
    macroList_->setFont(compositeFont(12));
    actions_->setFont(compositeFont(9));
    // Comes after the list has been placed, because the columns are sized to its width.
    setUpActionColumns(*actions_);
}

void MacroPage::applyTexts() {
    delayCaption_->setText(text("RECORD_DELAY"));
    cyclesCaption_->setText(text("MACRO_CYCLES"));
    nameCaption_->setText(text("MACRO_NAME_SETTING"));
    if (QTreeWidgetItem* header = actions_->headerItem()) {
        header->setText(kKeyColumn, text("MACRO_KEYS_TISHI"));
        header->setText(kDirectionColumn, text("MACRO_ACTION_TISHI"));
        header->setText(kPauseColumn, text("MACRO_DELAY_MS"));
    }
    // The record button's caption in a language is "A_RECORD"; once a
    // recording stops it is "MACRO_ACTION_RECORD". A recording running
    // through a language switch keeps its stop caption.
    record_->setText(text(recording_ ? "MACRO_ACTION_STOP_RECORD" : "A_RECORD"));
    moves_[0]->setTooltip(text("A_TOP"), true);
    moves_[1]->setTooltip(text("A_UP"), true);
    moves_[2]->setTooltip(text("A_DOWN"), true);
    moves_[3]->setTooltip(text("A_BOTTOM"), true);
    deleteAction_->setTooltip(text("A_DELETE"), true);
    clearActions_->setTooltip(text("A_CLEAR"), true);
    insertAction_->setText(text("MACRO_INSERT_STEP"));
    insertAction_->setTooltip(text("MACRO_INSERT_STEP_PROMPT"), true);
    insertAction_->setAccessibleName(insertAction_->text());
    // The key names in the cells come from the text table too, so the rows are written again along
    // with the captions.
    for (int row = 0; row < actions_->rowCount(); ++row)
        setRowTexts(row);
}

void MacroPage::setVisible(bool visible) {
    for (QWidget* w : std::initializer_list<QWidget*>{
             macroList_, add_, delete_, actions_, record_, deleteAction_, clearActions_,
             insertAction_, moves_[0], moves_[1], moves_[2], moves_[3], delayCheck_, delayCaption_,
             cycles_, cyclesCaption_, nameCaption_})
        w->setVisible(visible);
}

// --- the macro list --------------------------------------------------------------

void MacroPage::readRecordDelayOption() {
    // Stored under the language text of its name, made a plain value name.
    recordDelayOption_ =
        settings::ProfileSettings(profileStore_).recordDelay(text(settings::kRecordDelayNameKey));
    // setChecked does not emit clicked, so showing the stored option does not run
    // toggleRecordDelay and flip it.
    delayCheck_->setChecked(recordDelayOption_);
}

// Works on a copy: edits stay in macros_ and leave the caller's set alone. Afterwards no macro is
// current until selectMacroById or the user picks one.
void MacroPage::load(const model::MacroSet& set) {
    unload();
    readRecordDelayOption();
    macros_ = set;
    // With isNew at 0, deleteMacro asks whether keys use the macro before it erases the record.
    for (model::MacroRecord& r : macros_)
        r.isNew = 0;
    updatingList_ = true;
    for (const model::MacroRecord& r : macros_)
        macroList_->addItem(QString::fromStdU16String(r.nameText()));
    // Qt makes the first item added to an empty combo box the current one; this takes that back,
    // so that the box agrees with current_ = -1.
    macroList_->setCurrentIndex(-1);
    updatingList_ = false;
    cycles_->setText(QStringLiteral("1"));
    current_ = -1;
    setMacroButtonsEnabled();
}

// Drops rows_ without saving them: call saveCurrentMacro first if the edits are to be kept. A
// running recording is stopped while its macro still exists, and recordingChanged(false) tells the
// listeners.
void MacroPage::unload() {
    if (recording_)
        stopRecording();
    closeCellCombo();
    actions_->deleteAllItems();
    rows_.clear();
    updatingList_ = true;
    macroList_->clear();
    macroList_->setEditText(QString());
    updatingList_ = false;
    macros_.clear();
    current_ = -1;
    setMacroButtonsEnabled();
}

// current_ can be -1 even though there are macros, as right after load, so a non-empty macros_ is
// not enough.
bool MacroPage::hasCurrentMacro() const {
    return current_ >= 0 && static_cast<std::size_t>(current_) < macros_.size();
}

// Does not save the macro shown before, since showMacro refills rows_ from the record; save first
// if there are edits to keep.
void MacroPage::selectMacroById(std::uint32_t id) {
    if (macros_.empty())
        return;
    // The slot in macros_ is used directly as the index in the name box, which works because both
    // hold the macros in the same order.
    const std::size_t position = model::macroSlotOf(macros_, id);
    updatingList_ = true;
    macroList_->setCurrentIndex(static_cast<int>(position));
    updatingList_ = false;
    current_ = static_cast<int>(position);
    showMacro();
}

// The way from record to screen; saveCurrentMacro is the way back. Without a valid current macro
// it sets current_ to -1, empties the list and disables the buttons that need a macro.
void MacroPage::showMacro() {
    if (macros_.empty() || current_ < 0 || static_cast<std::size_t>(current_) >= macros_.size()) {
        current_ = -1;
        closeCellCombo();
        actions_->deleteAllItems();
        rows_.clear();
        setMacroButtonsEnabled();
        return;
    }
    const model::MacroRecord& r = macros_[static_cast<std::size_t>(current_)];
    // The combo box lies over a cell of the old rows, so it goes before they do.
    closeCellCombo();
    actions_->deleteAllItems();
    const auto used = r.usedActions();
    rows_.assign(used.begin(), used.end());
    cycles_->setText(QString::number(r.cycles));
    // Holds back repainting until the rows are all in, so a long macro is not drawn once per row.
    actions_->setUpdatesEnabled(false);
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        actions_->insertItem(static_cast<int>(i), QString());
        setRowTexts(static_cast<int>(i));
    }
    actions_->setUpdatesEnabled(true);
    setMacroButtonsEnabled();
}

// Reads the action from rows_, and at() throws for a row it does not have. Change rows_ first and
// the list after it.
void MacroPage::setRowTexts(int row) {
    setActionRowTexts(*actions_, row, rows_.at(static_cast<std::size_t>(row)), texts_.asLookup());
}

// The action must already stand at `at` in rows_, because the cell texts are read from there.
void MacroPage::insertRow(int at, const model::MacroAction&) {
    actions_->insertItem(at, QString());
    setRowTexts(at);
}

// The old selection is cleared first so that selectedRow finds this row, which the next insert,
// move or delete then works on.
void MacroPage::selectRow(int row) {
    actions_->clearSelection();
    actions_->setItemStates(row, RowState::Selected | RowState::Focused);
    actions_->scrollToItem(actions_->topLevelItem(row));
}

int MacroPage::selectedRow() const {
    return actions_->findItem(RowState::Selected);
}

// The place where edited rows and cycles reach the record. It must run while current_ still names
// the macro that rows_ belongs to, otherwise one macro's steps land in another.
void MacroPage::saveCurrentMacro() {
    if (macros_.empty() || current_ < 0 || static_cast<std::size_t>(current_) >= macros_.size())
        return;
    model::MacroRecord& r = macros_[static_cast<std::size_t>(current_)];
    // cyclesFromText gives 1 to 255, so the value fits the byte: an empty field is stored as 1,
    // "300" as 255.
    r.cycles = static_cast<std::uint8_t>(cyclesFromText(cycles_->text()));
    // Set before the copy, whose length is taken from it. Rows beyond the maximum are not stored.
    r.actionCount = static_cast<std::uint16_t>(std::min(rows_.size(), model::MAX_MACRO_ACTIONS));
    r.actions.overwriteFront(std::span(rows_).first(r.actionCount));
}

int MacroPage::cycles() const {
    return cyclesFromText(cycles_->text());
}

// Saves under the old current_ and then moves on; the other way round, the old rows would
// overwrite the newly chosen macro. An index outside macros_ becomes -1, which shows an empty
// list.
void MacroPage::selectMacro(int index) {
    saveCurrentMacro();
    current_ = (index >= 0 && static_cast<std::size_t>(index) < macros_.size()) ? index : -1;
    if (!updatingList_)
        showMacro();
}

// Reads the box and not macros_; renameMacro relies on this when it blanks an item to free its
// name.
QStringList MacroPage::names() const {
    QStringList out;
    for (int i = 0; i < macroList_->count(); ++i)
        out << macroList_->itemText(i);
    return out;
}

// The counter goes on from the last number used. With a prefix "M" and the counter at 2, the next
// candidate is M3, even if M2 has been deleted since. A name such as "M30" blocks M3 as well, and
// M4 is tried.
QString MacroPage::nextName() {
    return nextAutomaticName(text("MACRO_NEW_PREFIX"), names(), newMacroCounter_);
}

void MacroPage::addMacro() {
    if (macros_.size() >= model::MAX_MACROS) {
        const QString message =
            settings::formatText(text("MACRO_ERR_MAX"), {std::int64_t{model::MAX_MACROS}});
        prompt_.inform({"MACRO_ERR_MAX", message.toStdString()});
        return;
    }
    if (macros_.empty())
        newMacroCounter_ = 0;
    const QString name = nextName();
    model::MacroRecord record = model::newMacroRecord(name.toStdU16String(), macros_);
    // Must come before current_ changes: showMacro below replaces rows_ with the new macro's
    // steps, and unsaved edits of the old one would be lost.
    saveCurrentMacro();
    macros_.push_back(record);
    updatingList_ = true;
    macroList_->addItem(name);
    current_ = static_cast<int>(macros_.size()) - 1;
    macroList_->setCurrentIndex(current_);
    updatingList_ = false;
    showMacro();
    emit modified();
}

// Runs at each edit of the name field. With macros present it renames the current one; with none,
// the typed text creates the first macro. An emptied field gets an automatic name at once, so no
// macro is left nameless.
void MacroPage::renameMacro(const QString& typed) {
    const QString cut = typed.left(static_cast<int>(model::kMacroNameMaxChars));
    if (!macros_.empty()) {
        // Text typed while no macro is current names nothing: there is no record to rename.
        if (current_ < 0 || static_cast<std::size_t>(current_) >= macros_.size())
            return;
        updatingList_ = true;
        // Blanks the old name so that it does not block its own number. With "M1", "M2" and the
        // counter at 1, emptying the field of M2 gives M2 again; with the old name still in the
        // list it would give M3.
        macroList_->setItemText(current_, QString());
        const QString name = cut.isEmpty() ? nextName() : cut;
        macroList_->setItemText(current_, name);
        if (cut.isEmpty())
            macroList_->setEditText(name);
        updatingList_ = false;
        macros_[static_cast<std::size_t>(current_)].setName(name.toStdU16String());
    } else {
        newMacroCounter_ = 0;
        const QString name = cut.isEmpty() ? nextName() : cut;
        macros_.push_back(model::newMacroRecord(name.toStdU16String(), macros_));
        updatingList_ = true;
        macroList_->addItem(name);
        macroList_->setCurrentIndex(0);
        macroList_->setEditText(name);
        updatingList_ = false;
        current_ = 0;
        showMacro();
    }
    emit modified();
}

void MacroPage::deleteMacro() {
    if (!hasCurrentMacro())
        return;
    const int deleted = current_;
    const model::MacroRecord& r = macros_[static_cast<std::size_t>(current_)];
    // Copied because the record may be gone once the question returns; the check after it compares
    // this id.
    const std::uint16_t id = r.id;
    if (r.isNew == 0 && macroInUse_ && macroInUse_(id)) {
        const QString question = text("MACRO_DELETE_CONFIRM_OF_KEYS");
        if (!prompt_.askYesNo({"MACRO_DELETE_CONFIRM_OF_KEYS", question.toStdString()}))
            return;
        // The dialog may have closed while the question was open (keyboard lost).
        if (!hasCurrentMacro() || current_ != deleted ||
            macros_[static_cast<std::size_t>(deleted)].id != id)
            return;
    }
    macros_.erase(macros_.begin() + deleted);
    // Without the guard, removing the item could call selectMacro while current_ still holds the
    // deleted index. That index now belongs to the next macro, and the deleted steps would be
    // saved into it.
    updatingList_ = true;
    macroList_->removeItem(deleted);
    // The macro above becomes current: deleting index 2 shows 1, deleting 0 shows the new 0,
    // deleting the last one left gives -1. Nothing is saved here, since rows_ still holds the
    // deleted steps.
    current_ = macros_.empty() ? -1 : std::max(0, deleted - 1);
    macroList_->setCurrentIndex(current_);
    updatingList_ = false;
    showMacro();
    emit modified();
}

void MacroPage::checkCycles() {
    const int n = cyclesFromText(cycles_->text());
    // Rewritten only when the text differs, because setText moves the cursor to the end. "0" and
    // an empty field become "1", "007" becomes "7", "300" becomes "255".
    if (cycles_->text() != QString::number(n))
        cycles_->setText(QString::number(n));
    emit modified();
}

void MacroPage::toggleRecordDelay() {
    recordDelayOption_ = !recordDelayOption_;
    delayCheck_->setChecked(recordDelayOption_);
    settings::ProfileSettings(profileStore_)
        .setRecordDelay(text(settings::kRecordDelayNameKey), recordDelayOption_);
}

// Call after each change of current_ or recording_. During a recording the name box, Add and
// Delete are off, so the user cannot switch macros while steps go into rows_; the record button
// stays on to stop it.
void MacroPage::setMacroButtonsEnabled() {
    const bool current = current_ >= 0 && !macros_.empty();
    for (CPngButton* b :
         {record_, deleteAction_, clearActions_, moves_[0], moves_[1], moves_[2], moves_[3]})
        b->setEnabled(current);
    insertAction_->setEnabled(current && !recording_);
    add_->setEnabled(!recording_);
    delete_->setEnabled(!recording_);
    macroList_->setEnabled(!recording_);
}

// --- recording -------------------------------------------------------------------

void MacroPage::toggleRecording() {
    if (recording_)
        stopRecording();
    else
        startRecording(recordButtonTimestamp_);
}

// A filter sees the event before the button does, so the time is stored by the time clicked
// reaches toggleRecording. The event is passed on, and the button works as usual.
bool MacroPage::eventFilter(QObject* watched, QEvent* event) {
    // The click on Record is the start of the recording's clock, on the same
    // clock as the key events that follow.
    if (watched == record_ &&
        (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::KeyRelease))
        recordButtonTimestamp_ = static_cast<QInputEvent*>(event)->timestamp();
    return QObject::eventFilter(watched, event);
}

// Keeps the steps already there: recorded ones are added to rows_. Does nothing without a current
// macro.
void MacroPage::startRecording(std::uint64_t nowMs) {
    if (recording_ || current_ < 0)
        return;
    // Finishes an open cell first, so that its value is in rows_ before recorded steps shift the
    // rows.
    endCellEdit();
    recording_ = true;
    recorder_.start(nowMs);
    record_->setText(text("MACRO_ACTION_STOP_RECORD"));
    record_->setSelected(true, true);
    setMacroButtonsEnabled();
    emit recordingChanged(true);
}

// May be called when nothing is recorded; it then returns without a signal. The state and the
// buttons are set before recordingChanged goes out, so listeners find the page already stopped.
void MacroPage::stopRecording() {
    if (!recording_)
        return;
    recording_ = false;
    record_->setText(text("MACRO_ACTION_RECORD"));
    record_->setSelected(false, true);
    setMacroButtonsEnabled();
    emit recordingChanged(false);
}

// One stroke can yield several actions or none. The result tells the caller whether the stroke is
// to be swallowed, and is false when no recording runs.
bool MacroPage::recordKey(const KeyStroke& stroke) {
    if (!recording_)
        return false;
    const RecordOutcome outcome = recorder_.handle(stroke, recordDelayOption_, rows_.size());
    for (const RecordedAction& action : outcome.actions) {
        // The selected row is read again for each action, because selectRow below has moved it to
        // the one just inserted. A negative position means nothing was inserted, and the rest of
        // the stroke's actions are dropped.
        const int at = insertRecordedAction(rows_, selectedRow(), action);
        if (at < 0)
            break;
        insertRow(at, rows_[static_cast<std::size_t>(at)]);
        // The row above is written again so that a change insertRecordedAction made to its action
        // shows.
        if (at > 0)
            setRowTexts(at - 1);
        selectRow(at);
    }
    if (!outcome.actions.empty())
        emit modified();
    return outcome.swallow;
}

// --- the action list -------------------------------------------------------------

void MacroPage::insertActionByHand() {
    if (!hasCurrentMacro() || recording_)
        return;
    if (rows_.size() >= model::MAX_MACRO_ACTIONS) {
        prompt_.inform({"MACRO_ACTION_ERR_FULL", text("MACRO_ACTION_ERR_FULL").toStdString()});
        return;
    }
    // A press of A with the shortest pause, after the selected step: its key,
    // direction and pause are then chosen in the list's cells.
    const int selected = selectedRow();
    // With five rows and row 1 selected the step goes in at 2; with nothing selected it goes to
    // the end, at 5.
    const int at = selected < 0 || static_cast<std::size_t>(selected) >= rows_.size()
                       ? static_cast<int>(rows_.size())
                       : selected + 1;
    model::MacroAction step;
    step.keyId = kHandStepKey;
    step.direction = model::MACRO_PRESS;
    step.delayMs = kHandStepPauseMs;
    rows_.insert(rows_.begin() + at, step);
    insertRow(at, step);
    selectRow(at);
    actions_->setFocus(Qt::OtherFocusReason);
    emit modified();
}

void MacroPage::deleteSelectedAction() {
    const int row = selectedRow();
    if (row < 0 || static_cast<std::size_t>(row) >= rows_.size())
        return;
    rows_.erase(rows_.begin() + row);
    actions_->deleteItem(row, true);
    emit modified();
}

// Removes the steps but leaves the macro with its name and cycles. An empty list is not asked
// about.
void MacroPage::clearActions() {
    if (rows_.empty())
        return;
    if (!prompt_.askYesNo(
            {"MACRO_ACTION_CLEAR_CONFIRM", text("MACRO_ACTION_CLEAR_CONFIRM").toStdString()}))
        return;
    closeCellCombo();
    actions_->deleteAllItems();
    rows_.clear();
    emit modified();
}

void MacroPage::moveSelectedAction(int how) {
    const int row = selectedRow();
    const int count = static_cast<int>(rows_.size());
    if (row < 0 || row >= count)
        return;
    const int to = how == 0   ? 0
                   : how == 1 ? std::max(0, row - 1)
                   : how == 2 ? std::min(count - 1, row + 1)
                              : count - 1;
    const model::MacroAction moving = rows_[static_cast<std::size_t>(row)];
    // `to` is the final position, so erasing first needs no correction. With A B C D, moving B to
    // the bottom gives to = 3: erasing leaves A C D, and inserting at 3 gives A C D B.
    rows_.erase(rows_.begin() + row);
    rows_.insert(rows_.begin() + to, moving);
    const int now = actions_->moveItem(row, to);
    if (now >= 0)
        selectRow(now);
    actions_->setFocus(Qt::OtherFocusReason);
    emit modified();
}

// Returns true when the list is to open its own edit box, as for the pause. False means that a
// combo box was opened here instead, or that the cell cannot be edited.
bool MacroPage::beginCellEdit(int row, int column) {
    if (row < 0 || static_cast<std::size_t>(row) >= rows_.size())
        return false;
    const model::MacroAction& a = rows_[static_cast<std::size_t>(row)];
    if (column == kPauseColumn) {
        // While recording_ is set, recordKey turns strokes into steps, so digits meant for the
        // pause could end up in the macro.
        if (recording_)
            stopRecording();
        return true; // the list's own edit box
    }
    if (column != kKeyColumn && column != kDirectionColumn) {
        prompt_.inform({"MACRO_ACTION_ERR_MODIFY", text("MACRO_ACTION_ERR_MODIFY").toStdString()});
        return false;
    }
    closeCellCombo();
    cellCombo_ = new CComboBox4ListCtrl(actions_->viewport());
    cellCombo_->setObjectName(QStringLiteral("actionCellEditor"));
    if (column == kKeyColumn) {
        cellCombo_->addItems(keyChoiceTexts(texts_.asLookup()));
        cellCombo_->setMaxVisibleItems(20);
        // A key that is not among the choices shows no selection. If the user then picks nothing,
        // -1 comes back and the action keeps its key.
        const std::uint16_t index = model::listIndexOfKey(a.keyId);
        cellCombo_->setCurrentIndex(index < kKeyChoiceCount ? index : -1);
    } else {
        // endCellEditWith stores the chosen index as the direction, so the entries must stay in
        // the order of the direction values.
        cellCombo_->addItems(
            {directionText(model::MACRO_PRESS), directionText(model::MACRO_RELEASE)});
        cellCombo_->setMaxVisibleItems(6);
        cellCombo_->setCurrentIndex(a.direction == model::MACRO_RELEASE ? 1 : 0);
    }
    // Picking an entry acts like Enter: the edit ends with the choice.
    cellCombo_->setStoredMessage(QEvent::KeyPress, Qt::Key_Return);
    cellCombo_->setGeometry(actions_->cellRect(row, column));
    cellCombo_->show();
    cellCombo_->setFocus(Qt::OtherFocusReason);
    // The choice ends the edit through the list, whose end callback reads the combo box and closes
    // it. The test skips a message that arrives when the edit is already over.
    connect(cellCombo_, &CComboBox4ListCtrl::storedMessagePosted, this, [this] {
        if (actions_->editRow() >= 0)
            actions_->endEdit(true);
    });
    return false;
}

void MacroPage::endCellEditWith(int row, int column, bool accepted, int chosen,
                                const QString& typed) {
    if (!accepted || row < 0 || static_cast<std::size_t>(row) >= rows_.size())
        return;
    model::MacroAction& a = rows_[static_cast<std::size_t>(row)];
    bool changed = false;
    if (column == kKeyColumn) {
        // Only the offered entries count; anything else leaves the action as it was.
        const model::KeyId id = (chosen >= 0 && chosen < kKeyChoiceCount)
                                    ? model::keyIdFromListIndex(static_cast<std::uint16_t>(chosen))
                                    : 0;
        // Id 0 stands for no choice here. Choosing the same key again changes nothing and sends no
        // modified().
        if (id != 0 && id != a.keyId) {
            a.keyId = id;
            changed = true;
        }
    } else if (column == kDirectionColumn) {
        if ((chosen == 0 || chosen == 1) && chosen != a.direction) {
            a.direction = static_cast<std::uint16_t>(chosen);
            changed = true;
        }
    } else if (column == kPauseColumn) {
        // "1234" is stored as 1230; a negative number counts as too long and becomes the maximum,
        // after a message. Text that is no number returns early, before the pause or modified() is
        // touched.
        const PauseCell cell = pauseFromText(typed);
        if (cell.unreadable) {
            // Not a number: said, and the pause stays what it was.
            const QString message = settings::formatText(
                text("MACRO_ACTION_ERR_DELAY_NUMBER"), {std::int64_t{model::MAX_ACTION_DELAY_MS}});
            prompt_.inform({"MACRO_ACTION_ERR_DELAY_NUMBER", message.toStdString()});
            setRowTexts(row);
            return;
        }
        if (cell.tooLong) {
            const QString message = settings::formatText(
                text("MACRO_ACTION_ERR_DELAY_MAX"), {std::int64_t{model::MAX_ACTION_DELAY_MS}});
            prompt_.inform({"MACRO_ACTION_ERR_DELAY_MAX", message.toStdString()});
        }
        a.delayMs = cell.pauseMs;
        changed = true;
    }
    setRowTexts(row);
    if (changed)
        emit modified();
}

// Accepts an open edit rather than dropping it. The list's end callback normally closes the combo
// box; the call below covers one left open without a running edit.
void MacroPage::endCellEdit() {
    if (actions_->editRow() >= 0)
        actions_->endEdit(true);
    closeCellCombo();
}

void MacroPage::closeCellCombo() {
    if (cellCombo_ == nullptr)
        return;
    cellCombo_->hide();
    // Deleted later because this can run inside the combo box's own signal, by way of endEdit;
    // deleting it at once would destroy the sender while it is still emitting. The pointer is
    // cleared right away, so a second call does nothing.
    cellCombo_->deleteLater();
    cellCombo_ = nullptr;
}

} // namespace qv71t::ui
