// What a key button of the key view shows about its key's assignment in the
// shown profile: whether it is selected (the key does something else than its
// default) and its tooltip, which names the key and, when there is one, the
// assignment.
#pragma once

#include "common/text_lookup.h"
#include "model/key_assignment.h"
#include "model/macro.h"

#include <QString>

namespace qv71t::ui {

struct KeyAssignmentDisplay {
    bool selected = false;
    QString tooltip;
    // The key's accessible name: the key and what it does, in words a screen
    // reader speaks ("Caps Lock, assigned to Esc", "A, macro Macro1").
    QString spoken;
    friend bool operator==(const KeyAssignmentDisplay&, const KeyAssignmentDisplay&) = default;
};

// Tooltips longer than this are cut.
inline constexpr qsizetype kKeyTooltipMaxChars = 259;

// `name`: the key's name ("G3", or the key's language name). `macros`: the
// shown profile's macros, for the name of an assigned macro.
KeyAssignmentDisplay describeKeyAssignment(const QString& name,
                                           const model::KeyAssignment& assignment,
                                           const model::MacroSet& macros, const TextLookup& texts);

} // namespace qv71t::ui
