// What a key button shows about its assignment: selected state and tooltip.
#include "ui/main/key_assignment_display.h"

#include <gtest/gtest.h>

namespace qv71t::ui {
namespace {

using model::KeyAssignment;

// Every text shows as its key in brackets, so the tooltip tells which texts it used.
std::string bracketed(std::string_view key) {
    // Appended piece by piece: `"literal" + std::string` trips GCC 12's -Wrestrict at -O3.
    std::string text = "[";
    // The pieces go in order, so `KEY_PROMPT_SET` becomes `[KEY_PROMPT_SET]`; macro names never
    // pass through this lookup and therefore show up without brackets.
    text += key;
    text += ']';
    return text;
}

// The ids 3 and 9 differ from the positions 0 and 1, so a lookup that took the assignment's value
// as an index could not pass: value 9 has to find "Combo" at position 1.
model::MacroSet twoMacros() {
    model::MacroSet macros(2);
    macros[0].id = 3;
    macros[0].setName(u"Reload");
    macros[1].id = 9;
    macros[1].setName(u"Combo");
    return macros;
}

// `name` only labels a failing row. `tooltip` is the whole expected text, button name included.
struct Case {
    const char* name;
    KeyAssignment assignment;
    bool selected;
    const char* tooltip;
};

// Tables of names count from one while the values count from zero: media 7 gives `MEDIA_MUTE_8`
// and function 10 gives `FUNC_KEY_DESC11`. A value without a name, such as macro 4 or media 18,
// keeps its prompt and the closing bracket.
TEST(KeyAssignmentDisplay, TooltipAndSelectedStateByAssignmentType) {
    const Case cases[] = {
        {"default", {model::ASSIGN_DEFAULT, 0, 5, 0, 0}, false, "G3"},
        {"disabled", {model::ASSIGN_DISABLED, 0, 0, 0, 0}, true, "G3[KEY_PROMPT_SET]"},
        {"program", {model::ASSIGN_PROGRAM, 0, 12, 0, 0}, true, "G3[KEY_PROMPT_SET]"},
        {"stop macro", {model::ASSIGN_STOP_MACRO, 2, 0, 0, 0}, true, "G3[KEY_PROMPT_SET]"},
        {"text", {model::ASSIGN_TEXT, 0, 0, 0, 0}, true, "G3[KEY_PROMPT_SET]"},
        {"unknown type", {99, 0, 0, 0, 0}, true, "G3[KEY_PROMPT_SET]"},
        {"key",
         {model::ASSIGN_KEY, 0, 0x1E, 0, 0},
         true,
         "G3[KEY_PROMPT_SET][KEY_PROMPT_SINGLE][IDS_KEYBOARD_A])"},
        {"macro",
         {model::ASSIGN_MACRO, 0, 9, 0, 0},
         true,
         "G3[KEY_PROMPT_SET][KEY_PROMPT_MACRO]Combo)"},
        {"macro not in the set",
         {model::ASSIGN_MACRO, 0, 4, 0, 0},
         true,
         "G3[KEY_PROMPT_SET][KEY_PROMPT_MACRO])"},
        {"media 7",
         {model::ASSIGN_MEDIA, 0, 7, 0, 0},
         true,
         "G3[KEY_PROMPT_SET][KEY_PROMPT_MEDIA][MEDIA_MUTE_8])"},
        {"media out of range",
         {model::ASSIGN_MEDIA, 0, 18, 0, 0},
         true,
         "G3[KEY_PROMPT_SET][KEY_PROMPT_MEDIA])"},
        {"function 0",
         {model::ASSIGN_FUNCTION, 0, 0, 0, 0},
         true,
         "G3[KEY_PROMPT_SET][KEY_PROMPT_FUNCTION][FUNC_KEY_DESC1])"},
        {"function 10",
         {model::ASSIGN_FUNCTION, 0, 10, 0, 0},
         true,
         "G3[KEY_PROMPT_SET][KEY_PROMPT_FUNCTION][FUNC_KEY_DESC11])"},
    };
    const model::MacroSet macros = twoMacros();
    for (const Case& c : cases) {
        const KeyAssignmentDisplay display =
            describeKeyAssignment(QStringLiteral("G3"), c.assignment, macros, bracketed);
        EXPECT_EQ(display.selected, c.selected) << c.name;
        EXPECT_EQ(display.tooltip.toStdString(), c.tooltip) << c.name;
    }
}

// The name is 3 characters and the prompt 300, so 303 are cut to 259: "Esc" and 256 of the x's.
// The cut takes the end, never the button name.
TEST(KeyAssignmentDisplay, LongTooltipsAreCutTo259Characters) {
    const TextLookup longTexts = [](std::string_view key) {
        return key == "KEY_PROMPT_SET" ? std::string(300, 'x') : std::string();
    };
    const KeyAssignmentDisplay display = describeKeyAssignment(
        QStringLiteral("Esc"), {model::ASSIGN_DISABLED, 0, 0, 0, 0}, {}, longTexts);
    EXPECT_EQ(display.tooltip.size(), kKeyTooltipMaxChars);
    EXPECT_TRUE(display.tooltip.startsWith(QStringLiteral("Escxxx")));
}

// A null lookup must count as one that finds no text. Macro names come from the macro set, so
// "Reload" (id 3) still stands between "Tab" and the bracket.
TEST(KeyAssignmentDisplay, WithoutTextsTheNameAndTheClosingBracketsRemain) {
    const KeyAssignmentDisplay display = describeKeyAssignment(
        QStringLiteral("Tab"), {model::ASSIGN_MACRO, 0, 3, 0, 0}, twoMacros(), nullptr);
    EXPECT_TRUE(display.selected);
    EXPECT_EQ(display.tooltip, QStringLiteral("TabReload)"));
}

} // namespace
} // namespace qv71t::ui
