/*
 * Turns a key's stored assignment into the button's selected state and two texts. Both texts start
 * as the key's name; a type other than the default selects the button, and the switch then appends
 * a prompt and the assigned thing's name to the tooltip and formats the spoken text from the same
 * two names. No state is kept between calls.
 */
#include "ui/main/key_assignment_display.h"

#include "model/key_table.h"
#include "model/media_keys.h"
#include "settings/text_table.h"

namespace qv71t::ui {

namespace {

QString text(const TextLookup& texts, std::string_view key) {
    // An empty lookup is not called and gives an empty text, so the tooltip is then built from the
    // names and brackets alone.
    return texts ? QString::fromStdString(texts(key)) : QString();
}

QString spokenAs(const TextLookup& texts, std::string_view key, const QString& name,
                 const QString& what) {
    const QString format = text(texts, key);
    // Without a format text the key's name is still spoken, but not what it is assigned to.
    return format.isEmpty() ? name : settings::formatText(format, {name, what});
}

QString macroName(const model::MacroSet& macros, std::uint32_t id) {
    for (const model::MacroRecord& record : macros) {
        if (record.id == id) {
            return QString::fromStdU16String(record.nameText());
        }
    }
    // No macro has this id: the name stays empty, yet the key still counts as assigned and shows
    // selected.
    return QString();
}

} // namespace

KeyAssignmentDisplay describeKeyAssignment(const QString& name,
                                           const model::KeyAssignment& assignment,
                                           const model::MacroSet& macros, const TextLookup& texts) {
    KeyAssignmentDisplay display;
    display.tooltip = name;
    display.spoken = name;
    if (assignment.type != model::ASSIGN_DEFAULT) {
        display.selected = true;
        display.tooltip += text(texts, "KEY_PROMPT_SET");
        switch (assignment.type) {
        case model::ASSIGN_KEY: {
            const QString key = QString::fromStdString(
                model::keyDisplayName(static_cast<model::KeyId>(assignment.value), texts));
            display.tooltip += text(texts, "KEY_PROMPT_SINGLE") + key + QLatin1Char(')');
            display.spoken = spokenAs(texts, "ACC_KEY_ASSIGNED", name, key);
            break;
        }
        case model::ASSIGN_MACRO: {
            const QString macro = macroName(macros, assignment.value);
            display.tooltip += text(texts, "KEY_PROMPT_MACRO") + macro + QLatin1Char(')');
            display.spoken = spokenAs(texts, "ACC_KEY_MACRO", name, macro);
            break;
        }
        case model::ASSIGN_MEDIA: {
            // A media index outside the list names nothing rather than reading past it.
            QString media;
            if (assignment.value < model::kMediaKeys.size()) {
                media = QString::fromStdString(
                    model::keyDisplayName(model::kMediaKeys[assignment.value].keyId, texts));
            }
            display.tooltip += text(texts, "KEY_PROMPT_MEDIA") + media + QLatin1Char(')');
            display.spoken = spokenAs(texts, "ACC_KEY_MEDIA", name, media);
            break;
        }
        case model::ASSIGN_FUNCTION: {
            // Stored function values count from 0 and their texts from 1: value 0 reads
            // FUNC_KEY_DESC1.
            const QString function =
                text(texts, "FUNC_KEY_DESC" + std::to_string(assignment.value + 1));
            display.tooltip += text(texts, "KEY_PROMPT_FUNCTION") + function + QLatin1Char(')');
            display.spoken = spokenAs(texts, "ACC_KEY_FUNCTION", name, function);
            break;
        }
        default:
            // Another stored type: the tooltip's words say it.
            display.spoken = display.tooltip;
            break;
        }
    }
    // The cut comes last and touches the tooltip alone; the spoken text was set before and keeps
    // its full length.
    display.tooltip.truncate(kKeyTooltipMaxChars);
    return display;
}

} // namespace qv71t::ui
