/*
 * Builds the buttons of the keyboard picture and keeps their looks in step with the skin, the
 * keyboard's shape, the language and the working configuration. A control id leads through find()
 * to a key record, whose slot indexes the shown profile's assignments; a negative slot means that
 * the key has no assignment there. buildKeys() fills the tables that the other methods look things
 * up in, so it comes first. Key names and cap legends are cached per language, and setLegends()
 * drops both caches before it lays out and refreshes the keys again.
 */
#include "ui/main/key_view.h"

#include "keylegends/keycap_names.h"
#include "model/key_table.h"
#include "model/lighting/key_positions.h"
#include "settings/ini_file.h"
#include "settings/layout_entry.h"
#include "ui/main/key_assignment_display.h"
#include "ui/toolkit/placement.h"

#include <QPainter>
#include <algorithm>
#include <iterator>

namespace qv71t::ui {
namespace {

const QString kButtonInfo = QStringLiteral("BUTTONINFO");
const QString kProfilesSection = QStringLiteral("PROFILES");
const QString kLeftArrow = QStringLiteral("LEFT_ARROW");
const QString kRightArrow = QStringLiteral("RIGHT_ARROW");

// The D- and F-keys share their places on the picture; "Flip" picks the set.
constexpr int kFKeyIds[] = {1010, 1011, 1012, 1013};
// The order matters: applyFlip() takes as many leading entries as there are F-keys (D1 to D4) to
// be the ones that share a place with an F-key.
constexpr int kDKeyIds[] = {1016, 1017, 1018, 1019, 1020, 1021};

// The keys the ISO shape moves: left Shift, the extra key, the key above or
// left of Enter, Enter.
constexpr int kIsoSlots[] = {0x02A, 0x056, 0x02B, 0x01C};
constexpr int kExtraIsoSlot = 0x056;
constexpr int kEnterSlot = 0x01C;

// The length is passed along because a string_view need not end in a null character.
QString fromView(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The legend colours of the skin's key states.
QColor legendColour(CPngButton::Face face, bool enabled) {
    // Tested before the face, so a disabled button gets the dim legend whatever picture it shows.
    if (!enabled)
        return QColor(92, 98, 110);
    switch (face) {
    case CPngButton::Face::Over:
        return QColor(255, 255, 255);
    case CPngButton::Face::Down:
        return QColor(255, 155, 4);
    case CPngButton::Face::Selected:
        return QColor(160, 196, 255);
    case CPngButton::Face::Disabled:
        return QColor(92, 98, 110);
    case CPngButton::Face::Override1:
        return QColor(110, 117, 130);
    case CPngButton::Face::Override2:
        return QColor(8, 28, 24);
    case CPngButton::Face::None:
    case CPngButton::Face::Normal:
        break;
    }
    return QColor(214, 218, 226);
}

} // namespace

// The view covers the whole window, so positions inside the view equal positions in the window as
// long as neither is resized. The font is read before the first paint, which fits the legends with
// it.
KeyView::KeyView(KeyViewServices services, QWidget& window)
    : QWidget(&window), services_(std::move(services)) {
    setObjectName(QStringLiteral("keyView"));
    setGeometry(window.rect());
    keyFont_ =
        settings::readProfileString(services_.skinIni, u"SCREEN", u"KeyFont", kDefaultKeyFont);
    buildKeys();
    nameCaps();
}

// The view owns the button as its QObject parent; buttons_ holds a plain pointer for lookups by
// layout name.
CPngButton* KeyView::addButton(const QString& layoutKey, const ButtonImages& images) {
    auto* button = new CPngButton(this);
    button->setObjectName(layoutKey);
    placeButton(*button, services_.skinIni, kButtonInfo, layoutKey, images);
    buttons_[layoutKey] = button;
    return button;
}

// Fills keys_, buttons_ and ansiPlaces_. The order inside counts: captions are set before the loop
// that asks for them, and the flip and arrow buttons exist before applyFlip() fetches them with
// at(), which throws on a missing name.
void KeyView::buildKeys() {
    const ButtonTextStyle style = skinButtonTextStyle();
    const MainSkinPictures& pictures = services_.pictures;
    // The 105 keys, Fn and G1-G9 from the one key position table.
    for (const model::KeyPosition& key : model::keyPositionTable()) {
        CPngButton* button =
            addButton(QString::fromStdString(model::keyLayoutName(key.slot)), pictures.keys);
        keys_.push_back({button, key.controlId, key.slot});
    }
    for (const model::ExtraKey& key : model::extraKeyTable()) {
        CPngButton* button = addButton(
            QString::fromUtf8(key.layoutName.data(), static_cast<qsizetype>(key.layoutName.size())),
            pictures.keys);
        keys_.push_back({button, key.controlId, key.slot});
    }
    for (std::size_t i = 0; i < std::size(kFKeyIds); ++i) {
        CPngButton* button = addButton(QStringLiteral("FUNC_F%1").arg(i + 1), pictures.keys);
        // The caption also tells the loop below not to paint a legend on this button, and gives
        // keyName() the key's name.
        button->setText(QStringLiteral("F%1").arg(i + 1));
        button->setTextStyle(style);
        // Slot -1: the key has no entry in the working configuration, so refreshes, resets and
        // marks pass over it.
        keys_.push_back({button, kFKeyIds[i], -1});
    }
    for (std::size_t i = 0; i < std::size(kDKeyIds); ++i) {
        CPngButton* button = addButton(QStringLiteral("FUNC_D%1").arg(i + 1), pictures.keys);
        button->setText(QStringLiteral("D%1").arg(i + 1));
        button->setTextStyle(style);
        keys_.push_back({button, kDKeyIds[i], -1});
    }
    for (const Key& key : keys_) {
        // The lambdas take a copy of the id, not the loop's reference, which is gone by the time a
        // click or a paint comes.
        const int controlId = key.controlId;
        connect(key.button, &QAbstractButton::clicked, this,
                [this, controlId] { emit keyClicked(controlId); });
        // Remembers the ANSI place before applyShape() can move the button; it is the way back
        // when the shape changes from ISO to ANSI.
        if (movesWithShape(key))
            ansiPlaces_[controlId] = key.button->geometry();
        if (key.button->text().isEmpty()) { // not the F- and D-keys, which carry captions
            key.button->setDrawCallback(
                [this, controlId](CPngButton& button, QPainter& painter, bool) {
                    paintLegend(button, painter, controlId);
                });
        }
    }
    // The flip buttons choose which of the F- and D-keys show; FLIP_0 shows the choice.
    for (const char* flip : {"FLIP_0", "FLIP_1", "FLIP_2"}) {
        addButton(QString::fromLatin1(flip), pictures.buttons)->setTextStyle(style);
    }
    for (const char* flip : {"FLIP_1", "FLIP_2"}) {
        connect(buttons_.at(QString::fromLatin1(flip)), &QAbstractButton::clicked, this,
                &KeyView::toggleFlip);
    }
    // Pictures only, beside the flip buttons; they follow "Flip" (applyFlip).
    for (const QString& arrow : {kLeftArrow, kRightArrow}) {
        CPngButton* button = addButton(arrow, {});
        button->setAttribute(Qt::WA_TransparentForMouseEvents);
        button->setFocusPolicy(Qt::NoFocus);
    }
    // Both walk the finished tables, so they stay at the end.
    applyFlip();
    applyShape();
}

bool KeyView::movesWithShape(const Key& key) const {
    return std::find(std::begin(kIsoSlots), std::end(kIsoSlots), key.slot) != std::end(kIsoSlots);
}

// A skin without an ISO picture area keeps the ANSI look even for an ISO keyboard. Every choice
// between the two picture sets goes through this test, so that places, pictures and marks agree.
bool KeyView::showsIsoPictures(const Key& key) const {
    return shape_ == keylegends::KeyboardShape::Iso && movesWithShape(key) &&
           !services_.pictures.iso.area.isEmpty();
}

// Can run any number of times and in either direction: the ANSI branch puts back the place,
// pictures, mask and visibility that the ISO branch may have changed.
void KeyView::applyShape() {
    const IsoKeyPictures& iso = services_.pictures.iso;
    for (const Key& key : keys_) {
        if (!movesWithShape(key))
            continue;
        CPngButton& button = *key.button;
        if (!showsIsoPictures(key)) {
            // ANSI: the window's pictures at the keys' own places; no extra key.
            button.setGeometry(ansiPlaces_.at(key.controlId));
            button.setImages(button.x(), button.y(), services_.pictures.keys, true);
            button.clearMask();
            button.setVisible(key.slot != kExtraIsoSlot);
            continue;
        }
        const settings::LayoutEntry place = settings::readLayoutEntry(
            services_.skinIni, kIsoSection, QString::fromStdString(model::keyLayoutName(key.slot)));
        button.setGeometry(place.x, place.y, place.w, place.h);
        // The ISO pictures cover just their area of the window, so the cut is counted from that
        // area's corner: a key at x 700 with the area starting at x 640 is cut at x 60.
        button.setImages(place.x - iso.area.x(), place.y - iso.area.y(), iso.keys, true);
        button.setVisible(true);
        if (key.slot == kEnterSlot) {
            // The tall Enter: its whole upper row, the narrow part of the lower one.
            const settings::LayoutEntry lower =
                settings::readLayoutEntry(services_.skinIni, kIsoSection, kIsoEnterLowerName);
            // The lower part takes the rest of the height, so that an odd height loses no row: 51
            // splits into 25 and 26.
            const int half = place.h / 2;
            // A mask is in the button's own coordinates, hence the lower part's x less the
            // button's x.
            button.setMask(QRegion(0, 0, place.w, half) +
                           QRegion(lower.x - place.x, half, lower.w, place.h - half));
        }
    }
}

// The language may be the same as before, so both caches are marked stale with -1; otherwise
// nameCaps() would return early and keep the old legends. The new legends and shape are stored
// before the calls that read them.
void KeyView::setLegends(const keylegends::LegendSet& legends) {
    legends_ = legends;
    shape_ = legends.shape;
    capsLanguage_ = -1;
    namesLanguage_ = -1;
    nameCaps();
    applyShape();
    refresh();
    // Legends are painted by the draw callback, so every button is asked to repaint, also one
    // whose pictures stayed the same.
    for (const Key& key : keys_)
        key.button->update();
}

// Returns at once while the language is unchanged, which lets refreshTooltips() call it each time.
// The fitted fonts are dropped with the texts, since a font fitted to one legend may not suit
// another.
void KeyView::nameCaps() {
    const int language = services_.texts.languageIndex();
    if (language == capsLanguage_)
        return;
    capsLanguage_ = language;
    caps_.clear();
    capFonts_.clear();
    auto named = [&](std::string_view tableLegend) {
        const std::string_view textKey = keylegends::keycapNameKey(tableLegend);
        if (textKey.empty())
            return fromView(tableLegend);
        const QString text = services_.texts.text(textKey);
        // A name that comes back as "#Error" counts as missing, and the cap shows the table's own
        // legend.
        return text == QLatin1String("#Error") ? fromView(tableLegend) : text;
    };
    for (const model::KeyPosition& key : model::keyPositionTable()) {
        // A key in the legend set gets its main, shifted and AltGr legends; one that is not in it
        // falls back to a single legend from the key table.
        if (const keylegends::KeyLegend* legend = legends_.find(key.slot)) {
            caps_[key.controlId] = {QString::fromStdString(legend->main),
                                    QString::fromStdString(legend->shifted),
                                    QString::fromStdString(legend->altGr)};
        } else {
            caps_[key.controlId] = {named(key.legend), {}, {}};
        }
    }
    for (const model::ExtraKey& key : model::extraKeyTable())
        caps_[key.controlId] = {named(key.legend), {}, {}};
}

KeycapText KeyView::keycapText(int controlId) const {
    const auto it = caps_.find(controlId);
    return it == caps_.end() ? KeycapText{} : it->second;
}

void KeyView::paintLegend(const CPngButton& button, QPainter& painter, int controlId) const {
    const auto it = caps_.find(controlId);
    if (it == caps_.end())
        return;
    const Key* key = find(controlId);
    // The cell the picture's cap is drawn in: the button's place less its
    // last row and column, one pixel in (the pictures are cut one pixel up
    // and left). The tall Enter prints on its upper row.
    const bool tallEnter = key != nullptr && key->slot == kEnterSlot && showsIsoPictures(*key);
    // A 40 by 40 button gives a cell of 39 by 39 at (1, 1); a tall Enter of 40 by 80 gives the
    // same, as its height is halved first.
    const QRectF cell(1, 1, button.width() - 1,
                      (tallEnter ? button.height() / 2 : button.height()) - 1);
    // Fitting is repeated when the cell's size changes, as when a shape change resizes the key,
    // and not at every paint. The reference writes the result straight back into the cache.
    auto& [fittedTo, fonts] = capFonts_[controlId];
    if (fittedTo != cell.size()) {
        fonts = fitKeycapText(cell, it->second, keyFont_);
        fittedTo = cell.size();
    }
    drawKeycapText(painter, cell, it->second, fonts,
                   legendColour(button.currentFace(), button.isEnabled()),
                   button.currentFace() == CPngButton::Face::Down);
}

// Changes the state pictures without a new cut position, so the one set by applyShape() stays in
// use. An unknown id is ignored.
void KeyView::showKeyOpen(int controlId, bool open) {
    const Key* key = find(controlId);
    if (key == nullptr)
        return;
    const bool iso = showsIsoPictures(*key);
    const MainSkinPictures& pictures = services_.pictures;
    const ButtonImages& images = iso ? (open ? pictures.iso.keyBeingEdited : pictures.iso.keys)
                                     : (open ? pictures.keyBeingEdited : pictures.keys);
    key->button->setStateImages(images, true);
}

CPngButton* KeyView::button(const QString& layoutKey) const {
    const auto it = buttons_.find(layoutKey);
    return it == buttons_.end() ? nullptr : it->second;
}

// Returns a pointer into keys_, to be used at once and not stored: adding a key could move the
// records.
const KeyView::Key* KeyView::find(int controlId) const {
    const auto it = std::find_if(keys_.begin(), keys_.end(), [controlId](const Key& key) {
        return key.controlId == controlId;
    });
    return it == keys_.end() ? nullptr : &*it;
}

CPngButton* KeyView::keyButton(int controlId) const {
    const Key* key = find(controlId);
    return key != nullptr ? key->button : nullptr;
}

// There are two kinds of "no slot": an unknown id gives nullopt, while a known key without an
// assignment (Fn, the F- and D-keys) gives a negative number. Check for both before using the
// result as an index.
std::optional<int> KeyView::slotOf(int controlId) const {
    const Key* key = find(controlId);
    return key != nullptr ? std::optional<int>(key->slot) : std::nullopt;
}

TextLookup KeyView::textLookup(int index) const {
    return services_.texts.asLookup(index);
}

// names_ runs parallel to keys_: names_[i] belongs to keys_[i]. The size is compared too, so that
// a list not yet filled is built even if the language matches.
void KeyView::nameKeys() {
    const int language = services_.texts.languageIndex();
    if (language == namesLanguage_ && names_.size() == keys_.size()) {
        return;
    }
    const TextLookup texts = textLookup(language);
    names_.clear();
    names_.reserve(keys_.size());
    for (const Key& key : keys_) {
        names_.push_back(keyName(key, texts));
    }
    namesLanguage_ = language;
}

QString KeyView::keyName(const Key& key, const TextLookup& texts) const {
    // The G-keys are told by their control id before the slot is looked at, so they are called G1
    // and so on in every language.
    for (int i = 0; i < model::kGKeyCount; ++i) {
        if (model::kGKeyControlIds[i] == key.controlId) {
            return QStringLiteral("G%1").arg(i + 1);
        }
    }
    if (key.slot < 0) {
        // Among the keys without a slot, the F- and D-keys carry captions; an empty one leaves Fn.
        return key.button->text().isEmpty() ? QStringLiteral("Fn") : key.button->text();
    }
    return QString::fromStdString(
        model::keyDisplayName(model::rowToKeyId(static_cast<unsigned>(key.slot)), texts));
}

void KeyView::showAssignment(const Key& key, const QString& name,
                             const model::KeyAssignment& assignment, const model::MacroSet& macros,
                             const TextLookup& texts) {
    const KeyAssignmentDisplay display = describeKeyAssignment(name, assignment, macros, texts);
    key.button->setSelected(display.selected, true);
    key.button->setTooltip(display.tooltip, true);
    key.button->setAccessibleName(name);
    key.button->setAccessibleDescription(display.tooltip);
}

// The names are brought up to date first; the lookup then uses the language they were made in, so
// that a tooltip does not mix two languages.
void KeyView::refreshTooltips() {
    nameCaps();
    nameKeys();
    const TextLookup texts = textLookup(namesLanguage_);
    const auto table = static_cast<std::size_t>(shownProfile_);
    services_.sync.withWorkingConfig([&](const model::WorkingConfig& config) {
        for (std::size_t i = 0; i < keys_.size(); ++i) {
            const Key& key = keys_[i];
            // The slot is checked before it is cast: -1 as a size_t would be a huge index.
            if (key.slot >= 0) {
                showAssignment(key, names_[i],
                               config.slot(table, static_cast<std::size_t>(key.slot)),
                               config.macros, texts);
            } else {
                // Fn and the F- and D-keys are named by their captions, which may change.
                const QString name = keyName(key, texts);
                key.button->setTooltip(name, true);
                key.button->setAccessibleName(name);
            }
        }
        return 0;
    });
}

void KeyView::updateMarkingPictures() {
    // Two full-window pictures: decoded only while marking mode shows them.
    if (!markingMode_) {
        unmarkedKeyFace_ = QImage();
        // Empty images free the decoded pictures, and the null test below then decodes them again
        // the next time marking mode is on.
        markedKeyFace_ = QImage();
    } else if (unmarkedKeyFace_.isNull() || markedKeyFace_.isNull()) {
        unmarkedKeyFace_ = services_.pictures.unmarkedKey.decode();
        markedKeyFace_ = services_.pictures.markedKey.decode();
    }
}

// The marking pictures are updated before the loop that hands them to the buttons. The loop runs
// with marking mode off as well, which is how the overrides are switched off again.
void KeyView::refresh() {
    refreshTooltips();
    updateMarkingPictures();
    // Keys marked for the lighting follow their marks in marking mode.
    const auto table = static_cast<std::size_t>(shownProfile_);
    services_.sync.withWorkingConfig([&](const model::WorkingConfig& config) {
        for (const Key& key : keys_) {
            if (key.slot < 0) {
                continue;
            }
            const bool marked = config.slot(table, static_cast<std::size_t>(key.slot)).mark != 0;
            // A marked key shows the second picture, an unmarked one the first.
            if (showsIsoPictures(key)) {
                key.button->setOverride(services_.pictures.iso.unmarkedKey,
                                        services_.pictures.iso.markedKey, markingMode_, marked,
                                        true);
            } else {
                key.button->setOverride(unmarkedKeyFace_, markedKeyFace_, markingMode_, marked,
                                        true);
            }
        }
        return 0;
    });
}

void KeyView::setMarkingMode(bool on) {
    // Set before refresh(), which reads it to decode the pictures and switch the overrides.
    markingMode_ = on;
    refresh();
}

// Changes the button alone and leaves the working configuration as it is; a slot that no key has
// does nothing. The macro list can be empty because a default assignment names no macro.
void KeyView::showReset(int slot) {
    nameKeys();
    for (std::size_t i = 0; i < keys_.size(); ++i) {
        if (keys_[i].slot == slot) {
            showAssignment(keys_[i], names_[i], model::KeyAssignment{}, {},
                           textLookup(namesLanguage_));
            return;
        }
    }
}

void KeyView::resetAssignments() {
    const auto table = static_cast<std::size_t>(shownProfile_);
    services_.sync.withWorkingConfig([&](model::WorkingConfig& config) {
        for (const Key& key : keys_) {
            if (key.slot >= 0) {
                // Replaces the whole record, so the key's lighting mark goes with the assignment.
                config.slot(table, static_cast<std::size_t>(key.slot)) = model::KeyAssignment{};
            }
        }
        return 0;
    });
    // The buttons are shown from default assignments directly, without reading the configuration a
    // second time.
    nameKeys();
    const TextLookup texts = textLookup(namesLanguage_);
    for (std::size_t i = 0; i < keys_.size(); ++i) {
        if (keys_[i].slot >= 0) {
            showAssignment(keys_[i], names_[i], model::KeyAssignment{}, {}, texts);
        }
    }
}

// Returns the new state of the mark. False can also mean that the id is unknown or the key has no
// slot, in which case nothing was changed.
bool KeyView::toggleMark(int controlId) {
    const Key* key = find(controlId);
    if (key == nullptr || key->slot < 0) {
        return false;
    }
    const auto table = static_cast<std::size_t>(shownProfile_);
    const bool marked = services_.sync.withWorkingConfig([&](model::WorkingConfig& config) {
        model::KeyAssignment& slot = config.slot(table, static_cast<std::size_t>(key->slot));
        // Any value other than 0 counts as marked and becomes 0; 0 becomes 1.
        slot.mark = slot.mark != 0 ? 0 : 1;
        return slot.mark != 0;
    });
    // The override below takes the two decoded pictures, which are held while marking mode is on.
    updateMarkingPictures();
    if (showsIsoPictures(*key)) {
        key->button->setOverride(services_.pictures.iso.unmarkedKey,
                                 services_.pictures.iso.markedKey, true, marked, true);
    } else {
        key->button->setOverride(unmarkedKeyFace_, markedKeyFace_, true, marked, true);
    }
    return marked;
}

void KeyView::clearKeyColours() {
    for (const Key& key : keys_) {
        // Switches the frame off but hands back its colour and percentage, so both are kept.
        key.button->setFrame(key.button->frameColour(), key.button->framePercent(), false);
    }
}

void KeyView::showKeyColour(int controlId, model::Rgb colour) {
    if (CPngButton* button = keyButton(controlId)) {
        button->setFrame(QColor(colour.red, colour.green, colour.blue), 100, true);
    }
}

void KeyView::clearKeyColour(int controlId) {
    if (CPngButton* button = keyButton(controlId)) {
        button->setFrame(button->frameColour(), button->framePercent(), false);
    }
}

void KeyView::applyFlip() {
    // A missing entry counts as "0", and any text other than "1" means that the F-keys are in use.
    const bool flipped =
        services_.profileStore.text(kProfilesSection, u"Flip").value_or(QStringLiteral("0")) ==
        QLatin1String("1");
    for (const Key& key : keys_) {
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
            // With "Flip" at 0, D1 (index 0) is off and hidden under F1, while D5 (index 4, not
            // below 4) is off but visible. With "Flip" at 1, F1 to F4 are hidden and all six
            // D-keys show.
            key.button->setVisible(on || !sharesPlace);
        }
    }
    buttons_.at(QStringLiteral("FLIP_0"))->setSelected(flipped, true);
    for (const bool right : {false, true}) {
        // One face serves all five button states, so the arrow looks the same in each. The
        // position (1, 1) makes up for the one pixel up and left by which pictures are cut.
        const QImage& face = services_.pictures.arrows.face(right, flipped);
        // The face is the whole arrow picture: it is cut at (0, 0).
        buttons_.at(right ? kRightArrow : kLeftArrow)
            ->setImages(1, 1, ButtonImages{face, face, face, face, face}, true);
    }
}

// The choice lives in the profile store, not in a member: the new value is written first, and
// applyFlip() reads it back from there.
void KeyView::toggleFlip() {
    const bool flipped =
        services_.profileStore.text(kProfilesSection, u"Flip").value_or(QStringLiteral("0")) ==
        QLatin1String("1");
    services_.profileStore.setText(kProfilesSection, u"Flip", QString::number(flipped ? 0 : 1));
    applyFlip();
}

} // namespace qv71t::ui
