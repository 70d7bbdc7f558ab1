// The lighting panel as a part of the main window: builds the panel when the
// window attaches it and passes on the window's events (keyboard reads,
// profile buttons, the keyboard's requests, key clicks, the keyboard going
// away). Reads and writes of the lighting run on the window's keyboard
// session; the panel shows what they bring when they are done.
#pragma once

#include "ui/main/lighting_panel.h"
#include "ui/main/main_window_parts.h"

#include <QPointer>

namespace qv71t::ui {

class LightingPart final : public MainWindowPart {
public:
    LightingPart();
    ~LightingPart() override;

    void attach(CVantorDlg& window) override;
    void retranslate() override;
    void profileSynced() override;
    void profileShown(int profile) override;
    bool keyClicked(int controlId) override;
    // Painting: each key a drag passes is painted as a click would.
    bool keyDraggedOver(int controlId) override { return keyClicked(controlId); }
    void keyboardRequest(KeyboardRequest request) override;
    void deviceLost() override;

    LightingPanel* panel() const { return panel_; }

private:
    // Reads the lighting for the shown profile and shows it when it comes.
    void readAndRefresh(model::LightingRead variant);

    CVantorDlg* window_ = nullptr;
    QPointer<LightingPanel> panel_; // a child of the window, which deletes it
};

} // namespace qv71t::ui
