#include "ui/main/main_window.h"

#include "common/text_keys.h"
#include "model/key_table.h"
#include "model/lighting/key_positions.h"
#include "ui/main/key_assignment_display.h"
#include "ui/toolkit/colour_ref.h"
#include "ui/toolkit/placement.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>

namespace qv71t::ui {

namespace {

const QString kButtonInfo = QStringLiteral("BUTTONINFO");
const QString kProfilesSection = QStringLiteral("PROFILES");
const QString kLeftArrow = QStringLiteral("LEFT_ARROW");
const QString kRightArrow = QStringLiteral("RIGHT_ARROW");
constexpr int kBusyFrameMs = 50;
constexpr int kBusyHideDelayMs = 100;
constexpr int kPreviewFirstMs = 100;
constexpr int kPreviewMs = 50;

// The D- and F-keys share their places on the picture; "Flip" picks the set.
constexpr int kFKeyIds[] = {1010, 1011, 1012, 1013};
constexpr int kDKeyIds[] = {1016, 1017, 1018, 1019, 1020, 1021};

// Buttons of the window other than the key view, by layout key.
const QStringList& functionButtonKeys() {
    static const QStringList keys{
        QStringLiteral("MOLVEN_LINK"),    QStringLiteral("FUNC_PROFILES"),
        QStringLiteral("FUNC_MACRO"),     QStringLiteral("CONTROL_OK"),
        QStringLiteral("CONTROL_CANCEL"), QStringLiteral("CONTROL_HELP"),
        QStringLiteral("CONTROL_CLOSE"),  QStringLiteral("CONTROL_MINIMIZE"),
        QStringLiteral("CONTROL_MENU"),   QStringLiteral("CONTROL2_APPLY"),
        QStringLiteral("LOCK_CAPS"),      QStringLiteral("LOCK_NUM"),
        QStringLiteral("LOCK_SCROLL"),    QStringLiteral("LOCK_AB"),
        QStringLiteral("FLIP_0"),         QStringLiteral("FLIP_1"),
        QStringLiteral("FLIP_2"),         QStringLiteral("MOLVEN_VER"),
        QStringLiteral("FUNC_PROFILE1"),  QStringLiteral("FUNC_PROFILE2"),
        QStringLiteral("FUNC_PROFILE3"),  QStringLiteral("FUNC_DEFAULT"),
        QStringLiteral("FUNC_SWITCH"),    QStringLiteral("FUNC_REPORT1"),
        QStringLiteral("FUNC_REPORT2"),   QStringLiteral("FUNC_REPORT3"),
        QStringLiteral("FUNC_REPORT4"),
    };
    return keys;
}

ButtonTextStyle mainTextStyle() {
    ButtonTextStyle style;
    style.on = true;
    style.pointSize = 10;
    style.face = QStringLiteral("Arial Unicode MS");
    style.normal = colourFromRef(0xFFFFFF);
    style.over = colourFromRef(0x0082FF);
    style.down = colourFromRef(0x049BFF);
    style.disabled = colourFromRef(0x7F7F7F);
    style.selected = colourFromRef(0xFF6400);
    style.format = 37; // centred on one line
    return style;
}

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
    busyTimer_.setInterval(kBusyFrameMs);
    connect(&busyTimer_, &QTimer::timeout, this, &CVantorDlg::advanceBusyFrame);
    previewTimer_.setSingleShot(true);
    connect(&previewTimer_, &QTimer::timeout, this, [this] {
        forEachPart([](MainWindowPart& part) { part.previewStep(); });
        previewTimer_.start(kPreviewMs);
        updatePreviewTimer();
    });
    skinLoaded_ = loadSkin();
    if (!skinLoaded_) {
        return;
    }
    buildButtons();
    services_.lighting.setKeyView(this);
    setApplyEnabled(false);
    applyEnabledChanged();
    applyLanguage();
}

CVantorDlg::~CVantorDlg() {
    worker_.stop();
    services_.lighting.setKeyView(nullptr);
    services_.profileView.attach(nullptr);
}

bool CVantorDlg::loadSkin() {
    QStringList missing;
    if (!initialiseSkin()) {
        missing << (skinError().isEmpty() ? skinIniPath() : skinError());
    } else {
        const QString faceFile =
            iniFile().getString(u"SCREEN", u"Main", QString()).value_or(QString());
        pictures_ =
            loadMainSkinPictures(skinDir(), skinIniPath(), background(), faceFile, &missing);
    }
    skinLoadError_ = missing.join(QLatin1Char('\n'));
    return missing.isEmpty();
}

CPngButton* CVantorDlg::addButton(const QString& layoutKey, const ButtonImages& images) {
    auto* button = new CPngButton(this);
    button->setObjectName(layoutKey);
    placeButton(*button, skinIniPath(), kButtonInfo, layoutKey, images);
    buttons_[layoutKey] = button;
    return button;
}

void CVantorDlg::buildButtons() {
    const ButtonTextStyle style = mainTextStyle();
    // The key view: the 105 keys, Fn and G1-G9 from the one key position table.
    for (const model::KeyPosition& key : model::keyPositionTable()) {
        CPngButton* button =
            addButton(QString::fromStdString(model::keyLayoutName(key.slot)), pictures_.keys);
        keys_.push_back({button, key.controlId, key.slot});
    }
    for (const model::ExtraKey& key : model::extraKeyTable()) {
        CPngButton* button = addButton(
            QString::fromUtf8(key.layoutName.data(), static_cast<qsizetype>(key.layoutName.size())),
            pictures_.keys);
        keys_.push_back({button, key.controlId, key.slot});
    }
    for (std::size_t i = 0; i < std::size(kFKeyIds); ++i) {
        CPngButton* button = addButton(QStringLiteral("FUNC_F%1").arg(i + 1), pictures_.keys);
        button->setText(QStringLiteral("F%1").arg(i + 1));
        button->setTextStyle(style);
        keys_.push_back({button, kFKeyIds[i], -1});
    }
    for (std::size_t i = 0; i < std::size(kDKeyIds); ++i) {
        CPngButton* button = addButton(QStringLiteral("FUNC_D%1").arg(i + 1), pictures_.keys);
        button->setText(QStringLiteral("D%1").arg(i + 1));
        button->setTextStyle(style);
        keys_.push_back({button, kDKeyIds[i], -1});
    }
    for (const KeyButton& key : keys_) {
        const int controlId = key.controlId;
        connect(key.button, &QAbstractButton::clicked, this,
                [this, controlId] { clickKey(controlId); });
    }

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
    // The macro button edits G9's assignment, where the macro editor lives.
    connect(buttons_.at(QStringLiteral("FUNC_MACRO")), &QAbstractButton::clicked, this,
            [this] { clickKey(model::kGKeyControlIds[model::kGKeyCount - 1]); });
    for (const char* flip : {"FLIP_1", "FLIP_2"}) {
        connect(buttons_.at(QString::fromLatin1(flip)), &QAbstractButton::clicked, this,
                &CVantorDlg::toggleFlip);
    }
    // Pictures only, beside the flip buttons; they follow "Flip" (applyFlip).
    for (const QString& arrow : {kLeftArrow, kRightArrow}) {
        CPngButton* button = addButton(arrow, {});
        button->setAttribute(Qt::WA_TransparentForMouseEvents);
        button->setFocusPolicy(Qt::NoFocus);
    }
    applyFlip();

    busyPicture_ = new QLabel(this);
    busyPicture_->setObjectName(QStringLiteral("CONTROL_JDTStatic"));
    placeControl(*busyPicture_, skinIniPath(), kButtonInfo, QStringLiteral("CONTROL_JDTStatic"));
    busyPicture_->setScaledContents(true);
    busyPicture_->hide();

    fixedModeNote_ = new ColorStatic(this);
    fixedModeNote_->setObjectName(QStringLiteral("CONTROL_Working"));
    placeControl(*fixedModeNote_, skinIniPath(), kButtonInfo, QStringLiteral("CONTROL_Working"));
    fixedModeNote_->setWordWrap(true);
    fixedModeNote_->setTextColour(colourFromRef(0x0082FF));
    fixedModeNote_->setFontHeight(13);
    fixedModeNote_->hide();

    notice_ = new ColorStatic(this);
    notice_->setObjectName(QStringLiteral("CONTROL_NOTICE"));
    placeControl(*notice_, skinIniPath(), kButtonInfo, QStringLiteral("CONTROL_NOTICE"));
    notice_->setTextColour(colourFromRef(0x3C9BFF));
    notice_->setFontHeight(13);
    notice_->hide();

    // Keyboard focus reaches the profile buttons, Apply, OK and Cancel in this order.
    QWidget* previous = nullptr;
    for (const QString& key : {profileButtonKey(0), profileButtonKey(1), profileButtonKey(2),
                               QStringLiteral("CONTROL2_APPLY"), QStringLiteral("CONTROL_OK"),
                               QStringLiteral("CONTROL_CANCEL")}) {
        CPngButton* button = buttons_.at(key);
        button->setFocusPolicy(Qt::StrongFocus);
        if (previous != nullptr) {
            setTabOrder(previous, button);
        }
        previous = button;
    }
}

void CVantorDlg::addPart(MainWindowPart& part) {
    parts_.push_back(&part);
    part.attach(*this);
    part.retranslate();
}

void CVantorDlg::forEachPart(const std::function<void(MainWindowPart&)>& work) {
    for (MainWindowPart* part : parts_) {
        work(*part);
    }
}

CPngButton* CVantorDlg::button(const QString& layoutKey) const {
    const auto it = buttons_.find(layoutKey);
    return it == buttons_.end() ? nullptr : it->second;
}

CPngButton* CVantorDlg::keyButton(int controlId) const {
    for (const KeyButton& key : keys_) {
        if (key.controlId == controlId) {
            return key.button;
        }
    }
    return nullptr;
}

TextLookup CVantorDlg::textLookup() const {
    const settings::TextTable* texts = &services_.texts;
    return [texts](std::string_view key) {
        return texts->text(QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size())))
            .toStdString();
    };
}

// ---- language ------------------------------------------------------------------

void CVantorDlg::applyLanguage() {
    const settings::TextTable& texts = services_.texts;
    setWindowTitle(texts.text(u"MAIN_CAPTION"));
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
    if (!fixedModeNote_->text().isEmpty()) {
        fixedModeNote_->setText(texts.text(fixedModeNoteKey_));
    }
    refreshKeyButtons();
    services_.keyDialog.retranslate();
    forEachPart([](MainWindowPart& part) { part.retranslate(); });
}

// ---- key view --------------------------------------------------------------------

QString CVantorDlg::keyName(const KeyButton& key) const {
    for (int i = 0; i < model::kGKeyCount; ++i) {
        if (model::kGKeyControlIds[i] == key.controlId) {
            return QStringLiteral("G%1").arg(i + 1);
        }
    }
    if (key.slot < 0) {
        return key.button->text().isEmpty() ? QStringLiteral("Fn") : key.button->text();
    }
    return QString::fromStdString(
        model::keyDisplayName(model::rowToKeyId(static_cast<unsigned>(key.slot)), textLookup()));
}

void CVantorDlg::showKeyAssignment(const KeyButton& key, const model::KeyAssignment& assignment,
                                   const model::MacroSet& macros) {
    const QString name = keyName(key);
    const KeyAssignmentDisplay display =
        describeKeyAssignment(name, assignment, macros, textLookup());
    key.button->setSelected(display.selected, true);
    key.button->setTooltip(display.tooltip, true);
    key.button->setAccessibleName(name);
    key.button->setAccessibleDescription(display.tooltip);
}

void CVantorDlg::refreshKeyTooltips() {
    const auto table = static_cast<std::size_t>(shownProfile_);
    services_.sync.withWorkingConfig([&](const model::WorkingConfig& config) {
        for (const KeyButton& key : keys_) {
            if (key.slot >= 0) {
                showKeyAssignment(key, config.slot(table, static_cast<std::size_t>(key.slot)),
                                  config.macros);
            } else {
                key.button->setTooltip(keyName(key), true);
                key.button->setAccessibleName(keyName(key));
            }
        }
        return 0;
    });
}

void CVantorDlg::updateMarkingPictures() {
    // Two full-window pictures: decoded only while marking mode shows them.
    if (!keyMarkingMode_) {
        unmarkedKeyFace_ = QImage();
        markedKeyFace_ = QImage();
    } else if (unmarkedKeyFace_.isNull() || markedKeyFace_.isNull()) {
        unmarkedKeyFace_ = pictures_.unmarkedKey.decode();
        markedKeyFace_ = pictures_.markedKey.decode();
    }
}

void CVantorDlg::refreshKeyButtons() {
    refreshKeyTooltips();
    updateMarkingPictures();
    // Keys marked for the lighting follow their marks in marking mode.
    const auto table = static_cast<std::size_t>(shownProfile_);
    services_.sync.withWorkingConfig([&](const model::WorkingConfig& config) {
        for (const KeyButton& key : keys_) {
            if (key.slot < 0) {
                continue;
            }
            const bool marked = config.slot(table, static_cast<std::size_t>(key.slot)).mark != 0;
            // A marked key shows the second picture, an unmarked one the first.
            key.button->setOverride(unmarkedKeyFace_, markedKeyFace_, keyMarkingMode_, marked,
                                    true);
        }
        return 0;
    });
}

void CVantorDlg::refreshKeyAfterReset(int slot) {
    for (const KeyButton& key : keys_) {
        if (key.slot == slot) {
            showKeyAssignment(key, model::KeyAssignment{}, {});
            return;
        }
    }
}

void CVantorDlg::resetKeyAssignments() {
    const auto table = static_cast<std::size_t>(shownProfile_);
    services_.sync.withWorkingConfig([&](model::WorkingConfig& config) {
        for (const KeyButton& key : keys_) {
            if (key.slot >= 0) {
                config.slot(table, static_cast<std::size_t>(key.slot)) = model::KeyAssignment{};
            }
        }
        return 0;
    });
    for (const KeyButton& key : keys_) {
        if (key.slot >= 0) {
            showKeyAssignment(key, model::KeyAssignment{}, {});
        }
    }
    setApplyEnabled(true);
}

void CVantorDlg::clearKeyColours() {
    for (const KeyButton& key : keys_) {
        key.button->setFrame(key.button->frameColour(), key.button->framePercent(), false);
    }
}

void CVantorDlg::showKeyColour(int controlId, model::Rgb colour) {
    if (CPngButton* button = keyButton(controlId)) {
        button->setFrame(QColor(colour.red, colour.green, colour.blue), 100, true);
    }
}

void CVantorDlg::clearKeyColour(int controlId) {
    if (CPngButton* button = keyButton(controlId)) {
        button->setFrame(button->frameColour(), button->framePercent(), false);
    }
}

void CVantorDlg::setKeyMarkingMode(bool on) {
    keyMarkingMode_ = on;
    refreshKeyButtons();
}

// ---- commands ----------------------------------------------------------------------

void CVantorDlg::clickKey(int controlId) {
    const auto it = std::find_if(keys_.begin(), keys_.end(), [controlId](const KeyButton& key) {
        return key.controlId == controlId;
    });
    if (it == keys_.end()) {
        return;
    }
    const bool gKey = model::isGKeyControl(controlId);
    if (!gKey) {
        for (MainWindowPart* part : parts_) {
            if (part->keyClicked(controlId)) {
                return;
            }
        }
    }
    // Fn, the D- and F-keys hold no assignment: only the lighting view uses them.
    if (it->slot < 0 || shownProfile_ >= kShownProfileLocked) {
        return;
    }
    if (keyMarkingMode_ && !gKey) {
        const auto table = static_cast<std::size_t>(shownProfile_);
        const bool marked = services_.sync.withWorkingConfig([&](model::WorkingConfig& config) {
            model::KeyAssignment& slot = config.slot(table, static_cast<std::size_t>(it->slot));
            slot.mark = slot.mark != 0 ? 0 : 1;
            return slot.mark != 0;
        });
        updateMarkingPictures();
        it->button->setOverride(unmarkedKeyFace_, markedKeyFace_, true, marked, true);
        setApplyEnabled(true);
        return;
    }
    services_.keyDialog.openForKey(controlId, it->slot, shownProfile_);
}

void CVantorDlg::setCheckedProfile(int profile) {
    for (int p = 0; p < model::kProfileCount; ++p) {
        buttons_.at(profileButtonKey(p))->setSelected(p == profile, true);
    }
}

void CVantorDlg::showProfile(int profile) {
    if (profile == shownProfile_ || profile < 0 || profile >= model::kProfileCount) {
        return;
    }
    shownProfile_ = profile;
    services_.lighting.setShownProfile(profile);
    forEachPart([profile](MainWindowPart& part) { part.profileShown(profile); });
    refreshKeyButtons();
    model::ProfileSync* sync = &services_.sync;
    auto switched = std::make_shared<int>(-1);
    worker_.run(
        [sync, profile, switched] {
            *switched = sync->activeProfile() == profile ? 1 : sync->switchProfile(profile);
        },
        [this, profile, switched] {
            if (*switched == 1 && shownProfile_ == profile) {
                fixedModeNote_->hide();
                setCheckedProfile(profile);
                keyMarkingMode_ = false;
                refreshKeyButtons();
                update();
            }
            emit keyboardWorkDone();
        });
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
        showNotice(services_.texts.text(u"MAIN_NOT_LOADED_PROMPT"));
        emit applyFinished(false);
        return;
    }
    setBusy(true);
    model::ProfileSync* sync = &services_.sync;
    auto ok = std::make_shared<bool>(false);
    worker_.run([sync, ok] { *ok = sync->applyPendingChanges(); },
                [this, ok, hideAfter] {
                    setBusy(false);
                    if (*ok) {
                        notice_->hide();
                        if (hideAfter) {
                            hideToTray();
                        }
                    } else {
                        // The window stays open with the failure shown.
                        showNotice(services_.texts.text(u"MAIN_APPLY_FAILED_PROMPT"));
                    }
                    emit applyFinished(*ok);
                    emit keyboardWorkDone();
                });
}

void CVantorDlg::showNotice(const QString& text) {
    notice_->setText(text);
    notice_->setVisible(!text.isEmpty());
}

void CVantorDlg::informNoDevice() {
    // A keyboard this user may not open gets the way to access, not "no keyboard".
    if (services_.connection.keyboardAccessDenied.load()) {
        services_.prompt.inform(
            {std::string(text_key::MAIN_NO_ACCESS_PROMPT),
             services_.texts.text(text_key::MAIN_NO_ACCESS_PROMPT).toStdString(), false});
        return;
    }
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
    if (!isVisible()) {
        // Centred on the screen's free area the first time and whenever it fell off.
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect area = screen->availableGeometry();
            if (!area.intersects(geometry()) || pos().isNull()) {
                move(area.center() - rect().center());
            }
        }
    }
    showNormal();
    raise();
    activateWindow();
}

void CVantorDlg::syncFromKeyboard() {
    bool replace = true;
    if (applyEnabled() && configurationLoaded_) {
        // Edits not yet applied are kept unless the user lets the keyboard's copy replace them.
        replace = services_.prompt.askYesNo(
            {"MAIN_SYNC_REPLACE_PROMPT",
             services_.texts.text(u"MAIN_SYNC_REPLACE_PROMPT").toStdString(), false});
    }
    model::ProfileSync* sync = &services_.sync;
    struct Result {
        int active = -1;
        bool loaded = false;
    };
    auto result = std::make_shared<Result>();
    result->loaded = configurationLoaded_;
    setBusy(true);
    worker_.run(
        [sync, replace, result] {
            sync->forgetActiveProfile();
            if (replace) {
                sync->syncFromKeyboard();
                result->loaded = sync->configurationLoaded();
            }
            result->active = sync->activeProfile();
        },
        [this, result] {
            setBusy(false);
            showKeyboardRead(result->active, result->loaded);
        });
}

void CVantorDlg::showKeyboardRead(int activeProfile, bool loaded) {
    configurationLoaded_ = loaded;
    applyEnabledChanged();
    if (!loaded) {
        setApplyEnabled(false);
        showNotice(services_.texts.text(u"MAIN_NOT_LOADED_PROMPT"));
    } else {
        showNotice(QString());
    }
    const bool valid = activeProfile >= 0 && activeProfile < model::kProfileCount;
    shownProfile_ = valid ? activeProfile : kShownProfileLocked;
    setCheckedProfile(valid ? activeProfile : -1);
    services_.lighting.setShownProfile(shownProfile_);
    forEachPart([](MainWindowPart& part) { part.profileSynced(); });
    refreshKeyButtons();
    emit keyboardWorkDone();
}

void CVantorDlg::deviceLost() {
    services_.keyDialog.closeIfOpen();
    forEachPart([](MainWindowPart& part) { part.deviceLost(); });
}

void CVantorDlg::closeDialogs() {
    services_.keyDialog.closeIfOpen();
    forEachPart([](MainWindowPart& part) { part.closeDialogs(); });
}

void CVantorDlg::handleTimer(int timerId) {
    switch (timerId) {
    case 1051:
        forEachPart([](MainWindowPart& part) { part.timer(1051); });
        break;
    case 1053:
        // The keyboard's locked state: nothing can be edited until a profile is chosen.
        shownProfile_ = kShownProfileLocked;
        services_.lighting.setShownProfile(kShownProfileLocked);
        services_.sync.forgetActiveProfile();
        setCheckedProfile(-1);
        keyMarkingMode_ = false;
        // The note's first caption gives way to the warning for good.
        fixedModeNoteKey_ = text_key::MAIN_FIXED_MODE_NOTE;
        fixedModeNote_->setText(services_.texts.text(fixedModeNoteKey_));
        fixedModeNote_->show();
        forEachPart([](MainWindowPart& part) { part.timer(1053); });
        refreshKeyButtons();
        update();
        break;
    case 1054:
        syncFromKeyboard();
        break;
    default:
        break;
    }
}

// ---- from the profile operations ------------------------------------------------------

void CVantorDlg::showFixedModeNotice(bool shown) {
    if (shown && fixedModeNote_->text().isEmpty()) {
        fixedModeNote_->setText(services_.texts.text(fixedModeNoteKey_));
    }
    fixedModeNote_->setVisible(shown);
    update();
}

bool CVantorDlg::applyEnabled() const {
    return services_.profileView.hasUnappliedChanges();
}

void CVantorDlg::applyEnabledChanged() {
    // Changes may come in faster than they are shown: the flag holds the latest.
    if (CPngButton* apply = button(QStringLiteral("CONTROL2_APPLY"))) {
        apply->setEnabled(applyEnabled() && configurationLoaded_);
    }
}

void CVantorDlg::setBusy(bool busy) {
    busyCount_ = std::max(0, busyCount_ + (busy ? 1 : -1));
    if (busyCount_ > 0 && !busyTimer_.isActive()) {
        busyFrame_ = 0;
        advanceBusyFrame();
        busyPicture_->show();
        busyTimer_.start();
    } else if (busyCount_ == 0 && busyTimer_.isActive()) {
        // The last frame stays a moment so that a quick Apply is still seen.
        QTimer::singleShot(kBusyHideDelayMs, this, [this] {
            if (busyCount_ == 0) {
                busyTimer_.stop();
                busyPicture_->hide();
            }
        });
    }
}

void CVantorDlg::advanceBusyFrame() {
    busyPicture_->setPixmap(
        QPixmap::fromImage(pictures_.busyFrames[static_cast<std::size_t>(busyFrame_)]));
    busyFrame_ = (busyFrame_ + 1) % kBusyFrames;
}

// ---- flip, preview, window events ------------------------------------------------

void CVantorDlg::applyFlip() {
    const bool flipped =
        services_.profileStore.text(kProfilesSection, u"Flip").value_or(QStringLiteral("0")) ==
        QLatin1String("1");
    for (const KeyButton& key : keys_) {
        const bool fKey = std::find(std::begin(kFKeyIds), std::end(kFKeyIds), key.controlId) !=
                          std::end(kFKeyIds);
        const auto* dAt = std::find(std::begin(kDKeyIds), std::end(kDKeyIds), key.controlId);
        const bool dKey = dAt != std::end(kDKeyIds);
        if (fKey || dKey) {
            const bool on = fKey ? !flipped : flipped;
            key.button->setEnabled(on);
            // F1-F4 and D1-D4 share their places, so the set not in use is also
            // hidden there; D5 and D6 have places of their own and stay in
            // sight, greyed, instead of leaving blank caps.
            const bool sharesPlace = fKey || dAt - std::begin(kDKeyIds) < std::ssize(kFKeyIds);
            key.button->setVisible(on || !sharesPlace);
        }
    }
    buttons_.at(QStringLiteral("FLIP_0"))->setSelected(flipped, true);
    for (const bool right : {false, true}) {
        const QImage& face = pictures_.arrows.face(right, flipped);
        // The face is the whole arrow picture: it is cut at (0, 0).
        buttons_.at(right ? kRightArrow : kLeftArrow)
            ->setImages(1, 1, ButtonImages{face, face, face, face, face}, true);
    }
}

void CVantorDlg::toggleFlip() {
    const bool flipped =
        services_.profileStore.text(kProfilesSection, u"Flip").value_or(QStringLiteral("0")) ==
        QLatin1String("1");
    services_.profileStore.setText(kProfilesSection, u"Flip", QString::number(flipped ? 0 : 1));
    applyFlip();
}

void CVantorDlg::setPreviewRunning(bool on) {
    previewWanted_ = on;
    updatePreviewTimer();
}

void CVantorDlg::updatePreviewTimer() {
    // No wake-ups while nothing is previewed or nobody sees it.
    const bool run = previewWanted_ && isVisible();
    if (run && !previewTimer_.isActive()) {
        previewTimer_.start(kPreviewFirstMs);
    } else if (!run) {
        previewTimer_.stop();
    }
}

void CVantorDlg::paintEvent(QPaintEvent* event) {
    CBaseDialog::paintEvent(event);
    if (!painted_) {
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
    event->ignore();
    hideToTray();
}

void CVantorDlg::showEvent(QShowEvent* event) {
    CBaseDialog::showEvent(event);
    updatePreviewTimer();
}

void CVantorDlg::hideEvent(QHideEvent* event) {
    CBaseDialog::hideEvent(event);
    updatePreviewTimer();
}

} // namespace qv71t::ui
