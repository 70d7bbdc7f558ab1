/*
 * Builds one language submenu that the tray and the main window share, with the entries fixed at
 * construction. A choice is stored first, then goes to Qt's translator, the window and the tray.
 * The text table is not told of it directly: the tick and the titles are read back from the table
 * after the store was written.
 */
#include "ui/main/language_part.h"

#include "common/text_keys.h"
#include "settings/setting_names.h"
#include "settings/settings_store.h"
#include "settings/text_table.h"
#include "ui/main/main_window.h"
#include "ui/main/side_functions.h"
#include "ui/main/tray_icon.h"
#include "ui/main/ui_log.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QMenu>

namespace qv71t::ui {
namespace {

// The Qt locale of a language id whose words Qt carries; empty for English.
QString qtLocaleOf(std::uint32_t languageId) {
    return languageId == settings::kLanguageChineseSimplified ? QStringLiteral("zh_CN") : QString();
}

} // namespace

QtTranslations::QtTranslations() : translator_(std::make_unique<QTranslator>()) {}

QtTranslations::~QtTranslations() {
    if (installed_)
        QCoreApplication::removeTranslator(translator_.get());
}

bool QtTranslations::use(std::uint32_t languageId) {
    // The one translator object is reused, so it leaves the application before it loads again. A
    // failed load therefore leaves Qt's built-in words in force, not the previous language's.
    if (installed_) {
        QCoreApplication::removeTranslator(translator_.get());
        installed_ = false;
    }
    const QString locale = qtLocaleOf(languageId);
    if (locale.isEmpty())
        return true;
    if (!translator_->load(QStringLiteral("qtbase_") + locale,
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        qCWarning(lcUi, "Qt's translation for %s is not installed", qPrintable(locale));
        return false;
    }
    installed_ = QCoreApplication::installTranslator(translator_.get());
    return installed_;
}

LanguagePart::LanguagePart(const settings::TextTable& texts, settings::SettingsStore& appKey,
                           QtTranslations& qtTranslations)
    : texts_(texts), appKey_(appKey), qtTranslations_(qtTranslations),
      menu_(std::make_unique<QMenu>()), group_(new QActionGroup(this)) {
    menu_->setObjectName(QStringLiteral("MENU_LANGUAGE"));
    group_->setExclusive(true);
    // The languages whose file is beside the program, each named in its own words.
    for (int index = 0; index < settings::kLanguageCount; ++index) {
        // A skipped language leaves a gap, which is why the index is stored with its action: with
        // files for 0 and 2, the second entry carries index 2.
        if (!QFileInfo::exists(texts_.languageFilePath(index)))
            continue;
        auto* action = new QAction(menu_.get());
        action->setObjectName(QStringLiteral("MENU_LANGUAGE_%1").arg(index));
        action->setCheckable(true);
        action->setText(texts_.text(QString::fromLatin1(text_key::LANGUAGE_NAME), index));
        group_->addAction(action);
        menu_->addAction(action);
        // triggered comes from a user's click and not from setChecked(), so showChoice() can move
        // the tick without starting another choice.
        connect(action, &QAction::triggered, this, [this, index] { choose(index); });
        actions_.emplace_back(index, action);
    }
    qtTranslations_.use(texts_.languageId());
    retranslate();
}

// Defined here because the header only forward-declares QMenu, and the unique_ptr needs the
// complete type to delete it.
LanguagePart::~LanguagePart() = default;

void LanguagePart::addToTray(CTrayIcon& tray) {
    tray_ = &tray;
    QMenu& menu = tray.menu();
    QAction* before = tray.action(TRAY_COMMAND_EXIT);
    const QList<QAction*> items = menu.actions();
    const qsizetype exitAt = items.indexOf(before);
    // The submenu goes above the separator that belongs to Exit: entry, separator, Exit becomes
    // entry, Language, separator, Exit. The test for more than 0 also covers -1, when Exit was not
    // found.
    if (exitAt > 0 && items.at(exitAt - 1)->isSeparator())
        before = items.at(exitAt - 1);
    menu.insertMenu(before, menu_.get());
}

// The window is remembered even when it has no side functions, since choose() needs it to pass the
// language on.
void LanguagePart::attach(CVantorDlg& window) {
    window_ = &window;
    if (auto* side = window.findChild<SideFunctions*>())
        side->menu().addMenu(menu_.get());
}

void LanguagePart::retranslate() {
    menu_->setTitle(texts_.text(text_key::MENU_LANGUAGE));
    showChoice();
}

void LanguagePart::showChoice() {
    const int current = texts_.languageIndex();
    for (const auto& [index, action] : actions_)
        action->setChecked(index == current);
}

void LanguagePart::choose(int index) {
    const settings::SettingSpec& spec = settings::settingSpec(settings::SettingId::LanguageId);
    const std::uint32_t id = settings::languageIdOfIndex(index);
    // The click has already moved the tick, so a failed write has to set it back to the language
    // in force.
    if (!appKey_.setNumber(QString::fromLatin1(spec.section), QString::fromLatin1(spec.name), id)) {
        qCWarning(lcUi, "the language choice %u could not be stored", id);
        showChoice();
        return;
    }
    // The result is not needed: a missing Qt translation is logged in use(), and the program's own
    // texts change all the same.
    qtTranslations_.use(id);
    // The language message: every window and part sets its texts again.
    if (window_ != nullptr)
        window_->applyLanguage();
    else
        retranslate();
    if (tray_ != nullptr)
        tray_->retranslate();
}

} // namespace qv71t::ui
