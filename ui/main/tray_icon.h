// The program's icon in the desktop's system tray: its menu (Open, About,
// Exit; Open is the default and runs on a double click), its tip, and the
// picture that follows the keyboard's state (icons 128, 141, 142 of the skin
// folder).
#pragma once

#include <QIcon>
#include <QObject>
#include <QString>
#include <map>
#include <memory>

class QAction;
class QMenu;
class QSystemTrayIcon;

namespace qv71t::settings {
class TextTable;
}

namespace qv71t::ui {

// Menu command ids, kept from the menu resource.
inline constexpr int TRAY_COMMAND_OPEN = 32771;
inline constexpr int TRAY_COMMAND_ABOUT = 32773;
inline constexpr int TRAY_COMMAND_EXIT = 32774;

// "icon<id>.png" in the skin folder.
QString trayIconFile(const QString& skinDir, int iconId);

// The panel sizes the skin draws the tray icons at ("icon<id>-<size>.png",
// and "icon<id>-<size>@2x.png" at twice the size for scaled screens).
inline constexpr int kTrayIconSizes[] = {16, 22, 24, 32, 48};

// The tray icon `iconId` with every size the skin has, so that each panel
// and screen density gets a picture drawn for it, not a scaled one. Only
// "icon<id>.png" is needed; sizes missing from the skin are left out.
QIcon loadTrayIcon(const QString& skinDir, int iconId);

class CTrayIcon final : public QObject {
    Q_OBJECT
public:
    CTrayIcon(const QString& skinDir, const settings::TextTable& texts, QObject* parent = nullptr);
    ~CTrayIcon() override;

    // Whether the desktop has a tray at all.
    static bool desktopHasTray();

    // Shows the icon with `iconId` and the tip "KEYBOARD_TRAY_DESC".
    void create(int iconId);
    void removeIcon();
    [[nodiscard]] bool iconPresent() const { return present_; }
    // Skipped when `iconId` is the icon shown already.
    void setIcon(int iconId);
    [[nodiscard]] int iconId() const { return iconId_; }
    [[nodiscard]] QString tip() const;
    // A desktop notification from the icon (nothing without an icon).
    void notify(const QString& title, const QString& text);
    // Sets the menu's and the tip's texts from the language in force.
    void retranslate();

    // The menu, for entries other parts add (below Open and About, above Exit).
    [[nodiscard]] QMenu& menu() { return *menu_; }
    [[nodiscard]] QAction* action(int command) const;
    // Runs a menu command as if it were chosen (double click: Open).
    void runCommand(int command);

signals:
    void openRequested();
    void aboutRequested();
    void exitRequested();
    // notify() handed a message to the desktop.
    void notified(const QString& text);

private:
    QIcon loadIcon(int iconId);

    QString skinDir_;
    const settings::TextTable& texts_;
    std::unique_ptr<QMenu> menu_;
    QSystemTrayIcon* tray_ = nullptr;
    std::map<int, QAction*> actions_;
    std::map<int, QIcon> icons_;
    int iconId_ = 0;
    bool present_ = false;
};

} // namespace qv71t::ui
