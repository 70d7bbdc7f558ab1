// The main window as the program composes it, over an in-process simulated
// keyboard: how long the user-interface thread stalls while the keyboard
// work of one user action runs, and what a slider drag writes.
//
//   Stall/<action>  the longest gap between two runs of a zero-delay timer
//                   (the event loop's latency) from the action until its
//                   keyboard work is over, with a keyboard that stopped
//                   answering: a lighting change (the multicolour toggle), a
//                   report-rate click, a 24-step brightness drag and a
//                   profile click
//   DragWrites      parameter writes for a 24-step brightness drag with a
//                   keyboard that answers (counter "writes")
//
// Only what a user reaches is used: buttons and sliders by their layout
// names, so the figures compare across versions of the window.
#include "app/app_shell.h"
#include "app/configurator.h"
#include "device/command_protocol.h"
#include "settings/settings_store.h"
#include "sim/in_process_backend.h"
#include "sim/sim_keyboard.h"
#include "ui/main/lighting_part.h"
#include "ui/main/side_functions_part.h"
#include "ui/toolkit/bitmap_slider.h"
#include "ui/toolkit/png_button.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

namespace {

using namespace qv71t;

constexpr int kSettleMs = 2500; // the keyboard work of one action ends well within this
constexpr int kQuietMs = 300;   // no more keyboard traffic for this long: the work is over
constexpr int kDragSteps = 24;

// Measures the event loop's latency: a zero-delay timer that starts itself
// again; the longest gap between two of its runs is the longest stall.
class StallProbe : public QObject {
public:
    StallProbe() {
        timer_.setSingleShot(false);
        timer_.setInterval(0);
        connect(&timer_, &QTimer::timeout, this, [this] {
            const qint64 now = clock_.nsecsElapsed();
            longest_ = std::max(longest_, now - last_);
            last_ = now;
        });
    }
    void start() {
        clock_.start();
        last_ = 0;
        longest_ = 0;
        timer_.start();
    }
    // Also counts the gap up to now, so a stall inside the action is seen.
    double stopMs() {
        timer_.stop();
        longest_ = std::max(longest_, clock_.nsecsElapsed() - last_);
        return static_cast<double>(longest_) / 1e6;
    }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 longest_ = 0;
};

// The configurator with its lighting panel and side functions, read once.
struct Program {
    Program() {
        shell = std::make_unique<app::AppShell>(
            QStringLiteral(QV71T_OUTPUT_DIR "/qv71t-keyboard"), dir.filePath(QStringLiteral("rt")),
            settings::SettingsStore::openFile(dir.filePath(QStringLiteral("appkey.ini"))),
            settings::SettingsStore::openFile(dir.filePath(QStringLiteral("profiles.ini"))));
        shell->initUserData(dir.filePath(QStringLiteral("data")));
        configurator = std::make_unique<app::Configurator>(
            *shell, std::make_unique<sim::InProcessBackend>(keyboard), prompt, keyDialog);
        side = std::make_unique<ui::SideFunctionsPart>(shell->paths());
        configurator->window().addPart(lighting);
        configurator->window().addPart(*side);
        QSignalSpy read(&configurator->window(), &ui::CVantorDlg::keyboardWorkDone);
        configurator->start(true);
        ok = read.wait(20000);
        configurator->window().show();
        settle();
    }
    ~Program() { configurator.reset(); }

    ui::CVantorDlg& window() { return configurator->window(); }
    ui::CPngButton* button(const char* name) {
        return window().findChild<ui::CPngButton*>(QString::fromLatin1(name));
    }
    ui::CBitmapSlider* brightness() {
        return window().findChild<ui::CBitmapSlider*>(QStringLiteral("CONTROL_LightSlider"));
    }
    void turnLightingViewOn() {
        if (auto* check =
                window().findChild<QAbstractButton*>(QStringLiteral("CONTROL_DengStaPic"));
            check != nullptr &&
            !window().findChild<QWidget*>(QStringLiteral("CONTROL_XGcombox"))->isVisible()) {
            check->click();
        }
        settle();
    }
    // Runs the event loop until no keyboard traffic came for kQuietMs, or
    // kSettleMs ran out.
    void settle() {
        QElapsedTimer total;
        total.start();
        std::size_t seen = keyboard.traffic().size();
        QElapsedTimer quiet;
        quiet.start();
        while (total.elapsed() < kSettleMs && quiet.elapsed() < kQuietMs) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            const std::size_t now = keyboard.traffic().size();
            if (now != seen) {
                seen = now;
                quiet.restart();
            }
        }
    }
    // The longest stall from `action` until its keyboard work is over (or
    // kSettleMs with a silent keyboard).
    double stallOf(const std::function<void()>& action) {
        StallProbe probe;
        probe.start();
        action();
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < kSettleMs) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        return probe.stopMs();
    }

    QTemporaryDir dir;
    sim::SimKeyboard keyboard;
    struct Prompt final : UserPrompt {
        void inform(const UserMessage&) override {}
        bool askYesNo(const UserMessage&) override { return true; }
    } prompt;
    // The benchmark opens no key dialog: a key click opens nothing.
    struct NoKeyDialog final : ui::KeyDialogOpener {
        void openForKey(int, int, int) override {}
        bool isOpen() const override { return false; }
        void closeIfOpen() override {}
    } keyDialog;
    std::unique_ptr<app::AppShell> shell;
    std::unique_ptr<app::Configurator> configurator;
    ui::LightingPart lighting;
    std::unique_ptr<ui::SideFunctionsPart> side;
    bool ok = false;
};

// A mouse drag over the brightness slider: press, 22 moves and the release,
// 24 steps in all, the event loop run between them (a hand's pace: each
// write may be done before the next step comes).
void dragBrightness(Program& program) {
    ui::CBitmapSlider* slider = program.brightness();
    const auto xOf = [slider](int position) {
        int x = -10; // the slider reads 10 pixels ahead of the mouse
        while (slider->valueFromPosition(x) < position)
            ++x;
        return x;
    };
    const auto send = [slider](QEvent::Type type, int x, Qt::MouseButtons held) {
        const QPointF local(x, slider->height() / 2);
        QMouseEvent event(type, local, slider->mapToGlobal(local), Qt::LeftButton, held,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(slider, &event);
    };
    for (int step = 0; step < kDragSteps; ++step) {
        const int x = xOf(step % 2 == 0 ? kDragSteps - step : step);
        if (step == 0)
            send(QEvent::MouseButtonPress, x, Qt::LeftButton);
        else if (step == kDragSteps - 1)
            send(QEvent::MouseButtonRelease, x, Qt::NoButton);
        else
            send(QEvent::MouseMove, x, Qt::LeftButton);
        QCoreApplication::processEvents();
    }
}

void stall(benchmark::State& state, const std::function<void(Program&)>& action) {
    for (auto _ : state) {
        Program program;
        if (!program.ok) {
            state.SkipWithError("the keyboard was never read");
            return;
        }
        program.turnLightingViewOn();
        program.keyboard.setSilent(true);
        const double ms = program.stallOf([&] { action(program); });
        state.SetIterationTime(ms / 1000.0);
        state.counters["stall_ms"] = ms;
        program.keyboard.clearFaults();
    }
}

void Stall_LightingChange(benchmark::State& state) {
    stall(state, [](Program& program) {
        auto* toggle =
            program.window().findChild<QAbstractButton*>(QStringLiteral("CONTROL_HXsjsStaPic"));
        toggle->click();
    });
}
void Stall_ReportRate(benchmark::State& state) {
    stall(state, [](Program& program) { program.button("FUNC_REPORT2")->click(); });
}
void Stall_SliderDrag(benchmark::State& state) {
    stall(state, dragBrightness);
}
void Stall_ProfileClick(benchmark::State& state) {
    stall(state, [](Program& program) { program.button("FUNC_PROFILE2")->click(); });
}

void DragWrites(benchmark::State& state) {
    for (auto _ : state) {
        Program program;
        if (!program.ok) {
            state.SkipWithError("the keyboard was never read");
            return;
        }
        program.turnLightingViewOn();
        program.keyboard.clearTraffic();
        dragBrightness(program);
        program.settle();
        const std::size_t writes =
            program.keyboard.framesOfCommand(device::CMD_WRITE_PARAMETERS).size();
        state.counters["writes"] = static_cast<double>(writes);
        std::printf("DragWrites: %zu parameter writes for a %d-step drag\n", writes, kDragSteps);
    }
}

BENCHMARK(Stall_LightingChange)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Stall_ReportRate)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Stall_SliderDrag)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Stall_ProfileClick)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(DragWrites)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
