#include "ui/main/lighting_part.h"

#include "ui/main/key_view.h"
#include "ui/main/main_window.h"

namespace qv71t::ui {

LightingPart::LightingPart() = default;
LightingPart::~LightingPart() = default;

void LightingPart::attach(CVantorDlg& window) {
    window_ = &window;
    // The switch to the active profile runs on the device worker (it may ask
    // about unapplied key changes); its answer comes back on the UI thread.
    auto switchToActive = [this](std::function<void(bool)> done) {
        window_->keyboard().switchToActiveProfile(std::move(done));
    };
    panel_ = new LightingPanel(
        window, window.lighting(), window.lightingQueue(), window.texts(), window.keyView(),
        LightingPanelSkin{window.iniPath(), window.skinDir()}, switchToActive);
    QObject::connect(panel_, &LightingPanel::lightingViewChanged, &window, [this](bool on) {
        if (!on)
            window_->refreshKeyButtons(); // the key view shows assignments again
    });
    // The window's one note says why the panel is empty.
    QObject::connect(panel_, &LightingPanel::lockedStateShown, &window,
                     [this](bool locked) { window_->showFixedModeNotice(locked); });
}

void LightingPart::retranslate() {
    LightingPanel* const panelNow = panel_.data(); // one load of the weak pointer
    if (!panelNow)
        return;
    panelNow->retranslate();
    panelNow->refresh(window_->shownProfileIndex());
}

void LightingPart::readAndRefresh(model::LightingRead variant) {
    if (!panel_)
        return;
    window_->lightingQueue().read(variant, [this, panel = panel_](int) {
        LightingPanel* const panelNow = panel.data(); // one load of the weak pointer
        if (!panelNow)
            return;
        model::LightingModel& lighting = window_->lighting();
        panelNow->setKeyboardPresent(window_->isConnected());
        panelNow->refresh(window_->shownProfileIndex());
        if (lighting.supportsUserSchemes())
            lighting.recomputeBaseColourFlags();
    });
}

void LightingPart::profileSynced() {
    readAndRefresh(model::LightingRead::ProfileChange);
}

void LightingPart::profileShown(int) {
    LightingPanel* const panelNow = panel_.data(); // one load of the weak pointer
    if (!panelNow)
        return;
    panelNow->turnLightingViewOff();
    readAndRefresh(model::LightingRead::ProfileChange);
}

bool LightingPart::keyClicked(int controlId) {
    LightingPanel* const panelNow = panel_.data(); // one load of the weak pointer
    if (!panelNow || !panelNow->lightingViewOn() || panelNow->locked())
        return false;
    model::LightingModel& lighting = window_->lighting();
    window_->lightingQueue().change(
        [&lighting, controlId] { return lighting.paintKey(controlId); });
    return true;
}

void LightingPart::keyboardRequest(KeyboardRequest request) {
    LightingPanel* const panelNow = panel_.data(); // one load of the weak pointer
    if (!panelNow)
        return;
    if (request == KeyboardRequest::LockedState)
        panelNow->turnLightingViewOff();
    readAndRefresh(model::LightingRead::Plain);
}

void LightingPart::deviceLost() {
    LightingPanel* const panelNow = panel_.data(); // one load of the weak pointer
    if (panelNow)
        panelNow->setKeyboardPresent(false);
}

} // namespace qv71t::ui
