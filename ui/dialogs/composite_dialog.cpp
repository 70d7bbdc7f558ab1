#include "ui/dialogs/composite_dialog.h"

#include "model/lighting/key_positions.h"
#include "model/media_keys.h"
#include "model/scan_codes.h"
#include "settings/layout_entry.h"
#include "settings/text_keys.h"
#include "settings/text_table.h"
#include "ui/dialogs/desktop_actions.h"
#include "ui/dialogs/dialog_placement.h"
#include "ui/dialogs/dialog_texts.h"
#include "ui/dialogs/keyboard_grab.h"
#include "ui/dialogs/macro_page.h"
#include "ui/toolkit/color_static.h"
#include "ui/toolkit/colour_ref.h"
#include "ui/toolkit/placement.h"
#include "ui/toolkit/skin_picture.h"
#include "ui/toolkit/skin_picture_scale.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QUrl>
#include <algorithm>
#include <iterator>

namespace qv71t::ui {

static_assert(kMacroEditorButton == model::kGKeyControlIds[model::kGKeyCount - 1],
              "G9 opens the macro editor");

namespace {

constexpr char16_t kSection[] = u"BUTTONINFO";
const QColor kCaptionColour(228, 228, 228);

// Native controls drawn to sit in the skin's dark wells.
const char kControlStyle[] = R"(
QLineEdit, QComboBox { background: #11141b; color: #e4e4e4; border: 1px solid #2a2f3a; border-radius: 6px;
                       padding: 2px 8px; selection-background-color: #ff7a18; }
QLineEdit:disabled, QComboBox:disabled { color: #6b707a; }
QComboBox QAbstractItemView { background: #171a22; color: #e4e4e4; selection-background-color: #ff7a18;
                              border: 1px solid #2a2f3a; }
QTreeWidget { background: #11141b; color: #e4e4e4; border: 1px solid #2a2f3a; border-radius: 6px;
              alternate-background-color: #151922; }
QTreeWidget::item { padding: 3px 2px; }
QTreeWidget::item:selected { background: #ff7a18; color: #101217; }
QHeaderView::section { background: #1c2029; color: #b8bcc6; border: none; border-right: 1px solid #2a2f3a;
                       padding: 4px 6px; }
QCheckBox { background: transparent; }
QCheckBox::indicator { width: 16px; height: 16px; border: 1px solid #59606d; border-radius: 4px;
                       background: #11141b; }
QCheckBox::indicator:checked { background: #ff7a18; border-color: #ff7a18; }
)";

ButtonTextStyle pageTextStyle(int pointSize) {
    ButtonTextStyle style;
    style.on = true;
    style.pointSize = pointSize;
    style.face = QStringLiteral("Arial Unicode MS");
    style.normal = colourFromRef(0xFFFFFF);
    style.over = colourFromRef(0x0082FF);
    style.down = colourFromRef(0x049BFF);
    style.disabled = colourFromRef(0x7F7F7F);
    style.selected = colourFromRef(0xFF6400);
    style.format = 37;
    return style;
}

QFont skinFont(double points) {
    QFont font(QStringLiteral("Arial Unicode MS"));
    font.setPointSizeF(points);
    return font;
}

QRect entryRect(const QString& ini, QStringView key) {
    const settings::LayoutEntry e = settings::readLayoutEntry(ini, kSection, key);
    return {e.x, e.y, e.w, e.h};
}

} // namespace

CompositeDialog::CompositeDialog(CompositeServices services, CompositeHost& host, QWidget* parent)
    : CBaseDialog(parent, services.skinIni, services.skinDir), services_(std::move(services)),
      host_(host),
      hold_(new KeyboardHold(services_.grab, *this, services_.keyboardHoldIdleLimit, this)) {
    setObjectName(QStringLiteral("compositeDialog"));
    setModal(true);
    setStyleSheet(QString::fromLatin1(kControlStyle));
    auto button = [&](const char* name) {
        auto* b = new CPngButton(this);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    auto caption = [&](const char* name) {
        auto* c = new ColorStatic(this);
        c->setObjectName(QString::fromLatin1(name));
        c->setTextColour(kCaptionColour);
        c->setFont(skinFont(10.8));
        return c;
    };
    mask_ = button("CONTROL_MASK");
    mask_->setEnabled(false);
    title_ = button("CONTROL_TITLE");
    title_->setEnabled(false);
    titleText_ = caption("COMPOSITE_TITLE");
    subtitleText_ = caption("COMPOSITE_SUBTITLE");
    const char* pageNames[4] = {"CONTROL_KEY", "CONTROL_MACRO", "CONTROL_MEDIA",
                                "CONTROL_FUNCTION"};
    const int pageTypes[4] = {kPageKey, kPageMacro, kPageMedia, kPageFunction};
    for (int i = 0; i < 4; ++i) {
        pageButtons_[i] = button(pageNames[i]);
        const int type = pageTypes[i];
        connect(pageButtons_[i], &QAbstractButton::clicked, this,
                [this, type] { switchPage(type); });
    }
    keySettingCaption_ = caption("KEY_SETTING");
    keyField_ = new QLineEdit(this);
    keyField_->setObjectName(QStringLiteral("FUNC_KEY_INPUT"));
    keyField_->setReadOnly(true);
    keyField_->setAlignment(Qt::AlignCenter);
    keyboardRadio_ = new QCheckBox(this);
    keyboardRadio_->setObjectName(QStringLiteral("FUNC_KEY_RADIO_KB"));
    mouseRadio_ = new QCheckBox(this);
    mouseRadio_->setObjectName(QStringLiteral("FUNC_KEY_RADIO_MOU"));
    keyboardCaption_ = caption("FUNC_KEY_RADIO_KB_STATIC");
    mouseCaption_ = caption("FUNC_KEY_RADIO_MOU_STATIC");
    mouseList_ = new QComboBox(this);
    mouseList_->setObjectName(QStringLiteral("FUNC_KEY_COMBO_MOU"));
    mediaList_ = new QComboBox(this);
    mediaList_->setObjectName(QStringLiteral("FUNC_MEDIA_SELECT"));
    mediaList_->setMaxVisibleItems(18);
    functionList_ = new QComboBox(this);
    functionList_->setObjectName(QStringLiteral("FUNC_FUNCTION_SELECT"));
    functionList_->setMaxVisibleItems(11);
    clear_ = button("CONTROL_CLEAR");
    osk_ = button("CONTROL_OSK");
    singleCaption_ = caption("TISHI_SINGLE_STATIC");
    mediaCaption_ = caption("MEDIA_SETTING_TISHI");
    functionCaption_ = caption("FUNCTION_KEY_SETTING_TISHI");
    grabNote_ = caption("KEY_CAPTURE_NOTE");
    grabNote_->setWordWrap(true);
    grabNote_->setTextColour(QColor(232, 163, 60));
    grabNote_->hide();
    ok_ = button("CONTROL_OK");
    cancel_ = button("CONTROL_CANCEL");
    apply_ = button("CONTROL_APPLY");
    macroPage_ = new MacroPage(
        *this, services_.texts, services_.profileStore, services_.prompt, [this](std::uint16_t id) {
            return services_.sync.withWorkingConfig([id](const model::WorkingConfig& w) {
                for (const model::AssignmentTable& table : w.tables)
                    for (const model::KeyAssignment& a : table)
                        if (a.type == model::ASSIGN_MACRO && a.value == id)
                            return true;
                return false;
            });
        });

    connect(keyboardRadio_, &QAbstractButton::clicked, this, [this] { chooseKeyboardKey(true); });
    connect(mouseRadio_, &QAbstractButton::clicked, this, [this] { chooseKeyboardKey(false); });
    connect(mouseList_, &QComboBox::activated, this, [this] { setModified(true); });
    connect(mediaList_, &QComboBox::activated, this, [this] { setModified(true); });
    connect(functionList_, &QComboBox::activated, this, [this] { setModified(true); });
    connect(clear_, &QAbstractButton::clicked, this, &CompositeDialog::clearKey);
    connect(osk_, &QAbstractButton::clicked, this, &CompositeDialog::startOnScreenKeyboard);
    connect(apply_, &QAbstractButton::clicked, this, [this] { applyChoice(); });
    connect(ok_, &QAbstractButton::clicked, this, &CompositeDialog::accept);
    connect(cancel_, &QAbstractButton::clicked, this, &CompositeDialog::reject);
    connect(macroPage_, &MacroPage::modified, this, [this] { setModified(true); });
    connect(macroPage_, &MacroPage::recordingChanged, this, [this] { updateKeyboardGrab(); });
    connect(hold_, &KeyboardHold::changed, this, &CompositeDialog::showCaptureNote);
    connect(hold_, &KeyboardHold::idleLimitReached, this, [this] {
        macroPage_->stopRecording();
        capture_.reset();
    });
}

CompositeDialog::~CompositeDialog() {
    if (filterInstalled_)
        qApp->removeEventFilter(this);
    delete hold_; // lets the keyboard go
}

QString CompositeDialog::text(const char* key) const {
    return services_.texts.text(QString::fromLatin1(key));
}

bool CompositeDialog::keyboardGrabbed() const {
    return services_.grab.held();
}

bool CompositeDialog::waitingForKey() const {
    return hold_->waiting();
}

// --- pictures and placement --------------------------------------------------------

namespace {

// The page picture sets: "<set>_normal.jpg", "_over.jpg", "_down.jpg", and
// "_disable.jpg" for the sets with their own disabled picture.
struct PagePictureSet {
    const char* prefix;
    bool ownDisabled;
};
constexpr PagePictureSet kPagePictureSets[] = {
    {"key", false}, {"macro", true}, {"macro2", true}, {"media", false}, {"function", false}};

QStringList pagePictureNames(const PagePictureSet& set) {
    const QString p = QString::fromLatin1(set.prefix);
    QStringList names{p + QStringLiteral("_normal.jpg"), p + QStringLiteral("_over.jpg"),
                      p + QStringLiteral("_down.jpg")};
    if (set.ownDisabled)
        names << p + QStringLiteral("_disable.jpg");
    return names;
}

} // namespace

bool CompositeDialog::checkPictures(QString* error) const {
    for (const PagePictureSet& set : kPagePictureSets) {
        for (const QString& name : pagePictureNames(set)) {
            EncodedPicture picture;
            if (!picture.read(joinSkinPath(services_.skinDir, name), error))
                return false;
        }
    }
    return true;
}

bool CompositeDialog::loadPictures(QString* error) {
    if (picturesLoaded_)
        return true;
    QString reason;
    auto load = [&](const QString& name) {
        return loadPictureForRatio(joinSkinPath(services_.skinDir, name), devicePixelRatioF(),
                                   reason.isEmpty() ? &reason : nullptr);
    };
    auto set = [&](const PagePictureSet& pictureSet) {
        const QStringList names = pagePictureNames(pictureSet);
        ButtonImages images;
        images.normal = load(names[0]);
        images.over = load(names[1]);
        images.down = load(names[2]);
        images.disabled = pictureSet.ownDisabled ? load(names[3]) : images.normal;
        images.selected = images.down; // the current page's button is drawn pressed
        return images;
    };
    keyImages_ = set(kPagePictureSets[0]);
    macroImages_ = set(kPagePictureSets[1]);
    macro2Images_ = set(kPagePictureSets[2]);
    mediaImages_ = set(kPagePictureSets[3]);
    functionImages_ = set(kPagePictureSets[4]);
    if (!reason.isEmpty()) {
        releasePictures();
        if (error != nullptr)
            *error = reason;
        return false;
    }
    picturesLoaded_ = true;
    return true;
}

void CompositeDialog::releasePictures() {
    // Fifteen decoded pictures, some 27 MB: kept only while the dialog is open.
    keyImages_ = macroImages_ = macro2Images_ = mediaImages_ = functionImages_ = ButtonImages{};
    for (CPngButton* button : findChildren<CPngButton*>())
        button->setStateImages(ButtonImages{}, false);
    picturesLoaded_ = false;
}

ButtonImages CompositeDialog::pageImages(int type) const {
    switch (type) {
    case kPageMacro:
        return macroImages_;
    case kPageMedia:
        return mediaImages_;
    case kPageFunction:
        return functionImages_;
    default:
        return keyImages_;
    }
}

void CompositeDialog::placeControls() {
    const QString& ini = services_.skinIni;
    const ButtonImages& pageSet = macroEditorMode_ ? macro2Images_ : keyImages_;
    const char16_t* pageKeys[4] = {u"CONTROL_KEY", u"CONTROL_MACRO", u"CONTROL_MEDIA",
                                   u"CONTROL_FUNCTION"};
    for (int i = 0; i < 4; ++i) {
        pageButtons_[i]->setEnabled(true);
        placeButton(*pageButtons_[i], ini, kSection, pageKeys[i], pageSet);
        pageButtons_[i]->setTextStyle(pageTextStyle(9));
    }
    placeButton(*title_, ini, kSection, u"CONTROL_TITLE", pageSet);
    title_->setEnabled(false);
    placeButton(*mask_, ini, kSection, u"CONTROL_MASK", pageImages(entryType_));
    mask_->setEnabled(false);
    // The title's words lie to the right of its badge, in two lines.
    const QRect title = entryRect(ini, u"CONTROL_TITLE");
    titleText_->setGeometry(title.x() + 42, title.y(), std::max(0, title.width() - 42), 22);
    titleText_->setFont([] {
        QFont f = skinFont(12.5);
        f.setBold(true);
        return f;
    }());
    titleText_->setTextColour(QColor(240, 242, 246));
    subtitleText_->setGeometry(title.x() + 43, title.y() + 22, std::max(0, title.width() - 43), 16);
    subtitleText_->setFont(skinFont(7.5));
    subtitleText_->setTextColour(QColor(150, 156, 168));
    placeControl(*keySettingCaption_, ini, kSection, u"KEY_SETTING");
    keySettingCaption_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    placeControl(*keyField_, ini, kSection, u"FUNC_KEY_INPUT");
    keyField_->setFont(skinFont(18));
    placeControl(*keyboardRadio_, ini, kSection, u"FUNC_KEY_RADIO_KB");
    placeControl(*mouseRadio_, ini, kSection, u"FUNC_KEY_RADIO_MOU");
    placeControl(*keyboardCaption_, ini, kSection, u"FUNC_KEY_RADIO_KB_STATIC");
    placeControl(*mouseCaption_, ini, kSection, u"FUNC_KEY_RADIO_MOU_STATIC");
    placeControl(*mouseList_, ini, kSection, u"FUNC_KEY_COMBO_MOU");
    placeControl(*mediaList_, ini, kSection, u"FUNC_MEDIA_SELECT");
    placeControl(*functionList_, ini, kSection, u"FUNC_FUNCTION_SELECT");
    for (QComboBox* list : {mouseList_, mediaList_, functionList_})
        list->setFont(skinFont(12));
    placeButton(*clear_, ini, kSection, u"CONTROL_CLEAR", keyImages_);
    placeButton(*osk_, ini, kSection, u"CONTROL_OSK", keyImages_);
    placeControl(*singleCaption_, ini, kSection, u"TISHI_SINGLE_STATIC");
    placeControl(*mediaCaption_, ini, kSection, u"MEDIA_SETTING_TISHI");
    placeControl(*functionCaption_, ini, kSection, u"FUNCTION_KEY_SETTING_TISHI");
    // The note on a missing keyboard grab goes under the mouse list, across the page.
    const QRect mouse = entryRect(ini, u"FUNC_KEY_COMBO_MOU");
    const QRect page = entryRect(ini, u"CONTROL_MASK");
    grabNote_->setGeometry(mouse.x(), mouse.y() + mouse.height() + 24,
                           std::max(0, page.x() + page.width() - mouse.x() - 24), 44);
    grabNote_->setFont(skinFont(9.5));
    placeButton(*ok_, ini, kSection, u"CONTROL_OK", keyImages_);
    placeButton(*cancel_, ini, kSection, u"CONTROL_CANCEL", keyImages_);
    placeButton(*apply_, ini, kSection, u"CONTROL_APPLY", keyImages_);
    for (CPngButton* b : {ok_, cancel_, apply_})
        b->setTextStyle(pageTextStyle(9));
    macroPage_->place(ini, macroImages_);
    macroPage_->recordButton().setTextStyle(pageTextStyle(8));
    // No on-screen keyboard installed: no button that would do nothing.
    osk_->setVisible(!services_.desktop.onScreenKeyboard().isEmpty());
}

// --- opening ---------------------------------------------------------------------

bool CompositeDialog::prepare(int buttonId) {
    const auto special =
        std::find(std::begin(model::kGKeyControlIds), std::end(model::kGKeyControlIds), buttonId);
    if (special != std::end(model::kGKeyControlIds))
        return prepareSlot(
            buttonId,
            model::kFirstExtraKeySlot +
                static_cast<std::size_t>(special - std::begin(model::kGKeyControlIds)),
            host_.shownProfile());
    const model::KeyId id = host_.keyIdOfButton(buttonId);
    if (id == 0 || id >= 512)
        return false;
    return prepareSlot(buttonId, model::keyIdToRow(id), host_.shownProfile());
}

bool CompositeDialog::prepareSlot(int buttonId, std::size_t slot, int profile) {
    if (openCount_ > 0)
        return false;
    // Only the three profiles' tables are edited here; the slot must exist.
    if (profile < 0 || profile >= model::kProfileCount || slot >= model::kAssignmentSlots)
        return false;
    QString error;
    if (!loadPictures(&error)) {
        services_.prompt.inform({"", error.toStdString()});
        return false;
    }
    macroEditorMode_ = buttonId == kMacroEditorButton;
    editedSlot_ = slot;
    editedTable_ = static_cast<std::size_t>(profile);
    keyButtonId_ = buttonId;
    if (!initialiseSkin()) {
        services_.prompt.inform({"", skinError().toStdString()});
        return false;
    }
    initialise();
    host_.showKeyButtonOpen(keyButtonId_, true);
    return true;
}

bool CompositeDialog::showForSlot(int buttonId, std::size_t slot, int profile) {
    if (!prepareSlot(buttonId, slot, profile))
        return false;
    open();
    return true;
}

void CompositeDialog::initialise() {
    ++openCount_;
    closing_ = false;
    capture_.reset();
    // Lists, first entries selected.
    fillLists();
    for (QComboBox* list : {mouseList_, mediaList_, functionList_})
        list->setCurrentIndex(0);

    // The key's slot and the macros, under the working configuration's lock.
    model::KeyAssignment stored;
    model::MacroSet macros;
    services_.sync.withWorkingConfig([&](const model::WorkingConfig& w) {
        stored = w.slot(editedTable_, editedSlot_);
        macros = w.macros;
    });
    macroPage_->load(macros);
    entryType_ = stored.type;
    storedValue_ = stored.value;
    storedLabel_ = stored.label;
    if (macroEditorMode_)
        entryType_ = kPageMacro;

    placeControls();
    if (macroEditorMode_) {
        for (CPngButton* b : {pageButtons_[0], pageButtons_[2], pageButtons_[3], clear_})
            b->setEnabled(false);
    }
    capturedKeyId_ = 0;
    showPage(true);

    // Beside the key, inside the screen's available area.
    const QRect key = host_.keyButtonScreenRect(keyButtonId_);
    QScreen* screen = key.isEmpty() ? nullptr : QGuiApplication::screenAt(key.center());
    if (screen == nullptr && parentWidget() != nullptr)
        screen = parentWidget()->screen();
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    // Where the compositor places windows (Wayland), it decides.
    if (screen != nullptr && placesItself())
        move(compositeDialogPosition(key, size(), screen->availableGeometry(),
                                     macroEditorMode_ || key.isEmpty()));
    applyLanguage();
    setModified(false);
}

int CompositeDialog::openForKey(int buttonId) {
    if (!prepare(buttonId))
        return -1;
    return exec();
}

bool CompositeDialog::showForKey(int buttonId) {
    if (!prepare(buttonId))
        return false;
    open();
    return true;
}

bool CompositeDialog::closeIfOpen() {
    if (openCount_ > 0)
        reject();
    return true;
}

// --- pages -----------------------------------------------------------------------

bool CompositeDialog::capturePageShown() const {
    return entryType_ != kPageMacro && entryType_ != kPageMedia && entryType_ != kPageFunction;
}

void CompositeDialog::showPage(bool first) {
    mask_->setStateImages(pageImages(entryType_), true);
    const QString& ini = services_.skinIni;
    placeButton(*mask_, ini, kSection, u"CONTROL_MASK", pageImages(entryType_));
    mask_->setEnabled(false);
    if (entryType_ != kPageMacro && macroPage_->isRecording())
        macroPage_->stopRecording();
    switch (entryType_) {
    case kPageMacro:
        // The key's macro, or the first one, so that the page always shows
        // what Apply would store.
        if (first || !macroPage_->hasCurrentMacro())
            macroPage_->selectMacroById(first ? storedValue_ : 0);
        break;
    case kPageMedia:
        // A value from a file may lie outside the list: the first entry then.
        if (first)
            mediaList_->setCurrentIndex(
                storedValue_ < model::kMediaCount ? static_cast<int>(storedValue_) : 0);
        break;
    case kPageFunction:
        if (first)
            functionList_->setCurrentIndex(
                storedValue_ < model::kFunctionCount ? static_cast<int>(storedValue_) : 0);
        break;
    default:
        if (first)
            capturedKeyId_ =
                entryType_ == kPageKey
                    ? static_cast<model::KeyId>(std::min<std::uint32_t>(storedValue_, 0xFFFF))
                    : 0;
        if (entryType_ == kPageKey && mouseIndexOf(capturedKeyId_) >= 0) {
            mouseList_->setCurrentIndex(mouseIndexOf(capturedKeyId_));
            keyboardRadio_->setChecked(false);
            mouseRadio_->setChecked(true);
            keyField_->setEnabled(false);
            keyField_->clear();
            mouseList_->setEnabled(true);
        } else {
            keyboardRadio_->setChecked(true);
            mouseRadio_->setChecked(false);
            keyField_->setEnabled(true);
            mouseList_->setEnabled(false);
            showCapturedKey();
        }
        break;
    }
    const bool keyPage = capturePageShown();
    for (QWidget* w :
         std::initializer_list<QWidget*>{keyField_, keyboardRadio_, mouseRadio_, keyboardCaption_,
                                         mouseCaption_, mouseList_, singleCaption_})
        w->setVisible(keyPage);
    clear_->setVisible(keyPage);
    osk_->setVisible(keyPage && !services_.desktop.onScreenKeyboard().isEmpty());
    mediaList_->setVisible(entryType_ == kPageMedia);
    mediaCaption_->setVisible(entryType_ == kPageMedia && !macroEditorMode_);
    functionList_->setVisible(entryType_ == kPageFunction);
    functionCaption_->setVisible(entryType_ == kPageFunction && !macroEditorMode_);
    macroPage_->setVisible(entryType_ == kPageMacro);
    if (macroEditorMode_)
        singleCaption_->hide();
    const int pageOfButton[4] = {kPageKey, kPageMacro, kPageMedia, kPageFunction};
    for (int i = 0; i < 4; ++i) {
        const bool current = i == 0 ? keyPage : pageOfButton[i] == entryType_;
        pageButtons_[i]->setSelected(current, true);
    }
    // Focus on the page's main control.
    if (keyPage)
        keyField_->setFocus(Qt::OtherFocusReason);
    else if (entryType_ == kPageMedia)
        mediaList_->setFocus(Qt::OtherFocusReason);
    else if (entryType_ == kPageFunction)
        functionList_->setFocus(Qt::OtherFocusReason);
    if (!keyPage)
        capture_.reset();
    updateKeyboardGrab();
}

void CompositeDialog::switchPage(int type) {
    if (type == kPageKey) {
        if (entryType_ == kPageKey || entryType_ == kPageDefault)
            return;
    } else if (entryType_ == type) {
        return;
    }
    entryType_ = type;
    showPage(false);
    setModified(true);
}

void CompositeDialog::chooseKeyboardKey(bool keyboard) {
    if (!keyboard)
        hold_->setWaiting(false);
    keyField_->setEnabled(keyboard);
    mouseList_->setEnabled(!keyboard);
    keyboardRadio_->setChecked(keyboard);
    mouseRadio_->setChecked(!keyboard);
    entryType_ = kPageKey;
    setModified(true);
}

void CompositeDialog::clearKey() {
    switchPage(kPageKey);
    if (entryType_ != kPageKey)
        return;
    keyField_->clear();
    capturedKeyId_ = 0;
    entryType_ = kPageDefault;
    keyboardRadio_->setChecked(true);
    mouseRadio_->setChecked(false);
    keyField_->setEnabled(true);
    mouseList_->setEnabled(false);
    setModified(true);
}

void CompositeDialog::showCapturedKey() {
    if (capturedKeyId_ == 0) {
        keyField_->clear();
        return;
    }
    const TextLookup lookup = modelLookupOf(services_.texts);
    keyField_->setText(QString::fromStdString(model::keyDisplayName(capturedKeyId_, lookup)));
}

void CompositeDialog::setModified(bool modified) {
    modified_ = modified;
    apply_->setEnabled(modified);
}

// --- desktop ---------------------------------------------------------------------

void CompositeDialog::startOnScreenKeyboard() {
    const QString program = services_.desktop.onScreenKeyboard();
    if (!program.isEmpty())
        services_.desktop.startProgram(program);
}

void CompositeDialog::openHelp() {
    if (macroPage_->isRecording())
        return;
    services_.desktop.openUrl(
        QUrl::fromLocalFile(QDir(services_.helpDir).filePath(QStringLiteral("index.html"))));
}

// --- keys ------------------------------------------------------------------------

void CompositeDialog::updateKeyboardGrab() {
    // The whole keyboard only while the user waits for a key or records.
    const bool shown = isVisible() && !closing_;
    if (!shown || !capturePageShown())
        hold_->setWaiting(false);
    hold_->setRecording(shown && macroPage_->isRecording());
    hold_->setWindowReady(shown && isActiveWindow());
    showCaptureNote();
    const bool needFilter = shown;
    if (needFilter != filterInstalled_) {
        if (needFilter)
            qApp->installEventFilter(this);
        else
            qApp->removeEventFilter(this);
        filterInstalled_ = needFilter;
    }
}

void CompositeDialog::showCaptureNote() {
    // While the key field waits, the dialog says that it holds the keyboard,
    // or, where the window system offers no grab, that the desktop may keep some keys.
    const bool waiting = isVisible() && !closing_ && capturePageShown() && hold_->waiting();
    grabNote_->setText(text(hold_->held() ? "KEY_CAPTURE_ACTIVE" : "KEY_CAPTURE_NO_GRAB"));
    grabNote_->setVisible(waiting);
}

bool CompositeDialog::handleKeyEvent(QKeyEvent& event) {
    const KeyStroke stroke = keyStrokeOf(event);
    hold_->keyArrived();
    if (macroPage_->isRecording())
        return macroPage_->recordKey(stroke);
    if (entryType_ == kPageMacro || entryType_ == kPageMedia || entryType_ == kPageFunction)
        return false;
    const CaptureOutcome outcome = capture_.handle(stroke, keyboardRadio_->isChecked());
    if (outcome.captured != 0) {
        capturedKeyId_ = outcome.captured;
        entryType_ = kPageKey;
        showCapturedKey();
        setModified(true);
        hold_->setWaiting(false); // the key is there: the keyboard goes back to the desktop
    }
    return outcome.swallow;
}

bool CompositeDialog::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // A click on the key field starts the wait for a key: only then is the keyboard held.
    if (type == QEvent::MouseButtonPress && watched == keyField_ && keyField_->isEnabled() &&
        openCount_ > 0)
        hold_->setWaiting(true);
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
        return CBaseDialog::eventFilter(watched, event);
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr || widget->window() != this || openCount_ == 0)
        return CBaseDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const bool active = macroPage_->isRecording() || capturePageShown();
    if (!active)
        return CBaseDialog::eventFilter(watched, event);
    if (type == QEvent::ShortcutOverride) {
        // No shortcut or mnemonic acts while keys are captured; the key event follows.
        const KeyStroke stroke = keyStrokeOf(*key);
        if (stroke.id != 0 && !model::isMediaKeyId(stroke.id)) {
            key->accept();
            return true;
        }
        return false;
    }
    return handleKeyEvent(*key);
}

void CompositeDialog::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        event->accept(); // neither closes the dialog
        return;
    case Qt::Key_F1:
        event->accept();
        openHelp();
        return;
    default:
        CBaseDialog::keyPressEvent(event);
    }
}

void CompositeDialog::changeEvent(QEvent* event) {
    CBaseDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange)
        updateKeyboardGrab();
}

void CompositeDialog::showEvent(QShowEvent* event) {
    CBaseDialog::showEvent(event);
    updateKeyboardGrab();
}

void CompositeDialog::hideEvent(QHideEvent* event) {
    CBaseDialog::hideEvent(event);
    updateKeyboardGrab();
}

// --- language --------------------------------------------------------------------

void CompositeDialog::fillLists() {
    // Texts only: the entries and the selection stay (a language switch while open).
    auto fill = [](QComboBox& list, const QStringList& texts) {
        if (list.count() != texts.size()) {
            list.clear();
            list.addItems(texts);
            return;
        }
        for (int i = 0; i < texts.size(); ++i)
            list.setItemText(i, texts[i]);
    };
    QStringList mouse;
    for (const char* key :
         {"IDS_KEYBOARD_MOU_LEFT", "IDS_KEYBOARD_MOU_RIGHT", "IDS_KEYBOARD_MOU_MIDDLE",
          "IDS_KEYBOARD_ROLL_UP", "IDS_KEYBOARD_ROLL_DOWN"})
        mouse << text(key);
    fill(*mouseList_, mouse);
    const TextLookup lookup = modelLookupOf(services_.texts);
    QStringList media;
    for (const model::MediaKey& m : model::kMediaKeys)
        media << QString::fromStdString(model::keyDisplayName(m.keyId, lookup));
    fill(*mediaList_, media);
    QStringList functions;
    for (int i = 1; i <= settings::kKeyboardFunctionCount; ++i)
        functions << services_.texts.text(settings::functionDescriptionKey(i));
    fill(*functionList_, functions);
}

void CompositeDialog::applyLanguage() {
    titleText_->setText(text(macroEditorMode_ ? "MACRO_EDITOR_TITLE" : "COMPOSITE_TITLE"));
    subtitleText_->setText(text(macroEditorMode_ ? "MACRO_EDITOR_SUBTITLE" : "COMPOSITE_SUBTITLE"));
    keyboardCaption_->setText(text("IDS_MACRO_KB_KEY"));
    mouseCaption_->setText(text("IDS_MACRO_MOU_KEY"));
    singleCaption_->setText(text("SINGLE_STATIC"));
    mediaCaption_->setText(text("MEDIA_EDIT_TISHI"));
    functionCaption_->setText(text("FUNCTION_TISHI"));
    showCaptureNote();
    fillLists();
    showCapturedKey();
    if (macroEditorMode_) {
        keySettingCaption_->setText(text("MACRO_EDIT_TISHI"));
        pageButtons_[0]->setText(QString());
        pageButtons_[2]->setText(QString());
        pageButtons_[3]->setText(QString());
    } else {
        keySettingCaption_->setText(text("KEY_SETTING_TISHI"));
        pageButtons_[0]->setText(text("SINGLE_KEY"));
        pageButtons_[2]->setText(text("MULTI_MEDIA"));
        pageButtons_[3]->setText(text("FUNCTION_KEY"));
    }
    pageButtons_[1]->setText(text("MACRO_SETTING"));
    ok_->setText(text("MACRO_OK"));
    cancel_->setText(text("MACRO_CANCLE"));
    apply_->setText(text("PROFILE_APPLY"));
    clear_->setTooltip(text("COMPOSITE_PROMPT_CLEAR"), true);
    osk_->setTooltip(text("COMPOSITE_PROMPT_OSK"), true);
    macroPage_->applyTexts();
    update();
}

// --- apply and close ---------------------------------------------------------------

bool CompositeDialog::applyChoice() {
    macroPage_->endCellEdit();
    macroPage_->stopRecording();
    macroPage_->saveCurrentMacro();
    PageChoice choice;
    choice.entryType = entryType_;
    choice.keyboardKey = keyboardRadio_->isChecked();
    choice.capturedKeyId = capturedKeyId_;
    choice.mouseIndex = mouseList_->currentIndex();
    choice.macroPosition = macroPage_->currentMacro();
    choice.cycles = macroPage_->cycles();
    choice.mediaIndex = mediaList_->currentIndex();
    choice.functionIndex = functionList_->currentIndex();
    const model::MacroSet& edited = macroPage_->macros();
    const model::KeyAssignment assignment = buildAssignment(choice, editedSlot_, edited);
    const StoreResult result = services_.sync.withWorkingConfig([&](model::WorkingConfig& w) {
        return storeAssignment(w, editedTable_, editedSlot_, assignment, edited,
                               services_.commitMacros);
    });
    if (!result.stored) {
        services_.prompt.inform({"MACRO_ERR_COMMIT", text("MACRO_ERR_COMMIT").toStdString()});
        return false;
    }
    // The committed macros are no longer new: deleting one now asks first.
    const int current = macroPage_->currentMacro();
    model::MacroSet committed;
    services_.sync.withWorkingConfig([&](const model::WorkingConfig& w) { committed = w.macros; });
    const int counter = macroPage_->newMacroCounter();
    macroPage_->load(committed);
    macroPage_->setNewMacroCounter(counter);
    if (entryType_ == kPageMacro && current >= 0)
        macroPage_->selectMacroById(model::macroIdAt(committed, current));
    setModified(false);
    host_.keyAssignmentsChanged();
    return true;
}

void CompositeDialog::accept() {
    if (!applyChoice())
        return; // the failure is shown; the dialog stays open with the edits
    done(QDialog::Accepted);
}

void CompositeDialog::done(int result) {
    if (openCount_ == 0) {
        QDialog::done(result);
        return;
    }
    closing_ = true;
    hold_->setWaiting(false);
    hold_->setRecording(false);
    macroPage_->stopRecording();
    macroPage_->unload();
    capture_.reset();
    setModified(false);
    --openCount_;
    host_.showKeyButtonOpen(keyButtonId_, false);
    QDialog::done(result);
    updateKeyboardGrab();
    releaseSkin();
    releasePictures();
}

} // namespace qv71t::ui
