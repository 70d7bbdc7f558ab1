/*
 * Lets the user tie programs, named by window class, to keyboard profiles, and saves the result as
 * one set of rules. The constructor builds the controls and fills in their texts. prepare() must
 * then succeed before the dialog is shown, because it loads the skin, places the controls and
 * reads the stored rules. While the dialog is open, its widgets are the only copy of the edited
 * rules: adding, picking and removing change just the widgets, and OK reads them back and writes
 * them to the store. A window pick runs asynchronously and calls back into the dialog, so picking_
 * records whether one has to be cancelled before the dialog goes away.
 */
#include "ui/dialogs/app_profiles_dialog.h"

#include "common/user_prompt.h"
#include "settings/settings_store.h"
#include "settings/text_table.h"
#include "ui/dialogs/dialog_captions.h"
#include "ui/toolkit/placement.h"
#include "ui/toolkit/report_ctrl.h"

#include <QDir>
#include <QHeaderView>
#include <QKeyEvent>
#include <array>

namespace qv71t::ui {
namespace {

// The section of the skin's ini file used to place plain controls and buttons alike.
const QString kButtons = QStringLiteral("BUTTONINFO");
// The profile column shows only a name; the profile's number is kept in the row's item data.
constexpr int kColumnApplication = 0;
constexpr int kColumnProfile = 1;

// The fields sit in the dark wells of the face.
const char kFieldStyle[] = R"(
QTreeWidget { background: #12151c; color: #e6e8ee; border: none;
              selection-background-color: #3a2a14; selection-color: #ffb04a; }
QTreeWidget::item { padding: 4px 2px; }
QHeaderView::section { background: #1c2029; color: #9aa3b2; border: none;
                       border-right: 1px solid #2a2f3a; padding: 4px 6px; }
QLineEdit, QComboBox { background: #12151c; color: #e6e8ee; border: 1px solid #2a2f3a;
                       border-radius: 4px; padding: 2px 8px; }
QLineEdit:focus, QComboBox:focus { border-color: #ff8c1a; }
QComboBox QAbstractItemView { background: #1c2029; color: #e6e8ee;
                              selection-background-color: #3a2a14; selection-color: #ffb04a; }
QCheckBox { color: #e6e8ee; background: transparent; spacing: 8px; }
QCheckBox::indicator { width: 14px; height: 14px; border: 1px solid #4a5263; border-radius: 3px;
                       background: #12151c; }
QCheckBox::indicator:checked { background: #ff8c1a; border-color: #ff8c1a; }
QCheckBox::indicator:focus, QCheckBox::indicator:hover { border-color: #ff8c1a; }
QLabel { color: #c9ced8; background: transparent; }
)";

} // namespace

// Controls are created without captions or positions: applyLanguage() supplies the captions at the
// end, prepare() the positions. The object names double as keys into the skin's ini file (see
// placeControls()), so renaming one here detaches the control from its place in the skin.
CAppProfilesDlg::CAppProfilesDlg(AppProfilesDialogServices services, QString skinIni,
                                 QString skinDir, QWidget* parent)
    : CBaseDialog(parent, std::move(skinIni), std::move(skinDir)), services_(std::move(services)) {
    setObjectName(QStringLiteral("appProfilesDialog"));
    setModal(false);
    setStyleSheet(QString::fromLatin1(kFieldStyle));
    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("CONTROL_TITLE"));
    styleDialogTitle(*title_);
    enabled_ = new QCheckBox(this);
    enabled_->setObjectName(QStringLiteral("APP_ENABLED"));
    list_ = new CReportCtrl(this);
    list_->setObjectName(QStringLiteral("APP_RULE_LIST"));
    list_->setGridLines(true);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->insertColumn(kColumnApplication, QString(), Qt::AlignLeft, 380);
    list_->insertColumn(kColumnProfile, QString(), Qt::AlignLeft, 150);
    list_->header()->setStretchLastSection(true);
    QPalette listPalette = list_->palette();
    listPalette.setColor(QPalette::Mid, QColor(0x2a, 0x2f, 0x3a));
    list_->setPalette(listPalette);
    classEdit_ = new QLineEdit(this);
    classEdit_->setObjectName(QStringLiteral("APP_CLASS_EDIT"));
    // Enter in this field adds the rule, just as the add button does; keyPressEvent() keeps the
    // same key press from doing anything further.
    connect(classEdit_, &QLineEdit::returnPressed, this, &CAppProfilesDlg::onAdd);
    profile_ = new QComboBox(this);
    profile_->setObjectName(QStringLiteral("APP_PROFILE_COMBO"));
    fallbackLabel_ = new QLabel(this);
    fallbackLabel_->setObjectName(QStringLiteral("APP_FALLBACK_LABEL"));
    fallbackLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    fallback_ = new QComboBox(this);
    fallback_->setObjectName(QStringLiteral("APP_FALLBACK_COMBO"));
    note_ = new QLabel(this);
    note_->setObjectName(QStringLiteral("APP_NOTE"));
    styleDialogNote(*note_, true);
    // The command can be copied; an "enable" link can be followed.
    note_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse |
                                   Qt::LinksAccessibleByKeyboard);
    connect(note_, &QLabel::linkActivated, this, [this] { onEnableSource(); });

    add_ = makeButton(QStringLiteral("FUNC_ADD"));
    remove_ = makeButton(QStringLiteral("FUNC_DELETE"));
    pick_ = makeButton(QStringLiteral("FUNC_PICK"));
    ok_ = makeButton(QStringLiteral("CONTROL_OK"));
    cancel_ = makeButton(QStringLiteral("CONTROL_CANCEL"));
    connect(add_, &QAbstractButton::clicked, this, &CAppProfilesDlg::onAdd);
    connect(remove_, &QAbstractButton::clicked, this, &CAppProfilesDlg::onRemove);
    connect(pick_, &QAbstractButton::clicked, this, &CAppProfilesDlg::onPick);
    connect(ok_, &QAbstractButton::clicked, this, &CAppProfilesDlg::onOk);
    connect(cancel_, &QAbstractButton::clicked, this, &CAppProfilesDlg::onCancel);
    // Picking needs a picker that works on this desktop. picked() asks again, since availability
    // decides whether the button comes back after a pick.
    pick_->setEnabled(services_.picker.available());
    // Must stay last: it writes to every control created above, and it fills the two combo boxes
    // that showRules() later searches.
    applyLanguage(services_.texts.languageIndex());
}

// The pick's callback holds a bare `this`, so a pick still running must not outlive the dialog.
CAppProfilesDlg::~CAppProfilesDlg() {
    if (picking_) {
        services_.picker.cancel();
    }
}

// Looks texts up in the dialog's own languageIndex_, not the table's current language, so all
// captions agree with the last applyLanguage() call.
QString CAppProfilesDlg::text(const char* key) const {
    return services_.texts.text(QString::fromLatin1(key), languageIndex_);
}

// Any number outside the profiles means "leave the profile alone", so 0 gives PROFILE_1, 2 gives
// PROFILE_3, and -1 gives the leave text. If kAppProfileCount grows, a name must be added here
// too: the array would still compile, with a null pointer in the new place.
QString CAppProfilesDlg::profileName(int profile) const {
    static constexpr std::array<const char*, settings::kAppProfileCount> kNames{
        "PROFILE_1", "PROFILE_2", "PROFILE_3"};
    if (profile < 0 || profile >= settings::kAppProfileCount) {
        return text("APP_PROFILES_LEAVE");
    }
    return text(kNames[static_cast<std::size_t>(profile)]);
}

// Returns false when the skin or its button images cannot be loaded; the dialog is then not fit to
// be shown. The rules are read last, once everything that can fail has succeeded.
bool CAppProfilesDlg::prepare() {
    if (!initialiseSkin()) {
        return false;
    }
    std::optional<ButtonImages> images = loadButtonSet(QStringLiteral("AppProfiles"));
    if (!images) {
        // finish() will not run for a dialog that never opened, so the skin taken above is given
        // back here.
        releaseSkin();
        return false;
    }
    images_ = std::move(*images);
    placeControls();
    showRules(settings::readAppProfileRules(services_.store));
    return true;
}

void CAppProfilesDlg::placeControls() {
    const QString ini = skinIniPath();
    // The list type is spelled out because the pointers have different classes, from which the
    // loop could not deduce a common one.
    for (QWidget* control : std::initializer_list<QWidget*>{
             title_, enabled_, list_, classEdit_, profile_, fallbackLabel_, fallback_, note_}) {
        placeControl(*control, ini, kButtons, control->objectName());
    }
    for (CPngButton* button : {add_, remove_, pick_, ok_, cancel_}) {
        placeButton(*button, ini, kButtons, button->objectName(), images_);
    }
}

// Also works while the dialog is in use: the chosen entries, the rows and the typed class name all
// survive a change of language.
void CAppProfilesDlg::applyLanguage(int index) {
    languageIndex_ = index == 1 ? 1 : 0; // any other index is English
    title_->setText(text("APP_PROFILES_TITLE"));
    setWindowTitle(title_->text());
    enabled_->setText(text("APP_PROFILES_ENABLED"));
    classEdit_->setPlaceholderText(text("APP_PROFILES_CLASS_HINT"));
    fallbackLabel_->setText(text("APP_PROFILES_FALLBACK"));
    add_->setText(text("APP_PROFILES_ADD"));
    remove_->setText(text("APP_PROFILES_REMOVE"));
    pick_->setText(text("APP_PROFILES_PICK"));
    ok_->setText(text("APP_PROFILES_OK"));
    cancel_->setText(text("APP_PROFILES_CANCEL"));
    QTreeWidgetItem* header = list_->headerItem();
    header->setText(kColumnApplication, text("APP_PROFILES_COLUMN_APP"));
    header->setText(kColumnProfile, text("APP_PROFILES_COLUMN_PROFILE"));
    fillProfileChoices();
    // The names in the rows are in the previous language; the number in each row's item data is
    // what allows them to be written anew.
    for (int row = 0; row < list_->rowCount(); ++row) {
        list_->setItemText(row, kColumnProfile,
                           profileName(static_cast<int>(list_->getItemData(row))));
    }
    // During a pick the note holds the instruction to the user, which showNote() would overwrite.
    if (!picking_) {
        showNote();
    }
    for (CPngButton* button : {add_, remove_, pick_, ok_, cancel_}) {
        button->redraw();
    }
    // Fields without a caption of their own are named by the words that head them.
    list_->setAccessibleName(title_->text());
    classEdit_->setAccessibleName(text("APP_PROFILES_COLUMN_APP"));
    profile_->setAccessibleName(text("APP_PROFILES_COLUMN_PROFILE"));
    fallback_->setAccessibleName(fallbackLabel_->text());
    orderKeyboardFocus({enabled_, list_, classEdit_, profile_, add_, remove_, pick_, fallback_,
                        note_, ok_, cancel_});
}

// Both boxes are refilled in the same order each time, so a saved index still means the same
// choice afterwards. The indices have to be read before clear(), which resets them to -1. On the
// first call the boxes are empty and -1 becomes 0: the first profile, and "leave" for the
// fallback. The fallback's extra first entry shifts its indices by one (profile 0 is at index 1),
// so callers read the item data and not the index.
void CAppProfilesDlg::fillProfileChoices() {
    const int chosen = std::max(profile_->currentIndex(), 0);
    const int fallbackChosen = fallback_->currentIndex();
    profile_->clear();
    fallback_->clear();
    fallback_->addItem(profileName(settings::kLeaveProfile), settings::kLeaveProfile);
    for (int profile = 0; profile < settings::kAppProfileCount; ++profile) {
        profile_->addItem(profileName(profile), profile);
        fallback_->addItem(profileName(profile), profile);
    }
    profile_->setCurrentIndex(chosen);
    fallback_->setCurrentIndex(std::max(fallbackChosen, 0));
}

// Names where focus information comes from. Without a source stated by the services, it is derived
// from the X11 support level. The name is put into the placeholder of the surrounding sentence.
QString CAppProfilesDlg::sourceLine() const {
    const focus::FocusSourceKind source =
        services_.source.value_or(focus::x11SourceKind(services_.support));
    const char* name = "APP_PROFILES_SOURCE_NONE";
    switch (source) {
    case focus::FocusSourceKind::KWinScript:
        name = "APP_PROFILES_SOURCE_KWIN";
        break;
    case focus::FocusSourceKind::GnomeShellExtension:
        name = "APP_PROFILES_SOURCE_GNOME";
        break;
    case focus::FocusSourceKind::WlrForeignToplevel:
        name = "APP_PROFILES_SOURCE_WLR";
        break;
    case focus::FocusSourceKind::X11:
        name = "APP_PROFILES_SOURCE_X11";
        break;
    case focus::FocusSourceKind::XWaylandOnly:
        name = "APP_PROFILES_SOURCE_XWAYLAND";
        break;
    case focus::FocusSourceKind::None:
        break;
    }
    return text("APP_PROFILES_SOURCE").arg(text(name));
}

// Runs when the link in the note is followed. On success the callback and the gap are both
// cleared, so the next showNote() describes the normal support and no longer offers the link. On
// failure both stay, and the next showNote() offers it again.
void CAppProfilesDlg::onEnableSource() {
    if (!services_.enableSource) {
        return;
    }
    const bool enabled = services_.enableSource();
    // The note was rich text while it carried the link; these messages are to be shown literally.
    note_->setTextFormat(Qt::PlainText);
    note_->setText(
        text(enabled ? "APP_PROFILES_GNOME_ENABLED" : "APP_PROFILES_GNOME_ENABLE_FAILED"));
    if (enabled) {
        services_.enableSource = nullptr;
        services_.gap = focus::FocusGap::None;
    }
}

void CAppProfilesDlg::showNote() {
    // What the GNOME Shell extension lacks comes first: it is what the user can mend.
    note_->setTextFormat(Qt::PlainText);
    // A gap in the extension returns early with its own message; the remaining values fall through
    // to the note about general support.
    switch (services_.gap) {
    case focus::FocusGap::GnomeExtensionOff:
        if (services_.enableSource) {
            // Only this message is rich text, so both captions are escaped to keep a "<" or "&" in
            // a translation from being read as markup. The link's target is a mere token: the
            // handler ignores it.
            note_->setTextFormat(Qt::RichText);
            note_->setText(text("APP_PROFILES_GNOME_OFF").toHtmlEscaped() +
                           QStringLiteral(" <a href=\"enable\" style=\"color: #ff9b2f;\">%1</a>")
                               .arg(text("APP_PROFILES_GNOME_ENABLE").toHtmlEscaped()));
        } else {
            note_->setText(text("APP_PROFILES_GNOME_OFF"));
        }
        return;
    case focus::FocusGap::GnomeExtensionNeedsLogin:
        note_->setText(text("APP_PROFILES_GNOME_LOGIN"));
        return;
    case focus::FocusGap::GnomeExtensionMissing:
        note_->setText(text("APP_PROFILES_GNOME_MISSING"));
        return;
    case focus::FocusGap::GnomeExtensionFailed:
        note_->setText(text("APP_PROFILES_GNOME_FAILED"));
        return;
    case focus::FocusGap::None:
    case focus::FocusGap::NoDisplay:
    case focus::FocusGap::CompositorTellsNothing:
        break;
    }
    switch (services_.support) {
    case focus::FocusSupport::Full:
        note_->setText(text("APP_PROFILES_NOTE_X11") + QLatin1Char(' ') + sourceLine());
        break;
    case focus::FocusSupport::XWaylandOnly:
        note_->setText(text("APP_PROFILES_NOTE_XWAYLAND") + QLatin1Char(' ') + sourceLine());
        break;
    case focus::FocusSupport::None:
        note_->setText(text("APP_PROFILES_NOTE_NONE") + QLatin1Char(' ') + sourceLine());
        break;
    }
}

// Replaces everything shown. A fallback that matches no entry gives -1 from findData() and so
// selects entry 0, "leave". Stored rules whose classes differ only in case merge into one row, the
// later profile winning.
void CAppProfilesDlg::showRules(const settings::AppProfileRules& rules) {
    enabled_->setChecked(rules.enabled);
    fallback_->setCurrentIndex(std::max(fallback_->findData(rules.fallback), 0));
    list_->deleteAllItems();
    for (const settings::AppProfileRule& rule : rules.rules) {
        addRule(rule);
    }
}

// With a row "Editor" on profile 0, adding "editor" with profile 2 changes that row to PROFILE_3
// and keeps the spelling "Editor". If no row matches, the search ends at rowCount() and the rule
// is appended there.
void CAppProfilesDlg::addRule(const settings::AppProfileRule& rule) {
    // One row per application: adding it again changes its profile.
    int row = 0;
    while (
        row < list_->rowCount() &&
        list_->itemText(row, kColumnApplication).compare(rule.windowClass, Qt::CaseInsensitive) !=
            0) {
        ++row;
    }
    if (row == list_->rowCount()) {
        row = list_->insertItem(row, rule.windowClass);
    }
    list_->setItemText(row, kColumnProfile, profileName(rule.profile));
    // shownRules() casts this back to int, so a negative number survives the trip: -1 is stored as
    // 4294967295 and read as -1 again.
    list_->setItemData(row, static_cast<quint32>(rule.profile));
}

// The rules follow the order of the rows. A class name typed but not yet added is not part of
// them.
settings::AppProfileRules CAppProfilesDlg::shownRules() const {
    settings::AppProfileRules rules;
    rules.enabled = enabled_->isChecked();
    rules.fallback = fallback_->currentData().toInt();
    for (int row = 0; row < list_->rowCount(); ++row) {
        rules.rules.push_back(
            {list_->itemText(row, kColumnApplication), static_cast<int>(list_->getItemData(row))});
    }
    return rules;
}

// A rejected name stays in the field, with the focus, to be corrected. After a successful add only
// the field is cleared; the chosen profile remains for the next rule.
void CAppProfilesDlg::onAdd() {
    const QString windowClass = classEdit_->text().trimmed();
    if (!settings::isValidRuleClass(windowClass)) {
        services_.prompt.inform(
            {"APP_PROFILES_BAD_CLASS", text("APP_PROFILES_BAD_CLASS").toStdString(), false});
        classEdit_->setFocus();
        return;
    }
    addRule({windowClass, profile_->currentData().toInt()});
    classEdit_->clear();
}

void CAppProfilesDlg::onPick() {
    if (picking_) {
        return;
    }
    const bool started =
        services_.picker.pick([this](const focus::FocusReport& window) { picked(window); });
    if (!started) {
        note_->setText(text("APP_PROFILES_PICK_FAILED"));
        return;
    }
    // Set only once the pick has started. picked() clears it, so the callback has to arrive after
    // pick() has returned.
    picking_ = true;
    pick_->setEnabled(false);
    note_->setText(text("APP_PROFILES_PICKING"));
}

// Ends a pick, whether it succeeded or not. The result only fills the class field, so the user can
// still choose a profile before adding the rule. An empty report means that no window was
// obtained, and the field keeps its text.
void CAppProfilesDlg::picked(const focus::FocusReport& window) {
    picking_ = false;
    pick_->setEnabled(services_.picker.available());
    if (!window) {
        note_->setText(text("APP_PROFILES_PICK_FAILED"));
        return;
    }
    // The class name is what desktop files and most tools name a program by.
    classEdit_->setText(window->className.isEmpty() ? window->instance : window->className);
    classEdit_->setFocus();
    // Puts the usual note back in place of the picking instruction.
    showNote();
}

void CAppProfilesDlg::onRemove() {
    // A negative row means nothing is selected, and the click is then ignored.
    const int row = list_->findItem(RowState::Selected);
    if (row >= 0) {
        list_->deleteItem(row, true);
    }
}

// The order matters: the rules are stored first, then announced through rulesSaved, and only then
// does the dialog close. Listeners therefore never hear of rules that failed to be saved.
void CAppProfilesDlg::onOk() {
    const settings::AppProfileRules rules = shownRules();
    if (!settings::writeAppProfileRules(services_.store, rules)) {
        const QString message =
            settings::formatText(text("APP_PROFILES_SAVE_FAILED"),
                                 {QDir::toNativeSeparators(services_.store.location())});
        services_.prompt.inform({"APP_PROFILES_SAVE_FAILED", message.toStdString(), false});
        return; // the dialog stays, nothing is lost
    }
    if (services_.rulesSaved) {
        services_.rulesSaved(rules);
    }
    finish(QDialog::Accepted);
}

void CAppProfilesDlg::onCancel() {
    finish(QDialog::Rejected);
}

// The common way out for OK and Cancel. The pick and the skin are given up before done(), which
// hides the dialog and emits finished(), so receivers of that signal find both already released.
void CAppProfilesDlg::finish(int result) {
    if (picking_) {
        services_.picker.cancel();
    }
    releaseSkin();
    done(result);
}

// QDialog calls this itself, for instance when the window is closed by its frame; routing it
// through onCancel() makes sure the cleanup in finish() happens then too.
void CAppProfilesDlg::reject() {
    onCancel();
}

void CAppProfilesDlg::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        onCancel();
        return;
    }
    // QLineEdit passes Enter on to its parent after returnPressed. Stopping it here keeps QDialog
    // from taking it as a press of a default button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        return; // Enter in the class field adds; elsewhere it does nothing
    }
    CBaseDialog::keyPressEvent(event);
}

} // namespace qv71t::ui
