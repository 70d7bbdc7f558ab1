/*
 * Builds a short label for the step between two profile images by comparing them slot by slot. One
 * changed slot is named with its key and what it does now, several give a count, and none gives
 * the label for macros. Texts come from the lookup, with English words passed along as fallbacks.
 */
#include "ui/main/edit_step_name.h"

#include "common/text_format.h"
#include "common/text_keys.h"
#include "model/key_table.h"
#include "model/lighting/key_positions.h"
#include "model/media_keys.h"
#include "model/utf16.h"

#include <vector>

namespace qv71t::ui {

namespace {

// Takes copies, so the marks can be zeroed without touching the images. Slots that differ only in
// their mark count as unchanged.
bool sameIgnoringMark(model::KeyAssignment a, model::KeyAssignment b) {
    a.mark = 0;
    b.mark = 0;
    return a == b;
}

std::string keyName(std::size_t slot, const TextLookup& texts) {
    const auto first = static_cast<std::size_t>(model::kGKeyFirstSlot);
    // G keys are numbered from 1: the slot two after the first G slot is "G3".
    if (slot >= first && slot < first + static_cast<std::size_t>(model::kGKeyCount))
        return "G" + std::to_string(slot - first + 1);
    return model::keyDisplayName(model::rowToKeyId(static_cast<unsigned>(slot)), texts);
}

std::string macroName(const model::MacroSet& macros, std::uint32_t id) {
    for (const model::MacroRecord& record : macros) {
        if (record.id == id) {
            return model::utf16ToUtf8(record.nameText());
        }
    }
    // Empty for an id that no record has; doesNow() then shows the general word for a macro.
    return {};
}

std::string doesNow(const model::KeyAssignment& a, const model::MacroSet& macros,
                    const TextLookup& texts) {
    switch (a.type) {
    case model::ASSIGN_DEFAULT:
        return textOr(texts, text_key::EDIT_NAME_DEFAULT, "Default");
    case model::ASSIGN_DISABLED:
        return textOr(texts, text_key::EDIT_NAME_DISABLED, "Disabled");
    case model::ASSIGN_KEY:
        return model::keyDisplayName(static_cast<model::KeyId>(a.value), texts);
    case model::ASSIGN_PROGRAM:
        return textOr(texts, text_key::EDIT_NAME_PROGRAM, "Program");
    case model::ASSIGN_MACRO: {
        const std::string name = macroName(macros, a.value);
        return name.empty() ? textOr(texts, text_key::EDIT_NAME_MACRO, "Macro") : name;
    }
    case model::ASSIGN_STOP_MACRO:
        return textOr(texts, text_key::EDIT_NAME_STOP_MACRO, "Stop macro");
    case model::ASSIGN_TEXT:
        return textOr(texts, text_key::EDIT_NAME_TEXT, "Text");
    case model::ASSIGN_MEDIA:
        // The value indexes the media table, so it is checked first; one out of range ends as "?".
        if (a.value < model::kMediaKeys.size())
            return model::keyDisplayName(model::kMediaKeys[a.value].keyId, texts);
        break;
    case model::ASSIGN_FUNCTION:
        // Values count from 0 but the text keys from 1, so value 0 looks up FUNC_KEY_DESC1.
        return textOr(texts, "FUNC_KEY_DESC" + std::to_string(a.value + 1), "Function");
    default:
        break;
    }
    return "?";
}

} // namespace

std::string editStepName(const model::ProfileImage& before, const model::ProfileImage& after,
                         const TextLookup& texts) {
    std::vector<std::size_t> changed; // table * slots + slot
    // One flat index covers all tables. If a table had 100 slots, index 205 would be table 2, slot
    // 5.
    for (std::size_t index = 0; index < model::kProfileSlotCount; ++index) {
        const std::size_t table = index / model::kAssignmentSlots;
        const std::size_t slot = index % model::kAssignmentSlots;
        // The slot's string is compared as well, since it can change while the assignment itself
        // stays equal.
        if (!sameIgnoringMark(before.slot(table, slot), after.slot(table, slot)) ||
            before.slotStrings[index] != after.slotStrings[index])
            changed.push_back(index);
    }
    if (changed.size() == 1) {
        const std::size_t index = changed.front();
        const std::size_t table = index / model::kAssignmentSlots;
        const std::size_t slot = index % model::kAssignmentSlots;
        // Both the assignment and the macro names come from the later image, so the label tells
        // the result of the step.
        return keyName(slot, texts) + " \u2192 " +
               doesNow(after.slot(table, slot), after.macros, texts);
    }
    // Macros are not compared here; this label is simply what remains when no slot differs.
    if (changed.empty())
        return textOr(texts, text_key::EDIT_NAME_MACROS, "Macros");
    // Counts slots, not keys: the same slot changed in two tables adds 2.
    return formatText(textOr(texts, text_key::EDIT_NAME_KEYS, "%d keys"),
                      {static_cast<std::int64_t>(changed.size())});
}

} // namespace qv71t::ui
