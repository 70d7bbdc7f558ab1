#include "ui/main/side_functions_part.h"

#include "model/key_table.h"
#include "model/lighting/key_positions.h"
#include "model/lighting/lighting_model.h"
#include "settings/ini_file.h"
#include "ui/main/lighting_panel.h"
#include "ui/main/main_headings.h"
#include "ui/main/main_window.h"
#include "ui/main/side_functions.h"
#include "ui/toolkit/png_button.h"

namespace qv71t::ui {

SideFunctionsPart::SideFunctionsPart(QString helpDir) : helpDir_(std::move(helpDir)) {}

SideFunctionsPart::~SideFunctionsPart() {
    delete side_.data();
}

void SideFunctionsPart::attach(CVantorDlg& window) {
    window_ = &window;
    model::LightingModel& lighting = window.lighting();
    ReportRatePort rate{[&lighting](int value) { return lighting.setReportRate(value); },
                        [&lighting]() -> std::optional<int> {
                            if (lighting.readLighting() != 0)
                                return std::nullopt;
                            return lighting.state().reportRate;
                        }};
    SideFunctionHooks hooks;
    hooks.markingModeChanged = [this](bool on) { window_->setKeyMarkingMode(on); };
    hooks.lightingViewOn = [this] {
        const auto* panel = window_->findChild<LightingPanel*>();
        return panel != nullptr && panel->lightingViewOn();
    };
    hooks.applyLightingDefaults = [this] { window_->lighting().readLighting(); };
    hooks.pictureKeys = [] {
        std::vector<model::KeyId> keys;
        for (const model::KeyPosition& position : model::keyPositionTable())
            keys.push_back(model::rowToKeyId(position.slot));
        return keys;
    };
    hooks.keysChanged = [this] {
        window_->refreshKeyButtons();
        window_->refreshKeyTooltips();
    };
    hooks.requestExit = [this] { emit window_->exitRequested(); };
    // The product's web address comes from the skin; the side functions hand
    // only http and https addresses to the desktop.
    settings::CIniFile ini;
    ini.setFile(window.iniPath());
    const QString webLink = ini.getString(u"SCREEN", u"Link", std::nullopt).value_or(QString());
    auto* side = new SideFunctions(window,
                                   SideFunctionServices{window.sync(), window.texts(),
                                                        window.prompt(), files_, urls_, runner_},
                                   std::move(rate), std::move(hooks), helpDir_, webLink);
    // The update program is chosen in a dialog of its own, which this build
    // does not open from the main window yet: its menu entry is not offered.
    side->updateAction()->setVisible(false);
    side_ = side;
    // Likewise the profile manager: its button stays hidden until it opens one.
    if (CPngButton* profiles = window.button(QStringLiteral("FUNC_PROFILES")))
        profiles->hide();
    headings_ = std::make_unique<MainHeadings>(window, window.iniPath(), window.texts());
}

void SideFunctionsPart::retranslate() {
    SideFunctions* const sideNow = side_.data(); // one load of the weak pointer
    if (!sideNow)
        return;
    const int index = window_->texts().languageIndex();
    sideNow->applyLanguage(index);
    headings_->applyLanguage(index);
}

void SideFunctionsPart::showKeyboardRate() {
    SideFunctions* const sideNow = side_.data(); // one load of the weak pointer
    if (sideNow && window_->isConnected())
        sideNow->showReportRate(window_->lighting().state().reportRate);
}

void SideFunctionsPart::profileSynced() {
    SideFunctions* const sideNow = side_.data(); // one load of the weak pointer
    if (!sideNow)
        return;
    sideNow->resetMarkingMode();
    showKeyboardRate();
}

void SideFunctionsPart::profileShown(int) {
    SideFunctions* const sideNow = side_.data(); // one load of the weak pointer
    if (!sideNow)
        return;
    sideNow->resetMarkingMode();
    showKeyboardRate();
}

void SideFunctionsPart::timer(int) {
    showKeyboardRate();
}

void SideFunctionsPart::deviceLost() {
    SideFunctions* const sideNow = side_.data(); // one load of the weak pointer
    if (sideNow)
        sideNow->closeAbout();
}

void SideFunctionsPart::closeDialogs() {
    SideFunctions* const sideNow = side_.data(); // one load of the weak pointer
    if (sideNow)
        sideNow->closeAbout();
}

void SideFunctionsPart::showAbout() {
    SideFunctions* const sideNow = side_.data(); // one load of the weak pointer
    if (sideNow)
        sideNow->showAbout();
}

} // namespace qv71t::ui
