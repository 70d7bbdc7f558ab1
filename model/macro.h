// Macros: timed lists of key and mouse actions that the keyboard plays itself.
//
// MacroRecord is both the in-memory form and the 32512-byte record of profile
// files; readMacroRecord/writeMacroRecord keep every byte (reserved fields and
// the actions past actionCount included), so a file loads and saves unchanged.
#pragma once

#include "common/byte_reader.h"
#include "model/key_assignment.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qv71t::model {

inline constexpr std::size_t MAX_MACROS = 100;
inline constexpr std::size_t MAX_MACRO_ACTIONS = 4000;
inline constexpr std::int32_t MAX_ACTION_DELAY_MS = 40000;
inline constexpr std::size_t kMacroNameUnits = 250; // with the terminating NUL
inline constexpr std::size_t kMacroNameMaxChars = 249;
inline constexpr std::size_t kMacroActionBytes = 8;
inline constexpr std::size_t kMacroRecordBytes = 32512;

enum MacroDirection : std::uint16_t { MACRO_PRESS = 0, MACRO_RELEASE = 1 };

struct MacroAction {
    std::int32_t delayMs = 0; // pause after this action
    std::uint16_t keyId = 0;
    std::uint16_t direction = MACRO_PRESS;
    friend bool operator==(const MacroAction&, const MacroAction&) = default;
};

struct MacroRecord {
    std::array<char16_t, kMacroNameUnits> name{}; // NUL-terminated UTF-16
    std::uint8_t cycles = 1;
    std::uint8_t pad = 0;
    std::uint16_t isNew = 0;
    std::uint16_t reserved1 = 0;
    std::uint16_t id = 0;
    std::uint16_t actionCount = 0;
    std::uint16_t reserved2 = 0;
    std::array<MacroAction, MAX_MACRO_ACTIONS> actions{};

    std::u16string nameText() const;                  // up to the first NUL
    void setName(std::u16string_view text);           // cut to 249 units
    std::span<const MacroAction> usedActions() const; // actionCount capped at 4000
    bool appendAction(MacroAction action);            // false when the list is full
    friend bool operator==(const MacroRecord&, const MacroRecord&) = default;
};

// The keyboard's one macro set; a record's position is its macro slot.
using MacroSet = std::vector<MacroRecord>;

void writeMacroRecord(ByteWriter& out, const MacroRecord& record);
bool readMacroRecord(ByteReader& in, MacroRecord& record);

// Lowest id in 1-100 that no record of `list` uses; 0 when all are taken.
std::uint16_t allocateMacroId(const MacroSet& list);
// Position of the first record with `id`; 0 when none has it (also for id 0).
std::size_t macroSlotOf(const MacroSet& set, std::uint32_t id);
// Id of the record at `position`; 0 outside the set.
std::uint16_t macroIdAt(const MacroSet& set, long position);
// A new record for an editing list: name, 1 cycle, isNew, a free id.
MacroRecord newMacroRecord(std::u16string_view name, const MacroSet& list);

// A key slot that commitMacroSet changed: table 0-3, slot 0-511.
struct ChangedSlot {
    std::size_t table = 0;
    std::size_t slot = 0;
    friend bool operator==(const ChangedSlot&, const ChangedSlot&) = default;
};

// Replaces `set` with `edited` (isNew cleared) and repairs the key references
// of `tables`: a slot naming an id that is gone or belongs to a new record
// falls back to ASSIGN_DEFAULT; a macro slot with id 0 takes the first
// record's id. Returns the changed slots (the main window is then modified).
std::vector<ChangedSlot> commitMacroSet(AssignmentTables& tables, MacroSet& set,
                                        const MacroSet& edited);

} // namespace qv71t::model
