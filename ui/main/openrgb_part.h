// "Serve lighting to OpenRGB clients": one checkable entry in the tray menu
// and the main window's menu that runs the OpenRGB SDK server
// (openrgb/sdk_server.h) over the window's keyboard session. The choice is
// kept in the settings file ("[OpenRGB] enabled=1 port=6742"); off by
// default. When the port is taken the window and the log say so and the
// program runs on without the server. Clients hear when the keyboard comes
// and goes.
#pragma once

#include "openrgb/drop_report.h"
#include "openrgb/sdk_server.h"
#include "ui/main/main_window_parts.h"
#include "ui/main/openrgb_lighting_target.h"

#include <QObject>
#include <functional>
#include <memory>

class QAction;
class QMenu;

namespace qv71t::settings {
class SettingsStore;
class TextTable;
} // namespace qv71t::settings

namespace qv71t::ui {

class CTrayIcon;

class OpenRgbPart final : public QObject, public MainWindowPart {
    Q_OBJECT
public:
    // `appKey`: the store holding "[OpenRGB]"; `refreshPanel(shownProfile)`:
    // shows the lighting model on the lighting panel again after a client's
    // change.
    OpenRgbPart(const settings::TextTable& texts, settings::SettingsStore& appKey,
                std::function<void(int shownProfile)> refreshPanel);
    ~OpenRgbPart() override;

    // Adds the entry to the tray menu, above its Exit.
    void addToTray(CTrayIcon& tray);
    // Adds the entry to the main window's menu (attach after the side
    // functions) and starts the server when the settings say so.
    void attach(CVantorDlg& window) override;
    void retranslate() override;
    void profileSynced() override;
    void deviceLost() override;

    [[nodiscard]] QAction& action() { return *action_; }
    // Null until attached.
    [[nodiscard]] openrgb::SdkServer* server() { return server_.get(); }
    [[nodiscard]] OpenRgbLightingTarget* target() { return target_.get(); }

private:
    void choose(bool on);
    bool start();
    void showState();
    // Tells the clients when the keyboard came or went.
    void followPresence();

    const settings::TextTable& texts_;
    settings::SettingsStore& appKey_;
    std::function<void(int shownProfile)> refreshPanel_;
    CVantorDlg* window_ = nullptr;
    QAction* action_; // a child of this object
    std::unique_ptr<OpenRgbLightingTarget> target_;
    std::unique_ptr<openrgb::SdkServer> server_;
    std::unique_ptr<openrgb::DropReport> dropReport_;
    bool connected_ = false;    // a keyboard is there, as the window last heard
    bool present_ = false;      // what the clients were told
    bool badPortNamed_ = false; // a damaged port setting is named in the log once
};

} // namespace qv71t::ui
