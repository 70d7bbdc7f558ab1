/*
 * Puts the result of a configuration comparison into words: as text lines, as JSON, or as the
 * single error line for a failed verify. All three describe keys and macros through the same
 * helpers, so a difference reads alike wherever it is reported. Text meant for the terminal has
 * macro names escaped, while the JSON takes them unchanged. In a verify line the left side is what
 * was written and the right side what the keyboard holds.
 */
#include "cli/diff_output.h"

#include "cli/key_assignment_syntax.h"
#include "common/terminal_text.h"
#include "model/utf16.h"

#include <QJsonArray>
#include <QJsonValue>
#include <algorithm>

namespace qv71t::cli {

namespace {

std::string keyWord(const model::KeyDifference& key) {
    return keyWordOfSlot(static_cast<unsigned>(key.slot));
}

std::string sideWord(const model::KeyAssignment& a) {
    return assignmentWord(a.type, a.value);
}

// The two sides of a macro line. Equal summaries differ in their actions;
// the cycles are shown only when they are what differs.
std::pair<std::string, std::string> macroSides(const model::MacroDifference& macro,
                                               MacroNames names) {
    // False when the macro is missing on one side, since there is nothing to compare. With 2
    // cycles on the left and 3 on the right, both sides get their count: "4 actions, 2 cycles"
    // against "4 actions, 3 cycles".
    const bool cyclesDiffer =
        macro.left && macro.right && macro.left->cycles != macro.right->cycles;
    std::string left = macroSideText(macro.left, cyclesDiffer, names);
    std::string right = macroSideText(macro.right, cyclesDiffer, names);
    // Without this suffix the line would show the same words on both sides of the arrow.
    if (macro.onlyActionsDiffer())
        right += ", other actions";
    return {left, right};
}

// A missing macro becomes null and not the word "absent", so a reader of the JSON need not compare
// strings to detect it.
QJsonValue jsonSide(const std::optional<model::MacroSummary>& side, const std::string& text) {
    return side ? QJsonValue(QString::fromStdString(text)) : QJsonValue(QJsonValue::Null);
}

} // namespace

std::string macroSideText(const std::optional<model::MacroSummary>& side, bool withCycles,
                          MacroNames names) {
    if (!side)
        return "absent";
    const std::size_t n = side->actionCount;
    const std::string name = model::utf16ToUtf8(side->name);
    // The name is escaped on its own, before it is put into a line, because print lets line ends
    // through and a name holding one would break the line in two.
    std::string text = "\"" + (names == MacroNames::TerminalSafe ? terminalSafe(name) : name) +
                       "\" " + std::to_string(n) + (n == 1 ? " action" : " actions");
    if (withCycles)
        text += ", " + std::to_string(side->cycles) + (side->cycles == 1 ? " cycle" : " cycles");
    return text;
}

// Key lines come first, then macro lines; with no differences the text is empty. A key reassigned
// from its default gives a line such as "profile 0  A: default -> disabled".
std::string differenceLines(const model::ConfigurationDifferences& differences) {
    std::string text;
    for (const model::KeyDifference& key : differences.keys) {
        text += "profile " + std::to_string(key.profile) + "  " + keyWord(key) + ": " +
                sideWord(key.left) + " -> " + sideWord(key.right) + "\n";
    }
    for (const model::MacroDifference& macro : differences.macros) {
        const auto [left, right] = macroSides(macro, MacroNames::TerminalSafe);
        text += "macro " + std::to_string(macro.id) + ": " + left + " -> " + right + "\n";
    }
    return text;
}

QJsonObject differencesJson(const model::ConfigurationDifferences& differences) {
    QJsonArray keys;
    for (const model::KeyDifference& key : differences.keys) {
        QJsonObject entry;
        entry["profile"] = key.profile;
        entry["slot"] = static_cast<int>(key.slot);
        entry["key"] = QString::fromStdString(keyWord(key));
        entry["left"] = QString::fromStdString(sideWord(key.left));
        entry["right"] = QString::fromStdString(sideWord(key.right));
        keys.append(entry);
    }
    QJsonArray macros;
    for (const model::MacroDifference& macro : differences.macros) {
        // JSON escapes control characters itself: the names stay as they are.
        const auto [left, right] = macroSides(macro, MacroNames::AsTheyAre);
        QJsonObject entry;
        entry["id"] = macro.id;
        entry["left"] = jsonSide(macro.left, left);
        entry["right"] = jsonSide(macro.right, right);
        macros.append(entry);
    }
    QJsonObject json;
    // Both arrays are written even when empty, and `same` gives the verdict without counting them.
    json["same"] = differences.same();
    json["keys"] = keys;
    json["macros"] = macros;
    return json;
}

// Builds one line for CommandContext::fail, going from the least to the most specific knowledge:
// the read-back failed, some profiles differ, or only the macros do.
std::string verifyFailureLine(const model::WriteCheck& check) {
    // Tested first, because without a read-back there is nothing to compare and the write may or
    // may not have held.
    if (check.readFailed)
        return "verify failed: " + check.readError +
               "; whether the keyboard kept the write is "
               "not known";
    const model::ConfigurationDifferences& differences = check.differences;
    if (!check.layersDiffer.empty()) {
        std::string line = "verify failed: profile " + std::to_string(check.layersDiffer.front()) +
                           " did not keep what was written";
        // Names one key as an example, taken from the first differing profile. If the list has no
        // key for that profile, the line stays at the general statement.
        const auto first = std::find_if(
            differences.keys.begin(), differences.keys.end(),
            [&](const model::KeyDifference& k) { return k.profile == check.layersDiffer.front(); });
        if (first != differences.keys.end()) {
            line += ": " + keyWord(*first) + " was written as " + sideWord(first->left) +
                    ", the keyboard holds " + sideWord(first->right);
        }
        // Counts the keys of that same profile only. With three differing keys in profile 1 and
        // some in profile 2, the line ends in "(3 keys differ); profile 2 differs too".
        const auto keys = std::count_if(
            differences.keys.begin(), differences.keys.end(),
            [&](const model::KeyDifference& k) { return k.profile == check.layersDiffer.front(); });
        if (keys > 1)
            line += " (" + std::to_string(keys) + " keys differ)";
        // Starts at 1 because the front entry already opened the line.
        for (std::size_t i = 1; i < check.layersDiffer.size(); ++i)
            line += "; profile " + std::to_string(check.layersDiffer[i]) + " differs too";
        if (check.macrosDiffer)
            line += "; the macros differ too";
        return line;
    }
    // Reached only when the read-back worked and no profile differs, which leaves the macros. One
    // macro is shown as an example if the comparison lists any; otherwise the general sentence
    // stands alone.
    std::string line = "verify failed: the keyboard did not keep the macros that were written";
    if (!differences.macros.empty()) {
        const model::MacroDifference& macro = differences.macros.front();
        const auto [left, right] = macroSides(macro, MacroNames::TerminalSafe);
        line += ": macro " + std::to_string(macro.id) + " was written as " + left +
                ", the keyboard holds " + right;
    }
    return line;
}

} // namespace qv71t::cli
