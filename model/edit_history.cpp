/*
 * Keeps two stacks of steps, each step holding the old and the new side of what one edit touched.
 * diff builds a step from two images, and put writes one side of it into an image. Undo and redo
 * pass the same step between the stacks. A step fits only the state its edit left behind, so steps
 * are applied strictly from the top.
 */
#include "model/edit_history.h"

namespace qv71t::model {

EditHistory::Step EditHistory::diff(std::string name, const ProfileImage& before,
                                    const ProfileImage& after) {
    Step step;
    step.name = std::move(name);
    for (std::size_t index = 0; index < kProfileSlotCount; ++index) {
        // Index 600, for example, is table 1, slot 88.
        const std::size_t table = index / kAssignmentSlots;
        const std::size_t slot = index % kAssignmentSlots;
        const KeyAssignment& a = before.slot(table, slot);
        const KeyAssignment& b = after.slot(table, slot);
        const std::u16string& as = before.slotStrings[index];
        const std::u16string& bs = after.slotStrings[index];
        // A changed string alone is enough to record the slot, even when both assignments are
        // equal.
        if (a != b || as != bs)
            step.changes.push_back({index, a, b, as, bs});
    }
    if (before.macros != after.macros) {
        step.macrosBefore = before.macros;
        step.macrosAfter = after.macros;
    }
    return step;
}

void EditHistory::put(ProfileImage& config, const Step& step, bool forward) {
    for (const SlotChange& change : step.changes) {
        config.slot(change.index / kAssignmentSlots, change.index % kAssignmentSlots) =
            forward ? change.after : change.before;
        config.slotStrings[change.index] = forward ? change.afterString : change.beforeString;
    }
    // diff fills both macro sets or neither; without them the macros in the configuration stay as
    // they are.
    if (step.macrosBefore && step.macrosAfter)
        config.macros = forward ? *step.macrosAfter : *step.macrosBefore;
}

bool EditHistory::record(std::string name, const ProfileImage& before, const ProfileImage& after) {
    Step step = diff(std::move(name), before, after);
    if (step.changes.empty() && !step.macrosBefore)
        return false;
    redo_.clear();
    undo_.push_back(std::move(step));
    // limit_ is at least 1, so the step just added is never the one dropped.
    while (undo_.size() > limit_)
        undo_.pop_front();
    return true;
}

std::string EditHistory::undoName() const {
    return undo_.empty() ? std::string() : undo_.back().name;
}

std::string EditHistory::redoName() const {
    return redo_.empty() ? std::string() : redo_.back().name;
}

bool EditHistory::undo(ProfileImage& config) {
    if (undo_.empty())
        return false;
    put(config, undo_.back(), false);
    // The step may be moved away only after put has read it.
    redo_.push_back(std::move(undo_.back()));
    undo_.pop_back();
    return true;
}

bool EditHistory::redo(ProfileImage& config) {
    if (redo_.empty())
        return false;
    put(config, redo_.back(), true);
    // No trimming is needed: steps only change stacks here, so both together never exceed what
    // record let in.
    undo_.push_back(std::move(redo_.back()));
    redo_.pop_back();
    return true;
}

bool EditHistory::replaced(const ProfileImage& before, const ProfileImage& after) {
    const Step change = diff({}, before, after);
    if (change.changes.empty() && !change.macrosBefore)
        return false;
    clear();
    return true;
}

void EditHistory::clear() {
    undo_.clear();
    redo_.clear();
}

} // namespace qv71t::model
