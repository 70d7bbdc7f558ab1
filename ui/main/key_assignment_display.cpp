/*
 * Works out how one key button presents its assignment. The tooltip starts as the key's name; for
 * anything but a default assignment the button is selected too, and the prompt and target of the
 * assignment's type are added. Nothing is kept between calls.
 */
#include "ui/main/key_assignment_display.h"

#include "model/key_table.h"
#include "model/media_keys.h"

namespace qv71t::ui {

namespace {

// An unset lookup gives an empty text instead of being called.
QString text(const TextLookup& texts, std::string_view key) {
    return texts ? QString::fromStdString(texts(key)) : QString();
}

// The first record with the id gives the name. An id without a record gives an empty one, so the
// tooltip then has nothing between prompt and bracket.
QString macroName(const model::MacroSet& macros, std::uint32_t id) {
    for (const model::MacroRecord& record : macros) {
        if (record.id == id) {
            return QString::fromStdU16String(record.nameText());
        }
    }
    return QString();
}

} // namespace

KeyAssignmentDisplay describeKeyAssignment(const QString& name,
                                           const model::KeyAssignment& assignment,
                                           const model::MacroSet& macros, const TextLookup& texts) {
    KeyAssignmentDisplay display;
    display.tooltip = name;
    if (assignment.type != model::ASSIGN_DEFAULT) {
        display.selected = true;
        display.tooltip += text(texts, "KEY_PROMPT_SET");
        switch (assignment.type) {
        case model::ASSIGN_KEY:
            display.tooltip += text(texts, "KEY_PROMPT_SINGLE") +
                               QString::fromStdString(model::keyDisplayName(
                                   static_cast<model::KeyId>(assignment.value), texts)) +
                               QLatin1Char(')');
            break;
        case model::ASSIGN_MACRO:
            display.tooltip += text(texts, "KEY_PROMPT_MACRO") +
                               macroName(macros, assignment.value) + QLatin1Char(')');
            break;
        case model::ASSIGN_MEDIA: {
            // A media index outside the list names nothing rather than reading past it.
            QString media;
            if (assignment.value < model::kMediaKeys.size()) {
                media = QString::fromStdString(
                    model::keyDisplayName(model::kMediaKeys[assignment.value].keyId, texts));
            }
            display.tooltip += text(texts, "KEY_PROMPT_MEDIA") + media + QLatin1Char(')');
            break;
        }
        case model::ASSIGN_FUNCTION:
            // The texts count from 1 and the values from 0: value 0 looks up FUNC_KEY_DESC1.
            display.tooltip += text(texts, "KEY_PROMPT_FUNCTION") +
                               text(texts, "FUNC_KEY_DESC" + std::to_string(assignment.value + 1)) +
                               QLatin1Char(')');
            break;
        // A type not listed still shows as selected, with the general prompt but no target.
        default:
            break;
        }
    }
    // Cut last, so the limit covers name and assignment together; a long macro name can lose its
    // closing bracket.
    display.tooltip.truncate(kKeyTooltipMaxChars);
    return display;
}

} // namespace qv71t::ui
