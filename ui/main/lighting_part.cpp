#include "ui/main/lighting_part.h"

#include "model/lighting/mode_catalogue.h"
#include "model/profile_sync.h"
#include "ui/main/main_window.h"

#include <memory>

namespace qv71t::ui {

LightingPart::LightingPart() = default;
LightingPart::~LightingPart() = default;

void LightingPart::attach(CVantorDlg& window) {
    window_ = &window;
    // The switch to the active profile runs on the device worker (it may ask
    // about unapplied key changes); its answer comes back on the UI thread.
    auto switchToActive = [this](std::function<void(bool)> done) {
        auto switched = std::make_shared<bool>(false);
        model::ProfileSync& sync = window_->sync();
        window_->deviceWorker().run(
            [&sync, switched] {
                const int active = sync.activeProfile();
                *switched = active >= 0 && active <= 2 && sync.switchProfile(active) == 1;
            },
            [done = std::move(done), switched] { done(*switched); });
    };
    panel_ =
        new LightingPanel(window, window.lighting(), window.texts(), window,
                          LightingPanelSkin{window.iniPath(), window.skinDir()}, switchToActive);
    QObject::connect(panel_, &LightingPanel::lightingViewChanged, &window, [this](bool on) {
        if (!on)
            window_->refreshKeyButtons(); // the key view shows assignments again
    });
}

void LightingPart::retranslate() {
    LightingPanel* const panelNow = panel_.data(); // one load of the weak pointer
    if (!panelNow)
        return;
    panelNow->retranslate();
    panelNow->refresh(window_->shownProfileIndex());
}

void LightingPart::readAndRefresh(model::LightingRead variant) {
    LightingPanel* const panelNow = panel_.data(); // one load of the weak pointer
    if (!panelNow)
        return;
    model::LightingModel& lighting = window_->lighting();
    lighting.readLighting(variant);
    panelNow->setKeyboardPresent(window_->isConnected());
    panelNow->refresh(window_->shownProfileIndex());
    if (lighting.supportsUserSchemes())
        lighting.recomputeBaseColourFlags();
}

void LightingPart::profileSynced() {
    LightingPanel* const panelNow = panel_.data(); // one load of the weak pointer
    if (panelNow)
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
    window_->lighting().paintKey(controlId);
    return true;
}

void LightingPart::timer(int timerId) {
    LightingPanel* const panelNow = panel_.data(); // one load of the weak pointer
    if (!panelNow)
        return;
    if (timerId == 1053)
        panelNow->turnLightingViewOff();
    readAndRefresh(model::LightingRead::Plain);
}

void LightingPart::deviceLost() {
    LightingPanel* const panelNow = panel_.data(); // one load of the weak pointer
    if (panelNow)
        panelNow->setKeyboardPresent(false);
}

} // namespace qv71t::ui
