// Cost of the lighting preview: one step of each kind of effect (the pure
// frame computation), one painted step on a key view of real key buttons, and
// the processor time the running preview takes over ten seconds in a shown
// window (target: under 2 % of one core).
#include "device/command_protocol.h"
#include "device/hid_device.h"
#include "model/lighting/key_positions.h"
#include "model/lighting/lighting_batch.h"
#include "model/lighting/lighting_model.h"
#include "model/lighting/lighting_preview.h"
#include "model/lighting/protocol_link.h"
#include "settings/layout_entry.h"
#include "settings/text_table.h"
#include "sim/in_process_backend.h"
#include "sim/sim_keyboard.h"
#include "ui/jobs/device_worker.h"
#include "ui/main/lighting_panel.h"
#include "ui/main/lighting_queue.h"
#include "ui/toolkit/png_button.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <benchmark/benchmark.h>
#include <ctime>
#include <map>
#include <memory>

namespace {

using namespace qv71t;

void BM_PreviewStep(benchmark::State& state) {
    const auto mode = static_cast<std::uint8_t>(state.range(0));
    model::LightingPreview preview;
    preview.setSettings({mode, true, {255, 128, 0}, model::kDirectionFirst, 24, 0});
    for (auto _ : state) {
        preview.step();
        benchmark::DoNotOptimize(preview.frame());
    }
}
// Wave, sweep, breathing, static, starlight, laser, fireworks, radiance.
BENCHMARK(BM_PreviewStep)->Arg(1)->Arg(3)->Arg(5)->Arg(6)->Arg(10)->Arg(13)->Arg(15)->Arg(18);

QString skinDir() {
    return QDir(QCoreApplication::applicationDirPath()).filePath("Skins");
}

// The key view of the main window as far as the preview sees it: a key button
// per key, placed from the skin, whose frame shows the colour.
class ButtonKeyView final : public model::KeyColourView {
public:
    explicit ButtonKeyView(QWidget& host) {
        const QString ini = QDir(skinDir()).filePath("Main.ini");
        for (int key = 0; key < model::kPreviewKeyCount; ++key) {
            const int control = model::previewKeyControl(key);
            auto* button = new ui::CPngButton(&host);
            QString name = QStringLiteral("KEY_FN");
            if (const model::KeyPosition* k = model::keyPositionByControl(control))
                name = QString::fromStdString(model::keyLayoutName(k->slot));
            const settings::LayoutEntry e = settings::readLayoutEntry(ini, u"BUTTONINFO", name);
            button->setGeometry(e.x, e.y, e.w, e.h);
            buttons_[control] = button;
        }
    }
    void clearKeyColours() override {
        for (auto& [id, button] : buttons_)
            button->setFrame(QColor(), 0, false);
    }
    void showKeyColour(int controlId, model::Rgb c) override {
        buttons_[controlId]->setFrame(QColor(c.red, c.green, c.blue), 50, true);
    }
    void clearKeyColour(int controlId) override {
        buttons_[controlId]->setFrame(QColor(), 0, false);
    }

private:
    std::map<int, ui::CPngButton*> buttons_;
};

struct PanelRig {
    PanelRig() {
        device.open(backend.commandPath());
        state.deviceConnected = 1;
        state.keyCount = 126;
        host.resize(1240, 780);
        panel = std::make_unique<ui::LightingPanel>(
            host, lighting, queue, texts, keyView,
            ui::LightingPanelSkin{QDir(skinDir()).filePath("Main.ini"), skinDir()},
            [](auto done) { done(true); });
        lighting.readLighting(model::LightingRead::ProfileChange);
        panel->refresh(0);
        host.show();
        panel->toggleLightingView();
    }
    void selectMode(std::uint8_t code) {
        lighting.selectMode(lighting.modeIndex().positionOf(code));
        lighting.setSpeed(24); // speed 0: a step on every tick
        panel->refresh(0);
    }

    sim::SimKeyboard keyboard;
    sim::InProcessBackend backend{keyboard};
    device::HidDevice device{backend};
    device::ConnectionState state;
    device::CommandProtocol protocol{device, state};
    model::CommandProtocolLink link{protocol};
    QTemporaryDir dir;
    QWidget host;
    ButtonKeyView keyView{host};
    model::LightingModel lighting{
        link, {dir.filePath("User"), dir.filePath("Default"), dir.filePath("wskb.ini")}, &keyView};
    settings::TextTable texts{QCoreApplication::applicationDirPath(), nullptr,
                              [] { return settings::kLanguageEnglish; }};
    // The model here writes straight to the keyboard: the queue stays empty.
    model::DeferredLightingLink deferred{[] { return 126; }};
    ui::DeviceWorker worker;
    ui::LightingQueue queue{lighting, deferred, link, worker};
    std::unique_ptr<ui::LightingPanel> panel;
};

double processSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// One timer tick of the panel: a step and the repaint of the keys that changed.
void BM_PanelPreviewTick(benchmark::State& state) {
    PanelRig rig;
    rig.selectMode(static_cast<std::uint8_t>(state.range(0)));
    for (auto _ : state) {
        rig.panel->previewTick();
        QCoreApplication::processEvents(); // the key buttons paint
    }
}
BENCHMARK(BM_PanelPreviewTick)->Arg(1)->Arg(13)->Unit(benchmark::kMicrosecond);

// The preview as it runs: the panel's own 50 ms timer for ten seconds.
void BM_RunningPreviewCpu(benchmark::State& state) {
    PanelRig rig;
    rig.selectMode(static_cast<std::uint8_t>(state.range(0)));
    for (auto _ : state) {
        const double cpuBefore = processSeconds();
        QElapsedTimer wall;
        wall.start();
        QTimer::singleShot(10000, qApp, &QCoreApplication::quit);
        QCoreApplication::exec();
        const double cpu = processSeconds() - cpuBefore;
        const double seconds = static_cast<double>(wall.elapsed()) / 1000.0;
        state.SetIterationTime(seconds);
        state.counters["cpu_percent_of_core"] = 100.0 * cpu / seconds;
    }
}
BENCHMARK(BM_RunningPreviewCpu)
    ->Arg(1)
    ->Arg(13)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
