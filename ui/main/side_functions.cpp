/*
 * Connects the main window's side buttons and popup menu to what they do, from the report rate to
 * backup, links and exit. Buttons are looked up by object name, and one that the window lacks is
 * passed over. The default, restore and backup jobs share busy_, so only one runs at a time; each
 * clears it in its completion callback and then emits workFinished. The rest of the window is
 * reached through hooks, which may be unset. Texts are read with languageIndex_, so a language
 * change takes effect through applyLanguage().
 */
#include "ui/main/side_functions.h"

#include "common/user_prompt.h"
#include "model/profile_file.h"
#include "model/profile_sync.h"
#include "settings/app_paths.h"
#include "settings/text_table.h"
#include "ui/dialogs/about_box.h"
#include "ui/dialogs/desktop_seams.h"
#include "ui/dialogs/profile_backup.h"
#include "ui/jobs/device_worker.h"
#include "ui/toolkit/png_button.h"
#include "ui/toolkit/web_address.h"

#include <QAction>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QLabel>

namespace qv71t::ui {
namespace {

// The maker's pages on two social networks.
constexpr std::array<const char*, 2> kSocialPages{"https://social.example.com/qv71t-keyboard",
                                                  "https://chat.example.com/qv71t-keyboard"};

// The maker's page, for skins that name none.
constexpr const char* kDefaultWebLink = "https://www.example.com/qv71t-keyboard";

// Gives the text key for a failed check; a file that is too large shares the bad-format text. The
// last return is reached for Valid, which the caller in this code rules out first.
const char* checkTextKey(model::ProfileCheck check) {
    switch (check) {
    case model::ProfileCheck::TooShort:
        return "PROFILE_CHECK_TOO_SHORT";
    case model::ProfileCheck::BadFormat:
        return "PROFILE_CHECK_BAD_FORMAT";
    case model::ProfileCheck::Truncated:
        return "PROFILE_CHECK_TRUNCATED";
    case model::ProfileCheck::TooLarge:
        return "PROFILE_CHECK_BAD_FORMAT";
    case model::ProfileCheck::Valid:
        break;
    }
    return "MAIN_PROMPT_INPORT";
}

} // namespace

SideFunctions::SideFunctions(QWidget& window, SideFunctionServices services, ReportRatePort rate,
                             SideFunctionHooks hooks, QString helpDir, QString link)
    : QObject(&window), window_(window), services_(services), rate_(std::move(rate)),
      hooks_(std::move(hooks)), helpDir_(std::move(helpDir)), link_(std::move(link)) {
    for (int i = 0; i < kReportRateCount; ++i) {
        // Names count from 1 and rates from 0: FUNC_REPORT1 stands for rate 0. A missing button
        // leaves a null in its slot, which the loops over rateButtons_ test for.
        const QByteArray name = "FUNC_REPORT" + QByteArray::number(i + 1);
        CPngButton* rateButton = button(name.constData());
        rateButtons_[static_cast<std::size_t>(i)] = rateButton;
        if (rateButton != nullptr) {
            connect(rateButton, &QAbstractButton::clicked, this, [this, i] { onReportRate(i); });
        }
    }
    // Connections are made only here, so the window has to hold its buttons before this object is
    // built.
    const auto wire = [this](const char* name, void (SideFunctions::*handler)()) {
        if (CPngButton* b = button(name)) {
            connect(b, &QAbstractButton::clicked, this, handler);
        }
    };
    wire("FUNC_SWITCH", &SideFunctions::onSwitch);
    wire("FUNC_DEFAULT", &SideFunctions::onDefault);
    wire("CONTROL_HELP", &SideFunctions::onHelp);
    wire("CONTROL_MINIMIZE", &SideFunctions::onMinimize);
    wire("CONTROL_CLOSE", &SideFunctions::onClose);
    wire("MOLVEN_LINK", &SideFunctions::onLink);
    wire("CONTROL_Network", &SideFunctions::onLink);
    if (CPngButton* b = button("CONTROL_Facebook")) {
        connect(b, &QAbstractButton::clicked, this, [this] { openSocialPage(0); });
    }
    if (CPngButton* b = button("CONTROL_twitter")) {
        connect(b, &QAbstractButton::clicked, this, [this] { openSocialPage(1); });
    }
    if (CPngButton* b = button("CONTROL_MENU")) {
        connect(b, &QAbstractButton::clicked, this, [this] { menu_.popup(QCursor::pos()); });
    }
    if (CPngButton* b = button("MOLVEN_LINK")) {
        // The whole address does not fit the button: it shows the site's name
        // and tells the whole address in its tooltip.
        const std::optional<QUrl> address = acceptedWebAddress(link_);
        // A link that is not accepted leaves the caption and the tooltip empty. A click on it then
        // does nothing, as openWeb() makes the same check.
        b->setText(address ? address->host() : QString());
        b->setToolTip(address ? address->toString() : QString());
    }

    // The menu is built once; its texts follow the language.
    menu_.setObjectName(QStringLiteral("mainMenu"));
    restoreAction_ = menu_.addAction(QString(), this, &SideFunctions::onRestore);
    restoreAction_->setObjectName(QStringLiteral("MENU_RESTORE"));
    backupAction_ = menu_.addAction(QString(), this, &SideFunctions::onBackup);
    backupAction_->setObjectName(QStringLiteral("MENU_BACKUP"));
    menu_.addSeparator();
    updateAction_ = menu_.addAction(QString(), this, [this] {
        if (hooks_.openUpdateDialog) {
            hooks_.openUpdateDialog();
        }
    });
    updateAction_->setObjectName(QStringLiteral("MENU_UPDATE"));

    // Fills in the menu texts left empty above. It has to come after the three actions are made,
    // because applyLanguage() uses them without a null test.
    applyLanguage(services_.texts.languageIndex());
}

// The about box is handed the top-level window, not this object, and its help callback calls back
// into this object. It is deleted here so that it cannot outlive what it calls.
SideFunctions::~SideFunctions() {
    if (about_) {
        delete about_.data();
    }
}

CPngButton* SideFunctions::button(const char* name) const {
    return window_.findChild<CPngButton*>(QString::fromLatin1(name));
}

QString SideFunctions::text(const char* key) const {
    return services_.texts.text(QString::fromLatin1(key), languageIndex_);
}

// A null argument means that the text takes none and is shown as it stands; an empty but non-null
// one is still formatted in.
void SideFunctions::tell(const char* key, const QString& argument) {
    const QString message =
        argument.isNull() ? text(key) : settings::formatText(text(key), {argument});
    services_.prompt.inform({key, message.toStdString(), false});
}

void SideFunctions::applyLanguage(int index) {
    // Set before any text is fetched, since text() and showSwitchCaption() read it.
    languageIndex_ = index == 1 ? 1 : 0; // any other index is English
    showSwitchCaption();
    if (CPngButton* b = button("FUNC_DEFAULT")) {
        b->setText(text("PROFILE_DEFAULT"));
        b->redraw();
    }
    // The buttons that show only an icon say what they do.
    const std::array<std::pair<const char*, const char*>, 7> tips{
        {{"CONTROL_MENU", "MAIN_MENU_PROMPT"},
         {"CONTROL_HELP", "MAIN_HELP_PROMPT"},
         {"CONTROL_MINIMIZE", "MAIN_MINIMIZE_PROMPT"},
         {"CONTROL_CLOSE", "MAIN_CLOSE_PROMPT"},
         {"CONTROL_Network", "MAIN_WEB_PROMPT"},
         {"CONTROL_Facebook", "MAIN_SOCIAL_PROMPT"},
         {"CONTROL_twitter", "MAIN_CHAT_PROMPT"}}};
    for (const auto& [name, key] : tips) {
        if (CPngButton* b = button(name)) {
            b->setTooltip(text(key), true);
            // An icon gives a screen reader nothing to speak, so the tooltip's text serves as the
            // name too.
            b->setAccessibleName(text(key));
        }
    }
    if (auto* usb = window_.findChild<QLabel*>(QStringLiteral("CONTROL_UsbStatic"))) {
        usb->setText(services_.texts.lightText(u"Usb", languageIndex_));
    }
    restoreAction_->setText(text("MENU_1"));
    backupAction_->setText(text("MENU_2"));
    updateAction_->setText(text("MENU_UPDATE"));
    // The about box exists only after its first showing; one made later gets the language in
    // showAbout().
    if (about_) {
        about_->applyLanguage(languageIndex_);
    }
}

// ---- report rate ------------------------------------------------------------

void SideFunctions::showReportRate(int rate) {
    // A rate outside the range leaves the shown one alone. Without this test a -1 would match no
    // button, and the loop would deselect them all.
    if (rate < 0 || rate >= kReportRateCount) {
        return;
    }
    for (int i = 0; i < kReportRateCount; ++i) {
        if (CPngButton* b = rateButtons_[static_cast<std::size_t>(i)]) {
            b->setSelected(i == rate, true);
        }
    }
}

// The buttons themselves hold the shown rate, with no second copy to keep in step. The result is
// -1 while none is selected, or when the selected rate's button is missing.
int SideFunctions::shownReportRate() const {
    for (int i = 0; i < kReportRateCount; ++i) {
        const CPngButton* b = rateButtons_[static_cast<std::size_t>(i)];
        if (b != nullptr && b->isSelected()) {
            return i;
        }
    }
    return -1;
}

void SideFunctions::onReportRate(int rate) {
    if (!rate_.write) {
        return;
    }
    // The choice shows at once; the keyboard's answer corrects it.
    showReportRate(rate);
    // The answer may come after this object is gone, so the callback holds a QPointer and does
    // nothing then. An answer of 2 to a request for 3 moves the selection back to 2.
    rate_.write(rate, [self = QPointer<SideFunctions>(this)](int actual) {
        if (self) {
            self->showReportRate(actual);
        }
    });
}

// ---- key-marking switch -------------------------------------------------------

void SideFunctions::showSwitchCaption() {
    if (CPngButton* b = button("FUNC_SWITCH")) {
        b->setText(text(markingMode_ ? "MAIN_SWITCH_COLOR_TEXT" : "MAIN_SWITCH_FUNCTION_TEXT"));
        b->redraw();
    }
}

// The mode is flipped before the caption and the hook, so both work with the new value.
void SideFunctions::onSwitch() {
    markingMode_ = !markingMode_;
    showSwitchCaption();
    if (hooks_.markingModeChanged) {
        hooks_.markingModeChanged(markingMode_);
    }
}

// Turns marking mode off without a click. The hook is called only if the mode was on, so repeated
// resets cause no repeated work, while the caption is set each time.
void SideFunctions::resetMarkingMode() {
    const bool was = markingMode_;
    markingMode_ = false;
    showSwitchCaption();
    if (was && hooks_.markingModeChanged) {
        hooks_.markingModeChanged(false);
    }
}

// ---- Default, Restore, Backup ---------------------------------------------------

void SideFunctions::setBusy(bool busy) {
    busy_ = busy;
    // Restore and Backup are reached through the menu, so disabling its button covers both. The
    // busy_ test at the start of each handler catches an action triggered another way, such as
    // from a menu that is already open.
    for (const char* name : {"FUNC_DEFAULT", "CONTROL_MENU"}) {
        if (CPngButton* b = button(name)) {
            b->setEnabled(!busy);
        }
    }
}

void SideFunctions::onDefault() {
    if (busy_) {
        return;
    }
    setBusy(true);
    // The keys are fetched before the job is handed over, and the job keeps its own copy, so it
    // needs neither the hooks nor the window while it runs.
    const std::vector<model::KeyId> keys =
        hooks_.pictureKeys ? hooks_.pictureKeys() : std::vector<model::KeyId>{};
    model::ProfileSync& sync = services_.sync;
    // The question is asked by the reset itself; No sends nothing.
    services_.worker.run(
        this, [&sync, keys] { return sync.resetActiveProfileToDefaults(keys); },
        [this](bool reset) {
            setBusy(false);
            // When nothing was reset, the window already shows the right state and only the busy
            // mark is cleared.
            if (reset) {
                if (hooks_.lightingViewOn && hooks_.lightingViewOn() &&
                    hooks_.applyLightingDefaults) {
                    // Comes before the rate is read back, because the default lighting record
                    // carries a rate of its own.
                    hooks_.applyLightingDefaults();
                }
                // Show the rate the keyboard has after the reset (the default
                // lighting record's, rate 0, when the lighting was reset too).
                if (rate_.read) {
                    // An empty answer leaves the shown rate as it is, and the QPointer covers an
                    // answer that arrives after this object is gone.
                    rate_.read([self = QPointer<SideFunctions>(this)](std::optional<int> actual) {
                        if (self && actual) {
                            self->showReportRate(*actual);
                        }
                    });
                }
                if (hooks_.keysChanged) {
                    hooks_.keysChanged();
                }
            }
            // Sent whether or not anything was reset, so a listener waiting for the end of the job
            // is not left waiting after a No.
            emit workFinished();
        });
}

void SideFunctions::onRestore() {
    if (busy_) {
        return;
    }
    const FileChoice choice = profileFileChoice(text("MENU_1"), QDir::homePath());
    // No path means that no file was chosen; nothing has been marked busy yet, so returning is
    // enough.
    const std::optional<QString> path = services_.files.openFile(&window_, choice);
    if (!path) {
        return;
    }
    const QString shownPath = QDir::toNativeSeparators(*path);
    // Say which check a bad file fails before anything is changed.
    std::string error;
    // These bytes serve only the check, with kMaxProfileFileBytes as the limit for reading. The
    // job below is given the path, not the bytes.
    const std::optional<std::vector<std::uint8_t>> bytes =
        model::readWholeFile(path->toStdString(), model::kMaxProfileFileBytes, &error);
    if (!bytes) {
        tell("PROFILE_CHECK_UNREADABLE", shownPath);
        return;
    }
    if (const model::ProfileCheck check = model::checkProfileBytes(*bytes);
        check != model::ProfileCheck::Valid) {
        tell(checkTextKey(check), shownPath);
        return;
    }
    // Set only after the early returns above, which would otherwise leave the buttons disabled
    // with no job to enable them again.
    setBusy(true);
    // The job captures the service itself and not this object, so ProfileSync has to outlive the
    // job.
    model::ProfileSync& sync = services_.sync;
    const std::string target = path->toStdString();
    services_.worker.run(
        this, [&sync, target] { return sync.restoreFromFile(target); },
        [this](bool restored) {
            setBusy(false);
            // Called after a failure as well, because the loaded configuration may have changed
            // the keys even when the keyboard did not take it.
            if (hooks_.keysChanged) {
                hooks_.keysChanged();
            }
            // A failure was reported by the restore itself, which also keeps
            // the loaded configuration pending behind Apply.
            if (restored) {
                tell("MAIN_PROMPT_RESTORE_OK");
            }
            emit workFinished();
        });
}

void SideFunctions::onBackup() {
    if (busy_) {
        return;
    }
    // The busy mark is set by a callback, so the backup helper decides when the work begins; the
    // outcome callback clears it before any message is shown.
    backUpToChosenFile(
        {services_.sync, services_.files, services_.worker, services_.prompt, services_.texts},
        &window_, this, text("MENU_2"), [this] { setBusy(true); },
        [this](BackupOutcome outcome, const QString& shownPath) {
            setBusy(false);
            switch (outcome) {
            case BackupOutcome::Saved:
                tell("MAIN_PROMPT_BACKUP_OK", shownPath);
                break;
            case BackupOutcome::Failed:
                tell("MAIN_PROMPT_BACKUP_FAILED", shownPath);
                break;
            case BackupOutcome::NotLoaded:
                tell("MAIN_BACKUP_NOT_LOADED_PROMPT");
                break;
            }
            emit workFinished();
        });
}

// ---- help, links, window buttons -------------------------------------------------

void SideFunctions::onHelp() {
    // Failures of the desktop's handler are not reported.
    services_.urls.open(QUrl::fromLocalFile(settings::helpPagePath(helpDir_, languageIndex_)));
}

// Both the skin's link and the social pages pass through here, so the check on web addresses
// stands in one place. An address that is not accepted is dropped without a message. Help does not
// come this way, as it opens a local file.
void SideFunctions::openWeb(const QString& address) {
    if (const std::optional<QUrl> url = acceptedWebAddress(address)) {
        services_.urls.open(*url);
    }
}

void SideFunctions::onLink() {
    openWeb(link_);
}

void SideFunctions::openSocialPage(int which) {
    if (which >= 0 && which < static_cast<int>(kSocialPages.size())) {
        openWeb(QString::fromLatin1(kSocialPages[static_cast<std::size_t>(which)]));
    }
}

void SideFunctions::onMinimize() {
    window_.window()->showMinimized();
}

void SideFunctions::onClose() {
    window_.window()->hide();
    // Hiding the window does not end the program; that is left to the hook, and with none set the
    // window is only hidden.
    if (hooks_.requestExit) {
        hooks_.requestExit();
    }
}

void SideFunctions::showAbout() {
    // Made at the first showing and used again afterwards, so the language is set here once and
    // later changes reach the box through applyLanguage().
    if (!about_) {
        about_ = new CAboutDlg(
            services_.texts, services_.urls, services_.prompt, link_, [this] { onHelp(); },
            window_.window());
        about_->applyLanguage(languageIndex_);
    }
    about_->show();
    // A box that is already open but covered by another window would not come forward through
    // show() alone.
    about_->raise();
}

void SideFunctions::closeAbout() {
    if (about_) {
        about_->close();
    }
}

// A missing value, an empty one and one of blanks only all give the default page. Anything else is
// returned untrimmed and is not judged here as an address.
QString skinWebLink(const std::optional<QString>& skinValue) {
    if (!skinValue || skinValue->trimmed().isEmpty()) {
        return QString::fromLatin1(kDefaultWebLink);
    }
    return *skinValue;
}

// Returns the profile reported after the switch, not the index asked for, so a caller can compare
// the two to see whether the switch took. The remembered profile is dropped in between; otherwise
// the last call could answer from memory.
int switchAndReadProfile(model::ProfileSync& sync, int index) {
    sync.switchProfile(index);
    sync.forgetActiveProfile();
    return sync.activeProfile();
}

} // namespace qv71t::ui
