// What the key-assignment dialog stores: the page's choice turned into one
// key assignment, and the store into the working configuration together with
// the edited macro list.
#pragma once

#include "model/key_assignment.h"
#include "model/key_table.h"
#include "model/macro.h"
#include "model/profile_image.h"

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

namespace qv71t::ui {

// Pages, by the assignment type each one stores.
inline constexpr int kPageDefault = model::ASSIGN_DEFAULT; // single-key page after Clear
inline constexpr int kPageKey = model::ASSIGN_KEY;
inline constexpr int kPageMacro = model::ASSIGN_MACRO;
inline constexpr int kPageMedia = model::ASSIGN_MEDIA;
inline constexpr int kPageFunction = model::ASSIGN_FUNCTION;

// Mouse functions of the single-key page, in list order.
inline constexpr std::array<model::KeyId, 5> kMouseKeyIds = {0x171, 0x172, 0x173, 0x161, 0x162};
// Index of a mouse function in that list; -1 for other ids.
int mouseIndexOf(model::KeyId id);

// The dialog's state at Apply.
struct PageChoice {
    int entryType = kPageDefault; // the page, or another stored type kept as it is
    bool keyboardKey = true;      // keyboard key (not mouse function) on the single-key page
    model::KeyId capturedKeyId = 0;
    int mouseIndex = 0;     // 0-4
    int macroPosition = -1; // selected macro of the edited list
    int cycles = 1;         // 1-255
    int mediaIndex = 0;     // 0-17
    int functionIndex = 0;  // 0-10
};

// The assignment for slot `slot` (0-511). A key assigned to itself, a macro
// page without a macro and anything out of range store the default.
model::KeyAssignment buildAssignment(const PageChoice& choice, std::size_t slot,
                                     const model::MacroSet& edited);

// Commits an edited macro list into the working configuration; the slots it
// reset, or nothing when the commit could not be made (nothing is changed then).
using MacroCommit = std::function<std::optional<std::vector<model::ChangedSlot>>(
    model::AssignmentTables& tables, model::MacroSet& set, const model::MacroSet& edited)>;
// commitMacroSet, failing cleanly when memory runs out.
MacroCommit standardMacroCommit();

struct StoreResult {
    bool stored = false;                        // false: the commit failed, nothing was stored
    std::vector<model::ChangedSlot> resetSlots; // slots the macro commit reset
};

// Commits `edited` and then stores `assignment` in `slot` of `table`, dropping
// the slot's program path or text. When the commit fails, the key is not
// stored either: it could name a macro that does not exist.
StoreResult storeAssignment(model::ProfileImage& working, std::size_t table, std::size_t slot,
                            const model::KeyAssignment& assignment, const model::MacroSet& edited,
                            const MacroCommit& commit);

} // namespace qv71t::ui
