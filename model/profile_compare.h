// Differences between two key configurations: the three key layers of the
// profiles and the macro set. What the keyboard never stores (an extra key's
// label, the picture mark, the fixed mode's table) is not compared.
#pragma once

#include "model/key_matrix.h"
#include "model/profile_image.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qv71t::model {

// The keyboard's key layers: profiles 0-2.
inline constexpr int kKeyLayerCount = 3;

// One key slot whose assignment differs.
struct KeyDifference {
    int profile = 0;      // 0-2
    std::size_t slot = 0; // 0-511
    KeyAssignment left;
    KeyAssignment right;
};

// What a listing says of one macro.
struct MacroSummary {
    std::uint16_t id = 0;
    std::u16string name;
    std::uint8_t cycles = 1;
    std::size_t actionCount = 0;
    friend bool operator==(const MacroSummary&, const MacroSummary&) = default;
};

// One macro id that differs; a side without that id has no summary.
struct MacroDifference {
    std::uint16_t id = 0;
    std::optional<MacroSummary> left;
    std::optional<MacroSummary> right;
    // Both sides have the id with equal summaries: only the actions differ.
    bool onlyActionsDiffer() const { return left && right && *left == *right; }
};

struct ConfigurationDifferences {
    std::vector<KeyDifference> keys;     // by profile, then slot
    std::vector<MacroDifference> macros; // by id
    bool same() const { return keys.empty() && macros.empty(); }
    // The profiles with at least one key difference, in order.
    std::vector<int> profilesWithKeyDifferences() const;
};

MacroSummary summarizeMacro(const MacroRecord& record);

// The profiles (0-2) that unapplied edits touch: those with a key difference,
// and those whose keys in `working` play a macro that differs (macros are
// shared by the profiles, so a changed macro changes every key playing it).
std::vector<int> profilesWithPendingEdits(const ConfigurationDifferences& differences,
                                          const ProfileImage& working);

// Do two slots hold the same function? Program paths and texts compare by
// their strings, which `leftString` and `rightString` give.
bool sameAssignment(const KeyAssignment& left, const std::u16string& leftString,
                    const KeyAssignment& right, const std::u16string& rightString);

// The key slots of profiles 0-2 and the macros (by id) that differ.
ConfigurationDifferences compareConfigurations(const ProfileImage& left, const ProfileImage& right);

// The differing key slots of one profile's two tables (profile 0-2), as in
// compareConfigurations; without strings (layers decoded from the keyboard).
std::vector<KeyDifference> compareTables(int profile, const AssignmentTable& left,
                                         const AssignmentTable& right);

// `image` as a keyboard with this default matrix would hold it after a write:
// each profile's table through its key matrix layer and back (program and
// text slots, slots of keys the keyboard lacks and out-of-range values come
// back as the keyboard has them), no fixed-mode table, no strings, and the
// macros numbered by their place from 1, as the keyboard numbers them.
ProfileImage asKeyboardHolds(const ProfileImage& image, std::span<const std::uint8_t> defaultMatrix,
                             MatrixGeometry geometry);

} // namespace qv71t::model
