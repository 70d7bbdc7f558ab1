// The OpenRGB server over the main window's keyboard session and an
// in-process simulated keyboard that answers every frame 2 ms late (a USB
// full-speed keyboard), driven by a client on a loopback socket.
//
//   FullKeyboardUpdates  every key a new colour, sent faster than the keyboard
//                        takes them for 3 s: updates written per second
//                        (counter "per_s"); the limit is one begin/end group
//                        of 9-10 exchanges plus the pause before its end
//   OneKeyUpdates        one key a new colour each time: updates written per
//                        second (one frame in its group)
//   UpdateToKeyboard_*   from an update's arrival to the last frame written
//                        of it (or of the newer update that replaced it):
//                        one update at a time, and a stream of 30 a second
//                        (counters "mean_ms", "max_ms")
#include "app/app_shell.h"
#include "app/configurator.h"
#include "openrgb/keyboard_controller.h"
#include "openrgb/sdk_protocol.h"
#include "settings/settings_store.h"
#include "sim/in_process_backend.h"
#include "sim/sim_keyboard.h"
#include "ui/main/lighting_part.h"
#include "ui/main/lighting_queue.h"
#include "ui/main/openrgb_part.h"
#include "ui/main/side_functions_part.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using namespace qv71t;

constexpr auto kReplyDelay = std::chrono::milliseconds(2);
constexpr qint64 kRunMs = 3000;
constexpr int kSendIntervalMs = 5; // 200 updates a second, more than the keyboard takes

// One complete run of the program, built anew for each benchmark iteration: simulated keyboard,
// window with its parts, OpenRGB server and a connected client. The constructor returns with the
// keyboard already read and replies slowed, so setup stays out of the times the benchmarks report.
struct Program {
    Program() {
        // Runtime folder, settings files and user data all lie under the temporary folder, so a
        // run neither reads nor changes the user's own configuration.
        shell = std::make_unique<app::AppShell>(
            QStringLiteral(QV71T_OUTPUT_DIR "/qv71t-keyboard"), dir.filePath(QStringLiteral("rt")),
            settings::SettingsStore::openFile(dir.filePath(QStringLiteral("appkey.ini"))),
            settings::SettingsStore::openFile(dir.filePath(QStringLiteral("profiles.ini"))));
        shell->initUserData(dir.filePath(QStringLiteral("data")));
        configurator = std::make_unique<app::Configurator>(
            *shell, std::make_unique<sim::InProcessBackend>(keyboard), prompt, keyDialog);
        side = std::make_unique<ui::SideFunctionsPart>(shell->paths());
        openRgb = std::make_unique<ui::OpenRgbPart>(shell->texts(), shell->appKey(),
                                                    std::function<void(int)>{});
        configurator->window().addPart(lighting);
        configurator->window().addPart(*side);
        configurator->window().addPart(*openRgb);
        // wait() counts only a signal that arrives while it is waiting, so this needs the first
        // read to finish in the event loop, after start() has returned.
        QSignalSpy read(&configurator->window(), &ui::CVantorDlg::keyboardWorkDone);
        configurator->start(true);
        // If the read times out, the && leaves the server unstarted and ok false. Port 0 lets the
        // system choose a free port, which the client asks for below.
        ok = read.wait(20000) && openRgb->server()->listen(0);
        configurator->window().show();
        waitFor([this] { return !queue().busy() && openRgb->target()->present(); });
        // Set only after the wait for the queue, so that the first read and the writes that follow
        // it run without the delay.
        keyboard.setReplyDelay(kReplyDelay);
        client.connectToHost(QStringLiteral("127.0.0.1"), openRgb->server()->port());
        ok = ok && client.waitForConnected(5000);
        // A finished write counts as an update only if a frame was queued since the last counted
        // one, so other work in the queue does not raise the number. Two frames queued before one
        // write finishes count once.
        QObject::connect(&queue(), &ui::LightingQueue::writeFinished, [this] {
            if (frameOnItsWay) {
                frameOnItsWay = false;
                ++framesWritten;
                lastWrittenAt = clock.nsecsElapsed();
            }
        });
        QObject::connect(openRgb->target(), &ui::OpenRgbLightingTarget::frameQueued,
                         [this] { frameOnItsWay = true; });
        clock.start();
    }
    ~Program() {
        // The configurator goes first, by hand: the parts are declared after it, so the default
        // reverse order would destroy them while the window they were added to still exists.
        client.abort();
        configurator.reset();
    }

    ui::LightingQueue& queue() { return configurator->window().lightingQueue(); }
    // Waits by running the event loop, since the client socket and the queue's signals need this
    // thread. It gives no result when limitMs runs out, so a caller that depends on the condition
    // has to check for itself.
    template <typename Condition> void waitFor(Condition done, qint64 limitMs = 10000) {
        QElapsedTimer safety;
        safety.start();
        while (!done() && safety.elapsed() < limitMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    void send(const std::vector<std::uint8_t>& packet) {
        client.write(reinterpret_cast<const char*>(packet.data()),
                     static_cast<qint64>(packet.size()));
        // Hands the bytes to the socket now instead of at the next turn of the event loop, which
        // would add to the measured delay.
        client.flush();
    }
    void sendAll(std::uint8_t shade) {
        ByteBuilder payload;
        const std::size_t leds = openrgb::ledPositions().size();
        // The size field counts itself: 4 bytes for it, 2 for the LED count and 4 per LED, so 100
        // LEDs would give 406.
        payload.appendU32(static_cast<std::uint32_t>(6 + leds * 4));
        payload.appendU16(static_cast<std::uint16_t>(leds));
        for (std::size_t i = 0; i < leds; ++i) {
            // The shade is the red value of every LED; updateToKeyboard reads it back from key 0
            // to tell which update a frame carries.
            payload.appendU8(shade);
            payload.appendU8(static_cast<std::uint8_t>(i));
            payload.appendU8(7);
            payload.appendU8(0);
        }
        send(openrgb::serialisePacket(0, openrgb::PACKET_UPDATE_LEDS, payload.bytes()));
    }
    void sendOne(std::uint8_t shade) {
        // LED index 3 in four bytes, low byte first, then the colour as red, green, blue and a
        // zero byte.
        const std::vector<std::uint8_t> payload = {3, 0, 0, 0, shade, 1, 2, 0};
        send(openrgb::serialisePacket(0, openrgb::PACKET_UPDATE_SINGLE_LED, payload));
    }
    bool idle() { return !queue().busy() && !openRgb->target()->framePending(); }

    QTemporaryDir dir;
    sim::SimKeyboard keyboard;
    SilentPrompt prompt;
    // The benchmark opens no key dialog.
    struct NoKeyDialog final : ui::KeyDialogOpener {
        void openForKey(int, int, int) override {}
        bool isOpen() const override { return false; }
        void closeIfOpen() override {}
    } keyDialog;
    std::unique_ptr<app::AppShell> shell;
    std::unique_ptr<app::Configurator> configurator;
    ui::LightingPart lighting;
    std::unique_ptr<ui::SideFunctionsPart> side;
    std::unique_ptr<ui::OpenRgbPart> openRgb;
    QTcpSocket client;
    QElapsedTimer clock;
    bool frameOnItsWay = false;
    int framesWritten = 0;
    qint64 lastWrittenAt = 0;
    // True only if the first read finished, the server is listening and the client connected; the
    // benchmarks skip with an error otherwise.
    bool ok = false;
};

void updatesPerSecond(benchmark::State& state, bool wholeKeyboard) {
    for (auto _ : state) {
        Program program;
        if (!program.ok) {
            state.SkipWithError("the keyboard was never read or the server did not start");
            return;
        }
        program.framesWritten = 0;
        const qint64 start = program.clock.elapsed();
        qint64 nextSend = start;
        std::uint8_t shade = 0;
        while (program.clock.elapsed() - start < kRunMs) {
            if (program.clock.elapsed() >= nextSend) {
                // Wraps to 0 after 255, as about 600 updates are sent in a run, but two successive
                // updates still differ.
                ++shade;
                wholeKeyboard ? program.sendAll(shade) : program.sendOne(shade);
                // Advances from the planned time, not from now, so the average rate holds: after a
                // turn that took 20 ms, the next turns send without waiting until they have caught
                // up.
                nextSend += kSendIntervalMs;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        }
        // The real length of the run, as the last turn of the event loop can pass kRunMs.
        const double seconds = static_cast<double>(program.clock.elapsed() - start) / 1000.0;
        const double rate = program.framesWritten / seconds;
        state.SetIterationTime(seconds);
        state.counters["per_s"] = rate;
        std::printf("%s: %.1f updates written per second (%d sent)\n",
                    wholeKeyboard ? "FullKeyboardUpdates" : "OneKeyUpdates", rate,
                    static_cast<int>(seconds * 1000 / kSendIntervalMs));
        // Lets the last frame go out before the program is torn down; the rate is already
        // computed, so it is not counted.
        program.waitFor([&program] { return program.idle(); });
    }
}

void FullKeyboardUpdates(benchmark::State& state) {
    updatesPerSecond(state, true);
}
void OneKeyUpdates(benchmark::State& state) {
    updatesPerSecond(state, false);
}

// From each update's sending to the write of the frame that carries it (or
// a newer one that replaced it), for full-keyboard updates every
// `intervalMs`; 0: one at a time, each sent when nothing is on its way.
void updateToKeyboard(benchmark::State& state, int intervalMs) {
    for (auto _ : state) {
        Program program;
        if (!program.ok) {
            state.SkipWithError("the keyboard was never read or the server did not start");
            return;
        }
        constexpr int kUpdates = 90;
        // Indexed by update number from 1, because 0 in `carried` and `reported` means no update
        // yet. The number travels in a colour byte, so kUpdates must not exceed 255.
        std::vector<qint64> sentAt(kUpdates + 1, 0);
        std::vector<double> delays;
        int carried = 0;  // the newest update in the frame on its way
        int reported = 0; // updates whose delay is known
        const int profile = program.configurator->window().lighting().shownProfile();
        QObject::connect(program.openRgb->target(), &ui::OpenRgbLightingTarget::frameQueued, [&] {
            // Relies on the new colours being stored before frameQueued is emitted.
            carried = program.configurator->window().lighting().keyColours().colour(profile, 0).red;
        });
        QObject::connect(&program.queue(), &ui::LightingQueue::writeFinished, [&] {
            const qint64 now = program.clock.nsecsElapsed();
            // One write settles every update up to the carried one: with 4 reported and 7 carried,
            // updates 5, 6 and 7 each get a delay from their own sending to this moment.
            for (; reported < carried; ++reported)
                delays.push_back(
                    static_cast<double>(now - sentAt[static_cast<std::size_t>(reported + 1)]) /
                    1e6);
        });
        qint64 nextSend = program.clock.elapsed();
        for (int update = 1; update <= kUpdates; ++update) {
            if (intervalMs == 0) {
                // Idle alone is not enough: the previous update must also have its delay recorded,
                // or the next one could overlap it.
                program.waitFor([&] { return program.idle() && reported == update - 1; });
            } else {
                program.waitFor([&] { return program.clock.elapsed() >= nextSend; });
                nextSend += intervalMs;
            }
            // Taken before the packet is built, so encoding and the loopback transfer are part of
            // the delay.
            sentAt[static_cast<std::size_t>(update)] = program.clock.nsecsElapsed();
            program.sendAll(static_cast<std::uint8_t>(update));
        }
        program.waitFor([&] { return reported == kUpdates; });
        // Also keeps max_element and the mean below from working on an empty list. If only some
        // updates were reported in time, the figures cover those.
        if (delays.empty()) {
            state.SkipWithError("no update reached the keyboard");
            return;
        }
        double total = 0;
        for (double d : delays)
            total += d;
        const double longest = *std::max_element(delays.begin(), delays.end());
        const double mean = total / static_cast<double>(delays.size());
        // The sum of the delays, not the time that passed: in the stream, delays that overlap are
        // each counted in full.
        state.SetIterationTime(total / 1000.0);
        state.counters["mean_ms"] = mean;
        state.counters["max_ms"] = longest;
        std::printf("UpdateToKeyboard (%s): mean %.1f ms, longest %.1f ms over %zu updates\n",
                    intervalMs == 0 ? "one at a time" : "a stream", mean, longest, delays.size());
    }
}

void UpdateToKeyboard_OneAtATime(benchmark::State& state) {
    updateToKeyboard(state, 0);
}
// An effect at 30 frames a second, as OpenRGB's effects send them.
void UpdateToKeyboard_Stream30PerSecond(benchmark::State& state) {
    updateToKeyboard(state, 33);
}

BENCHMARK(FullKeyboardUpdates)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(OneKeyUpdates)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(UpdateToKeyboard_OneAtATime)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(UpdateToKeyboard_Stream30PerSecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Must come before QApplication, which picks its platform when constructed. A platform already
    // chosen in the environment is kept.
    if (!std::getenv("QT_QPA_PLATFORM")) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    // Needed before any widget is created, and it removes the arguments Qt knows from argc and
    // argv before the benchmark library reads them.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
