// The chaos run: random profile and lighting operations against the simulated
// keyboard with random faults on random frames, and after every step the
// promises the configurator makes:
//   - a step that reported success left the keyboard holding exactly what it
//     wrote; one that failed said so;
//   - the working copy file is always a valid profile file holding what the
//     keyboard last confirmed;
//   - a backup is whole and valid, or absent; no temporary file is left;
//   - the model's active profile and lighting equal the keyboard's after the
//     next read.
// A run is fully determined by its seed: the same seed and step count replay it.
#pragma once

#include "model/profile_image.h"
#include "tests/chaos/chaos_faults.h"
#include "tests/chaos/chaos_rig.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace qv71t::chaos {

struct ChaosSummary {
    int steps = 0;
    std::array<int, kFaultKinds> faults{}; // planned, by FaultKind
    int unplugs = 0;                       // the keyboard was gone after a step
    int reportedFailures = 0;              // operations that said they failed
    int successes = 0;                     // operations that said they were done
};

class ChaosRun {
public:
    // `verbose`: one line per step on stdout.
    ChaosRun(ChaosRig& rig, std::uint64_t seed, bool verbose = false);

    // Runs step `index` (0, 1, 2, ... in order) and checks every promise
    // afterwards. Returns what was broken ("" when nothing), with the
    // operation and the faults of the step.
    std::string step(int index);
    const ChaosSummary& summary() const { return summary_; }

private:
    enum class Op {
        KeyEdit,
        MacroCommit,
        Lighting,
        LightingRead,
        ProfileSwitch,
        Backup,
        WorkingBackup,
        Restore,
        Resync,
        Replug,
    };
    static constexpr int kOps = 10;
    static const char* opName(Op op);
    static std::vector<std::uint8_t> commandsOf(Op op);

    void run(Op op);
    void keyEdit();
    void macroCommit();
    void applyEdits();
    // The keyboard's three layers and macro memory are what `wanted` builds.
    void expectKeyboardHolds(const model::ProfileImage& wanted, const std::string& what);
    void lightingWrite();
    void lightingRead();
    void profileSwitch();
    void backup(bool workingConfig);
    void restore();
    void resync(bool replug);
    void settle();
    void checkPromises();

    void arm();
    void disarm();
    void expect(bool holds, const std::string& what);
    void reported(bool success);
    bool chance(int percent);
    int pick(int low, int high);
    std::size_t index(std::size_t size); // 0 .. size - 1; size > 0
    model::KeyId randomKey();
    unsigned randomSlot();
    model::KeyAssignment randomAssignment(const model::MacroSet& macros);
    model::ProfileImage randomProfileFile();
    void checkWorkingCopy();
    void checkFile(const std::filesystem::path& path, const model::ProfileImage& expected,
                   const std::string& what);

    ChaosRig& rig_;
    std::mt19937_64 random_;
    const bool verbose_;
    ChaosSummary summary_;
    std::vector<PlannedFault> faults_;
    std::string broken_;
    // What the keyboard last confirmed: what the working copy file must hold.
    model::ProfileImage confirmed_;
    std::vector<std::filesystem::path> backups_;     // written whole
    std::vector<std::filesystem::path> absentFiles_; // failed backups: never to appear
    std::vector<std::filesystem::path> restorable_;  // backups and prepared files
    int fileNumber_ = 0;
};

// Where a configuration differs from another ("" when the tables and macros
// are the same).
std::string firstDifference(const model::ProfileImage& actual, const model::ProfileImage& expected);

} // namespace qv71t::chaos
