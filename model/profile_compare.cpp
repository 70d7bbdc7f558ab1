/*
 * Finds what differs between two configurations in a form that matches what the keyboard can hold.
 * Key slots are compared by meaning rather than by raw value, and macros are paired by id and
 * compared by name, cycles and used actions. The key differences come out in profile order, which
 * the list of affected profiles relies on. Before an image is compared with one read from the
 * keyboard, asKeyboardHolds can bring it to the same form, because ids and assignments change on
 * the way through the key matrix.
 */
#include "model/profile_compare.h"

#include <algorithm>
#include <map>

namespace qv71t::model {

namespace {

// Used on both sides when compareTables passes no images, so the strings never differ there.
const std::u16string kNoString;

void compareProfile(int profile, const ProfileImage* leftImage, const AssignmentTable& left,
                    const ProfileImage* rightImage, const AssignmentTable& right,
                    std::vector<KeyDifference>& out) {
    const auto table = static_cast<std::size_t>(profile);
    for (std::size_t slot = 0; slot < kAssignmentSlots; ++slot) {
        const std::u16string& leftString =
            leftImage != nullptr ? leftImage->slotString(table, slot) : kNoString;
        const std::u16string& rightString =
            rightImage != nullptr ? rightImage->slotString(table, slot) : kNoString;
        // The strings are passed along because the slot value alone does not identify a program or
        // text.
        if (!sameAssignment(left[slot], leftString, right[slot], rightString))
            out.push_back({profile, slot, left[slot], right[slot]});
    }
}

} // namespace

std::vector<int> ConfigurationDifferences::profilesWithKeyDifferences() const {
    std::vector<int> profiles;
    for (const KeyDifference& key : keys) {
        // Looking only at the last entry is enough while the differences are grouped by profile,
        // as compareConfigurations delivers them.
        if (profiles.empty() || profiles.back() != key.profile)
            profiles.push_back(key.profile);
    }
    return profiles;
}

// A profile counts as edited when one of its keys differs or when a key plays a macro that
// differs. The second case matters because editing a macro leaves the key slots that name it
// unchanged. Only the tables of `working` are searched for such keys.
std::vector<int> profilesWithPendingEdits(const ConfigurationDifferences& differences,
                                          const ProfileImage& working) {
    std::vector<int> profiles;
    for (int profile = 0; profile < kKeyLayerCount; ++profile) {
        const bool keyDiffers =
            std::any_of(differences.keys.begin(), differences.keys.end(),
                        [profile](const KeyDifference& key) { return key.profile == profile; });
        const AssignmentTable& table = working.tables.at(static_cast<std::size_t>(profile));
        const bool playsChangedMacro = std::any_of(
            differences.macros.begin(), differences.macros.end(),
            [&table](const MacroDifference& macro) {
                return std::any_of(table.begin(), table.end(), [&macro](const KeyAssignment& a) {
                    return a.type == ASSIGN_MACRO && a.value == macro.id;
                });
            });
        if (keyDiffers || playsChangedMacro)
            profiles.push_back(profile);
    }
    return profiles;
}

MacroSummary summarizeMacro(const MacroRecord& record) {
    // The action count is the capped one, so it matches the actions that the comparison looks at.
    return {record.id, record.nameText(), record.cycles, record.usedActions().size()};
}

bool sameAssignment(const KeyAssignment& left, const std::u16string& leftString,
                    const KeyAssignment& right, const std::u16string& rightString) {
    // The type decides first, since the meaning of the value depends on it.
    if (left.type != right.type)
        return false;
    // In files the value of a program or text slot is only where its string lies.
    if (carriesSlotString(left.type))
        return leftString == rightString;
    // Default, disabled and stop-macro slots carry no value the keyboard keeps.
    if (left.type == ASSIGN_DEFAULT || left.type == ASSIGN_DISABLED ||
        left.type == ASSIGN_STOP_MACRO)
        return true;
    // For a macro slot this compares ids only; a change inside the macro shows up in the macro
    // differences instead.
    return left.value == right.value;
}

// Without images there are no slot strings to look up, so two program or two text slots of the
// same type count as equal.
std::vector<KeyDifference> compareTables(int profile, const AssignmentTable& left,
                                         const AssignmentTable& right) {
    std::vector<KeyDifference> out;
    compareProfile(profile, nullptr, left, nullptr, right, out);
    return out;
}

ConfigurationDifferences compareConfigurations(const ProfileImage& left,
                                               const ProfileImage& right) {
    ConfigurationDifferences result;
    // Profiles 0-2; the keyboard holds no layer for the fixed mode's table.
    for (int profile = 0; profile < kKeyLayerCount; ++profile) {
        const auto table = static_cast<std::size_t>(profile);
        compareProfile(profile, &left, left.tables[table], &right, right.tables[table],
                       result.keys);
    }

    // The first record of an id is the one the keys reach (macroSlotOf).
    std::map<std::uint16_t, std::pair<const MacroRecord*, const MacroRecord*>> byId;
    for (const MacroRecord& record : left.macros) {
        // operator[] creates a pair of null pointers for a new id, and a null side later means
        // that this side has no such macro. The pointers refer to the records of both images,
        // which stay unchanged during the call.
        auto& pair = byId[record.id];
        if (pair.first == nullptr)
            pair.first = &record;
    }
    for (const MacroRecord& record : right.macros) {
        auto& pair = byId[record.id];
        if (pair.second == nullptr)
            pair.second = &record;
    }
    // The map is ordered, so the macro differences come out by ascending id whatever the order of
    // the records.
    for (const auto& [id, pair] : byId) {
        const auto [l, r] = pair;
        // Reserved fields, isNew and actions past actionCount are left out, so records can differ
        // in bytes and still count as the same macro. A macro present on one side only is always
        // reported.
        if (l != nullptr && r != nullptr && l->nameText() == r->nameText() &&
            l->cycles == r->cycles && std::ranges::equal(l->usedActions(), r->usedActions()))
            continue;
        MacroDifference difference;
        difference.id = id;
        if (l != nullptr)
            difference.left = summarizeMacro(*l);
        if (r != nullptr)
            difference.right = summarizeMacro(*r);
        result.macros.push_back(std::move(difference));
    }
    return result;
}

ProfileImage asKeyboardHolds(const ProfileImage& image, std::span<const std::uint8_t> defaultMatrix,
                             MatrixGeometry geometry) {
    ProfileImage held = emptyProfileImage();
    // The key matrix refers to a macro by its slot, not its id, so building a layer needs this
    // translation. An id that no record has becomes slot 0.
    const MacroSlotLookup slots = [&image](std::uint32_t id) {
        return macroSlotOf(image.macros, id);
    };
    for (int profile = 0; profile < kKeyLayerCount; ++profile) {
        const auto table = static_cast<std::size_t>(profile);
        // Encoding and decoding with the same default matrix gives the table the form it would
        // have after being read back.
        held.tables[table] =
            decodeMatrixLayer(buildMatrixLayer(image.tables[table], defaultMatrix, geometry, slots),
                              defaultMatrix, geometry.keyCount);
    }
    // The table behind the key layers has no counterpart in the keyboard and is set to defaults;
    // compareConfigurations does not look at it.
    held.tables[kKeyLayerCount].fill(KeyAssignment{});
    held.macros = image.macros;
    // Numbers the records by position as decodeMacroBank does: ids 5 and 9 become 1 and 2. This
    // works on the copy, since the lookup above needs the original ids.
    for (std::size_t i = 0; i < held.macros.size(); ++i)
        held.macros[i].id = static_cast<std::uint16_t>(i + 1);
    return held;
}

} // namespace qv71t::model
