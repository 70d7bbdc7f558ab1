// Macros: timed lists of key and mouse actions that the keyboard plays itself.
//
// MacroRecord is the in-memory form of the 32512-byte record of profile files;
// readMacroRecord/writeMacroRecord keep every byte (reserved fields and the
// actions past actionCount included), so a file loads and saves unchanged.
#pragma once

#include "common/byte_reader.h"
#include "model/key_assignment.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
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

// The 4000 action places of a record. Only the places up to the last one
// written are stored; the others read as zero actions, as in a new record. A
// decoded macro of a few actions thus takes a few bytes instead of 32 KB,
// while every place, those past actionCount included, reads and files as
// written.
class MacroActions {
public:
    static constexpr std::size_t size() { return MAX_MACRO_ACTIONS; }

    // Place i; a zero action when nothing was written there or i >= 4000.
    MacroAction operator[](std::size_t i) const {
        return i < stored_.size() ? stored_[i] : MacroAction{};
    }
    // Place i for writing (std::out_of_range when i >= 4000). The reference
    // holds until a later place is written.
    MacroAction& operator[](std::size_t i);
    // Writes `list` to the first places and keeps the places after it.
    void overwriteFront(std::span<const MacroAction> list);
    // The places stored; every later one is a zero action.
    std::span<const MacroAction> stored() const { return stored_; }

    // Equal when every place is: stored zero places equal unstored ones.
    friend bool operator==(const MacroActions& a, const MacroActions& b);

private:
    std::vector<MacroAction> stored_;
};

// Read-only view of places [0, count) of a MacroActions.
class MacroActionRange {
public:
    class Iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using iterator_concept = std::forward_iterator_tag;
        using value_type = MacroAction;
        using difference_type = std::ptrdiff_t;
        using reference = MacroAction;
        using pointer = void;

        Iterator() = default;
        Iterator(const MacroActions* actions, std::size_t index)
            : actions_(actions), index_(index) {}
        MacroAction operator*() const { return (*actions_)[index_]; }
        Iterator& operator++() {
            ++index_;
            return *this;
        }
        Iterator operator++(int) {
            Iterator before = *this;
            ++index_;
            return before;
        }
        friend bool operator==(const Iterator& a, const Iterator& b) {
            return a.index_ == b.index_;
        }

    private:
        const MacroActions* actions_ = nullptr;
        std::size_t index_ = 0;
    };

    MacroActionRange(const MacroActions& actions, std::size_t count)
        : actions_(&actions), count_(count) {}
    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    MacroAction operator[](std::size_t i) const { return (*actions_)[i]; }
    Iterator begin() const { return {actions_, 0}; }
    Iterator end() const { return {actions_, count_}; }

private:
    const MacroActions* actions_;
    std::size_t count_;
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
    MacroActions actions;

    std::u16string nameText() const;        // up to the first NUL
    void setName(std::u16string_view text); // cut to 249 units
    MacroActionRange usedActions() const;   // actionCount capped at 4000
    bool appendAction(MacroAction action);  // false when the list is full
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
