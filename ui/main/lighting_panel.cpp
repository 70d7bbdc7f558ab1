/*
 * Connects the lighting controls to the lighting model, so that the model's state is the one
 * source of what the panel shows. A click, drag or typed colour becomes a small change function
 * that writeField hands to the lighting queue; afterwards the controls, the visible groups and the
 * preview are set again from lighting_.state(). refresh does the same after a read and also
 * decides the locked state, which hides the panel. Visibility follows two conditions, view on and
 * not locked, and then the group bits of the selected mode. The constructor depends on its order:
 * pictures, controls, placement, connections, preview painter, then texts.
 */
#include "ui/main/lighting_panel.h"

#include "model/lighting/mode_catalogue.h"
#include "settings/text_table.h"
#include "ui/main/field_combo_box.h"
#include "ui/main/lighting_panel_widgets.h"
#include "ui/main/lighting_queue.h"
#include "ui/main/mode_list_keys.h"
#include "ui/main/picture_control.h"
#include "ui/toolkit/bitmap_slider.h"
#include "ui/toolkit/color_static.h"
#include "ui/toolkit/placement.h"
#include "ui/toolkit/skin_color_btn.h"
#include "ui/toolkit/skin_picture.h"
#include "ui/toolkit/skin_picture_scale.h"

#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>
#include <initializer_list>
#include <utility>

namespace qv71t::ui {
namespace {

using namespace lighting_widgets;

constexpr char16_t kSection[] = u"BUTTONINFO";
// The two ids are how onSliderMoved tells the sliders apart, as both report to that one slot.
constexpr int kBrightnessSliderId = 1178;
constexpr int kSpeedSliderId = 1179;
constexpr int kSliderPositions = model::kMaxSliderValue; // 0-24
constexpr int kSliderPage = 10;
constexpr int kSpeedPictureBase = 25; // speed position p shows "(25 + p).bmp"

// Picks the picture for a slider position: brightness uses the position itself and speed adds 25.
// Position 10 gives "10.bmp" for brightness and "35.bmp" for speed, and position 24 gives "24.bmp"
// and "49.bmp".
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
    // 0-24 are the brightness pictures and 25-49 the speed ones. More slider positions would need
    // a higher bound here and a new speed base, or the two ranges would overlap.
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

// Both tables are indexed by the colour choice 0-3 and must keep the same order, since the click
// handler sends the index of the control as the choice. The names are stems: showFourColour adds
// ".bmp" or "ok.bmp".
const char* const kFourColourNames[4] = {"hong", "huang", "lv", "lan"};
const char* const kFourColourEntries[4] = {"CONTROL_HONGPIC", "CONTROL_HUANGPIC", "CONTROL_LVPIC",
                                           "CONTROL_LANPIC"};

} // namespace

LightingPanel::LightingPanel(QWidget& host, model::LightingModel& lighting, LightingQueue& queue,
                             const settings::TextTable& texts, model::KeyColourView& keyView,
                             LightingPanelSkin skin, ProfileSwitch switchToActiveProfile)
    : QObject(&host), host_(host), lighting_(lighting), queue_(queue), texts_(texts),
      keyView_(keyView), skin_(std::move(skin)),
      switchToActiveProfile_(std::move(switchToActiveProfile)) {
    // Sharp on a scaled screen: each picture's "@2x" one where the skin has it.
    const qreal ratio = host_.devicePixelRatioF();
    // Filled before createControls, which hands pictures_ to the scheme tools. The pixel ratio is
    // read once here, so the table keeps the pictures chosen for the screen the host had at
    // construction.
    for (const QString& name : pictureNames())
        pictures_.insert(name, loadPictureForRatio(joinSkinPath(skin_.skinDir, name), ratio));
    createControls();
    placeControls();
    connectControls();

    // Initial pictures: full brightness and speed until the first read.
    for (CBitmapSlider* slider : {brightnessSlider_, speedSlider_}) {
        slider->setRange(0, kSliderPositions);
        slider->setPage(kSliderPage);
    }
    // Just the pictures are set here, not the slider values; showSliders sets both together.
    // Position 24 is "24.bmp" for brightness and 25 + 24 = "49.bmp" for speed. The "picture"
    // property records the name, because setPicture receives the image alone.
    brightnessSlider_->setPicture(picture(QStringLiteral("24.bmp")));
    brightnessSlider_->setProperty("picture", QStringLiteral("24.bmp"));
    speedSlider_->setPicture(picture(QStringLiteral("49.bmp")));
    speedSlider_->setProperty("picture", QStringLiteral("49.bmp"));
    for (CSkinColorBtn* button : {colourA_, colourB_})
        button->setColumns(kPaletteColumns);
    lightingCheck_->setPicture(QStringLiteral("dengup.bmp"), picture(QStringLiteral("dengup.bmp")));
    lightingCheck_->show();
    lightingCaption_->show();

    // The painter gets a function to ask, not a copied flag, so its answer follows the view, the
    // lock and the keyboard as they are at that moment. host_.window() is taken once, so the host
    // must already stand in its final window when the panel is made.
    preview_ = new LightingPreviewPainter(
        *host_.window(), keyView_, [this] { return previewWanted(); }, this);
    connect(&queue_, &LightingQueue::writeFailed, this, &LightingPanel::onWriteFailed);
    // Needs all controls to exist, as it sets their texts and also fills the effect list.
    retranslate();
    showViewOffHint();
}

// Deletes no controls itself: they were created as children of the host, which owns them.
LightingPanel::~LightingPanel() = default;

// A name that is not in the table gives a null image, not an error, so each new picture name must
// also be added to pictureNames.
QImage LightingPanel::picture(const QString& name) const {
    return pictures_.value(name);
}

// Creates the controls hidden and collects them into groups_, the sets that showModeGroups and
// hideAllGroups switch together. The object name given here is also the layout entry that
// placeControls looks up, so renaming a control moves it to another entry.
void LightingPanel::createControls() {
    lightingCaption_ = makeCaption(host_, "CONTROL_DengStatic");
    lightingCheck_ = make<PictureControl>(host_, "CONTROL_DengStaPic");
    modeList_ = make<FieldComboBox>(host_, "CONTROL_XGcombox");
    modeList_->setStyleSheet(fieldStyle());
    modeList_->setMaxVisibleItems(20);
    new ModeListKeys(*modeList_); // arrows move a highlight, they choose no effect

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

    // Gets the panel's own queue and picture table, so scheme changes go through the same queue as
    // the other fields.
    schemeTools_ = new LightingSchemeTools(host_, lighting_, queue_, texts_, pictures_);

    rgbCaption_ = makeCaption(host_, "CONTROL_RGBStatic");
    const char* const rgbNames[3] = {"COLOR_R", "COLOR_G", "COLOR_B"};
    for (int i = 0; i < 3; ++i) {
        rgb_[i] = make<QLineEdit>(host_, rgbNames[i]);
        rgb_[i]->setStyleSheet(fieldStyle());
    }

    // The two notes have names without the "CONTROL_" prefix, so the loop in placeControls passes
    // over them and they are placed by hand.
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
    groups_.rgb = {rgbCaption_, rgb_[0], rgb_[1], rgb_[2]};
}

// Finds the controls by the prefix of their object names, among the direct children of the host.
// It therefore has to run after createControls, and a direct child of the host that bears such a
// name is placed too, whoever made it.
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

// Click handlers go through writeField, so each change is followed by the same redisplay. The
// lambdas may use preview_, which does not exist yet at this point, because they run on later
// signals.
void LightingPanel::connectControls() {
    connect(lightingCheck_, &QAbstractButton::clicked, this, &LightingPanel::toggleLightingView);
    lightingCheck_->setSwitchState(false);
    // The switch state follows the signal, not the click, so it stays off while a profile switch
    // is pending or when it is refused.
    connect(this, &LightingPanel::lightingViewChanged, lightingCheck_,
            &PictureControl::setSwitchState);
    // activated is emitted when the user picks an entry and not on setCurrentIndex, so
    // showControls can set the index without causing another write.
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
    // i is captured by value, giving each of the four controls its own choice number.
    for (int i = 0; i < 4; ++i)
        connect(fourColour_[i], &QAbstractButton::clicked, this,
                [this, i] { writeField([this, i] { return lighting_.setColourChoice(i); }); });

    connect(schemeTools_, &LightingSchemeTools::changed, this, [this](int result) {
        // A bad argument is not a failed write, so it clears the note just as a success does;
        // other negative results show it.
        showWriteFailed(result < 0 && result != model::LIGHTING_BAD_ARGUMENT);
    });
    // The key view now shows the chosen scheme's colours.
    connect(schemeTools_, &LightingSchemeTools::schemeChosen, this,
            [this] { preview_->forgetPaintedFrame(); });
    for (QLineEdit* field : rgb_) {
        connect(field, &QLineEdit::textChanged, this, [this, field] { onRgbEdited(field); });
        // Enter, or leaving the field, takes the three numbers as the colour.
        connect(field, &QLineEdit::editingFinished, this, &LightingPanel::onRgbEntered);
    }
}

// Can be called again at any time for another language. Rebuilding the effect list keeps the
// selection, which is read back from the model.
void LightingPanel::retranslate() {
    lightingCaption_->setText(texts_.lightText(u"Deng"));
    brightnessCaption_->setText(texts_.lightText(u"Light"));
    speedCaption_->setText(texts_.lightText(u"Speed"));
    directionCaption_->setText(texts_.lightText(u"FX"));
    for (ColorStatic* caption : {colourACaption_, colourBCaption_})
        caption->setText(texts_.lightText(u"Color"));
    multicolourACaption_->setText(texts_.lightText(u"DC"));
    multicolourBCaption_->setText(texts_.lightText(u"DC"));
    rgbCaption_->setText(QStringLiteral("RGB"));
    writeFailedNote_->setText(texts_.lightText(u"WriteFailed"));
    viewOffHint_->setText(texts_.lightText(u"ViewOffHint"));
    const QString other = texts_.lightText(u"Other");
    for (CSkinColorBtn* button : {colourA_, colourB_})
        button->enableOtherButton(other);
    schemeTools_->retranslate();
    rebuildModeList();
}

// Rows are added in the order of the mode index table, so a row number is the position that
// selectMode expects. Sorting or filtering the list here would make a click select a different
// mode.
void LightingPanel::rebuildModeList() {
    // Clearing and refilling changes the current index several times; the blocker keeps listeners
    // of the list from seeing those passing values.
    const QSignalBlocker block(modeList_);
    modeList_->clear();
    const model::ModeIndexTable& index = lighting_.modeIndex();
    for (int position = 0; position < index.size(); ++position)
        modeList_->addItem(texts_.modeText(QString::number(index.codeAt(position))));
    modeList_->setCurrentIndex(lighting_.selectedModePosition());
}

// Sets values first, then works out locked_, and then visibility, which depends on it. Profiles 0,
// 1 and 2 are editable; -1 or 3 locks the panel. A locked refresh does not turn the view off
// itself: lightingViewOn() is asked again at the next refresh.
void LightingPanel::refresh(int activeProfile) {
    rebuildModeList();
    schemeTools_->rebuildList();
    showControls();
    showWriteFailed(false);
    locked_ = activeProfile < 0 || activeProfile > 2;
    if (locked_) {
        lighting_.setShownProfile(3);
        hideAllGroups();
        lightingCheck_->hide();
        lightingCaption_->hide();
    } else {
        lightingCheck_->show();
        lightingCaption_->show();
        if (lightingViewOn()) {
            lightingCheck_->setPicture(QStringLiteral("dengdown.bmp"),
                                       picture(QStringLiteral("dengdown.bmp")));
            showModeGroups();
            // In this mode the key view shows the scheme's own colours, so they are painted again
            // from the model and the painter must not rely on its last frame.
            if (lighting_.state().mode == model::kUserSchemeMode) {
                lighting_.paintKeyView();
                preview_->forgetPaintedFrame();
            }
        } else {
            lightingCheck_->setPicture(QStringLiteral("dengup.bmp"),
                                       picture(QStringLiteral("dengup.bmp")));
            hideAllGroups();
        }
    }
    // Both calls read locked_ and the view flag, so they come after the branches above.
    showViewOffHint();
    updatePreview();
    emit lockedStateShown(locked_);
}

void LightingPanel::setKeyboardPresent(bool present) {
    keyboardPresent_ = present;
    updatePreview();
}

// Ignores clicks while locked and while an earlier profile switch is unanswered, so a double click
// cannot start two switches.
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
    // Set before the call because the switch may answer at once, from inside it. finishTurningOn
    // is the one place that clears the flag, so the switch has to call back on a refusal as well;
    // until then clicks have no effect.
    switching_ = true;
    // The answer may come after the panel is gone; the QPointer is null then and the answer is
    // dropped.
    switchToActiveProfile_([panel = QPointer<LightingPanel>(this)](bool switched) {
        if (panel)
            panel->finishTurningOn(switched);
    });
}

// The conditions are checked again because a refresh may have locked the panel, or the view may
// have come on, while the switch was under way.
void LightingPanel::finishTurningOn(bool switched) {
    switching_ = false;
    if (!switched || locked_ || lightingViewOn())
        return;
    lighting_.setLightingView(true);
    lightingCheck_->setPicture(QStringLiteral("dengdown.bmp"),
                               picture(QStringLiteral("dengdown.bmp")));
    // The key view is cleared before a scheme is painted below; the other way round, the clearing
    // would wipe the scheme.
    keyView_.clearKeyColours();
    preview_->forgetPaintedFrame();
    showModeGroups();
    if (lighting_.state().mode == model::kUserSchemeMode)
        lighting_.paintKeyView();
    showViewOffHint();
    emit lightingViewChanged(true);
    updatePreview();
}

// Does not look at locked_ or switching_, unlike the click handler, so other code can turn the
// view off in the locked state too. When the view is already off it does nothing and emits no
// signal.
void LightingPanel::turnLightingViewOff() {
    if (!lightingViewOn())
        return;
    lighting_.setLightingView(false);
    lightingCheck_->setPicture(QStringLiteral("dengup.bmp"), picture(QStringLiteral("dengup.bmp")));
    keyView_.clearKeyColours();
    preview_->forgetPaintedFrame();
    hideAllGroups();
    // The failure note and the hint share one place, so the note is hidden before the hint appears
    // there.
    showWriteFailed(false);
    showViewOffHint();
    emit lightingViewChanged(false);
    updatePreview();
}

// The common path of the field changes. After the change the controls are set from the model, not
// from the value clicked, so they show what the model holds. Groups are shown only with the view
// on and the panel unlocked; without that check a change would bring hidden controls back.
void LightingPanel::writeField(const std::function<int()>& change, bool held) {
    if (held)
        queue_.changeHeld(change);
    else
        queue_.change(change);
    showWriteFailed(false);
    showControls();
    if (lightingViewOn() && !locked_)
        showModeGroups();
    updatePreview();
}

// Same redisplay as writeField, but with the note shown and no change made.
void LightingPanel::onWriteFailed() {
    showWriteFailed(true);
    showControls();
    if (lightingViewOn() && !locked_)
        showModeGroups();
    updatePreview();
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
        preview_->forgetPaintedFrame(); // selecting a mode clears the key view
        return result;
    });
}

// Sets the new picture first and then sends the position; an id other than the speed slider's is
// treated as brightness.
void LightingPanel::onSliderMoved(int controlId, int position) {
    CBitmapSlider* slider = controlId == kSpeedSliderId ? speedSlider_ : brightnessSlider_;
    const QString name = sliderPictureName(controlId, position);
    slider->setPicture(picture(name));
    slider->setProperty("picture", name);
    // A drag writes its first step at once and its latest when it ends (the
    // release's move): at most two writes, however long it lasts.
    const bool held = slider->dragging() && dragStepSent_;
    // Updated after held is worked out, since held needs the value from the previous move. In a
    // drag over 5, 8 and 12, 5 is written at once and the flag set, 8 is held, and the release at
    // 12 finds dragging() false, so it is written and the flag cleared for the next drag.
    dragStepSent_ = slider->dragging();
    writeField(
        [this, controlId, position] {
            return controlId == kSpeedSliderId ? lighting_.setSpeed(position)
                                               : lighting_.setBrightness(position);
        },
        held);
}

void LightingPanel::onColourChosen(const QColor& colour) {
    writeField([this, colour] { return lighting_.setColour(toRgb(colour)); });
}

// The fields only take numbers 0-255; the colour is sent on Enter (onRgbEntered).
void LightingPanel::onRgbEdited(QLineEdit* field) {
    if (updatingRgb_)
        return;
    QString digits;
    for (QChar c : field->text())
        if (c.isDigit() && c.unicode() < 128)
            digits.append(c);
    if (!digits.isEmpty()) {
        bool ok = false;
        // Nine digits fit easily into the integer, so the conversion cannot overflow; longer input
        // becomes 255 whatever its digits.
        const qlonglong value = digits.left(9).toLongLong(&ok);
        if (!ok || value > 255 || digits.size() > 9)
            digits = QStringLiteral("255");
        else
            digits = QString::number(value);
    }
    if (digits != field->text()) {
        // setText emits textChanged, which leads straight back here; the flag stops that second
        // round.
        updatingRgb_ = true;
        field->setText(digits);
        updatingRgb_ = false;
    }
}

// Takes the three fields together: if one is empty or out of range, nothing is sent and all three
// return to the model's colour.
void LightingPanel::onRgbEntered() {
    if (updatingRgb_)
        return;
    int parts[3] = {};
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        parts[i] = rgb_[i]->text().toInt(&ok);
        if (!ok || parts[i] < 0 || parts[i] > 255) {
            showColours(); // an empty field shows the colour in force again
            return;
        }
    }
    const QColor colour(parts[0], parts[1], parts[2]);
    // editingFinished also comes when a field merely loses the focus, so tabbing through unchanged
    // numbers must not cause a write.
    if (colour == toQColor(lighting_.state().colour))
        return;
    onColourChosen(colour);
}

// Sets the panel's controls from the state and leaves the visibility of the mode groups to
// showModeGroups. The RGB fields are filled again as well, so numbers typed but not yet entered
// are replaced.
void LightingPanel::showControls() {
    showSliders();
    showDirection();
    showColours();
    showFourColour();
    schemeTools_->show();
    modeList_->setCurrentIndex(lighting_.selectedModePosition());
}

void LightingPanel::showSliders() {
    const model::LightingPanelState& s = lighting_.state();
    const int brightness = s.brightness;
    // The state converts the speed to a slider position here; updatePreview passes s.speed itself.
    // The two should not be interchanged.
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
    // Multicolour draws its own colours: the one colour does nothing then.
    for (QWidget* control :
         std::initializer_list<QWidget*>{colourA_, colourB_, rgb_[0], rgb_[1], rgb_[2]})
        control->setEnabled(!s.multicolour);
    // Keeps onRgbEdited and onRgbEntered from treating these texts as typed by the user.
    updatingRgb_ = true;
    rgb_[0]->setText(QString::number(s.colour.red));
    rgb_[1]->setText(QString::number(s.colour.green));
    rgb_[2]->setText(QString::number(s.colour.blue));
    updatingRgb_ = false;
}

// With choice 2 the third control shows "lvok.bmp" and the others "hong.bmp", "huang.bmp" and
// "lan.bmp".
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

// Each group is shown or hidden by its bit in the mode's entry, so groups left from the previous
// mode disappear in the same pass. Callers check first that the view is on and the panel unlocked.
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
    show(schemeTools_->widgets(), (groups & model::GROUP_USER_SCHEME) != 0);
    // The RGB fields edit the same single colour as both colour buttons, so either colour group
    // brings them up.
    show(groups_.rgb, (groups & (model::GROUP_COLOUR_A | model::GROUP_COLOUR_B)) != 0);

    const QString suffix = directionRowSuffix(s.mode);
    // Moved on each call, because the row may still stand where the previous mode had it: going
    // from mode 12 to mode 5 returns it to the plain entry.
    moveControl(*directionCaption_, skin_.mainIni, kSection,
                QStringLiteral("CONTROL_BLFXStatic") + suffix);
    moveControl(*directionFirst_, skin_.mainIni, kSection,
                QStringLiteral("CONTROL_BLFXLStaPic") + suffix);
    moveControl(*directionSecond_, skin_.mainIni, kSection,
                QStringLiteral("CONTROL_BLFXRStaPic") + suffix);
    // Needed for finishTurningOn, which comes here without calling showControls.
    showDirection();
}

// Leaves the lighting check box and its caption alone, as they must stay visible while the view is
// merely off; refresh hides them itself when locked.
void LightingPanel::hideAllGroups() {
    for (QWidget* w : {static_cast<QWidget*>(modeList_), static_cast<QWidget*>(brightnessCaption_),
                       static_cast<QWidget*>(brightnessSlider_)})
        w->hide();
    using Group = const std::vector<QWidget*>*;
    for (Group group : {Group{&groups_.speed}, Group{&groups_.direction}, Group{&groups_.colourA},
                        Group{&groups_.colourB}, Group{&groups_.fourColour}, Group{&groups_.rgb},
                        &schemeTools_->widgets()})
        for (QWidget* w : *group)
            w->hide();
}

// Leaves out whether the window is visible and whether the effect moves; these three conditions
// are the panel's own.
bool LightingPanel::previewWanted() const {
    return lightingViewOn() && !locked_ && keyboardPresent_;
}

void LightingPanel::updatePreview() {
    const model::LightingPanelState& s = lighting_.state();
    // The values are matched by position, so their order must follow the fields of the settings
    // type that update takes.
    preview_->update(
        {s.mode, s.multicolour, s.colour, s.direction, s.brightness, s.speed, s.colourChoice});
}

} // namespace qv71t::ui
