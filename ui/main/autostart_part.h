// "Start with the desktop": one checkable entry, shown in the tray menu and
// in the main window's menu, that writes or removes the user's autostart
// entry (settings/autostart.h). Its check mark shows whether the entry exists, read
// again each time one of the menus opens.
#pragma once

#include "ui/main/main_window_parts.h"

#include <QObject>
#include <QString>

class QAction;
class QMenu;

namespace qv71t::settings {
class TextTable;
}

namespace qv71t::ui {

class CTrayIcon;

class AutostartPart final : public QObject, public MainWindowPart {
    Q_OBJECT
public:
    // `configHome`: the user's configuration folder (settings::userConfigHome());
    // `exePath`: the program the entry starts.
    AutostartPart(const settings::TextTable& texts, QString configHome, QString exePath);
    ~AutostartPart() override;

    // Adds the entry to the tray menu, above its Exit.
    void addToTray(CTrayIcon& tray);

    // Adds the entry to the main window's menu (the side functions' menu);
    // attach it after the side functions.
    void attach(CVantorDlg& window) override;
    void retranslate() override;

    [[nodiscard]] QAction& action() { return *action_; }

private:
    void choose(bool on);
    // The check mark from the entry on disk.
    void showState();
    void follow(QMenu& menu);

    const settings::TextTable& texts_;
    QString configHome_;
    QString exePath_;
    QAction* action_; // a child of this object
};

} // namespace qv71t::ui
