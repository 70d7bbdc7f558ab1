// Costs of the lighting operations a user feels: reading the lighting at a
// profile change, a key paint (device frame plus a file write), a base colour
// change that recolours every key, and reading a full user lighting file. The
// keyboard is the in-process simulator; files live in a temporary folder.
#include "device/command_protocol.h"
#include "device/hid_device.h"
#include "model/lighting/lighting_model.h"
#include "model/lighting/mode_catalogue.h"
#include "model/lighting/protocol_link.h"
#include "sim/in_process_backend.h"
#include "sim/sim_keyboard.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

using namespace qv71t;
using model::LightingModel;
using model::Rgb;

// A scheme file as full as it gets: ten slots, every key entry present.
QByteArray fullSchemeFile() {
    QByteArray text = "[PRESENTMODE]\nmode=0\n[MODENAME]\n";
    for (int slot = 0; slot < 10; ++slot)
        text += QByteArray::number(slot) + "=Scheme\n";
    for (int slot = 0; slot < 10; ++slot) {
        text += "[Mode" + QByteArray::number(slot) + "]\ntool=1\njcolor=0,0,255\ncolor=255,255,0\n";
        for (const model::KeyPosition& key : model::keyPositionTable())
            text += QByteArray::number(key.position()) + "=0,0,255,1\n";
        text += "110=0,0,255,1\n";
    }
    return text;
}

struct Rig {
    Rig() {
        device.open(backend.commandPath());
        state.deviceConnected = 1;
        state.keyCount = 126;
        QFile file(model::userLightingFilePath(paths.userLightingPrefix, 0));
        file.open(QIODevice::WriteOnly);
        file.write(fullSchemeFile());
        file.close();
        lighting.readLighting(model::LightingRead::ProfileChange);
        lighting.selectMode(lighting.modeIndex().positionOf(model::kUserSchemeMode));
    }

    sim::SimKeyboard keyboard;
    sim::InProcessBackend backend{keyboard};
    device::HidDevice device{backend};
    device::ConnectionState state;
    device::CommandProtocol protocol{device, state};
    model::CommandProtocolLink link{protocol};
    QTemporaryDir dir;
    model::LightingPaths paths{dir.filePath("User"), dir.filePath("Default"),
                               dir.filePath("wskb.ini")};
    LightingModel lighting{link, paths};
};

void BM_ReadUserSchemeFile(benchmark::State& state) {
    Rig rig;
    const model::UserLightingFile file = rig.lighting.userFile(0);
    for (auto _ : state)
        benchmark::DoNotOptimize(file.readScheme(9));
}
BENCHMARK(BM_ReadUserSchemeFile)->Unit(benchmark::kMicrosecond);

void BM_ReadLightingOnProfileChange(benchmark::State& state) {
    Rig rig;
    for (auto _ : state)
        rig.lighting.readLighting(model::LightingRead::ProfileChange);
}
BENCHMARK(BM_ReadLightingOnProfileChange)->Unit(benchmark::kMillisecond);

void BM_PaintKey(benchmark::State& state) {
    Rig rig;
    const int control = model::keyPositionTable()[40].controlId;
    for (auto _ : state)
        rig.lighting.paintKey(control);
}
BENCHMARK(BM_PaintKey)->Unit(benchmark::kMillisecond);

void BM_BaseColourRecolouringEveryKey(benchmark::State& state) {
    Rig rig;
    std::uint8_t blue = 0;
    for (auto _ : state)
        rig.lighting.setBaseColour(Rgb{0, 0, ++blue});
}
BENCHMARK(BM_BaseColourRecolouringEveryKey)->Unit(benchmark::kMillisecond);

void BM_SendKeyColours(benchmark::State& state) {
    Rig rig;
    for (auto _ : state)
        rig.lighting.sendKeyColours(0);
}
BENCHMARK(BM_SendKeyColours)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
