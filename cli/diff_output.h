// How qv71tctl writes the differences of two key configurations: one line per
// difference, or one JSON document. Keys and assignments are written with the
// words of `keys`, so a line can be fed back to `key set`.
#pragma once

#include "model/profile_compare.h"
#include "model/write_check.h"

#include <QJsonObject>
#include <optional>
#include <string>

namespace qv71t::cli {

// Macro names come from the keyboard or a shared file: on a terminal their
// control characters are shown as escapes (common/terminal_text.h), so that a name
// cannot forge a line or move the cursor; JSON escapes them by itself.
enum class MacroNames { AsTheyAre, TerminalSafe };

// `"NAME" N actions` (with the cycles when `withCycles`); "absent" without a macro.
std::string macroSideText(const std::optional<model::MacroSummary>& side, bool withCycles,
                          MacroNames names = MacroNames::AsTheyAre);

// "profile 0  A: key:B -> default", "macro 2: \"Mouse & media\" 6 actions -> absent";
// macro names terminal-safe.
std::string differenceLines(const model::ConfigurationDifferences& differences);

// {"same": bool, "keys": [{"profile", "slot", "key", "left", "right"}],
//  "macros": [{"id", "left", "right"}]}; a macro absent on one side is null there.
QJsonObject differencesJson(const model::ConfigurationDifferences& differences);

// The error line of a write the keyboard did not keep (--verify): names the
// first profile and key that differ, e.g. "profile 1 did not keep what was
// written: A was written as key:B, the keyboard holds default (3 keys differ)".
std::string verifyFailureLine(const model::WriteCheck& check);

} // namespace qv71t::cli
