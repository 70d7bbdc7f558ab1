/*
 * Turns the state of the key-assignment dialog into one key assignment and stores it in the
 * working profile. buildAssignment and storeAssignment must be given the same edited macro list,
 * because a macro assignment names its macro by an id taken from that list. The macro commit is
 * passed in as a function; standardMacroCommit supplies the usual one.
 */
#include "ui/dialogs/composite_choice.h"

#include <algorithm>
#include <new>

namespace qv71t::ui {

// The reverse of the lookup in buildAssignment: 0x161 gives 3, and an id not in the list gives -1.
int mouseIndexOf(model::KeyId id) {
    const auto it = std::find(kMouseKeyIds.begin(), kMouseKeyIds.end(), id);
    return it == kMouseKeyIds.end() ? -1 : static_cast<int>(it - kMouseKeyIds.begin());
}

// Starts with the page's own type and falls back to ASSIGN_DEFAULT when the choice cannot be used.
model::KeyAssignment buildAssignment(const PageChoice& c, std::size_t slot,
                                     const model::MacroSet& edited) {
    model::KeyAssignment a;
    a.type = static_cast<std::uint16_t>(c.entryType);
    if (slot >= model::kFirstExtraKeySlot && slot < model::kFirstExtraKeySlot + 9)
        a.label = model::extraKeyLabel(slot);
    switch (c.entryType) {
    case kPageKey:
        if (c.keyboardKey) {
            a.value = c.capturedKeyId;
            // Id 0 means no key was captured; a key whose row equals the slot is assigned to
            // itself. Only the type changes then, the value stays set.
            if (c.capturedKeyId == 0 || model::keyIdToRow(c.capturedKeyId) == slot)
                a.type = model::ASSIGN_DEFAULT;
        } else if (c.mouseIndex >= 0 &&
                   static_cast<std::size_t>(c.mouseIndex) < kMouseKeyIds.size()) {
            a.value = kMouseKeyIds[static_cast<std::size_t>(c.mouseIndex)];
        } else {
            a.type = model::ASSIGN_DEFAULT;
        }
        break;
    case kPageMacro: {
        const std::uint16_t id = model::macroIdAt(edited, c.macroPosition);
        if (id == 0) {
            a.type = model::ASSIGN_DEFAULT;
        } else {
            a.value = id;
            // On a macro the label carries the repeat count, replacing an extra key's label: 0
            // becomes 1 and 300 becomes 255.
            a.label = static_cast<std::uint16_t>(std::clamp(c.cycles, 1, 255));
        }
        break;
    }
    case kPageMedia:
        if (c.mediaIndex >= 0 && static_cast<std::size_t>(c.mediaIndex) < model::kMediaCount)
            a.value = static_cast<std::uint32_t>(c.mediaIndex);
        else
            a.type = model::ASSIGN_DEFAULT;
        break;
    case kPageFunction:
        if (c.functionIndex >= 0 &&
            static_cast<std::uint32_t>(c.functionIndex) < model::kFunctionCount)
            a.value = static_cast<std::uint32_t>(c.functionIndex);
        else
            a.type = model::ASSIGN_DEFAULT;
        break;
    default:
        break; // kept type, value 0
    }
    return a;
}

MacroCommit standardMacroCommit() {
    return [](model::AssignmentTables& tables, model::MacroSet& set,
              const model::MacroSet& edited) -> std::optional<std::vector<model::ChangedSlot>> {
        // Work on copies so that a failed allocation leaves everything as it was.
        try {
            model::AssignmentTables newTables = tables;
            model::MacroSet newSet;
            std::vector<model::ChangedSlot> changed =
                model::commitMacroSet(newTables, newSet, edited);
            tables = newTables;
            set.swap(newSet);
            // An empty list still means success, with no slot reset; only nullopt means failure.
            return changed;
        } catch (const std::bad_alloc&) {
            return std::nullopt;
        }
    };
}

// Checks the range before committing, so a bad table or slot leaves the macros untouched too.
StoreResult storeAssignment(model::ProfileImage& working, std::size_t table, std::size_t slot,
                            const model::KeyAssignment& assignment, const model::MacroSet& edited,
                            const MacroCommit& commit) {
    StoreResult result;
    if (table >= model::kAssignmentTableCount || slot >= model::kAssignmentSlots)
        return result;
    std::optional<std::vector<model::ChangedSlot>> changed =
        commit(working.tables, working.macros, edited);
    if (!changed)
        return result;
    result.resetSlots = std::move(*changed);
    working.slotString(table, slot).clear();
    // Written after the commit, so the new assignment stands even if the commit has just reset
    // this slot.
    working.slot(table, slot) = assignment;
    result.stored = true;
    return result;
}

} // namespace qv71t::ui
