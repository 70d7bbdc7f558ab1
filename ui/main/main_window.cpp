#include "ui/main/main_window.h"

#include "common/text_keys.h"
#include "model/key_table.h"
#include "model/lighting/key_positions.h"
#include "ui/main/busy_indicator.h"
#include "ui/main/control_names.h"
#include "ui/main/edit_tracker.h"
#include "ui/main/key_view.h"
#include "ui/main/pending_marks.h"
#include "ui/toolkit/colour_ref.h"
#include "ui/toolkit/placement.h"
#include "ui/toolkit/skin_picture.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <algorithm>
#include <utility>

namespace qv71t::ui {

namespace {

// How often the status line reads the device layer's facts (atomics only).
constexpr int kConnectionPollMs = 250;
// The pause between two questions to a keyboard that does not answer.
constexpr qint64 kSilentProbePauseMs = 1000;

const QString kButtonInfo = QStringLiteral("BUTTONINFO");

// Buttons of the window other than the key view, by layout key.
const QStringList& functionButtonKeys() {
    static const QStringList keys{
        QStringLiteral("MOLVEN_LINK"),     QStringLiteral("FUNC_PROFILES"),
        QStringLiteral("FUNC_MACRO"),      QStringLiteral("CONTROL_OK"),
        QStringLiteral("CONTROL_CANCEL"),  QStringLiteral("CONTROL_HELP"),
        QStringLiteral("CONTROL_CLOSE"),   QStringLiteral("CONTROL_MINIMIZE"),
        QStringLiteral("CONTROL_MENU"),    QStringLiteral("CONTROL2_APPLY"),
        QStringLiteral("LOCK_CAPS"),       QStringLiteral("LOCK_NUM"),
        QStringLiteral("LOCK_SCROLL"),     QStringLiteral("LOCK_AB"),
        QStringLiteral("MOLVEN_VER"),      QStringLiteral("FUNC_PROFILE1"),
        QStringLiteral("FUNC_PROFILE2"),   QStringLiteral("FUNC_PROFILE3"),
        QStringLiteral("FUNC_DEFAULT"),    QStringLiteral("FUNC_SWITCH"),
        QStringLiteral("FUNC_REPORT1"),    QStringLiteral("FUNC_REPORT2"),
        QStringLiteral("FUNC_REPORT3"),    QStringLiteral("FUNC_REPORT4"),
        QStringLiteral("CONTROL_Network"), QStringLiteral("CONTROL_Facebook"),
        QStringLiteral("CONTROL_twitter"),
    };
    return keys;
}

// Profiles count from 0 in the code and from 1 in the layout: profile 0 has the button
// "FUNC_PROFILE1".
QString profileButtonKey(int profile) {
    return QStringLiteral("FUNC_PROFILE%1").arg(profile + 1);
}

} // namespace

CVantorDlg::CVantorDlg(MainWindowServices services, QWidget* parent)
    : CBaseDialog(parent, services.skinDir + QStringLiteral("/Main.ini"), services.skinDir),
      services_(std::move(services)) {
    setObjectName(QStringLiteral("mainWindow"));
    installSkinFontSubstitutes();
    services_.profileView.attach(this);
    skinLoaded_ = loadSkin();
    if (!skinLoaded_) {
        return;
    }
    buildButtons();
    setUpEditTracking();
    services_.lighting.setKeyView(keyView_);
    connectKeyboard();
    setApplyEnabled(false);
    applyEnabledChanged();
    applyLanguage();
    connectionPoll_.setInterval(kConnectionPollMs);
    connect(&connectionPoll_, &QTimer::timeout, this, &CVantorDlg::refreshConnectionStatus);
    connectionPoll_.start();
    refreshConnectionStatus();
}

CVantorDlg::~CVantorDlg() {
    // The keyboard's jobs end before the window they report to.
    services_.keyboard.stop();
    // The lighting and the profile view hold pointers to the key view and to this window, so both
    // are cleared while those objects still exist.
    services_.lighting.setKeyView(nullptr);
    services_.profileView.attach(nullptr);
}

// Collects every loading error instead of stopping at the first picture. The pictures are read
// only after initialiseSkin succeeds, because the background and the INI come from it. One error
// is enough to return false, and skinLoadError_ then holds one error per line.
bool CVantorDlg::loadSkin() {
    QStringList missing;
    if (!initialiseSkin()) {
        missing << (skinError().isEmpty() ? skinIniPath() : skinError());
    } else {
        // The file name of the face lets loadMainSkinPictures see whether the background can
        // double as the normal key picture. A skin without the entry gives an empty name.
        const QString faceFile =
            iniFile().getString(u"SCREEN", u"Main", QString()).value_or(QString());
        pictures_ = loadMainSkinPictures(skinDir(), skinIniPath(), background(), faceFile, &missing,
                                         background().devicePixelRatio());
    }
    skinLoadError_ = missing.join(QLatin1Char('\n'));
    return missing.isEmpty();
}

// The layout key does three jobs: it is the object name, it finds the button's place in the INI,
// and it is the key under which buttons_ returns the button later.
CPngButton* CVantorDlg::addButton(const QString& layoutKey, const ButtonImages& images) {
    auto* button = new CPngButton(this);
    button->setObjectName(layoutKey);
    placeButton(*button, skinIniPath(), kButtonInfo, layoutKey, images);
    buttons_[layoutKey] = button;
    return button;
}

void CVantorDlg::buildButtons() {
    // The key view lies under every other control of the window.
    keyView_ = new KeyView(KeyViewServices{services_.texts, services_.sync, services_.profileStore,
                                           pictures_, skinIniPath()},
                           *this);
    connect(keyView_, &KeyView::keyClicked, this, &CVantorDlg::clickKey);
    connect(keyView_, &KeyView::keyDraggedOver, this, [this](int controlId) {
        if (model::isGKeyControl(controlId)) {
            return; // the G-keys have no colour of their own
        }
        for (MainWindowPart* part : parts_) {
            if (part->keyDraggedOver(controlId)) {
                return;
            }
        }
    });
    const ButtonTextStyle style = skinButtonTextStyle();
    for (const QString& layoutKey : functionButtonKeys()) {
        CPngButton* button = addButton(layoutKey, pictures_.buttons);
        button->setTextStyle(style);
    }
    for (const char* indicator : {"LOCK_CAPS", "LOCK_NUM", "LOCK_SCROLL", "LOCK_AB"}) {
        // Pictures only: never updated, never clicked.
        buttons_.at(QString::fromLatin1(indicator))->setAttribute(Qt::WA_TransparentForMouseEvents);
        buttons_.at(QString::fromLatin1(indicator))->setFocusPolicy(Qt::NoFocus);
    }
    buttons_.at(QStringLiteral("MOLVEN_VER"))->setEnabled(false);
    // The web-site button is the maker's round logo: its own pictures, and
    // clicks only inside the logo's mask.
    CPngButton* web = buttons_.at(QStringLiteral("CONTROL_Network"));
    web->setPngImages(joinSkinPath(skinDir(), QStringLiteral("web_normal.png")),
                      joinSkinPath(skinDir(), QStringLiteral("web_over.png")),
                      joinSkinPath(skinDir(), QStringLiteral("web_down.png")),
                      joinSkinPath(skinDir(), QStringLiteral("web_other.png")));
    if (const QImage mask(joinSkinPath(skinDir(), QStringLiteral("logo_mask.bmp")));
        !mask.isNull()) {
        web->setPngShape(mask, true);
    }

    for (int profile = 0; profile < model::kProfileCount; ++profile) {
        connect(buttons_.at(profileButtonKey(profile)), &QAbstractButton::clicked, this,
                [this, profile] { showProfile(profile); });
    }
    connect(buttons_.at(QStringLiteral("CONTROL2_APPLY")), &QAbstractButton::clicked, this,
            &CVantorDlg::apply);
    connect(buttons_.at(QStringLiteral("CONTROL_OK")), &QAbstractButton::clicked, this,
            &CVantorDlg::acceptAndHide);
    connect(buttons_.at(QStringLiteral("CONTROL_CANCEL")), &QAbstractButton::clicked, this,
            &CVantorDlg::cancelAndHide);
    // The macro button edits G9's assignment, where the macro editor lives; it
    // names the editor, so in marking mode too it opens it instead of marking G9.
    connect(buttons_.at(QStringLiteral("FUNC_MACRO")), &QAbstractButton::clicked, this,
            [this] { openKey(model::kGKeyControlIds[model::kGKeyCount - 1], false); });

    busy_ = new BusyIndicator(pictures_.busyFrames, this);
    busy_->setObjectName(QStringLiteral("CONTROL_JDTStatic"));
    placeControl(*busy_, skinIniPath(), kButtonInfo, QStringLiteral("CONTROL_JDTStatic"));
    connectionStatus_ = new ConnectionStatusLine(this);
    placeControl(*connectionStatus_, skinIniPath(), kButtonInfo,
                 QStringLiteral("CONTROL_Connection"));

    fixedModeNote_ = new ColorStatic(this);
    fixedModeNote_->setObjectName(QStringLiteral("CONTROL_Working"));
    placeControl(*fixedModeNote_, skinIniPath(), kButtonInfo, QStringLiteral("CONTROL_Working"));
    fixedModeNote_->setWordWrap(true);
    fixedModeNote_->setTextColour(colourFromRef(0x0082FF));
    fixedModeNote_->setFontHeight(13);
    fixedModeNote_->hide();

    // The report rate's caption above its four buttons.
    reportRateCaption_ = new ColorStatic(this);
    reportRateCaption_->setObjectName(QStringLiteral("CONTROL_UsbStatic"));
    placeControl(*reportRateCaption_, skinIniPath(), kButtonInfo,
                 QStringLiteral("CONTROL_UsbStatic"));
    reportRateCaption_->setTextColour(QColor(0xC8, 0xCE, 0xD8));
    reportRateCaption_->setFontHeight(13);
    reportRateCaption_->setAttribute(Qt::WA_TransparentForMouseEvents);

    notice_ = new ColorStatic(this);
    notice_->setObjectName(QStringLiteral("CONTROL_NOTICE"));
    placeControl(*notice_, skinIniPath(), kButtonInfo, QStringLiteral("CONTROL_NOTICE"));
    notice_->setTextColour(colourFromRef(0x3C9BFF));
    notice_->setFontHeight(13);
    notice_->setWordWrap(true);
    notice_->hide();

    for (const auto& [layoutKey, button] : buttons_) {
        if (button->focusPolicy() == Qt::NoFocus && button->isEnabled() &&
            !button->testAttribute(Qt::WA_TransparentForMouseEvents)) {
            button->setFocusPolicy(Qt::StrongFocus);
        }
    }
    orderFocus();
}

void CVantorDlg::orderFocus() {
    std::vector<QWidget*> order;
    auto named = [&](std::initializer_list<const char*> keys) {
        for (const char* key : keys) {
            if (auto* widget = findChild<QWidget*>(QString::fromLatin1(key))) {
                order.push_back(widget);
            }
        }
    };
    named({"FUNC_PROFILE1", "FUNC_PROFILE2", "FUNC_PROFILE3"});
    const std::vector<QWidget*> keys = keyView_->keysInReadingOrder();
    order.insert(order.end(), keys.begin(), keys.end());
    named({"FLIP_1", "FLIP_2", "FUNC_SWITCH", "FUNC_DEFAULT", "FUNC_PROFILES", "FUNC_MACRO",
           "FUNC_REPORT1", "FUNC_REPORT2", "FUNC_REPORT3", "FUNC_REPORT4", "CONTROL_DengStaPic"});
    const std::size_t partsStart = order.size();
    const std::vector<QWidget*> tail = [&] {
        std::vector<QWidget*> last;
        for (const char* key :
             {"MOLVEN_LINK", "CONTROL_Network", "CONTROL_Facebook", "CONTROL_twitter",
              "CONTROL2_APPLY", "CONTROL_OK", "CONTROL_CANCEL", "CONTROL_MENU", "CONTROL_HELP",
              "CONTROL_MINIMIZE", "CONTROL_CLOSE"}) {
            if (auto* widget = findChild<QWidget*>(QString::fromLatin1(key))) {
                last.push_back(widget);
            }
        }
        return last;
    }();
    // The parts' controls (the lighting panel) in reading order of their places.
    std::vector<QWidget*> rest;
    for (QWidget* widget : findChildren<QWidget*>()) {
        if ((widget->focusPolicy() & Qt::TabFocus) == 0 || widget->parentWidget() != this ||
            std::find(order.begin(), order.end(), widget) != order.end() ||
            std::find(tail.begin(), tail.end(), widget) != tail.end()) {
            continue;
        }
        rest.push_back(widget);
    }
    std::stable_sort(rest.begin(), rest.end(), [](const QWidget* a, const QWidget* b) {
        const QPoint pa = a->geometry().topLeft(), pb = b->geometry().topLeft();
        return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
    });
    order.insert(order.begin() + static_cast<std::ptrdiff_t>(partsStart), rest.begin(), rest.end());
    order.insert(order.end(), tail.begin(), tail.end());
    for (std::size_t i = 1; i < order.size(); ++i) {
        setTabOrder(order[i - 1], order[i]);
    }
    // The window opens with the focus at the start of the order (the first
    // profile), not wherever the controls' creation put it.
    if (!order.empty() && (focusWidget() == nullptr || !isVisible())) {
        order.front()->setFocus(Qt::OtherFocusReason);
    }
}

void CVantorDlg::addPart(MainWindowPart& part) {
    parts_.push_back(&part);
    part.attach(*this);
    part.retranslate();
    nameControls(*this, services_.texts);
    orderFocus();
}

void CVantorDlg::forEachPart(const std::function<void(MainWindowPart&)>& work) {
    for (MainWindowPart* part : parts_) {
        work(*part);
    }
}

// Looks among the window's own buttons first, then in the key view. The result is null for a key
// neither knows, and also when the skin failed to load, so callers have to check it.
CPngButton* CVantorDlg::button(const QString& layoutKey) const {
    const auto it = buttons_.find(layoutKey);
    if (it != buttons_.end()) {
        return it->second;
    }
    return keyView_ != nullptr ? keyView_->button(layoutKey) : nullptr;
}

CPngButton* CVantorDlg::keyButton(int controlId) const {
    return keyView_ != nullptr ? keyView_->keyButton(controlId) : nullptr;
}

// ---- language ------------------------------------------------------------------

void CVantorDlg::applyLanguage() {
    const settings::TextTable& texts = services_.texts;
    pendingMarks_->setBaseTitle(texts.text(u"MAIN_CAPTION"));
    auto caption = [&](const char* layoutKey, const char* textKey) {
        CPngButton* button = buttons_.at(QString::fromLatin1(layoutKey));
        button->setText(texts.text(QString::fromLatin1(textKey)));
        button->setAccessibleName(button->text());
        button->redraw();
    };
    caption("FUNC_PROFILE1", "PROFILE_1");
    caption("FUNC_PROFILE2", "PROFILE_2");
    caption("FUNC_PROFILE3", "PROFILE_3");
    caption("FUNC_MACRO", "PROFILE_MACRO");
    caption("FUNC_DEFAULT", "PROFILE_DEFAULT");
    caption("CONTROL_OK", "PROFILE_OK");
    caption("CONTROL_CANCEL", "PROFILE_CANCLE");
    caption("CONTROL2_APPLY", "PROFILE_APPLY");
    auto tooltip = [&](const char* layoutKey, const char* textKey) {
        CPngButton* button = buttons_.at(QString::fromLatin1(layoutKey));
        button->setTooltip(texts.text(QString::fromLatin1(textKey)), true);
        button->setAccessibleName(texts.text(QString::fromLatin1(textKey)));
    };
    tooltip("CONTROL_MINIMIZE", "MAIN_MINIMIZE_PROMPT");
    tooltip("CONTROL_MENU", "MAIN_MENU_PROMPT");
    tooltip("CONTROL_CLOSE", "MAIN_CLOSE_PROMPT");
    tooltip("CONTROL_HELP", "MAIN_HELP_PROMPT");
    reportRateCaption_->setText(texts.lightText(u"Usb"));
    if (!fixedModeNote_->text().isEmpty()) {
        fixedModeNote_->setText(texts.text(fixedModeNoteKey_));
    }
    showNotice(noticeKey_);
    refreshConnectionStatus();
    connectionStatus_->show(connectionStatus_->status(),
                            services_.deviceRefusal ? services_.deviceRefusal() : std::string(),
                            services_.texts);
    refreshKeyButtons();
    edits().retranslate();
    services_.keyDialog.retranslate();
    forEachPart([](MainWindowPart& part) { part.retranslate(); });
    nameControls(*this, texts);
}

// ---- key view --------------------------------------------------------------------

void CVantorDlg::refreshKeyButtons() {
    // The key view keeps its own shown profile, so it is brought up to date before it redraws. The
    // other methods that hand it shownProfile_ first do so for the same reason.
    keyView_->setShownProfile(shownProfile_);
    keyView_->refresh();
}

void CVantorDlg::refreshKeyTooltips() {
    keyView_->setShownProfile(shownProfile_);
    keyView_->refreshTooltips();
}

void CVantorDlg::refreshKeyAfterReset(int slot) {
    keyView_->showReset(slot);
}

// The reset is an edit like any other: it changes what the window holds and enables Apply, and
// nothing is sent to the keyboard from here.
void CVantorDlg::resetKeyAssignments() {
    keyView_->setShownProfile(shownProfile_);
    keyView_->resetAssignments();
    setApplyEnabled(true);
}

bool CVantorDlg::keyMarkingMode() const {
    return keyView_ != nullptr && keyView_->markingMode();
}

void CVantorDlg::setKeyMarkingMode(bool on) {
    keyView_->setShownProfile(shownProfile_);
    keyView_->setMarkingMode(on);
    showMarkingNote();
}

void CVantorDlg::showMarkingNote() {
    // While marking mode is on, the notice says what a click does now.
    // Turning it on replaces an older notice (say, the keyboard's recovery):
    // what a click does now matters more.
    const bool on = keyMarkingMode();
    if (on) {
        showNotice(text_key::MAIN_MARKING_NOTE);
    } else if (noticeKey_ == text_key::MAIN_MARKING_NOTE) {
        showNotice({});
    }
}

// ---- commands ----------------------------------------------------------------------

void CVantorDlg::clickKey(int controlId) {
    openKey(controlId, true);
}

void CVantorDlg::openKey(int controlId, bool markingApplies) {
    const std::optional<int> slot = keyView_->slotOf(controlId);
    if (!slot) {
        return;
    }
    // The lighting view paints the keys, never the G-keys.
    if (!model::isGKeyControl(controlId)) {
        for (MainWindowPart* part : parts_) {
            if (part->keyClicked(controlId)) {
                return;
            }
        }
    }
    // Fn, the D- and F-keys hold no assignment: only the lighting view uses them.
    if (*slot < 0 || shownProfile_ >= kShownProfileLocked) {
        return;
    }
    // Marking mode marks every key that shows the marking pictures, G-keys too.
    if (markingApplies && keyMarkingMode()) {
        keyView_->setShownProfile(shownProfile_);
        keyView_->toggleMark(controlId);
        setApplyEnabled(true);
        return;
    }
    services_.keyDialog.openForKey(controlId, *slot, shownProfile_);
}

// Selects one profile button and clears the others. A number that matches none, such as -1, clears
// them all, which is how the locked state is shown.
void CVantorDlg::setCheckedProfile(int profile) {
    for (int p = 0; p < model::kProfileCount; ++p) {
        buttons_.at(profileButtonKey(p))->setSelected(p == profile, true);
    }
}

void CVantorDlg::showProfile(int profile) {
    if (profile == shownProfile_ || profile < 0 || profile >= model::kProfileCount) {
        return;
    }
    profileBeforeSwitch_ = shownProfile_;
    shownProfile_ = profile;
    services_.lighting.setShownProfile(profile);
    forEachPart([profile](MainWindowPart& part) { part.profileShown(profile); });
    refreshKeyButtons();
    services_.keyboard.switchProfile(profile);
}

void CVantorDlg::profileSwitched(int profile, bool switched, int activeProfile) {
    if (switched && shownProfile_ == profile) {
        fixedModeNote_->hide();
        setCheckedProfile(profile);
        keyView_->setShownProfile(profile);
        // The keys show the profile since the click; only marking mode ends.
        if (keyView_->markingMode()) {
            keyView_->setMarkingMode(false);
            showMarkingNote();
        }
        update();
    } else if (!switched && shownProfile_ == profile) {
        // The keyboard stayed where it was: show that profile, not the refused one.
        // A keyboard that does not answer cannot say where it is: it stays on
        // the profile it had, and the notice says that the click was not taken.
        if ((activeProfile < 0 || activeProfile >= model::kProfileCount) &&
            !services_.connection.keyboardAnswering.load() && profileBeforeSwitch_ >= 0 &&
            profileBeforeSwitch_ < model::kProfileCount) {
            activeProfile = profileBeforeSwitch_;
        }
        if (!services_.connection.keyboardAnswering.load()) {
            showWriteRefused();
        }
        const bool valid = activeProfile >= 0 && activeProfile < model::kProfileCount;
        shownProfile_ = valid ? activeProfile : kShownProfileLocked;
        services_.lighting.setShownProfile(shownProfile_);
        setCheckedProfile(valid ? activeProfile : -1);
        keyView_->setShownProfile(shownProfile_);
        if (valid) {
            forEachPart(
                [activeProfile](MainWindowPart& part) { part.profileShown(activeProfile); });
        } else {
            forEachPart([](MainWindowPart& part) { part.profileSynced(); });
        }
        refreshKeyButtons();
    }
    emit keyboardWorkDone();
}

void CVantorDlg::apply() {
    runApply(false);
}

void CVantorDlg::acceptAndHide() {
    runApply(true);
}

void CVantorDlg::cancelAndHide() {
    hideToTray();
}

// Cancel, OK after a successful Apply and the window's close button all end up here. Without a
// tray the window stays open unless the user agrees to quit, and even then it only emits
// exitRequested and leaves the ending to the receiver.
void CVantorDlg::hideToTray() {
    if (trayAvailable_) {
        hide();
        return;
    }
    // Without a tray a hidden window could not be reached again.
    if (services_.prompt.askYesNo(
            {"MAIN_QUIT_PROMPT", services_.texts.text(u"MAIN_QUIT_PROMPT").toStdString(), false})) {
        emit exitRequested();
    }
}

void CVantorDlg::reject() {
    cancelAndHide();
}

void CVantorDlg::runApply(bool hideAfter) {
    if (!configurationLoaded_) {
        // Writing an empty configuration would wipe the keyboard's keys and macros.
        showNotice(text_key::MAIN_NOT_LOADED_PROMPT);
        // The keyboard session is never asked in this case, so the failure is reported from here
        // for those waiting on applyFinished.
        emit applyFinished(false);
        return;
    }
    // hideAfter travels with the request and comes back in applied, so the window hides only after
    // the result is known.
    services_.keyboard.apply(hideAfter);
}

void CVantorDlg::applied(bool ok, bool hideAfter) {
    refreshPending();
    // Reads the wish to quit and clears it in one step. Whatever the result, it holds for this
    // Apply alone, so a later ordinary Apply cannot end the program.
    const bool quit = std::exchange(quitAfterApply_, false);
    if (ok) {
        showNotice({});
        if (hideAfter) {
            hideToTray();
        }
    } else {
        // The window stays open with the failure shown; after Exit's Apply
        // it comes back, the close button having hidden it.
        showNotice(text_key::MAIN_APPLY_FAILED_PROMPT);
        if (quit) {
            showAgain();
        }
    }
    emit applyFinished(ok);
    emit keyboardWorkDone();
    // Exit's Apply: the program ends once the keyboard took the edits.
    if (ok && quit) {
        // Comes last, so that the listeners of the two signals above have been told of the result
        // before the program is asked to end.
        emit quitConfirmed();
    }
}

void CVantorDlg::showNotice(std::string_view textKey) {
    // With no other notice, marking mode's explanation stands there.
    if (textKey.empty() && keyMarkingMode()) {
        textKey = text_key::MAIN_MARKING_NOTE;
    }
    noticeKey_ = textKey;
    notice_->setText(textKey.empty() ? QString() : services_.texts.text(textKey));
    notice_->setVisible(!textKey.empty());
}

void CVantorDlg::informNoDevice() {
    // A keyboard this user may not open gets the way to access, not "no keyboard".
    if (services_.connection.keyboardAccessDenied.load()) {
        const QString note = services_.texts.text(text_key::MAIN_NO_ACCESS_PROMPT);
        // Without a way to explain, the note is shown as plain information; otherwise the same
        // note becomes a question, and a yes starts the explanation.
        if (!services_.explainAccess) {
            services_.prompt.inform(
                {std::string(text_key::MAIN_NO_ACCESS_PROMPT), note.toStdString(), false});
            return;
        }
        // The note offers the doctor's explanation, with its commands.
        const QString question =
            note + QStringLiteral("\n\n") + services_.texts.text(text_key::MAIN_NO_ACCESS_EXPLAIN);
        if (services_.prompt.askYesNo(
                {std::string(text_key::MAIN_NO_ACCESS_PROMPT), question.toStdString(), false})) {
            services_.explainAccess();
        }
        return;
    }
    // deviceRefusal may be unset, which counts the same as an empty reason: the user is then told
    // that there is no keyboard.
    const std::string refusal = services_.deviceRefusal ? services_.deviceRefusal() : std::string();
    if (refusal.empty()) {
        services_.prompt.inform(
            {std::string(text_key::MAIN_NO_DEVICE_PROMPT),
             services_.texts.text(text_key::MAIN_NO_DEVICE_PROMPT).toStdString(), false});
        return;
    }
    // The keyboard may well be there: say why it is not used.
    const QString text =
        settings::formatText(services_.texts.text(text_key::MAIN_DEVICE_REFUSED_PROMPT),
                             {QString::fromStdString(refusal)});
    services_.prompt.inform(
        {std::string(text_key::MAIN_DEVICE_REFUSED_PROMPT), text.toStdString(), false});
}

void CVantorDlg::openFromTray() {
    if (!isConnected()) {
        informNoDevice();
        return;
    }
    placeBeforeShowing();
    showAgain();
}

void CVantorDlg::showWithoutTray() {
    placeBeforeShowing();
    show();
}

void CVantorDlg::placeBeforeShowing() {
    if (isVisible() || !placesItself()) {
        return;
    }
    // Centred on the screen's free area the first time and whenever it fell
    // off (where the compositor places windows, it does that). A window the
    // X window manager placed by itself would keep a stale place in Qt (the
    // top-left corner of the screen) for its key dialog, tooltips and popups.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        if (!area.intersects(geometry()) || pos().isNull()) {
            move(area.center() - rect().center());
        }
    }
}

void CVantorDlg::syncFromKeyboard() {
    bool replace = true;
    if (applyEnabled() && configurationLoaded_) {
        // A burst of requests asks once: the question on screen, or the read
        // waiting with its answer, covers the ones that come meanwhile.
        if (askingToReplaceEdits_) {
            return;
        }
        if (services_.keyboard.readWaiting()) {
            services_.keyboard.readKeyboard(false, configurationLoaded_); // joins it
            return;
        }
        // Edits not yet applied are kept unless the user lets the keyboard's copy
        // replace them. The question is about this window: it stands in front
        // of it, and the window stays whatever the answer.
        if (!isVisible() && trayAvailable_) {
            placeBeforeShowing();
            showAgain();
        }
        askingToReplaceEdits_ = true;
        replace = services_.prompt.askYesNo(
            {"MAIN_SYNC_REPLACE_PROMPT",
             services_.texts.text(u"MAIN_SYNC_REPLACE_PROMPT").toStdString(), false});
        askingToReplaceEdits_ = false;
    }
    services_.keyboard.readKeyboard(replace, configurationLoaded_);
}

void CVantorDlg::showKeyboardRead(int activeProfile, bool loaded) {
    configurationLoaded_ = loaded;
    applyEnabledChanged();
    if (!loaded) {
        setApplyEnabled(false);
        showNotice(text_key::MAIN_NOT_LOADED_PROMPT);
    } else {
        // After a silence the notice says why the window changed by itself.
        showNotice(std::exchange(announceRecovery_, false) ? text_key::MAIN_KEYBOARD_BACK_PROMPT
                                                           : std::string_view{});
    }
    const bool valid = activeProfile >= 0 && activeProfile < model::kProfileCount;
    shownProfile_ = valid ? activeProfile : kShownProfileLocked;
    setCheckedProfile(valid ? activeProfile : -1);
    services_.lighting.setShownProfile(shownProfile_);
    forEachPart([](MainWindowPart& part) { part.profileSynced(); });
    refreshKeyButtons();
    keyDataChanged();
    emit keyboardWorkDone();
}

void CVantorDlg::deviceLost() {
    services_.keyDialog.closeIfOpen();
    forEachPart([](MainWindowPart& part) { part.deviceLost(); });
}

// The key dialog is not one of the parts, so it is closed separately. deviceLost does the same but
// gives the parts a call of their own, letting them tell a lost keyboard from a plain request to
// close.
void CVantorDlg::closeDialogs() {
    services_.keyDialog.closeIfOpen();
    forEachPart([](MainWindowPart& part) { part.closeDialogs(); });
}

void CVantorDlg::handleKeyboardRequest(KeyboardRequest request) {
    switch (request) {
    case KeyboardRequest::RereadLighting:
        // The parts alone answer this request; the window has nothing of its own to reread.
        forEachPart(
            [](MainWindowPart& part) { part.keyboardRequest(KeyboardRequest::RereadLighting); });
        break;
    case KeyboardRequest::LockedState:
        // The parts hear of this request too, but from inside enterLockedState, after the window
        // has changed its own state.
        enterLockedState();
        break;
    case KeyboardRequest::RereadEverything:
        // Takes the same path as a profile change made elsewhere, so edits not yet applied bring
        // up the question here as well.
        syncFromKeyboard();
        break;
    }
}

void CVantorDlg::enterLockedState() {
    // Nothing can be edited until a profile is chosen.
    shownProfile_ = kShownProfileLocked;
    services_.lighting.setShownProfile(kShownProfileLocked);
    services_.sync.forgetActiveProfile();
    setCheckedProfile(-1);
    keyView_->setShownProfile(kShownProfileLocked);
    keyView_->setMarkingMode(false);
    showMarkingNote();
    // The note's first caption gives way to the warning for good.
    fixedModeNoteKey_ = text_key::MAIN_FIXED_MODE_NOTE;
    fixedModeNote_->setText(services_.texts.text(fixedModeNoteKey_));
    fixedModeNote_->show();
    forEachPart([](MainWindowPart& part) { part.keyboardRequest(KeyboardRequest::LockedState); });
    update();
}

// ---- from the profile operations ------------------------------------------------------

void CVantorDlg::showFixedModeNotice(bool shown) {
    // Filled only while empty, so a text set earlier, such as the one from enterLockedState, is
    // kept.
    if (shown && fixedModeNote_->text().isEmpty()) {
        fixedModeNote_->setText(services_.texts.text(fixedModeNoteKey_));
    }
    fixedModeNote_->setVisible(shown);
    update();
}

void CVantorDlg::setCompositeDialogOpen(bool open) {
    // What the dialog finds is the "before" of its edit (undo steps).
    if (open) {
        // Runs before the dialog counts as open. On closing, the flag is cleared before
        // keyDialogClosed is emitted, so a listener that asks for it finds the dialog closed.
        keyDataChanged();
    }
    services_.profileView.setCompositeOpen(open);
    if (!open) {
        emit keyDialogClosed();
    }
}

// The flag lives in the profile view and not here, so the worker thread can read it without
// touching the window.
bool CVantorDlg::applyEnabled() const {
    return services_.profileView.hasUnappliedChanges();
}

void CVantorDlg::applyEnabledChanged() {
    // Changes may come in faster than they are shown: the flag holds the latest.
    if (CPngButton* apply = button(QStringLiteral("CONTROL2_APPLY"))) {
        // Both conditions are needed: edits made while no configuration is loaded leave the button
        // disabled, as runApply would refuse them anyway.
        apply->setEnabled(applyEnabled() && configurationLoaded_);
    }
    keyDataChanged();
}

void CVantorDlg::setBusy(bool busy) {
    busy_->setBusy(busy);
}

bool CVantorDlg::isBusy() const {
    // The indicator is null when the skin failed to load; the window then counts as not busy.
    return busy_ != nullptr && busy_->isBusy();
}

ConnectionStatus CVantorDlg::connectionStatus() const {
    return connectionStatus_->status();
}

void CVantorDlg::refreshConnectionStatus() {
    const device::ConnectionState& state = services_.connection;
    ConnectionFacts facts;
    facts.connected = state.deviceConnected.load() != 0;
    facts.answering = state.keyboardAnswering.load();
    facts.accessDenied = state.keyboardAccessDenied.load();
    if (!facts.connected && services_.deviceRefusal) {
        facts.refusal = services_.deviceRefusal();
    }
    const ConnectionStatus now = connectionStatusOf(facts);
    const ConnectionStatus before = connectionStatus_->status();
    if (now != before || connectionStatus_->text().isEmpty()) {
        connectionStatus_->show(now, facts.refusal, services_.texts);
    }
    if (now == ConnectionStatus::NotAnswering) {
        probeSilentKeyboard();
    }
    if (now != before) {
        if (before == ConnectionStatus::NotAnswering && now == ConnectionStatus::Answering) {
            recoverAfterSilence();
        }
        emit connectionStatusChanged();
    }
}

void CVantorDlg::probeSilentKeyboard() {
    // One question at a time, only when no other work waits for the keyboard
    // (that work finds out as well), and not faster than the pause.
    if (probing_ || services_.keyboard.worker().pending() != 0 ||
        (sinceProbe_.isValid() && sinceProbe_.elapsed() < kSilentProbePauseMs)) {
        return;
    }
    probing_ = true;
    services_.keyboard.probe([this](bool) {
        probing_ = false;
        sinceProbe_.start();
        refreshConnectionStatus();
    });
}

void CVantorDlg::recoverAfterSilence() {
    // Unapplied edits stay: only the keyboard's own state is read again. A
    // configuration never loaded is read whole.
    const bool keepEdits = applyEnabled() && configurationLoaded_;
    services_.keyboard.readKeyboard(!keepEdits, configurationLoaded_);
    announceRecovery_ = true;
}

void CVantorDlg::showWriteRefused() {
    showNotice(text_key::MAIN_WRITE_REFUSED_PROMPT);
}

void CVantorDlg::connectKeyboard() {
    KeyboardSession& keyboard = services_.keyboard;
    connect(&keyboard, &KeyboardSession::profileSwitched, this, &CVantorDlg::profileSwitched);
    connect(&keyboard, &KeyboardSession::applied, this, &CVantorDlg::applied);
    connect(&keyboard, &KeyboardSession::keyboardRead, this, &CVantorDlg::showKeyboardRead);
    connect(&keyboard, &KeyboardSession::activeProfileChangedElsewhere, this,
            &CVantorDlg::syncFromKeyboard);
    connect(&keyboard, &KeyboardSession::busyChanged, this, &CVantorDlg::setBusy);
}

// ---- window events ---------------------------------------------------------------

void CVantorDlg::paintEvent(QPaintEvent* event) {
    CBaseDialog::paintEvent(event);
    if (!painted_) {
        // Set before the signal, so a repaint caused by a listener does not emit it a second time.
        painted_ = true;
        emit firstPainted();
    }
}

void CVantorDlg::keyPressEvent(QKeyEvent* event) {
    // Enter and Esc neither press OK nor close the window.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        event->accept();
        return;
    default:
        CBaseDialog::keyPressEvent(event);
    }
}

void CVantorDlg::closeEvent(QCloseEvent* event) {
    // The event is refused in every case, so the close button cannot end the window by itself;
    // hideToTray decides what happens instead.
    event->ignore();
    hideToTray();
}

} // namespace qv71t::ui
