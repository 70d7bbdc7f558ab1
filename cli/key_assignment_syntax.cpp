/*
 * Translates between the words of the command line and the numbers of the assignment table, in
 * both directions. A key name is looked up in the key table for its key id, and the row of that id
 * is the slot. Parsing tries the fixed words first and then the prefixes; printing picks the word
 * by type and falls back to plain numbers. The words "program", "text" and "type:T:V" are only
 * printed: parseAssignmentWord refuses them.
 */
#include "cli/key_assignment_syntax.h"

#include "cli/arguments.h"
#include "model/key_assignment.h"
#include "model/key_table.h"

#include <array>
#include <string_view>
#include <utility>

namespace qv71t::cli {

namespace {

constexpr unsigned kSlotCount = 512;
constexpr unsigned kFirstGKeySlot = 256; // G1; extra key n has slot 255 + n
constexpr unsigned kGKeyCount = 9;

// Mouse actions are stored as key ids under ASSIGN_KEY, not under a type of their own, so both
// directions need this table.
constexpr std::array<std::pair<std::string_view, model::KeyId>, 5> kMouseWords{{
    {"left", 0x171},
    {"right", 0x172},
    {"middle", 0x173},
    {"wheel-up", 0x161},
    {"wheel-down", 0x162},
}};

// Names that are hard to type in a shell, accepted beside the display names.
constexpr std::array<std::pair<std::string_view, std::string_view>, 4> kNameAliases{{
    {"Up", "\u2191"},
    {"Down", "\u2193"},
    {"Left", "\u2190"},
    {"Right", "\u2192"},
}};

// Folds the letters A to Z only, whatever the locale. The bytes of other characters, such as the
// arrows, must match exactly.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) {
            return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
        };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

// Key id of a display name: an exact match first, then one that differs in case only.
model::KeyId keyIdOfName(std::string_view name) {
    // The alias replaces the name before the search, so a table entry spelled "Up" itself would
    // not be found.
    for (const auto& [alias, target] : kNameAliases) {
        if (equalsIgnoringCase(name, alias))
            name = target;
    }
    const auto& table = model::keyTable();
    // Two full passes, so that an exact match in a late row wins over an earlier row that differs
    // in case.
    for (bool exact : {true, false}) {
        for (unsigned row = 0; row < table.size(); ++row) {
            const std::string_view display = table[row].displayName;
            // Rows without a name must be skipped, or the empty name in "key:" would match the
            // first of them.
            if (display.empty())
                continue;
            if (exact ? display == name : equalsIgnoringCase(display, name)) {
                return model::rowToKeyId(row);
            }
        }
    }
    // 0 stands for "not found"; the callers test for it before using the id.
    return 0;
}

std::optional<int> numberAfter(const std::string& word, std::string_view prefix, int low,
                               int high) {
    // A bare prefix such as "slot:" is refused here, before any number is parsed.
    if (word.size() <= prefix.size() || word.compare(0, prefix.size(), prefix) != 0)
        return std::nullopt;
    return parseIntInRange(word.substr(prefix.size()), low, high);
}

} // namespace

std::optional<unsigned> slotOfKeyWord(const std::string& word) {
    if (const auto slot = numberAfter(word, "slot:", 0, kSlotCount - 1)) {
        return static_cast<unsigned>(*slot);
    }
    // "G3" gives 256 + 2 = 258. A plain "G" is too short for this form and goes on to the name
    // search, as does "G10", which is too long.
    if (word.size() == 2 && (word[0] == 'G' || word[0] == 'g') && word[1] >= '1' &&
        word[1] <= '0' + static_cast<int>(kGKeyCount)) {
        return kFirstGKeySlot + static_cast<unsigned>(word[1] - '1');
    }
    const model::KeyId id = keyIdOfName(word);
    if (id == 0)
        return std::nullopt;
    return model::keyIdToRow(id);
}

std::string keyWordOfSlot(unsigned slot) {
    if (slot >= kFirstGKeySlot && slot < kFirstGKeySlot + kGKeyCount) {
        // Built by appending: `"literal" + std::string` trips GCC 12's -Wrestrict at -O3.
        std::string word = "G";
        word += std::to_string(slot - kFirstGKeySlot + 1);
        return word;
    }
    // The name is used only if it leads back to this very slot. Otherwise slot:N is printed, so
    // that feeding the word back cannot change another key.
    if (slot < model::kKeyTableRows) {
        const std::string_view name = model::keyTable()[slot].displayName;
        // A name shared by two rows (Right Shift) names the first one only.
        if (!name.empty() && slotOfKeyWord(std::string(name)) == slot)
            return std::string(name);
    }
    return "slot:" + std::to_string(slot);
}

std::optional<AssignmentChoice> parseAssignmentWord(const std::string& word) {
    using namespace model;
    if (word == "default")
        return AssignmentChoice{ASSIGN_DEFAULT, 0};
    if (word == "disabled")
        return AssignmentChoice{ASSIGN_DISABLED, 0};
    if (word == "stop-macro")
        return AssignmentChoice{ASSIGN_STOP_MACRO, 0};
    // rfind with position 0 is a test for the prefix at the start of the word.
    if (word.rfind("key:", 0) == 0) {
        const KeyId id = keyIdOfName(std::string_view(word).substr(4));
        if (id == 0)
            return std::nullopt;
        return AssignmentChoice{ASSIGN_KEY, id};
    }
    if (word.rfind("mouse:", 0) == 0) {
        // Unlike key names, mouse words must match in case as well.
        for (const auto& [name, id] : kMouseWords) {
            if (word.substr(6) == name)
                return AssignmentChoice{ASSIGN_KEY, id};
        }
        return std::nullopt;
    }
    // A number out of range, as in "media:18", matches none of the remaining forms either and ends
    // as nullopt.
    if (const auto index = numberAfter(word, "media:", 0, 17)) {
        return AssignmentChoice{ASSIGN_MEDIA, static_cast<std::uint32_t>(*index)};
    }
    if (const auto number = numberAfter(word, "function:", 0, 10)) {
        return AssignmentChoice{ASSIGN_FUNCTION, static_cast<std::uint32_t>(*number)};
    }
    if (const auto id = numberAfter(word, "macro:", 1, 100)) {
        return AssignmentChoice{ASSIGN_MACRO, static_cast<std::uint32_t>(*id)};
    }
    return std::nullopt;
}

std::string assignmentWord(std::uint16_t type, std::uint32_t value) {
    using namespace model;
    switch (type) {
    case ASSIGN_DEFAULT:
        return "default";
    case ASSIGN_DISABLED:
        return "disabled";
    case ASSIGN_STOP_MACRO:
        return "stop-macro";
    case ASSIGN_PROGRAM:
        return "program";
    case ASSIGN_TEXT:
        return "text";
    case ASSIGN_MACRO:
        return "macro:" + std::to_string(value);
    case ASSIGN_MEDIA:
        return "media:" + std::to_string(value);
    case ASSIGN_FUNCTION:
        return "function:" + std::to_string(value);
    case ASSIGN_KEY:
        // Mouse words come before key names, so 0x171 prints as "mouse:left" even if the key table
        // has a name for that id.
        for (const auto& [name, id] : kMouseWords) {
            if (value == id)
                return "mouse:" + std::string(name);
        }
        // Checked before the cast to KeyId: larger values skip the lookup and are printed as
        // numbers.
        if (value < 0x200) {
            if (const KeyInfo* info = keyInfoOf(static_cast<KeyId>(value));
                info && !info->displayName.empty()) {
                return "key:" + std::string(info->displayName);
            }
        }
        break;
    default:
        break;
    }
    // Also reached by ASSIGN_KEY values without a name, so the stored numbers stay visible.
    return "type:" + std::to_string(type) + ":" + std::to_string(value);
}

} // namespace qv71t::cli
