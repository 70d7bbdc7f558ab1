#include "ui/dialogs/profile_dialog.h"

#include "common/user_prompt.h"
#include "model/profile_file.h"
#include "model/profile_sync.h"
#include "settings/setting_names.h"
#include "settings/text_table.h"
#include "ui/dialogs/desktop_seams.h"
#include "ui/dialogs/dialog_captions.h"
#include "ui/dialogs/file_to_save.h"
#include "ui/dialogs/profile_file_name.h"
#include "ui/dialogs/profile_menu.h"
#include "ui/jobs/device_worker.h"
#include "ui/toolkit/placement.h"
#include "ui/toolkit/report_ctrl.h"

#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <algorithm>
#include <array>

namespace qv71t::ui {
namespace {

const QString kButtons = QStringLiteral("BUTTONINFO");
// The path and the profile number are kept as item data, so the visible texts can be shortened or
// translated without losing them.
constexpr int kPathRole = Qt::UserRole + 1;
constexpr int kOnBoardRole = Qt::UserRole + 2; // the row of an on-board profile: its number
constexpr int kColumnActive = 0;
constexpr int kColumnName = 1;
constexpr int kColumnFolder = 2;

QString folderText(const QFileInfo& info) {
    return folderAsUserWrites(info.absolutePath(), QDir::homePath());
}

// Names of the keyboard's on-board profiles.
constexpr std::array<const char*, 3> kOnBoardNames{"PROFILE_1", "PROFILE_2", "PROFILE_3"};

} // namespace

CVantor_DlgProfile::CVantor_DlgProfile(ProfileDialogServices services, ProfileDialogHost host,
                                       QString skinIni, QString skinDir, QWidget* parent)
    : CBaseDialog(parent, std::move(skinIni), std::move(skinDir)), services_(services),
      host_(std::move(host)) {
    setObjectName(QStringLiteral("profileDialog"));
    // Modeless: the main window stays usable, and a profile chosen there moves
    // the mark here.
    setModal(false);
    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("CONTROL_TITLE"));
    styleDialogTitle(*title_);
    list_ = new CReportCtrl(this);
    list_->setObjectName(QStringLiteral("PROGRAM_LIST"));
    list_->setGridLines(true);
    list_->setCheckStyle(CheckStyle::Single);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->insertColumn(kColumnActive, QString(), Qt::AlignLeft, 60);
    list_->insertColumn(kColumnName, QString(), Qt::AlignLeft, 120);
    list_->insertColumn(kColumnFolder, QString(), Qt::AlignLeft, 230);
    list_->header()->setStretchLastSection(true);
    // The list sits in the dark well of the face.
    list_->setStyleSheet(
        QStringLiteral("QTreeWidget { background: #12151c; color: #e6e8ee; border: none; "
                       "selection-background-color: #3a2a14;"
                       " selection-color: #ffb04a; }"
                       "QTreeWidget::item { padding: 4px 2px; }"
                       "QHeaderView::section { background: #1c2029; color: #9aa3b2; border: none;"
                       " border-right: 1px solid #2a2f3a; padding: 4px 6px; }"));
    // The grid lines in the colour of the header's dividers, not the light
    // default that stands out on the dark face.
    QPalette listPalette = list_->palette();
    listPalette.setColor(QPalette::Mid, QColor(0x2a, 0x2f, 0x3a));
    list_->setPalette(listPalette);
    // fillRows() and markRow() raise fillingRows_ while they set checks, so their changes do not
    // count as a choice to apply.
    list_->setCheckChangedCallback([this](int, CReportCtrl&) {
        if (!fillingRows_) {
            setApplyEnabled(true);
        }
    });

    add_ = makeButton(QStringLiteral("FUNC_ADD"));
    load_ = makeButton(QStringLiteral("FUNC_LOAD"));
    delete_ = makeButton(QStringLiteral("FUNC_DELETE"));
    apply_ = makeButton(QStringLiteral("CONTROL2_APPLY"));
    ok_ = makeButton(QStringLiteral("CONTROL_OK"));
    cancel_ = makeButton(QStringLiteral("CONTROL_CANCEL"));
    connect(add_, &QAbstractButton::clicked, this, &CVantor_DlgProfile::onAdd);
    connect(load_, &QAbstractButton::clicked, this, &CVantor_DlgProfile::onLoad);
    connect(delete_, &QAbstractButton::clicked, this, &CVantor_DlgProfile::onDelete);
    connect(apply_, &QAbstractButton::clicked, this, &CVantor_DlgProfile::onApply);
    connect(ok_, &QAbstractButton::clicked, this, &CVantor_DlgProfile::onOk);
    connect(cancel_, &QAbstractButton::clicked, this, &CVantor_DlgProfile::onCancel);
    // This comes last because it writes to the title, the list header and the buttons made above.
    applyLanguage(services_.texts.languageIndex());
}

CVantor_DlgProfile::~CVantor_DlgProfile() = default;

QString CVantor_DlgProfile::text(const char* key) const {
    return services_.texts.text(QString::fromLatin1(key), languageIndex_);
}

bool CVantor_DlgProfile::prepare(int activeProfile) {
    if (!initialiseSkin()) {
        return false;
    }
    // Without the button images the skin loaded above is given back and openCount_ stays as it
    // was, so a failed prepare() leaves isOpen() unchanged.
    std::optional<ButtonImages> images = loadButtonSet(QStringLiteral("Profile"));
    if (!images) {
        releaseSkin();
        return false;
    }
    images_ = std::move(*images);
    placeControls();
    fillRows(activeProfile);
    ++openCount_;
    return true;
}

void CVantor_DlgProfile::placeControls() {
    const QString ini = skinIniPath();
    placeControl(*title_, ini, kButtons, u"CONTROL_TITLE");
    placeControl(*list_, ini, kButtons, u"PROGRAM_LIST");
    // Each button's object name doubles as its layout key, so renaming one in the constructor also
    // changes the key looked up here.
    for (CPngButton* button : {add_, load_, delete_, apply_, ok_, cancel_}) {
        placeButton(*button, ini, kButtons, button->objectName(), images_);
    }
}

void CVantor_DlgProfile::applyLanguage(int index) {
    languageIndex_ = index == 1 ? 1 : 0; // any other index is English
    title_->setText(text("PROFILE_TITLE"));
    add_->setText(text("PROFILE_ADD"));
    load_->setText(text("PROFILE_LOAD"));
    delete_->setText(text("PROFILE_DELETE"));
    apply_->setText(text("PROFILE_APPLY"));
    ok_->setText(text("PROFILE_OK"));
    cancel_->setText(text("PROFILE_CANCLE"));
    QTreeWidgetItem* header = list_->headerItem();
    header->setText(kColumnActive, text("PROFILE_COLUMN_ACTIVE"));
    header->setText(kColumnName, text("PROFILE_COLUMN_NAME"));
    header->setText(kColumnFolder, text("PROFILE_COLUMN_PATH"));
    // The narrow columns grow to their captions at the desktop's text size.
    for (const int column : {kColumnActive, kColumnName}) {
        list_->header()->resizeSection(column, std::max(list_->header()->sectionSize(column),
                                                        list_->header()->sectionSizeHint(column)));
    }
    setWindowTitle(title_->text());
    nameOnBoardRows();
    for (CPngButton* button : {add_, load_, delete_, apply_, ok_, cancel_}) {
        button->redraw();
    }
    list_->setAccessibleName(title_->text());
    orderKeyboardFocus({list_, add_, load_, delete_, apply_, ok_, cancel_});
}

void CVantor_DlgProfile::fillRows(int activeProfile) {
    fillingRows_ = true;
    list_->deleteAllItems();
    const QString workingCopy = QString::fromStdString(services_.sync.workingCopyPath().string());
    // The on-board profiles share the working copy file: each row carries the
    // profile's own name instead of that file's.
    for (int i = 0; i < model::ProfileSync::profileCount(); ++i) {
        const int row = appendRow(workingCopy);
        list_->topLevelItem(row)->setData(kColumnActive, kOnBoardRole, i);
    }
    nameOnBoardRows();
    markProfile(activeProfile);
    fillingRows_ = false;
    setApplyEnabled(false);
}

// The name column drops just the last suffix: "game.v2.kbp" shows as "game.v2". Paths are not
// compared with those already listed, which the on-board rows need, as they share one file.
int CVantor_DlgProfile::appendRow(const QString& path) {
    const QFileInfo info(path);
    const int row = list_->insertItem(list_->rowCount(), QString());
    list_->setItemText(row, kColumnName, info.completeBaseName());
    list_->setItemText(row, kColumnFolder, folderText(info));
    list_->topLevelItem(row)->setData(kColumnActive, kPathRole, info.absoluteFilePath());
    return row;
}

void CVantor_DlgProfile::nameOnBoardRows() {
    for (int row = 0; row < list_->rowCount(); ++row) {
        const QVariant profile = list_->topLevelItem(row)->data(kColumnActive, kOnBoardRole);
        // A row without a number has to become -1 here: toInt() on the invalid value would give 0
        // and rename a file's row to the first profile.
        const int index = profile.isValid() ? profile.toInt() : -1;
        if (index >= 0 && index < static_cast<int>(kOnBoardNames.size())) {
            list_->setItemText(row, kColumnName,
                               text(kOnBoardNames[static_cast<std::size_t>(index)]));
        }
    }
}

QString CVantor_DlgProfile::rowPath(int row) const {
    const QTreeWidgetItem* item = list_->topLevelItem(row);
    return item != nullptr ? item->data(kColumnActive, kPathRole).toString() : QString();
}

int CVantor_DlgProfile::rowProfile(int row) const {
    const QTreeWidgetItem* item = list_->topLevelItem(row);
    const QVariant profile = item != nullptr ? item->data(kColumnActive, kOnBoardRole) : QVariant();
    return profile.isValid() ? profile.toInt() : -1;
}

void CVantor_DlgProfile::markProfile(int profile) {
    const bool wasFilling = fillingRows_;
    fillingRows_ = true;
    // Rows move when others are deleted: the mark goes by what a row stands for.
    for (int r = 0; r < list_->rowCount(); ++r) {
        const bool marked = profile >= 0 && rowProfile(r) == profile;
        list_->setItemStates(r, marked ? RowState::Checked : RowState::NotChecked);
    }
    fillingRows_ = wasFilling;
}

int CVantor_DlgProfile::markedProfile() const {
    const int row = list_->findItem(RowState::Checked);
    return row >= 0 ? rowProfile(row) : -1;
}

bool CVantor_DlgProfile::applyEnabled() const {
    return apply_->isEnabled();
}

void CVantor_DlgProfile::setApplyEnabled(bool on) {
    apply_->setEnabled(on);
    apply_->redraw();
}

QString CVantor_DlgProfile::proposedFolder() const {
    return QString::fromStdString(services_.sync.dataFolder().string());
}

void CVantor_DlgProfile::onAdd() {
    FileChoice choice = profileFileChoice(text("PROFILE_ADD"), proposedFolder());
    choice.proposedName = QFileInfo(newProfilePath(choice.folder, text("PROFILE_NEW"))).fileName();
    const std::optional<QString> path =
        chooseFileToSave(services_.files, services_.prompt, services_.texts, this, choice);
    if (!path) {
        return;
    }
    std::string error;
    if (!model::createEmptyProfileFile(path->toStdString(), 0, &error)) {
        const QString message =
            settings::formatText(text("PROFILE_CREATE_FAILED"), {QDir::toNativeSeparators(*path)});
        services_.prompt.inform({"PROFILE_CREATE_FAILED", message.toStdString(), false});
        return;
    }
    appendRow(*path);
    setApplyEnabled(true);
}

// The chosen file is merely listed; its content is not read here.
void CVantor_DlgProfile::onLoad() {
    const FileChoice choice = profileFileChoice(text("PROFILE_LOAD"), proposedFolder());
    const std::optional<QString> path = services_.files.openFile(this, choice);
    if (!path) {
        return;
    }
    appendRow(*path);
    setApplyEnabled(true);
}

// The stored list keeps the entry until Apply writes the rows again.
void CVantor_DlgProfile::onDelete() {
    const int row = list_->findItem(RowState::Selected);
    if (row < 0) {
        return;
    }
    list_->deleteItem(row, false);
    setApplyEnabled(true);
}

void CVantor_DlgProfile::onApply() {
    if (busy_) {
        return;
    }
    // The rows are stored first: that part never touches the keyboard.
    const int rows = std::min(list_->rowCount(), settings::kMaxProfileRows);
    for (int row = 0; row < rows; ++row) {
        services_.settings.setProfilePath(row + 1, QDir::toNativeSeparators(rowPath(row)));
    }
    services_.settings.setProfileCount(rows);

    // Only the rows of the on-board profiles switch the keyboard, whatever
    // their position after deletions.
    const int wanted = markedProfile();
    // The main window's unapplied edits would be dropped by the re-read: the
    // user decides whether they are applied first.
    bool applyMainFirst = false;
    if (host_.hasUnappliedChanges && host_.hasUnappliedChanges()) {
        applyMainFirst = services_.prompt.askYesNo(
            {"PROFILE_SELECT_PROMPT", text("PROFILE_SELECT_PROMPT").toStdString(), false});
    }

    busy_ = true;
    setButtonsEnabled(false);
    struct Outcome {
        bool mainApplied = true; // the main window's edits, when asked for
        int active = -1;
        bool loaded = false;
    };
    model::ProfileSync& sync = services_.sync;
    services_.worker.run(
        this,
        [&sync, applyMainFirst, wanted] {
            Outcome outcome;
            // Edits the user wants kept are never dropped by the re-read: when
            // they cannot be written, nothing else happens.
            if (applyMainFirst && !sync.applyPendingChanges()) {
                outcome.mainApplied = false;
                return outcome;
            }
            if (wanted >= 0) {
                sync.setActiveProfile(wanted);
            }
            sync.syncFromKeyboard();
            // Show what the keyboard has, not what was asked for.
            sync.forgetActiveProfile();
            outcome.active = sync.activeProfile();
            outcome.loaded = sync.configurationLoaded();
            return outcome;
        },
        [this, wanted](const Outcome& outcome) {
            busy_ = false;
            setButtonsEnabled(true);
            if (!outcome.mainApplied) {
                // The choice stays pending here, the edits in the main window.
                setApplyEnabled(true);
                services_.prompt.inform({"MAIN_APPLY_FAILED_PROMPT",
                                         text("MAIN_APPLY_FAILED_PROMPT").toStdString(), false});
                emit applyFinished(false);
                return;
            }
            markProfile(outcome.active);
            rebuildProfileMenu(outcome.active);
            setApplyEnabled(false);
            if (host_.setMainApplyEnabled) {
                host_.setMainApplyEnabled(false);
            }
            if (host_.keyboardRead) {
                host_.keyboardRead(outcome.active, outcome.loaded);
            }
            const bool changed = wanted < 0 || outcome.active == wanted;
            if (!changed) {
                services_.prompt.inform(
                    {"PROFILE_SWITCH_FAILED", text("PROFILE_SWITCH_FAILED").toStdString(), false});
            }
            emit applyFinished(wanted >= 0 && changed);
        });
}

// Apply goes off with the others but does not come on with them, because its state depends on
// whether a change is pending.
void CVantor_DlgProfile::setButtonsEnabled(bool on) {
    for (CPngButton* button : {add_, load_, delete_, ok_, cancel_}) {
        button->setEnabled(on);
    }
    if (!on) {
        setApplyEnabled(false);
    }
}

void CVantor_DlgProfile::rebuildProfileMenu(int activeProfile) {
    services_.menu.rebuild(text("DEFAULT_PROFILE_NAME"),
                           {text(kOnBoardNames[0]), text(kOnBoardNames[1]), text(kOnBoardNames[2])},
                           activeProfile);
    if (host_.profileMenuRebuilt) {
        host_.profileMenuRebuilt();
    }
}

void CVantor_DlgProfile::showProfile(int profile) {
    markProfile(profile);
    setApplyEnabled(false);
}

void CVantor_DlgProfile::onOk() {
    // Apply being off means that no change is waiting, so the dialog can close at once.
    if (!applyEnabled()) {
        finish(QDialog::Accepted);
        return;
    }
    // OK closes only when its Apply went through; otherwise the dialog stays
    // with the failure said and Apply on.
    connect(
        this, &CVantor_DlgProfile::applyFinished, this,
        [this] {
            // Apply's state carries the result: the handler in onApply() turns it off after the
            // keyboard was read and on again when the main window's edits could not be written.
            if (!applyEnabled()) {
                finish(QDialog::Accepted);
            }
        },
        Qt::SingleShotConnection);
    // Started after the connection is made, so the signal cannot come before its listener. The
    // connection ends after one signal, so a later plain Apply does not close the dialog.
    onApply();
}

// Ignored while Apply runs, as its result is still to be shown here. Rows not yet applied are
// dropped when the next prepare() fills the list.
void CVantor_DlgProfile::onCancel() {
    if (busy_) {
        return;
    }
    setApplyEnabled(false);
    finish(QDialog::Rejected);
}

// Closes at once when idle. During an Apply it waits for applyFinished, by which time busy_ is
// false and onCancel() goes through. A dialog that is not open is left alone, so its skin is not
// released again.
void CVantor_DlgProfile::closeAsCancel() {
    if (!isOpen()) {
        return;
    }
    if (busy_) {
        // The running Apply ends quickly once the keyboard is gone.
        connect(
            this, &CVantor_DlgProfile::applyFinished, this, [this] { onCancel(); },
            Qt::SingleShotConnection);
        return;
    }
    onCancel();
}

void CVantor_DlgProfile::finish(int result) {
    // The count must not fall below zero: from -1 the next prepare() would bring it to 0, and
    // isOpen() would deny an open dialog.
    if (openCount_ > 0) {
        --openCount_;
    }
    releaseSkin();
    // Comes after the count is lowered and the skin released, so code reacting to the dialog's
    // finished signal already sees that state.
    done(result);
}

// An open dialog takes the Cancel path, which waits for a running Apply and releases the skin; the
// base class alone would do neither.
void CVantor_DlgProfile::reject() {
    if (isOpen()) {
        closeAsCancel();
        return;
    }
    CBaseDialog::reject();
}

void CVantor_DlgProfile::keyPressEvent(QKeyEvent* event) {
    // Esc is Cancel; Enter presses the focused button (which takes it first)
    // and does nothing elsewhere.
    if (event->key() == Qt::Key_Escape) {
        onCancel();
        return;
    }
    // Swallowed here because QDialog would press its default button on Enter.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        return;
    }
    CBaseDialog::keyPressEvent(event);
}

} // namespace qv71t::ui
