#include "ui/main/side_functions_part.h"

#include "common/text_keys.h"
#include "model/key_table.h"
#include "model/lighting/key_positions.h"
#include "model/lighting/lighting_model.h"
#include "settings/ini_file.h"
#include "settings/setting_names.h"
#include "ui/dialogs/profile_dialog.h"
#include "ui/dialogs/update_dialog.h"
#include "ui/main/edit_tracker.h"
#include "ui/main/help_key.h"
#include "ui/main/lighting_panel.h"
#include "ui/main/main_headings.h"
#include "ui/main/main_window.h"
#include "ui/main/side_functions.h"
#include "ui/toolkit/png_button.h"
#include "ui/toolkit/skin_picture.h"

#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QPixmap>
#include <array>

namespace qv71t::ui {
namespace {

const QString kProfilesButton = QStringLiteral("FUNC_PROFILES");

// Text key of the profile a menu position names (0: the default entry).
std::string_view profileNameKey(int menuPosition) {
    constexpr std::array<std::string_view, kProfileMenuProfiles> names{
        text_key::PROFILE_1, text_key::PROFILE_2, text_key::PROFILE_3};
    const int profile = menuPosition - 2;
    return profile >= 0 && profile < kProfileMenuProfiles ? names[static_cast<std::size_t>(profile)]
                                                          : text_key::DEFAULT_PROFILE_NAME;
}

} // namespace

SideFunctionsPart::SideFunctionsPart(const settings::AppPaths& paths, SideFunctionsSeams seams)
    : paths_(paths), files_(seams.files != nullptr ? *seams.files : desktopFiles_),
      urls_(seams.urls != nullptr ? *seams.urls : desktopUrls_),
      launcher_(seams.launcher != nullptr ? *seams.launcher : desktopLauncher_) {}

SideFunctionsPart::~SideFunctionsPart() {
    // The dialogs call back into this part: they go with it.
    delete updateDialog_.data();
    delete profileDialog_.data();
    delete side_.data();
}

int SideFunctionsPart::languageIndex() const {
    return window_->texts().languageIndex();
}

void SideFunctionsPart::attach(CVantorDlg& window) {
    window_ = &window;
    profileSettings_ = std::make_unique<settings::ProfileSettings>(window.profileStore());
    model::LightingModel& lighting = window.lighting();
    LightingQueue& queue = window.lightingQueue();
    // The rate is a field of the lighting record: written and read back on the
    // keyboard session. After a read that failed the model still shows the
    // written rate, or the keyboard's after a write it did not take.
    ReportRatePort rate{
        [&lighting, &queue](int value, std::function<void(int)> done) {
            queue.change([&lighting, value] { return lighting.setReportRate(value); });
            queue.read(model::LightingRead::Plain, [&lighting, done = std::move(done)](int) {
                done(lighting.state().reportRate);
            });
        },
        [&lighting, &queue](std::function<void(std::optional<int>)> done) {
            queue.read(model::LightingRead::Plain, [&lighting, done = std::move(done)](int status) {
                done(status == 0 ? std::optional<int>(lighting.state().reportRate) : std::nullopt);
            });
        }};
    SideFunctionHooks hooks;
    hooks.markingModeChanged = [this](bool on) { window_->setKeyMarkingMode(on); };
    hooks.lightingViewOn = [this] {
        const auto* panel = window_->findChild<LightingPanel*>();
        return panel != nullptr && panel->lightingViewOn();
    };
    hooks.applyLightingDefaults = [this, &lighting, &queue] {
        // The writes go out on the keyboard session; the read after them
        // brings what the keyboard took, and the panel shows it.
        queue.change([&lighting] { return lighting.applyLightingDefaults(); });
        queue.read(model::LightingRead::Plain, [this](int) {
            if (LightingPanel* panel = window_->findChild<LightingPanel*>()) {
                panel->refresh(window_->shownProfileIndex());
            }
        });
    };
    hooks.pictureKeys = [] {
        std::vector<model::KeyId> keys;
        for (const model::KeyPosition& position : model::keyPositionTable()) {
            keys.push_back(model::rowToKeyId(position.slot));
        }
        return keys;
    };
    hooks.keysChanged = [this] {
        window_->refreshKeyButtons();
        window_->refreshKeyTooltips();
        window_->keyDataChanged();
    };
    hooks.requestExit = [this] { emit window_->exitRequested(); };
    hooks.writeRefused = [this] { window_->showWriteRefused(); };
    hooks.openUpdateDialog = [this] { openUpdateDialog(); };
    // The product's web address comes from the skin (the maker's page when it
    // names none); the side functions hand only http and https addresses to
    // the desktop.
    settings::CIniFile ini;
    ini.setFile(window.iniPath());
    const QString webLink = skinWebLink(ini.getString(u"SCREEN", u"Link", std::nullopt));
    side_ = new SideFunctions(window,
                              SideFunctionServices{window.sync(), window.texts(), window.prompt(),
                                                   files_, urls_, window.deviceWorker()},
                              std::move(rate), std::move(hooks), paths_.helpDir, webLink);
    // Undo and Redo head the menu.
    QMenu& menu = side_->menu();
    QAction* first = menu.actions().value(0);
    menu.insertAction(first, window.edits().undoAction());
    menu.insertAction(first, window.edits().redoAction());
    menu.insertSeparator(first);
    // Each read of the lighting brings the keyboard's rate.
    QObject::connect(&queue, &LightingQueue::lightingRead, side_.data(),
                     [this] { showKeyboardRate(); });
    if (CPngButton* profiles = window.button(kProfilesButton)) {
        profiles->show();
        QObject::connect(profiles, &QAbstractButton::clicked, side_.data(),
                         [this] { openProfileManager(); });
    }
    // The program's icon on the window, its about box and its dialogs.
    // Read as every skin picture is: a named pipe there must not stall the start.
    if (const QImage icon =
            loadPictureFile(QDir(paths_.mainSkinDir).filePath(QStringLiteral("icon128.png")));
        !icon.isNull()) {
        window.setWindowIcon(QIcon(QPixmap::fromImage(icon)));
    }
    headings_ = std::make_unique<MainHeadings>(window, window.iniPath(), window.texts());
    new HelpKey(window, [this] { showHelp(); });
    profileMenu_.rebuild(window.texts().text(text_key::DEFAULT_PROFILE_NAME),
                         onBoardProfileNames(window.texts()), -1);
}

void SideFunctionsPart::retranslate() {
    SideFunctions* const sideNow = side_.data(); // one load of the weak pointer
    if (!sideNow) {
        return;
    }
    const int index = languageIndex();
    sideNow->applyLanguage(index);
    headings_->applyLanguage(index);
    if (CVantor_DlgProfile* dialog = profileDialog_.data()) {
        dialog->applyLanguage(index);
    }
    if (CVantor_DlgUpdate* dialog = updateDialog_.data()) {
        dialog->applyLanguage(index);
    }
    // The entries in the new language; the checked one stays (position 0,
    // the default entry, is "not a profile").
    const settings::TextTable& texts = window_->texts();
    profileMenu_.rebuild(texts.text(text_key::DEFAULT_PROFILE_NAME), onBoardProfileNames(texts),
                         profileMenu_.checkedPosition() - 2);
    showProfileButton();
}

// ---- profile manager -----------------------------------------------------------

void SideFunctionsPart::showProfileButton() {
    CPngButton* button = window_->button(kProfilesButton);
    if (button == nullptr) {
        return;
    }
    // The caption names what the button opens; the tooltip names the
    // keyboard's active profile (the menu's checked entry).
    const settings::TextTable& texts = window_->texts();
    const QString active = texts.text(profileNameKey(profileMenu_.checkedPosition()));
    button->setText(texts.text(text_key::PROFILE_TITLE));
    button->setAccessibleName(button->text());
    button->setTooltip(texts.text(text_key::PROFILE_TIP) + active, true);
    button->redraw();
}

void SideFunctionsPart::rebuildProfileMenu() {
    if (window_ == nullptr) {
        return;
    }
    const int shown = window_->shownProfileIndex();
    if (CVantor_DlgProfile* dialog = profileDialog_.data()) {
        // The dialog rebuilds the menu and calls back for the button.
        dialog->rebuildProfileMenu(shown);
        return;
    }
    profileMenu_.rebuild(window_->texts().text(text_key::DEFAULT_PROFILE_NAME),
                         onBoardProfileNames(window_->texts()), shown);
    showProfileButton();
}

void SideFunctionsPart::profileManagerShowProfile(int profile) {
    if (CVantor_DlgProfile* dialog = profileDialog_.data(); dialog && dialog->isOpen()) {
        dialog->showProfile(profile);
    }
}

void SideFunctionsPart::openProfileManager() {
    if (window_ == nullptr || profileManagerOpening_) {
        return;
    }
    if (CVantor_DlgProfile* open = profileDialog_.data(); open && open->isOpen()) {
        open->raise();
        open->activateWindow();
        return;
    }
    if (!profileDialog_) {
        ProfileDialogHost host;
        host.hasUnappliedChanges = [this] { return window_->applyEnabled(); };
        host.setMainApplyEnabled = [this](bool on) { window_->setApplyEnabled(on); };
        host.profileMenuRebuilt = [this] { showProfileButton(); };
        host.keyboardRead = [this](int active, bool loaded) {
            window_->showKeyboardRead(active, loaded);
        };
        auto* dialog = new CVantor_DlgProfile(
            ProfileDialogServices{window_->sync(), *profileSettings_, window_->texts(),
                                  window_->prompt(), files_, window_->deviceWorker(), profileMenu_},
            std::move(host), paths_.profileIni, paths_.profileSkinDir, window_);
        QObject::connect(dialog, &QDialog::finished, side_.data(),
                         [this] { window_->setProfileManagerOpen(false); });
        new HelpKey(*dialog, [this] { showHelp(); });
        profileDialog_ = dialog;
    }
    // The row to mark is the keyboard's active profile as last read: read on
    // the worker, where a missing cache may cost a keyboard read.
    profileManagerOpening_ = true;
    model::ProfileSync* sync = &window_->sync();
    window_->deviceWorker().run(
        [sync] { return sync->activeProfile(); },
        [this, guard = QPointer<CVantor_DlgProfile>(profileDialog_)](int active) {
            CVantor_DlgProfile* dialog = guard.data();
            if (!dialog) {
                return; // the part and its dialog are gone
            }
            profileManagerOpening_ = false;
            if (dialog->isOpen()) {
                return;
            }
            if (!dialog->prepare(active)) {
                window_->prompt().inform({{}, dialog->skinError().toStdString(), false});
                return;
            }
            dialog->applyLanguage(languageIndex());
            window_->setProfileManagerOpen(true);
            dialog->show();
            dialog->raise();
            dialog->activateWindow();
        });
}

// ---- update dialog ---------------------------------------------------------------

void SideFunctionsPart::openUpdateDialog() {
    if (window_ == nullptr) {
        return;
    }
    if (CVantor_DlgUpdate* open = updateDialog_.data(); open && open->isVisible()) {
        open->raise();
        open->activateWindow();
        return;
    }
    if (!updateDialog_) {
        updateDialog_ = new CVantor_DlgUpdate(
            UpdateDialogServices{
                [keyboard = &window_->keyboard()] { return keyboard->enterUpdateMode(); },
                window_->sync(), window_->texts(), window_->prompt(), files_, launcher_,
                window_->deviceWorker(), paths_.packageDir},
            paths_.updateIni, paths_.updateSkinDir, window_);
    }
    CVantor_DlgUpdate* dialog = updateDialog_.data();
    if (!dialog->prepare()) {
        window_->prompt().inform({{}, dialog->skinError().toStdString(), false});
        return;
    }
    dialog->applyLanguage(languageIndex());
    // Window-modal without a nested event loop: the keyboard's events keep
    // reaching the main window while the dialog is open.
    dialog->open();
}

// ---- keyboard state ------------------------------------------------------------------

void SideFunctionsPart::showKeyboardRate() {
    SideFunctions* const sideNow = side_.data(); // one load of the weak pointer
    if (sideNow && window_->isConnected()) {
        sideNow->showReportRate(window_->lighting().state().reportRate);
    }
}

void SideFunctionsPart::profileSynced() {
    SideFunctions* const sideNow = side_.data(); // one load of the weak pointer
    if (!sideNow) {
        return;
    }
    sideNow->resetMarkingMode();
    showKeyboardRate();
    rebuildProfileMenu();
    if (CVantor_DlgProfile* dialog = profileDialog_.data(); dialog && dialog->isOpen()) {
        dialog->showProfile(window_->shownProfileIndex());
    }
}

void SideFunctionsPart::profileShown(int) {
    SideFunctions* const sideNow = side_.data(); // one load of the weak pointer
    if (!sideNow) {
        return;
    }
    sideNow->resetMarkingMode();
    showKeyboardRate();
}

void SideFunctionsPart::keyboardRequest(KeyboardRequest request) {
    // The locked state ends marking mode: the switch's caption says so, and
    // its next click turns marking on again.
    if (SideFunctions* const sideNow = side_.data();
        sideNow && request == KeyboardRequest::LockedState) {
        sideNow->resetMarkingMode();
    }
    showKeyboardRate();
}

void SideFunctionsPart::deviceLost() {
    // The update dialog stays: the keyboard leaves when its update starts.
    if (SideFunctions* const sideNow = side_.data()) {
        sideNow->closeAbout();
    }
    if (CVantor_DlgProfile* dialog = profileDialog_.data()) {
        dialog->closeAsCancel();
    }
    // The focus leaves the controls of the keyboard that went (the effect
    // list would take arrow keys as effect changes) for the first report-rate
    // button, where it is when the window comes back.
    if (CPngButton* first = window_->button(QStringLiteral("FUNC_REPORT1"))) {
        first->setFocus(Qt::OtherFocusReason);
    }
}

void SideFunctionsPart::closeDialogs() {
    if (SideFunctions* const sideNow = side_.data()) {
        sideNow->closeAbout();
    }
    if (CVantor_DlgProfile* dialog = profileDialog_.data()) {
        dialog->closeAsCancel();
    }
    if (CVantor_DlgUpdate* dialog = updateDialog_.data(); dialog && dialog->isVisible()) {
        dialog->onCancelUpdate();
    }
}

void SideFunctionsPart::showHelp() {
    if (SideFunctions* const sideNow = side_.data()) {
        sideNow->onHelp();
    }
}

void SideFunctionsPart::showAbout() {
    if (SideFunctions* const sideNow = side_.data()) {
        sideNow->showAbout();
    }
}

} // namespace qv71t::ui
