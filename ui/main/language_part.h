// "Language": the submenu of the main window's menu and the tray menu that
// offers the languages with a language file beside the program. A choice is
// stored as "dwLanguageId" and takes effect at once: every window gets its
// texts again (the main window's language message, which reaches its parts,
// dialogs and the tray), and Qt's own words (file and colour dialogs,
// message-box buttons) follow through Qt's translations.
#pragma once

#include "ui/main/main_window_parts.h"

#include <QObject>
#include <QTranslator>
#include <memory>
#include <vector>

class QAction;
class QActionGroup;
class QMenu;

namespace qv71t::settings {
class SettingsStore;
class TextTable;
} // namespace qv71t::settings

namespace qv71t::ui {

class CTrayIcon;

// Qt's own translations (Debian's qt6-translations-l10n) for a language id;
// English needs none. Holds the translator it installed in the application.
class QtTranslations {
public:
    QtTranslations();
    ~QtTranslations();
    QtTranslations(const QtTranslations&) = delete;
    QtTranslations& operator=(const QtTranslations&) = delete;

    // Installs Qt's words for `languageId` (removes them for English); false
    // when the system has no translation for it.
    bool use(std::uint32_t languageId);

private:
    std::unique_ptr<QTranslator> translator_;
    bool installed_ = false;
};

class LanguagePart final : public QObject, public MainWindowPart {
    Q_OBJECT
public:
    LanguagePart(const settings::TextTable& texts, settings::SettingsStore& appKey,
                 QtTranslations& qtTranslations);
    ~LanguagePart() override;

    // Adds the submenu to the tray menu, above its Exit.
    void addToTray(CTrayIcon& tray);
    // Adds it to the main window's menu; attach it after the side functions.
    void attach(CVantorDlg& window) override;
    void retranslate() override;

    // Stores the language of `index` and shows every window in it.
    void choose(int index);
    [[nodiscard]] QMenu& menu() { return *menu_; }

private:
    void showChoice();

    const settings::TextTable& texts_;
    settings::SettingsStore& appKey_;
    QtTranslations& qtTranslations_;
    CVantorDlg* window_ = nullptr;
    CTrayIcon* tray_ = nullptr;
    std::unique_ptr<QMenu> menu_;
    QActionGroup* group_;
    std::vector<std::pair<int, QAction*>> actions_; // language index, entry
};

} // namespace qv71t::ui
