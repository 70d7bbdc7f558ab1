#include "ui/main/app_profiles_part.h"

#include "settings/app_profile_rules.h"
#include "settings/text_table.h"
#include "ui/dialogs/app_profiles_dialog.h"
#include "ui/main/keyboard_session.h"
#include "ui/main/main_window.h"
#include "ui/main/side_functions.h"
#include "ui/main/tray_icon.h"

#include <QAction>
#include <QMenu>

namespace qv71t::ui {
namespace {

// The application id main() gives the program (its Wayland windows' app_id).
constexpr char kOwnApplicationId[] = "org.qv71t.Keyboard";

} // namespace

AppProfilesPart::AppProfilesPart(AppProfilesServices services)
    : services_(std::move(services)),
      switcher_(services_.clock, [this](int profile) { requestSwitch(profile); }),
      action_(new QAction(this)) {
    action_->setObjectName(QStringLiteral("MENU_APP_PROFILES"));
    connect(action_, &QAction::triggered, this, &AppProfilesPart::openDialog);
    switcher_.setOwnWindowClasses(
        {services_.ownWindowClass, QString::fromLatin1(kOwnApplicationId)});
    switcher_.setEditsCheck([this] { return editsPending(); });
    switcher_.setRules(settings::readAppProfileRules(services_.store));
    retranslate();
}

AppProfilesPart::~AppProfilesPart() {
    delete dialog_.data();
}

void AppProfilesPart::addToTray(CTrayIcon& tray) {
    // Above the separator that stands over Exit.
    QMenu& menu = tray.menu();
    QAction* before = tray.action(TRAY_COMMAND_EXIT);
    const QList<QAction*> items = menu.actions();
    const qsizetype exitAt = items.indexOf(before);
    if (exitAt > 0 && items.at(exitAt - 1)->isSeparator()) {
        before = items.at(exitAt - 1);
    }
    menu.insertAction(before, action_);
}

void AppProfilesPart::attach(CVantorDlg& window) {
    window_ = &window;
    if (auto* side = window.findChild<SideFunctions*>()) {
        side->menu().addAction(action_);
    }
    // A waiting switch goes on once the edits are applied or dropped.
    connect(&window, &CVantorDlg::applyFinished, this, [this] { switcher_.recheck(); });
    connect(&window, &CVantorDlg::keyboardWorkDone, this, [this] { switcher_.recheck(); });
    // Queued: the dialog finishes closing before the switch is asked for.
    connect(
        &window, &CVantorDlg::keyDialogClosed, this, [this] { switcher_.recheck(); },
        Qt::QueuedConnection);
    KeyboardSession& keyboard = window.keyboard();
    connect(&keyboard, &KeyboardSession::profileSwitched, this, &AppProfilesPart::switchDone);
    connect(&keyboard, &KeyboardSession::keyboardRead, this, [this](int activeProfile, bool) {
        switcher_.keyboardProfileChanged(
            activeProfile >= 0 && activeProfile < settings::kAppProfileCount ? activeProfile : -1);
    });
    services_.focus.start(
        [this](const focus::FocusReport& focused) { switcher_.focusChanged(focused); });
}

void AppProfilesPart::retranslate() {
    action_->setText(services_.texts.text(u"MENU_APP_PROFILES"));
}

void AppProfilesPart::profileSynced() {
    if (window_ != nullptr) {
        const int shown = window_->shownProfileIndex();
        switcher_.keyboardProfileChanged(shown >= 0 && shown < settings::kAppProfileCount ? shown
                                                                                          : -1);
    }
}

void AppProfilesPart::profileShown(int profile) {
    switcher_.keyboardProfileChanged(profile);
}

void AppProfilesPart::deviceLost() {
    switcher_.keyboardProfileChanged(-1);
}

void AppProfilesPart::closeDialogs() {
    if (CAppProfilesDlg* dialog = dialog_.data()) {
        dialog->onCancel();
    }
}

void AppProfilesPart::openDialog() {
    if (CAppProfilesDlg* open = dialog_.data(); open != nullptr && open->isVisible()) {
        open->raise();
        open->activateWindow();
        return;
    }
    delete dialog_.data();
    const focus::FocusGap gap = services_.focus.gap();
    auto* dialog = new CAppProfilesDlg(
        {services_.store, services_.texts, services_.prompt, services_.picker,
         services_.focus.support(),
         [this](const settings::AppProfileRules& rules) { switcher_.setRules(rules); },
         services_.focus.kind(), gap,
         gap == focus::FocusGap::GnomeExtensionOff
             ? std::function<bool()>([this] { return services_.focus.enable(); })
             : std::function<bool()>()},
        services_.skinDir + QStringLiteral("AppProfiles.ini"), services_.skinDir, window_);
    dialog_ = dialog;
    if (!dialog->prepare()) {
        delete dialog;
        return;
    }
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

void AppProfilesPart::requestSwitch(int profile) {
    if (window_ == nullptr) {
        switcher_.switchFinished(-1);
        return;
    }
    if (window_->shownProfileIndex() == profile) {
        // The window shows it already (chosen by hand): nothing to send.
        switcher_.switchFinished(profile);
        return;
    }
    switchingTo_ = profile;
    // As a click on the profile button: the window shows the profile when the
    // keyboard took it.
    window_->showProfile(profile);
}

void AppProfilesPart::switchDone(int profile, bool switched) {
    if (switchingTo_ < 0 || profile != switchingTo_) {
        return; // a switch of the user's own
    }
    switchingTo_ = -1;
    // A refused or failed switch: the keyboard's profile is read again at the
    // next sync, and the rule's switch waits for it.
    switcher_.switchFinished(switched ? profile : -1);
}

bool AppProfilesPart::editsPending() const {
    // An open key dialog holds edits the window does not know of yet, and a
    // switch then would only be refused: the rule waits for it to close.
    return window_ != nullptr && (window_->applyEnabled() || window_->keyDialogOpen());
}

} // namespace qv71t::ui
