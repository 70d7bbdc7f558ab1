// Undo and redo of the edits of the working configuration: key assignments,
// committed macro sets, the F/D flip. Each step keeps only what its edit
// changed (the slots, with their program path or text, and the macro set when
// it changed), so a hundred steps cost little however large the
// configuration. Lighting goes to the keyboard at once and is not here.
#pragma once

#include "model/profile_image.h"

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace qv71t::model {

inline constexpr std::size_t kUndoSteps = 100;

class EditHistory {
public:
    explicit EditHistory(std::size_t limit = kUndoSteps) : limit_(limit == 0 ? 1 : limit) {}

    // Records the edit that turned `before` into `after`, named for the menu
    // ("A → N"). Nothing is recorded when they hold the same; otherwise the
    // redo steps are dropped and, past the limit, the oldest step. True when recorded.
    bool record(std::string name, const ProfileImage& before, const ProfileImage& after);

    bool canUndo() const { return !undo_.empty(); }
    bool canRedo() const { return !redo_.empty(); }
    std::size_t undoSteps() const { return undo_.size(); }
    std::size_t redoSteps() const { return redo_.size(); }
    // The name of the step Undo (or Redo) would take back (or again); empty when none.
    std::string undoName() const;
    std::string redoName() const;

    // Takes the last step back in `config` (or makes the last undone one again).
    // False, and `config` untouched, when there is none.
    bool undo(ProfileImage& config);
    bool redo(ProfileImage& config);

    // A sync from the keyboard or a reload replaced the working configuration:
    // the steps no longer fit it and are dropped, unless it holds what it held
    // (`before` equal to `after`). Apply changes nothing of the working
    // configuration and is no boundary. True when the steps were dropped.
    bool replaced(const ProfileImage& before, const ProfileImage& after);
    void clear();

private:
    struct SlotChange {
        std::size_t index = 0; // table * 512 + slot
        KeyAssignment before;
        KeyAssignment after;
        std::u16string beforeString;
        std::u16string afterString;
    };
    struct Step {
        std::string name;
        std::vector<SlotChange> changes;
        std::optional<MacroSet> macrosBefore; // set only when the macro set changed
        std::optional<MacroSet> macrosAfter;
    };
    static Step diff(std::string name, const ProfileImage& before, const ProfileImage& after);
    static void put(ProfileImage& config, const Step& step, bool forward);

    std::size_t limit_;
    std::deque<Step> undo_;
    std::vector<Step> redo_;
};

} // namespace qv71t::model
