// "Key legends": the submenu of the main window's menu that chooses which
// keyboard layout the key view prints (Automatic follows the desktop's), and
// the work of showing it: the legends and shape of the key view, and the key
// names of tooltips, the key dialog and the macro editor.
#pragma once

#include "keylegends/legend_choice.h"
#include "ui/main/main_window_parts.h"

#include <QObject>
#include <functional>
#include <map>

class QAction;
class QActionGroup;
class QMenu;

namespace qv71t::settings {
class SettingsStore;
class TextTable;
} // namespace qv71t::settings

namespace qv71t::ui {

class LegendsPart final : public QObject, public MainWindowPart {
    Q_OBJECT
public:
    // `appKey` keeps the choice ("KeyLegends"); `automatic` asks the desktop
    // for its layout (an edge: the X server, the desktop's settings), called
    // when Automatic is in force.
    LegendsPart(settings::TextTable& texts, settings::SettingsStore& appKey,
                std::function<keylegends::AutomaticSources()> automatic);
    ~LegendsPart() override;

    // Adds the submenu to the main window's menu; attach it after the side functions.
    void attach(CVantorDlg& window) override;
    void retranslate() override;

    // The stored choice ("auto", "de", ...).
    [[nodiscard]] QString choice() const;
    // Stores `id` and shows its legends at once.
    void choose(const QString& id);
    // What the key view shows now.
    [[nodiscard]] const keylegends::ResolvedLegends& shown() const { return shown_; }
    [[nodiscard]] QMenu& menu() { return *menu_; }

protected:
    // Automatic follows the desktop when its layout changes (Qt's keyboard
    // layout event) and each time the window shows again.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void show();

    settings::TextTable& texts_;
    settings::SettingsStore& appKey_;
    std::function<keylegends::AutomaticSources()> automatic_;
    CVantorDlg* window_ = nullptr;
    QMenu* menu_;
    QActionGroup* group_;
    std::map<QString, QAction*> actions_; // by choice id
    keylegends::ResolvedLegends shown_;
};

} // namespace qv71t::ui
