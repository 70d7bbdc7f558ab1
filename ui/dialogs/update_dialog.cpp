#include "ui/dialogs/update_dialog.h"

#include "common/user_prompt.h"
#include "model/profile_sync.h"
#include "settings/text_table.h"
#include "ui/dialogs/desktop_seams.h"
#include "ui/dialogs/dialog_captions.h"
#include "ui/dialogs/profile_backup.h"
#include "ui/dialogs/update_backup.h"
#include "ui/dialogs/update_program.h"
#include "ui/jobs/device_worker.h"
#include "ui/toolkit/color_static.h"
#include "ui/toolkit/placement.h"
#include "ui/toolkit/skin_picture.h"
#include "ui/toolkit/skin_picture_scale.h"

#include <QDir>
#include <QKeyEvent>
#include <filesystem>
#include <string>

namespace qv71t::ui {
namespace {

const QString kButtons = QStringLiteral("BUTTONINFO");

} // namespace

// The services hold references, so the sync, texts, prompt, chooser, launcher and worker must
// outlive the dialog. The texts are set here already; pictures and positions wait for prepare().
CVantor_DlgUpdate::CVantor_DlgUpdate(UpdateDialogServices services, QString skinIni,
                                     QString skinDir, QWidget* parent)
    : CBaseDialog(parent, std::move(skinIni), std::move(skinDir)), services_(std::move(services)) {
    setObjectName(QStringLiteral("updateDialog"));
    setModal(true);
    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("CONTROL_TITLE"));
    styleDialogTitle(*title_);
    note_ = new QLabel(this);
    note_->setObjectName(QStringLiteral("CONTROL_UPText"));
    styleDialogNote(*note_, true);
    pathLabel_ = new ColorStatic(this);
    pathLabel_->setObjectName(QStringLiteral("CONTROL_UPStatic"));
    pathLabel_->setTextColour(QColor(230, 232, 238));
    pathLabel_->setIndent(8);
    // A long path shows its end, where the file name is.
    pathLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    update_ = makeButton(QStringLiteral("CONTROL_UPButton"));
    cancelUpdate_ = makeButton(QStringLiteral("CONTROL_CUPButton"));
    open_ = makeButton(QStringLiteral("CONTROL_OPENButton"));
    backup_ = makeButton(QStringLiteral("CONTROL_BACKUPButton"));
    connect(update_, &QAbstractButton::clicked, this, &CVantor_DlgUpdate::onUpdate);
    connect(cancelUpdate_, &QAbstractButton::clicked, this, &CVantor_DlgUpdate::onCancelUpdate);
    connect(open_, &QAbstractButton::clicked, this, &CVantor_DlgUpdate::onOpen);
    connect(backup_, &QAbstractButton::clicked, this, &CVantor_DlgUpdate::onBackup);
    applyLanguage(services_.texts.languageIndex());
}

CVantor_DlgUpdate::~CVantor_DlgUpdate() = default;

// Asks for the dialog's own language index, so texts stay in one language until applyLanguage() is
// called.
QString CVantor_DlgUpdate::text(const char* key) const {
    return services_.texts.text(QString::fromLatin1(key), languageIndex_);
}

// The key serves twice: as the identifier of the message and to look up its text.
void CVantor_DlgUpdate::tell(const char* key) {
    services_.prompt.inform({key, text(key).toStdString(), false});
}

bool CVantor_DlgUpdate::prepare() {
    if (!initialiseSkin()) {
        return false;
    }
    QString error;
    const QImage normal = loadPictureForRatio(
        joinSkinPath(skinDir(), QStringLiteral("update_normal.jpg")), devicePixelRatioF(), &error);
    const QImage over = loadPictureForRatio(
        joinSkinPath(skinDir(), QStringLiteral("update_over.jpg")), devicePixelRatioF(), &error);
    // Both pictures are needed. If one is missing, the skin taken by initialiseSkin() is released
    // again, so a failed prepare() holds nothing.
    if (normal.isNull() || over.isNull()) {
        releaseSkin();
        return false;
    }
    // There are two pictures for five slots: the first gets the normal one and the other four
    // share the second.
    images_ = ButtonImages{normal, over, over, over, over};
    const QString ini = skinIniPath();
    placeControl(*title_, ini, kButtons, u"CONTROL_TITLE");
    placeControl(*note_, ini, kButtons, u"CONTROL_UPText");
    placeControl(*pathLabel_, ini, kButtons, u"CONTROL_UPStatic");
    for (CPngButton* button : {update_, cancelUpdate_, open_, backup_}) {
        // The object name doubles as the entry name in the INI, so renaming a button in the
        // constructor also changes where its position is read from.
        placeButton(*button, ini, kButtons, button->objectName(), images_);
    }
    showPath();
    return true;
}

void CVantor_DlgUpdate::applyLanguage(int index) {
    languageIndex_ = index == 1 ? 1 : 0; // any other index is English
    title_->setText(text("UPDATE_TITLE"));
    note_->setText(text("UPDATE_EXPLAIN"));
    update_->setText(text("UPDATE_UPDATE"));
    cancelUpdate_->setText(text("UPDATE_CANCEL"));
    open_->setText(text("UPDATE_OPEN"));
    backup_->setText(text("UPDATE_BACKUP"));
    setWindowTitle(title_->text());
    for (CPngButton* button : {update_, cancelUpdate_, open_, backup_}) {
        button->redraw();
    }
    orderKeyboardFocus({open_, backup_, update_, cancelUpdate_});
}

// Called after each change of updateFilePath_, as the label does not follow it by itself. The
// tooltip carries the full path for when the label cuts off its start.
void CVantor_DlgUpdate::showPath() {
    pathLabel_->setText(QDir::toNativeSeparators(updateFilePath_));
    pathLabel_->setToolTip(pathLabel_->text());
    update();
}

// Disabling the buttons is not enough: the on... methods are public and Escape reaches
// onCancelUpdate() without a button, so they test busy_ themselves.
void CVantor_DlgUpdate::setBusy(bool busy) {
    busy_ = busy;
    for (CPngButton* button : {update_, cancelUpdate_, open_, backup_}) {
        button->setEnabled(!busy);
    }
}

void CVantor_DlgUpdate::onOpen() {
    if (busy_) {
        return;
    }
    FileChoice choice;
    choice.title = text("UPDATE_OPEN");
    choice.folder = services_.packageDir;
    // Programs of any name (Linux programs seldom have an ending), and
    // Windows programs, which run with Wine.
    choice.filter = text("UPDATE_FILE_FILTER");
    const std::optional<QString> path = services_.files.openFile(this, choice);
    updateFilePath_ = path.value_or(QString());
    showPath();
}

void CVantor_DlgUpdate::onUpdate() {
    if (busy_) {
        return;
    }
    // Resolved once: the question names and the launcher starts the file that was checked.
    const UpdateProgram program = resolveUpdateProgram(updateFilePath_, services_.packageDir);
    if (!program.startable()) {
        tell("UPDATE_PROMPT_NO_FILE");
        return;
    }
    if (program.windowsProgram) {
        if (!services_.launcher.canRunWindowsPrograms()) {
            tell("UPDATE_PROMPT_NEEDS_WINE");
            return;
        }
        const QString question = settings::formatText(text("UPDATE_PROMPT_RUN_WITH_WINE"),
                                                      {QDir::toNativeSeparators(program.resolved)});
        if (!services_.prompt.askYesNo(
                {"UPDATE_PROMPT_RUN_WITH_WINE", question.toStdString(), false})) {
            return;
        }
    }
    if (program.check == UpdateProgramCheck::OutsidePackage) {
        const QString question = settings::formatText(text("UPDATE_PROMPT_OUTSIDE_PACKAGE"),
                                                      {QDir::toNativeSeparators(program.resolved)});
        if (!services_.prompt.askYesNo(
                {"UPDATE_PROMPT_OUTSIDE_PACKAGE", question.toStdString(), false})) {
            return;
        }
    }
    backUpThenStart(program.resolved, program.windowsProgram);
}

void CVantor_DlgUpdate::backUpThenStart(const QString& program, bool windowsProgram) {
    // An update may leave the keyboard's memory empty: its key configuration
    // is saved first, to a dated file that the user is told of.
    struct Backup {
        bool saved = false;
        std::string error;
    };
    setBusy(true);
    model::ProfileSync& sync = services_.sync;
    const std::filesystem::path target =
        datedUpdateBackupPath(sync.dataFolder(), QDateTime::currentDateTime());
    services_.worker.run(
        this,
        [&sync, target] {
            Backup backup;
            std::error_code ec;
            std::filesystem::create_directories(target.parent_path(), ec);
            backup.saved = sync.backupKeyboardToFile(target, &backup.error);
            return backup;
        },
        [this, program, windowsProgram, target](const Backup& backup) {
            setBusy(false);
            const QString file = QDir::toNativeSeparators(QString::fromStdString(target.string()));
            if (backup.saved) {
                const QString message = settings::formatText(text("UPDATE_AUTO_BACKUP_OK"), {file});
                services_.prompt.inform({"UPDATE_AUTO_BACKUP_OK", message.toStdString(), false});
            } else {
                const QString question = settings::formatText(
                    text("UPDATE_AUTO_BACKUP_FAILED"), {QString::fromStdString(backup.error)});
                if (!services_.prompt.askYesNo(
                        {"UPDATE_AUTO_BACKUP_FAILED", question.toStdString(), false})) {
                    emit workFinished(); // nothing started, the keyboard left as it is
                    return;
                }
            }
            startThenEnterUpdateMode(program, windowsProgram);
        });
}

void CVantor_DlgUpdate::startThenEnterUpdateMode(const QString& program, bool windowsProgram) {
    // The program is started first: when it cannot start, the keyboard is
    // left as it is instead of waiting in its update mode for nothing.
    updateFilePath_.clear();
    showPath();
    const bool started = windowsProgram ? services_.launcher.startWindowsProgram(program)
                                        : services_.launcher.startDetached(program);
    if (!started) {
        tell("UPDATE_PROMPT_RUN_FAILED");
        emit workFinished();
        return;
    }
    setBusy(true);
    services_.worker.run(
        this, [enter = services_.enterUpdateMode] { return enter && enter(); },
        [this](bool written) {
            setBusy(false);
            if (!written) {
                tell("UPDATE_PROMPT_NO_BOOT");
                emit workFinished();
                return;
            }
            emit workFinished();
            finish();
        });
}

// Also the way out for Escape. While a job runs it does nothing, so the dialog cannot be left
// through it in the middle of a backup or the mode switch.
void CVantor_DlgUpdate::onCancelUpdate() {
    if (busy_) {
        return;
    }
    updateFilePath_.clear();
    showPath();
    finish();
}

void CVantor_DlgUpdate::onBackup() {
    if (busy_) {
        return;
    }
    backUpToChosenFile(
        {services_.sync, services_.files, services_.worker, services_.prompt, services_.texts},
        this, this, text("UPDATE_BACKUP"), [this] { setBusy(true); },
        [this](BackupOutcome outcome, const QString&) {
            setBusy(false);
            tell(outcome == BackupOutcome::Saved       ? "UPDATE_PROMPT_BACKUP_OK"
                 : outcome == BackupOutcome::NotLoaded ? "MAIN_BACKUP_NOT_LOADED_PROMPT"
                                                       : "UPDATE_PROMPT_BACKUP_FAILED");
            emit workFinished();
        });
}

// Undoes the initialiseSkin() of prepare(), so prepare() is needed again before the dialog is
// reopened. It closes with reject() after a successful update too, so the result code does not
// tell the two apart; workFinished does not either.
void CVantor_DlgUpdate::finish() {
    releaseSkin();
    reject();
}

void CVantor_DlgUpdate::keyPressEvent(QKeyEvent* event) {
    // Handled here so that Escape respects busy_ and clears the path, which a plain reject would
    // not do.
    if (event->key() == Qt::Key_Escape) {
        onCancelUpdate();
        return;
    }
    // Swallowed, so that Enter does not press a button and start an update by accident.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        return;
    }
    CBaseDialog::keyPressEvent(event);
}

} // namespace qv71t::ui
