// The chaos run in the test suite: a fixed seed and a few hundred steps.
//
//   QV71T_CHAOS_SEED=N    another seed (a failure prints the seed and step to replay)
//   QV71T_CHAOS_STEPS=N   another number of steps (100000 for the long run, by hand,
//                         from a Release build)
//   QV71T_CHAOS_VERBOSE=1 one line per step
#include "tests/chaos/chaos_run.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>

namespace qv71t::chaos {
namespace {

constexpr std::uint64_t kDefaultSeed = 20291;
constexpr int kDefaultSteps = 300;
// No step may take this long: a step that does hangs (the run then stops with
// the seed and step to replay). A safety net, not a speed goal.
constexpr std::chrono::seconds kStepLimit{120};

std::uint64_t numberFromEnvironment(const char* name, std::uint64_t fallback) {
    const char* text = std::getenv(name);
    if (text == nullptr || *text == '\0')
        return fallback;
    return std::strtoull(text, nullptr, 0);
}

// Ends the process, naming the step, when a step does not end in time.
class StepWatch {
public:
    explicit StepWatch(std::uint64_t seed) : seed_(seed), thread_([this] { watch(); }) {}
    ~StepWatch() {
        {
            std::scoped_lock lock(mutex_);
            done_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }
    void started(int step) {
        {
            std::scoped_lock lock(mutex_);
            step_ = step;
        }
        changed_.notify_all();
    }

private:
    void watch() {
        std::unique_lock lock(mutex_);
        while (!done_) {
            const int step = step_;
            if (!changed_.wait_for(lock, kStepLimit, [&] { return done_ || step_ != step; })) {
                std::fprintf(stderr, "chaos: step %d did not end within %lld s (seed %llu)\n", step,
                             static_cast<long long>(kStepLimit.count()),
                             static_cast<unsigned long long>(seed_));
                std::abort();
            }
        }
    }

    const std::uint64_t seed_;
    std::mutex mutex_;
    std::condition_variable changed_;
    int step_ = -1;
    bool done_ = false;
    std::thread thread_;
};

TEST(ChaosRun, EveryStepKeepsThePromisesUnderRandomFaults) {
    const std::uint64_t seed = numberFromEnvironment("QV71T_CHAOS_SEED", kDefaultSeed);
    const int steps = static_cast<int>(numberFromEnvironment("QV71T_CHAOS_STEPS", kDefaultSteps));
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("qv71t_chaos_" + std::to_string(::getpid()));
    ChaosRig rig(root);
    ChaosRun run(rig, seed, numberFromEnvironment("QV71T_CHAOS_VERBOSE", 0) != 0);
    StepWatch watch(seed);
    const auto start = std::chrono::steady_clock::now();
    std::string broken;
    for (int step = 0; step < steps && broken.empty(); ++step) {
        watch.started(step);
        broken = run.step(step);
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const ChaosSummary& s = run.summary();
    std::printf("chaos: seed %llu, %d steps in %.1f s; faults planned: %d lost, %d short, %d bad "
                "status, %d unplug, %d late; %d unplugged, %d operations done, %d failed as "
                "reported\n",
                static_cast<unsigned long long>(seed), s.steps, seconds, s.faults[0], s.faults[1],
                s.faults[2], s.faults[3], s.faults[4], s.unplugs, s.successes, s.reportedFailures);
    EXPECT_TRUE(broken.empty()) << "chaos: seed " << seed << ", " << broken
                                << "\n  replay: QV71T_CHAOS_SEED=" << seed
                                << " QV71T_CHAOS_STEPS=" << s.steps;
}

} // namespace
} // namespace qv71t::chaos
