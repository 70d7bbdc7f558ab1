#include "ui/main/lighting_panel.h"

#include "model/lighting/mode_catalogue.h"
#include "settings/text_table.h"
#include "ui/main/picture_control.h"
#include "ui/toolkit/bitmap_slider.h"
#include "ui/toolkit/color_static.h"
#include "ui/toolkit/placement.h"
#include "ui/toolkit/skin_color_btn.h"
#include "ui/toolkit/skin_picture.h"

#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <utility>

namespace qv71t::ui {
namespace {

using model::Rgb;

constexpr char16_t kSection[] = u"BUTTONINFO";
constexpr int kBrightnessSliderId = 1178;
constexpr int kSpeedSliderId = 1179;
constexpr int kSliderPositions = model::kMaxSliderValue; // 0-24
constexpr int kSliderPage = 10;
constexpr int kPaletteColumns = 10;
constexpr int kSpeedPictureBase = 25; // speed position p shows "(25 + p).bmp"
constexpr int kCaptionPixels = 13;

QColor toQColor(Rgb c) {
    return QColor(c.red, c.green, c.blue);
}
Rgb toRgb(const QColor& c) {
    return {static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()),
            static_cast<std::uint8_t>(c.blue())};
}

QString sliderPictureName(int controlId, int position) {
    // A position of 25, should a slider ever stand there, shows "25.bmp" on both.
    const int number = controlId == kSpeedSliderId && position != kSpeedPictureBase
                           ? kSpeedPictureBase + position
                           : position;
    return QStringLiteral("%1.bmp").arg(number);
}

// The pictures of the panel, loaded once from the skin folder.
QStringList pictureNames() {
    QStringList names = {"dengup.bmp",  "dengdown.bmp",   "leftup.bmp",  "leftdown.bmp",
                         "rightup.bmp", "rightdown.bmp",  "upup.bmp",    "updown.bmp",
                         "downup.bmp",  "downdown.bmp",   "kuosan.bmp",  "kuosandown.bmp",
                         "julong.bmp",  "julongdown.bmp", "hong.bmp",    "hongok.bmp",
                         "huang.bmp",   "huangok.bmp",    "lv.bmp",      "lvok.bmp",
                         "lan.bmp",     "lanok.bmp",      "sjsup.bmp",   "sjsdown.bmp",
                         "user1up.bmp", "user1down.bmp",  "user2up.bmp", "user2down.bmp"};
    for (int i = 0; i < 50; ++i)
        names << QStringLiteral("%1.bmp").arg(i);
    return names;
}

// Direction pictures (first, second) for a mode and direction value.
std::pair<QString, QString> directionPictures(std::uint8_t mode, std::uint8_t direction) {
    const bool first = direction == model::kDirectionFirst;
    if (mode == 18)
        return first ? std::pair{QStringLiteral("kuosandown.bmp"), QStringLiteral("julong.bmp")}
                     : std::pair{QStringLiteral("kuosan.bmp"), QStringLiteral("julongdown.bmp")};
    if (mode == 12)
        return first ? std::pair{QStringLiteral("updown.bmp"), QStringLiteral("downup.bmp")}
                     : std::pair{QStringLiteral("upup.bmp"), QStringLiteral("downdown.bmp")};
    return first ? std::pair{QStringLiteral("leftdown.bmp"), QStringLiteral("rightup.bmp")}
                 : std::pair{QStringLiteral("leftup.bmp"), QStringLiteral("rightdown.bmp")};
}

// Layout entry suffix of the direction row: its own place for modes 1-3 and 12.
QString directionRowSuffix(std::uint8_t mode) {
    if (mode >= 1 && mode <= 3)
        return QStringLiteral("2");
    if (mode == 12)
        return QStringLiteral("3");
    return {};
}

const char* const kFourColourNames[4] = {"hong", "huang", "lv", "lan"};
const char* const kFourColourEntries[4] = {"CONTROL_HONGPIC", "CONTROL_HUANGPIC", "CONTROL_LVPIC",
                                           "CONTROL_LANPIC"};

template <class T> T* make(QWidget& host, const char* name) {
    auto* widget = new T(&host);
    widget->setObjectName(QString::fromLatin1(name));
    widget->hide();
    return widget;
}

ColorStatic* makeCaption(QWidget& host, const char* name) {
    auto* caption = make<ColorStatic>(host, name);
    caption->setFontHeight(kCaptionPixels);
    caption->setTextColour(QColor(0xC8, 0xCE, 0xD8));
    return caption;
}

const QString kFieldStyle = QStringLiteral(
    "QComboBox, QLineEdit { background: #0f1217; color: #e6e9ef; border: 1px solid #3a4150;"
    " border-radius: 4px; padding: 2px 8px; font-size: 13px; }"
    "QComboBox:hover, QLineEdit:hover { border-color: #ff8c1a; }"
    "QComboBox:focus, QLineEdit:focus { border-color: #ff8c1a; }"
    "QComboBox::drop-down { border: none; width: 22px; }"
    "QComboBox QAbstractItemView { background: #161a21; color: #e6e9ef;"
    " selection-background-color: #ff8c1a; selection-color: #101317; border: 1px solid #3a4150; }"
    "QLineEdit { qproperty-alignment: AlignCenter; }");

} // namespace

LightingPanel::LightingPanel(QWidget& host, model::LightingModel& lighting,
                             const settings::TextTable& texts, model::KeyColourView& keyView,
                             LightingPanelSkin skin, ProfileSwitch switchToActiveProfile)
    : QObject(&host), host_(host), lighting_(lighting), texts_(texts), keyView_(keyView),
      skin_(std::move(skin)), switchToActiveProfile_(std::move(switchToActiveProfile)) {
    for (const QString& name : pictureNames())
        pictures_.insert(name, loadPictureFile(joinSkinPath(skin_.skinDir, name)));
    createControls();
    placeControls();
    connectControls();

    // Initial pictures: full brightness and speed until the first read.
    for (CBitmapSlider* slider : {brightnessSlider_, speedSlider_}) {
        slider->setRange(0, kSliderPositions);
        slider->setPage(kSliderPage);
    }
    brightnessSlider_->setPicture(picture(QStringLiteral("24.bmp")));
    brightnessSlider_->setProperty("picture", QStringLiteral("24.bmp"));
    speedSlider_->setPicture(picture(QStringLiteral("49.bmp")));
    speedSlider_->setProperty("picture", QStringLiteral("49.bmp"));
    for (CSkinColorBtn* button : {colourA_, colourB_, paintColour_, baseColour_})
        button->setColumns(kPaletteColumns);
    lightingCheck_->setPicture(QStringLiteral("dengup.bmp"), picture(QStringLiteral("dengup.bmp")));
    lightingCheck_->show();
    lightingCaption_->show();

    previewTimer_ = new QTimer(this);
    previewTimer_->setInterval(kPreviewIntervalMs);
    connect(previewTimer_, &QTimer::timeout, this, &LightingPanel::previewTick);
    host_.window()->installEventFilter(this);
    retranslate();
    showViewOffHint();
}

LightingPanel::~LightingPanel() = default;

QImage LightingPanel::picture(const QString& name) const {
    return pictures_.value(name);
}

void LightingPanel::createControls() {
    lightingCaption_ = makeCaption(host_, "CONTROL_DengStatic");
    lightingCheck_ = make<PictureControl>(host_, "CONTROL_DengStaPic");
    modeList_ = make<QComboBox>(host_, "CONTROL_XGcombox");
    modeList_->setStyleSheet(kFieldStyle);
    modeList_->setMaxVisibleItems(20);

    brightnessCaption_ = makeCaption(host_, "CONTROL_LightStatic");
    brightnessSlider_ = make<CBitmapSlider>(host_, "CONTROL_LightSlider");
    brightnessSlider_->setControlId(kBrightnessSliderId);
    speedCaption_ = makeCaption(host_, "CONTROL_SpeedStatic");
    speedSlider_ = make<CBitmapSlider>(host_, "CONTROL_SpeedSlider");
    speedSlider_->setControlId(kSpeedSliderId);

    directionCaption_ = makeCaption(host_, "CONTROL_BLFXStatic");
    directionFirst_ = make<PictureControl>(host_, "CONTROL_BLFXLStaPic");
    directionSecond_ = make<PictureControl>(host_, "CONTROL_BLFXRStaPic");

    colourACaption_ = makeCaption(host_, "CONTROL_FYYSStatic");
    colourA_ = make<CSkinColorBtn>(host_, "CONTROL_FYYSButton");
    multicolourA_ = make<PictureControl>(host_, "CONTROL_FYSJSStaPic");
    multicolourACaption_ = makeCaption(host_, "CONTROL_FYSJSStatic");
    colourBCaption_ = makeCaption(host_, "CONTROL_HXysStatic");
    colourB_ = make<CSkinColorBtn>(host_, "CONTROL_HXysButton");
    multicolourB_ = make<PictureControl>(host_, "CONTROL_HXsjsStaPic");
    multicolourBCaption_ = makeCaption(host_, "CONTROL_HXsjsStatic");

    for (int i = 0; i < 4; ++i)
        fourColour_[i] = make<PictureControl>(host_, kFourColourEntries[i]);

    paintColourCaption_ = makeCaption(host_, "CONTROL_USERysStatic");
    paintColour_ = make<CSkinColorBtn>(host_, "CONTROL_USERysButton");
    baseColourCaption_ = makeCaption(host_, "CONTROL_USERjsStatic");
    baseColour_ = make<CSkinColorBtn>(host_, "CONTROL_USERjsButton");
    toolCaption_ = makeCaption(host_, "CONTROL_USERgjStatic");
    tools_[0] = make<PictureControl>(host_, "CONTROL_USERgjStaPic1");
    tools_[1] = make<PictureControl>(host_, "CONTROL_USERgjStaPic2");
    schemeList_ = make<QComboBox>(host_, "CONTROL_umCombo");
    schemeList_->setEditable(true);
    schemeList_->setInsertPolicy(QComboBox::NoInsert);
    schemeList_->setStyleSheet(kFieldStyle);

    rgbCaption_ = makeCaption(host_, "CONTROL_RGBStatic");
    const char* const rgbNames[3] = {"COLOR_R", "COLOR_G", "COLOR_B"};
    for (int i = 0; i < 3; ++i) {
        rgb_[i] = make<QLineEdit>(host_, rgbNames[i]);
        rgb_[i]->setStyleSheet(kFieldStyle);
    }

    lockedNote_ = makeCaption(host_, "CONTROL_Working");
    lockedNote_->setWordWrap(true);
    lockedNote_->setTextColour(QColor(0xFF, 0xB0, 0x40));
    lockedNote_->setText(QStringLiteral("工作模式"));
    writeFailedNote_ = makeCaption(host_, "lightingWriteFailedNote");
    writeFailedNote_->setWordWrap(true);
    writeFailedNote_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    writeFailedNote_->setTextColour(QColor(0xFF, 0x6A, 0x5A));
    viewOffHint_ = makeCaption(host_, "lightingViewOffHint");
    viewOffHint_->setWordWrap(true);
    viewOffHint_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    viewOffHint_->setTextColour(QColor(0x8A, 0x93, 0xA3));

    groups_.speed = {speedCaption_, speedSlider_};
    groups_.direction = {directionCaption_, directionFirst_, directionSecond_};
    groups_.colourA = {colourACaption_, colourA_, multicolourA_, multicolourACaption_};
    groups_.colourB = {colourBCaption_, colourB_, multicolourB_, multicolourBCaption_};
    groups_.fourColour = {fourColour_[0], fourColour_[1], fourColour_[2], fourColour_[3]};
    groups_.userScheme = {paintColourCaption_, paintColour_, baseColourCaption_, baseColour_,
                          toolCaption_,        tools_[0],    tools_[1],          schemeList_};
    groups_.rgb = {rgbCaption_, rgb_[0], rgb_[1], rgb_[2]};
}

void LightingPanel::placeControls() {
    const QString& ini = skin_.mainIni;
    for (QWidget* w : host_.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (w->parent() != &host_)
            continue;
        const QString name = w->objectName();
        if (name.startsWith(QLatin1String("CONTROL_")) || name.startsWith(QLatin1String("COLOR_")))
            placeControl(*w, ini, kSection, name);
    }
    // The failure note shares the place of the locked-state note, which only
    // shows while the panel is hidden.
    placeControl(*writeFailedNote_, ini, kSection, u"CONTROL_Working");
    // So does the hint of the view that is off: it says where the controls are.
    placeControl(*viewOffHint_, ini, kSection, u"CONTROL_Working");
}

void LightingPanel::connectControls() {
    connect(lightingCheck_, &QAbstractButton::clicked, this, &LightingPanel::toggleLightingView);
    connect(modeList_, &QComboBox::activated, this, &LightingPanel::onModeActivated);
    for (CBitmapSlider* slider : {brightnessSlider_, speedSlider_})
        connect(slider, &CBitmapSlider::sliderMoved, this, &LightingPanel::onSliderMoved);
    connect(directionFirst_, &QAbstractButton::clicked, this, [this] {
        writeField([this] { return lighting_.setDirection(model::kDirectionFirst); });
    });
    connect(directionSecond_, &QAbstractButton::clicked, this, [this] {
        writeField([this] { return lighting_.setDirection(model::kDirectionSecond); });
    });
    for (CSkinColorBtn* button : {colourA_, colourB_})
        connect(button, &CSkinColorBtn::colourChosen, this, &LightingPanel::onColourChosen);
    for (PictureControl* toggle : {multicolourA_, multicolourB_})
        connect(toggle, &QAbstractButton::clicked, this,
                [this] { writeField([this] { return lighting_.toggleMulticolour(); }); });
    for (int i = 0; i < 4; ++i)
        connect(fourColour_[i], &QAbstractButton::clicked, this,
                [this, i] { writeField([this, i] { return lighting_.setColourChoice(i); }); });

    connect(paintColour_, &CSkinColorBtn::colourChosen, this,
            [this](const QColor& c) { reportSchemeResult(lighting_.setPaintColour(toRgb(c))); });
    connect(baseColour_, &CSkinColorBtn::colourChosen, this,
            [this](const QColor& c) { reportSchemeResult(lighting_.setBaseColour(toRgb(c))); });
    for (int i = 0; i < 2; ++i)
        connect(tools_[i], &QAbstractButton::clicked, this,
                [this, i] { reportSchemeResult(lighting_.setTool(i)); });
    connect(schemeList_, &QComboBox::activated, this, [this](int slot) {
        const int result = lighting_.selectUserSlot(slot);
        forgetPaintedFrame(); // the key view now shows the slot's colours
        reportSchemeResult(result);
    });
    connect(schemeList_->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
        const int slot = schemeList_->currentIndex();
        if (slot < 0)
            return;
        QLineEdit* edit = schemeList_->lineEdit();
        const int cursor = edit->cursorPosition();
        schemeList_->setItemText(slot, text);
        edit->setCursorPosition(cursor);
        reportSchemeResult(lighting_.renameUserSlot(slot, text));
    });
    for (QLineEdit* field : rgb_)
        connect(field, &QLineEdit::textChanged, this, [this, field] { onRgbEdited(field); });
}

void LightingPanel::retranslate() {
    lightingCaption_->setText(texts_.lightText(u"Deng"));
    brightnessCaption_->setText(texts_.lightText(u"Light"));
    speedCaption_->setText(texts_.lightText(u"Speed"));
    directionCaption_->setText(texts_.lightText(u"FX"));
    for (ColorStatic* caption : {colourACaption_, colourBCaption_, paintColourCaption_})
        caption->setText(texts_.lightText(u"Color"));
    baseColourCaption_->setText(texts_.lightText(u"JColor"));
    multicolourACaption_->setText(texts_.lightText(u"DC"));
    multicolourBCaption_->setText(texts_.lightText(u"DC"));
    toolCaption_->setText(texts_.lightText(u"Tool"));
    rgbCaption_->setText(QStringLiteral("RGB"));
    writeFailedNote_->setText(texts_.lightText(u"WriteFailed"));
    viewOffHint_->setText(texts_.lightText(u"ViewOffHint"));
    const QString other = texts_.lightText(u"Other");
    for (CSkinColorBtn* button : {colourA_, colourB_, paintColour_, baseColour_})
        button->enableOtherButton(other);
    rebuildModeList();
}

void LightingPanel::rebuildModeList() {
    const QSignalBlocker block(modeList_);
    modeList_->clear();
    const model::ModeIndexTable& index = lighting_.modeIndex();
    for (int position = 0; position < index.size(); ++position)
        modeList_->addItem(texts_.modeText(QString::number(index.codeAt(position))));
    modeList_->setCurrentIndex(lighting_.selectedModePosition());
}

void LightingPanel::rebuildSchemeList() {
    const QSignalBlocker block(schemeList_);
    schemeList_->clear();
    if (!lighting_.supportsUserSchemes())
        return;
    for (const QString& name : lighting_.schemeNames())
        schemeList_->addItem(name);
    schemeList_->setCurrentIndex(lighting_.state().userSlot);
}

void LightingPanel::refresh(int activeProfile) {
    rebuildModeList();
    rebuildSchemeList();
    showControls();
    showWriteFailed(false);
    locked_ = activeProfile < 0 || activeProfile > 2;
    if (locked_) {
        lighting_.setShownProfile(3);
        hideAllGroups();
        lightingCheck_->hide();
        lightingCaption_->hide();
        lockedNote_->show();
    } else {
        lockedNote_->hide();
        lightingCheck_->show();
        lightingCaption_->show();
        if (lightingViewOn()) {
            lightingCheck_->setPicture(QStringLiteral("dengdown.bmp"),
                                       picture(QStringLiteral("dengdown.bmp")));
            showModeGroups();
            if (lighting_.state().mode == model::kUserSchemeMode) {
                lighting_.paintKeyView();
                forgetPaintedFrame();
            }
        } else {
            lightingCheck_->setPicture(QStringLiteral("dengup.bmp"),
                                       picture(QStringLiteral("dengup.bmp")));
            hideAllGroups();
        }
    }
    showViewOffHint();
    updatePreview();
}

void LightingPanel::setKeyboardPresent(bool present) {
    keyboardPresent_ = present;
    updatePreview();
}

void LightingPanel::toggleLightingView() {
    if (locked_ || switching_)
        return;
    if (lightingViewOn()) {
        turnLightingViewOff();
        return;
    }
    // The view edits the active profile: switch to it first; a refusal leaves
    // the view off and writes nothing.
    if (!switchToActiveProfile_) {
        finishTurningOn(true);
        return;
    }
    switching_ = true;
    switchToActiveProfile_([panel = QPointer<LightingPanel>(this)](bool switched) {
        if (panel)
            panel->finishTurningOn(switched);
    });
}

void LightingPanel::finishTurningOn(bool switched) {
    switching_ = false;
    if (!switched || locked_ || lightingViewOn())
        return;
    lighting_.setLightingView(true);
    lightingCheck_->setPicture(QStringLiteral("dengdown.bmp"),
                               picture(QStringLiteral("dengdown.bmp")));
    keyView_.clearKeyColours();
    forgetPaintedFrame();
    showModeGroups();
    if (lighting_.state().mode == model::kUserSchemeMode)
        lighting_.paintKeyView();
    showViewOffHint();
    emit lightingViewChanged(true);
    updatePreview();
}

void LightingPanel::turnLightingViewOff() {
    if (!lightingViewOn())
        return;
    lighting_.setLightingView(false);
    lightingCheck_->setPicture(QStringLiteral("dengup.bmp"), picture(QStringLiteral("dengup.bmp")));
    keyView_.clearKeyColours();
    forgetPaintedFrame();
    hideAllGroups();
    showWriteFailed(false);
    showViewOffHint();
    emit lightingViewChanged(false);
    updatePreview();
}

void LightingPanel::writeField(const std::function<int()>& change) {
    const model::LightingSnapshot before = lighting_.snapshot();
    const int result = change();
    // A command that was sent and not done (no keyboard: 0; a failure:
    // negative) leaves the keyboard as it was, so the panel shows that again.
    const bool sent = lighting_.record(before.profile) != before.record;
    const bool failed =
        result != model::LIGHTING_BAD_ARGUMENT && (result < 0 || (result == 0 && sent));
    if (failed)
        lighting_.restore(before);
    showWriteFailed(failed);
    showControls();
    if (lightingViewOn() && !locked_)
        showModeGroups();
    updatePreview();
}

void LightingPanel::reportSchemeResult(int result) {
    showWriteFailed(result < 0 && result != model::LIGHTING_BAD_ARGUMENT);
    showSchemeTools();
}

void LightingPanel::showViewOffHint() {
    viewOffHint_->setVisible(!locked_ && !lightingViewOn());
}

void LightingPanel::showWriteFailed(bool failed) {
    writeFailedNote_->setVisible(failed);
}

void LightingPanel::onModeActivated(int position) {
    writeField([this, position] {
        const int result = lighting_.selectMode(position);
        forgetPaintedFrame(); // selecting a mode clears the key view
        return result;
    });
}

void LightingPanel::onSliderMoved(int controlId, int position) {
    CBitmapSlider* slider = controlId == kSpeedSliderId ? speedSlider_ : brightnessSlider_;
    const QString name = sliderPictureName(controlId, position);
    slider->setPicture(picture(name));
    slider->setProperty("picture", name);
    writeField([this, controlId, position] {
        return controlId == kSpeedSliderId ? lighting_.setSpeed(position)
                                           : lighting_.setBrightness(position);
    });
}

void LightingPanel::onColourChosen(const QColor& colour) {
    writeField([this, colour] { return lighting_.setColour(toRgb(colour)); });
}

// The fields only take numbers 0-255; nothing typed here is sent.
void LightingPanel::onRgbEdited(QLineEdit* field) {
    if (updatingRgb_)
        return;
    QString digits;
    for (QChar c : field->text())
        if (c.isDigit() && c.unicode() < 128)
            digits.append(c);
    if (!digits.isEmpty()) {
        bool ok = false;
        const qlonglong value = digits.left(9).toLongLong(&ok);
        if (!ok || value > 255 || digits.size() > 9)
            digits = QStringLiteral("255");
        else
            digits = QString::number(value);
    }
    if (digits != field->text()) {
        updatingRgb_ = true;
        field->setText(digits);
        updatingRgb_ = false;
    }
}

void LightingPanel::showControls() {
    showSliders();
    showDirection();
    showColours();
    showFourColour();
    showSchemeTools();
    modeList_->setCurrentIndex(lighting_.selectedModePosition());
}

void LightingPanel::showSliders() {
    const model::LightingPanelState& s = lighting_.state();
    const int brightness = s.brightness;
    const int speed = s.speedSliderPosition();
    brightnessSlider_->setValue(brightness);
    speedSlider_->setValue(speed);
    const QString brightnessPicture = sliderPictureName(kBrightnessSliderId, brightness);
    const QString speedPicture = sliderPictureName(kSpeedSliderId, speed);
    brightnessSlider_->setPicture(picture(brightnessPicture));
    brightnessSlider_->setProperty("picture", brightnessPicture);
    speedSlider_->setPicture(picture(speedPicture));
    speedSlider_->setProperty("picture", speedPicture);
}

void LightingPanel::showDirection() {
    const model::LightingPanelState& s = lighting_.state();
    const auto [first, second] = directionPictures(s.mode, s.direction);
    directionFirst_->setPicture(first, picture(first));
    directionSecond_->setPicture(second, picture(second));
}

void LightingPanel::showColours() {
    const model::LightingPanelState& s = lighting_.state();
    const QColor colour = toQColor(s.colour);
    colourA_->setColour(colour);
    colourB_->setColour(colour);
    const QString toggle =
        s.multicolour ? QStringLiteral("sjsdown.bmp") : QStringLiteral("sjsup.bmp");
    multicolourA_->setPicture(toggle, picture(toggle));
    multicolourB_->setPicture(toggle, picture(toggle));
    updatingRgb_ = true;
    rgb_[0]->setText(QString::number(s.colour.red));
    rgb_[1]->setText(QString::number(s.colour.green));
    rgb_[2]->setText(QString::number(s.colour.blue));
    updatingRgb_ = false;
}

void LightingPanel::showFourColour() {
    int choice = lighting_.state().colourChoice;
    if (choice > 3)
        choice = 0; // an unknown value shows red
    for (int i = 0; i < 4; ++i) {
        const QString name = QString::fromLatin1(kFourColourNames[i]) +
                             (i == choice ? QStringLiteral("ok.bmp") : QStringLiteral(".bmp"));
        fourColour_[i]->setPicture(name, picture(name));
    }
}

void LightingPanel::showSchemeTools() {
    const model::LightingPanelState& s = lighting_.state();
    paintColour_->setColour(toQColor(s.paintColour));
    baseColour_->setColour(toQColor(s.baseColour));
    const QString first =
        s.tool == 0 ? QStringLiteral("user1down.bmp") : QStringLiteral("user1up.bmp");
    const QString second =
        s.tool == 1 ? QStringLiteral("user2down.bmp") : QStringLiteral("user2up.bmp");
    tools_[0]->setPicture(first, picture(first));
    tools_[1]->setPicture(second, picture(second));
    if (schemeList_->count() > 0 && schemeList_->currentIndex() != s.userSlot) {
        const QSignalBlocker block(schemeList_);
        schemeList_->setCurrentIndex(s.userSlot);
    }
}

void LightingPanel::showModeGroups() {
    const model::LightingPanelState& s = lighting_.state();
    const unsigned groups = model::modeInfo(s.mode).groups;
    auto show = [](const std::vector<QWidget*>& widgets, bool on) {
        for (QWidget* w : widgets)
            w->setVisible(on);
    };
    modeList_->show();
    const bool brightness = (groups & model::GROUP_BRIGHTNESS) != 0;
    brightnessCaption_->setVisible(brightness);
    brightnessSlider_->setVisible(brightness);
    show(groups_.speed, (groups & model::GROUP_SPEED) != 0);
    show(groups_.direction, (groups & model::GROUP_DIRECTION) != 0);
    show(groups_.colourA, (groups & model::GROUP_COLOUR_A) != 0);
    show(groups_.colourB, (groups & model::GROUP_COLOUR_B) != 0);
    show(groups_.fourColour, (groups & model::GROUP_FOUR_COLOUR) != 0);
    show(groups_.userScheme, (groups & model::GROUP_USER_SCHEME) != 0);
    show(groups_.rgb, (groups & (model::GROUP_COLOUR_A | model::GROUP_COLOUR_B)) != 0);

    const QString suffix = directionRowSuffix(s.mode);
    moveControl(*directionCaption_, skin_.mainIni, kSection,
                QStringLiteral("CONTROL_BLFXStatic") + suffix);
    moveControl(*directionFirst_, skin_.mainIni, kSection,
                QStringLiteral("CONTROL_BLFXLStaPic") + suffix);
    moveControl(*directionSecond_, skin_.mainIni, kSection,
                QStringLiteral("CONTROL_BLFXRStaPic") + suffix);
    showDirection();
}

void LightingPanel::hideAllGroups() {
    for (QWidget* w : {static_cast<QWidget*>(modeList_), static_cast<QWidget*>(brightnessCaption_),
                       static_cast<QWidget*>(brightnessSlider_)})
        w->hide();
    for (const auto* group :
         {&groups_.speed, &groups_.direction, &groups_.colourA, &groups_.colourB,
          &groups_.fourColour, &groups_.userScheme, &groups_.rgb})
        for (QWidget* w : *group)
            w->hide();
}

bool LightingPanel::previewRunning() const {
    return previewTimer_->isActive();
}

void LightingPanel::updatePreview() {
    const model::LightingPanelState& s = lighting_.state();
    const model::PreviewSettings settings{s.mode,      s.multicolour, s.colour,
                                          s.direction, s.brightness,  s.speed};
    if (!(settings == preview_.settings()))
        preview_.setSettings(settings);

    const QWidget* window = host_.window();
    const bool shown = window->isVisible() && !window->isMinimized() && lightingViewOn() &&
                       !locked_ && keyboardPresent_;
    if (!shown) {
        previewTimer_->stop();
        return;
    }
    paintFrame(preview_.frame());
    if (preview_.moving()) {
        if (!previewTimer_->isActive())
            previewTimer_->start();
    } else {
        previewTimer_->stop();
    }
}

void LightingPanel::previewTick() {
    // A tick that comes while the last one still paints is dropped.
    if (stepping_)
        return;
    stepping_ = true;
    if (preview_.tick())
        paintFrame(preview_.frame());
    stepping_ = false;
}

void LightingPanel::paintFrame(const model::PreviewFrame& frame) {
    using Kind = model::PreviewFrame::Kind;
    if (frame.kind == Kind::KeyColours)
        return; // the key view shows the per-key colours
    if (frame.kind == Kind::Clear) {
        if (!keyViewClear_)
            keyView_.clearKeyColours();
        forgetPaintedFrame();
        return;
    }
    for (int key = 0; key < model::kPreviewKeyCount; ++key) {
        const auto k = static_cast<std::size_t>(key);
        const bool lit = frame.lit[k];
        if (lit == painted_.lit[k] && (!lit || frame.colours[k] == painted_.colours[k]))
            continue;
        const int control = model::previewKeyControl(key);
        if (lit)
            keyView_.showKeyColour(control, frame.colours[k]);
        else
            keyView_.clearKeyColour(control);
    }
    painted_ = frame;
    keyViewClear_ = false;
}

void LightingPanel::forgetPaintedFrame() {
    painted_ = {};
    keyViewClear_ = true;
}

bool LightingPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == host_.window()) {
        const QEvent::Type type = event->type();
        if (type == QEvent::Show || type == QEvent::Hide || type == QEvent::WindowStateChange)
            updatePreview();
    }
    return QObject::eventFilter(watched, event);
}

} // namespace qv71t::ui
