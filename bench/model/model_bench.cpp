// Speed of the configuration model: macro images, profile files, and sync and
// Apply against the in-process simulated keyboard with their exchange counts.
//
// The macro image has 16-bit sizes, so 100 macros of 4000 actions (1.6 MB)
// cannot be encoded at all; the image benchmarks use the largest sets that
// fit: the format's (4 x 4000 actions, 64034 bytes) and the keyboard's (100
// macros of 80 actions in 32640 bytes, macro memory byte 11 = 255).
#include "model/macro_bank.h"
#include "model/profile_file.h"
#include "model/profile_sync.h"
#include "sim_rig.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <filesystem>
#include <unistd.h>

namespace qv71t::model {
namespace {

MacroRecord makeMacro(std::uint16_t id, std::size_t actions, std::size_t nameLength) {
    MacroRecord r;
    r.id = id;
    r.cycles = 1;
    r.setName(std::u16string(nameLength, u'm'));
    const KeyId keys[] = {0x01E, 0x02A, 0x172, 0x162, 0x15E, 0x138, 0x039};
    for (std::size_t i = 0; i < actions; ++i)
        r.appendAction({static_cast<std::int32_t>(10 * (i % 400)), keys[i % 7],
                        static_cast<std::uint16_t>(i % 2)});
    return r;
}

MacroSet makeSet(std::size_t macros, std::size_t actions, std::size_t nameLength) {
    MacroSet set;
    for (std::size_t i = 0; i < macros; ++i)
        set.push_back(makeMacro(static_cast<std::uint16_t>(i + 1), actions, nameLength));
    return set;
}

void BM_MacroImageSizes_100x4000(benchmark::State& state) {
    const MacroSet set = makeSet(100, 4000, 249);
    for (auto _ : state)
        benchmark::DoNotOptimize(macroImageSizes(set));
    state.counters["bytes_without_names"] = static_cast<double>(macroImageSizes(set).withoutNames);
}
BENCHMARK(BM_MacroImageSizes_100x4000);

void BM_EncodeMacroBank(benchmark::State& state) {
    const MacroSet set = makeSet(static_cast<std::size_t>(state.range(0)),
                                 static_cast<std::size_t>(state.range(1)), 0);
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto image = encodeMacroBank(set, false);
        bytes = image ? image->size() : 0;
        benchmark::DoNotOptimize(image);
    }
    state.counters["image_bytes"] = static_cast<double>(bytes);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_EncodeMacroBank)->Args({4, 4000})->Args({100, 80});

void BM_DecodeMacroBank(benchmark::State& state) {
    const MacroSet set = makeSet(static_cast<std::size_t>(state.range(0)),
                                 static_cast<std::size_t>(state.range(1)), 0);
    const auto image = encodeMacroBank(set, false);
    for (auto _ : state)
        benchmark::DoNotOptimize(decodeMacroBank(*image, u"Macro"));
    state.counters["image_bytes"] = static_cast<double>(image->size());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * image->size()));
}
BENCHMARK(BM_DecodeMacroBank)->Args({4, 4000})->Args({100, 80});

// One run of the macro image fuzz target: a 64-byte image whose header lists
// 24 entries (each an empty macro) decoded, encoded and decoded again.
void BM_SmallMacroImageRoundTrip(benchmark::State& state) {
    std::vector<std::uint8_t> image(64, 0);
    ByteWriter out(image);
    out.writeU16(kMacroBankMagic);
    out.writeU16(64);
    out.writeU16(24);
    for (auto _ : state) {
        const MacroBankDecode decoded = decodeMacroBank(image, u"Macro");
        const auto again = encodeMacroBank(decoded.macros, true);
        benchmark::DoNotOptimize(decodeMacroBank(*again, u"Macro"));
    }
}
BENCHMARK(BM_SmallMacroImageRoundTrip);

// One run of the profile file fuzz target on a small file: two macros of two
// actions, parsed, written and parsed again.
void BM_SmallProfileRoundTrip(benchmark::State& state) {
    ProfileImage image = emptyProfileImage();
    image.macros = makeSet(2, 2, 8);
    const std::vector<std::uint8_t> bytes = serializeProfileImage(image);
    for (auto _ : state) {
        const auto parsed = parseProfileImage(bytes);
        benchmark::DoNotOptimize(parseProfileImage(serializeProfileImage(*parsed)));
    }
    state.counters["file_bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_SmallProfileRoundTrip)->Unit(benchmark::kMicrosecond);

// The largest profile file: 100 macros of 4000 actions with 249-character
// names, and a text in every slot of table 0.
ProfileImage largestProfile() {
    ProfileImage image = emptyProfileImage();
    image.macros = makeSet(100, 4000, 249);
    for (std::size_t slot = 0; slot < kAssignmentSlots; ++slot) {
        image.slot(0, slot).type = ASSIGN_TEXT;
        image.slotString(0, slot) = std::u16string(64, u't');
    }
    return image;
}

std::filesystem::path benchFile() {
    return std::filesystem::temp_directory_path() /
           ("qv71t_model_bench_" + std::to_string(::getpid()) + ".kbp");
}

void BM_WriteLargestProfileFile(benchmark::State& state) {
    const ProfileImage image = largestProfile();
    const auto path = benchFile();
    for (auto _ : state)
        if (!writeProfileFile(path, image))
            state.SkipWithError("write failed");
    state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(path));
    std::filesystem::remove(path);
}
BENCHMARK(BM_WriteLargestProfileFile)->Unit(benchmark::kMillisecond);

void BM_ValidateLargestProfileFile(benchmark::State& state) {
    const auto path = benchFile();
    writeProfileFile(path, largestProfile());
    SilentPrompt prompt;
    for (auto _ : state)
        if (validateProfileFile(path, prompt, {}) != PROFILE_VALID)
            state.SkipWithError("not valid");
    std::filesystem::remove(path);
}
BENCHMARK(BM_ValidateLargestProfileFile)->Unit(benchmark::kMillisecond);

void BM_LoadLargestProfileFile(benchmark::State& state) {
    const auto path = benchFile();
    writeProfileFile(path, largestProfile());
    for (auto _ : state) {
        auto image = loadProfileFile(path);
        if (!image)
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(image);
    }
    std::filesystem::remove(path);
}
BENCHMARK(BM_LoadLargestProfileFile)->Unit(benchmark::kMillisecond);

std::size_t hostFrames(const sim::SimKeyboard& keyboard) {
    std::size_t n = 0;
    for (const sim::TrafficEntry& e : keyboard.traffic())
        n += e.direction == sim::TrafficEntry::Direction::HostToDevice ? 1 : 0;
    return n;
}

void BM_SyncFromKeyboard(benchmark::State& state) {
    sim::SimOptions options;
    options.macroUnits = 255;
    testing::SimRig rig(options, "bench_sync");
    rig.sync.replaceWorkingConfig([&] {
        ProfileImage image = emptyProfileImage();
        image.macros = makeSet(100, 80, 0);
        return image;
    }());
    rig.sync.applyConfiguration(true); // a full macro memory to read back
    std::size_t exchanges = 0;
    for (auto _ : state) {
        rig.sync.forgetActiveProfile();
        rig.keyboard.clearTraffic();
        rig.sync.syncFromKeyboard();
        exchanges = hostFrames(rig.keyboard);
    }
    state.counters["exchanges"] = static_cast<double>(exchanges);
}
BENCHMARK(BM_SyncFromKeyboard)->Unit(benchmark::kMillisecond);

void BM_ApplyActiveProfile(benchmark::State& state) {
    sim::SimOptions options;
    options.macroUnits = 255;
    testing::SimRig rig(options, "bench_apply");
    ProfileImage image = emptyProfileImage();
    image.macros = makeSet(100, 80, 0);
    rig.sync.replaceWorkingConfig(image);
    std::size_t exchanges = 0;
    for (auto _ : state) {
        rig.keyboard.clearTraffic();
        if (rig.sync.applyConfiguration(state.range(0) != 0) != ApplyResult::Ok)
            state.SkipWithError("apply failed");
        exchanges = hostFrames(rig.keyboard);
    }
    state.counters["exchanges"] = static_cast<double>(exchanges);
}
BENCHMARK(BM_ApplyActiveProfile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Verify after writing: a full Apply (macros and three layers) against a
// keyboard that answers every frame 2 ms late, once without and once with the
// read back. The reported time is the read back's own; verify_over_apply is
// its cost as a share of the Apply alone.
void BM_VerifyAfterFullApply(benchmark::State& state) {
    sim::SimOptions options;
    options.macroUnits = 255;
    testing::SimRig rig(options, "bench_verify");
    ProfileImage image = emptyProfileImage();
    image.macros = makeSet(static_cast<std::size_t>(state.range(0)), 40, 8);
    rig.sync.replaceWorkingConfig(image);
    rig.keyboard.setReplyDelay(std::chrono::milliseconds(2));
    using Clock = std::chrono::steady_clock;
    const auto timedApply = [&](bool verify, std::size_t& frames) {
        rig.sync.setVerifyAfterWrite(verify);
        rig.keyboard.clearTraffic();
        const auto start = Clock::now();
        if (rig.sync.applyConfiguration(true) != ApplyResult::Ok)
            state.SkipWithError("apply failed");
        frames = hostFrames(rig.keyboard);
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    double applyOnly = 0;
    double withVerify = 0;
    std::size_t applyFrames = 0;
    std::size_t verifyFrames = 0;
    for (auto _ : state) {
        const double plain = timedApply(false, applyFrames);
        const double checked = timedApply(true, verifyFrames);
        applyOnly += plain;
        withVerify += checked;
        state.SetIterationTime(std::max(checked - plain, 0.0));
    }
    state.counters["verify_over_apply"] = applyOnly > 0 ? (withVerify - applyOnly) / applyOnly : 0;
    state.counters["apply_frames"] = static_cast<double>(applyFrames);
    state.counters["read_back_frames"] = static_cast<double>(verifyFrames - applyFrames);
}
BENCHMARK(BM_VerifyAfterFullApply)
    ->Arg(0)
    ->Arg(20)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace qv71t::model

BENCHMARK_MAIN();
