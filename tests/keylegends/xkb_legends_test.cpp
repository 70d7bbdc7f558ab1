// Legends of real layouts, compiled by libxkbcommon from the system's XKB data.
#include "keylegends/legend_choice.h"
#include "keylegends/xkb_legends.h"

#include <gtest/gtest.h>
#include <vector>

namespace qv71t::keylegends {
namespace {

// Assignment slots (set-1 scan codes) of the telling keys.
constexpr int kKey2 = 0x003, kKeyQ = 0x010, kKeyE = 0x012, kKeyY = 0x015, kKeyBracket = 0x01A;
// The names follow the US positions, and a slot stays put while its legend changes: 0x02C prints Z
// on us, Y on de and W on fr.
constexpr int kKeyA = 0x01E, kKeySemicolon = 0x027, kKeyQuote = 0x028, kKeyBackslash = 0x02B;
constexpr int kKeyZ = 0x02C, kKeyM = 0x032, kKeyIso = 0x056, kKeyTab = 0x00F, kKeySpace = 0x039;
constexpr int kKeypad7 = 0x047;

struct Expect {
    int slot;
    KeyLegend legend;
};

struct LayoutCase {
    const char* layout;
    KeyboardShape shape;
    std::vector<Expect> keys;
};

class LayoutTable : public ::testing::TestWithParam<LayoutCase> {};

// Compiles the layout with an empty variant, then looks up the listed slots in the resulting set.
// The ASSERT lines end the test for this layout before an empty optional or a null pointer is
// dereferenced, while the EXPECT lines let the remaining legends be compared and reported
// together.
TEST_P(LayoutTable, printsTheLayoutsLegendsAndShape) {
    const LayoutCase& c = GetParam();
    const std::optional<LegendSet> set = legendsFromName({c.layout, ""});
    ASSERT_TRUE(set.has_value()) << c.layout;
    EXPECT_EQ(set->shape, c.shape) << c.layout;
    for (const Expect& e : c.keys) {
        const KeyLegend* legend = set->find(e.slot);
        ASSERT_NE(legend, nullptr) << c.layout << " slot " << e.slot;
        EXPECT_EQ(legend->main, e.legend.main) << c.layout << " slot " << e.slot;
        EXPECT_EQ(legend->shifted, e.legend.shifted) << c.layout << " slot " << e.slot;
        // An empty string is compared like other text, so a symbol on a level that the row leaves
        // empty fails the test too.
        EXPECT_EQ(legend->altGr, e.legend.altGr) << c.layout << " slot " << e.slot;
    }
    // Keys without a symbol keep their names on every layout.
    EXPECT_EQ(set->find(kKeyTab), nullptr) << c.layout;
    EXPECT_EQ(set->find(kKeySpace), nullptr) << c.layout;
}

INSTANTIATE_TEST_SUITE_P(Layouts, LayoutTable,
                         ::testing::Values(LayoutCase{"us",
                                                      KeyboardShape::Ansi,
                                                      {{kKeyZ, {"Z", "", ""}},
                                                       {kKeyY, {"Y", "", ""}},
                                                       {kKey2, {"2", "@", ""}},
                                                       {kKeyBackslash, {"\\", "|", ""}},
                                                       {kKeypad7, {"7", "", ""}}}},
                                           LayoutCase{"gb",
                                                      KeyboardShape::Iso,
                                                      {{kKey2, {"2", "\"", "\u00B2"}},
                                                       {kKeyBackslash, {"#", "~", ""}},
                                                       {kKeyIso, {"\\", "|", ""}},
                                                       {kKeyQuote, {"'", "@", ""}}}},
                                           LayoutCase{"de",
                                                      KeyboardShape::Iso,
                                                      {{kKeyZ, {"Y", "", ""}},
                                                       {kKeyY, {"Z", "", ""}},
                                                       {kKeyQ, {"Q", "", "@"}},
                                                       {kKeyE, {"E", "", "\u20AC"}},
                                                       {kKeyIso, {"<", ">", "|"}},
                                                       {kKeyBackslash, {"#", "'", ""}},
                                                       {kKeySemicolon, {"\u00D6", "", ""}}}},
                                           LayoutCase{"fr",
                                                      KeyboardShape::Iso,
                                                      {{kKeyQ, {"A", "", ""}},
                                                       {kKeyA, {"Q", "", "@"}},
                                                       {kKeyZ, {"W", "", ""}},
                                                       {kKeySemicolon, {"M", "", "\u00B5"}},
                                                       {kKeyM, {",", "?", ""}},
                                                       {kKey2, {"\u00E9", "2", "~"}}}},
                                           LayoutCase{"es",
                                                      KeyboardShape::Iso,
                                                      {{kKeySemicolon, {"\u00D1", "", ""}},
                                                       {kKey2, {"2", "\"", "@"}}}},
                                           LayoutCase{"se",
                                                      KeyboardShape::Iso,
                                                      {{kKeyBracket, {"\u00C5", "", ""}},
                                                       {kKeySemicolon, {"\u00D6", "", ""}},
                                                       {kKeyQuote, {"\u00C4", "", ""}},
                                                       {kKey2, {"2", "\"", "@"}}}},
                                           LayoutCase{"ru",
                                                      KeyboardShape::Ansi,
                                                      {{kKeyQ, {"\u0419", "", ""}},
                                                       {kKeyZ, {"\u042F", "", ""}},
                                                       {kKeySemicolon, {"\u0416", "", ""}}}},
                                           LayoutCase{"jp",
                                                      KeyboardShape::Iso,
                                                      {{kKey2, {"2", "\"", ""}},
                                                       {kKeyBracket, {"@", "`", ""}},
                                                       {kKeyZ, {"Z", "", ""}}}}),
                         [](const ::testing::TestParamInfo<LayoutCase>& param) {
                             // The layout name becomes part of the test's name. GoogleTest wants
                             // these names unique and made of letters, digits and underscores, so
                             // a second row for the same layout would need another name here.
                             return std::string(param.param.layout);
                         });

// A refusal is an empty optional. The cases are an unknown name, a name with path characters, a
// variant with a comma beside a valid layout, a keymap text that does not parse and an empty text.
TEST(XkbLegends, refusesNamesItDoesNotKnowOrThatAreNotPlain) {
    EXPECT_FALSE(legendsFromName({"no-such-layout", ""}).has_value());
    EXPECT_FALSE(legendsFromName({"../../etc/passwd", ""}).has_value());
    EXPECT_FALSE(legendsFromName({"de", "x,y"}).has_value());
    EXPECT_FALSE(legendsFromKeymapText("xkb_keymap { this is not a keymap").has_value());
    EXPECT_FALSE(legendsFromKeymapText("").has_value());
}

// The part us:2 puts the US layout into the second group of the keymap, and the number passed to
// legendsFromKeymapText counts groups from 0. So 0 gives German, where the Z slot prints Y, and 1
// gives US, where it prints Z.
TEST(XkbLegends, readsTheKeymapTextAnXServerGives) {
    // A keymap with two layouts, as after "setxkbmap de,us": the active one counts.
    const std::string text = R"km(xkb_keymap {
        xkb_keycodes { include "evdev" };
        xkb_types { include "complete" };
        xkb_compat { include "complete" };
        xkb_symbols { include "pc+de+us:2+inet(evdev)" };
    };)km";
    const auto german = legendsFromKeymapText(text, 0);
    ASSERT_TRUE(german.has_value());
    EXPECT_EQ(german->find(kKeyZ)->main, "Y");
    const auto english = legendsFromKeymapText(text, 1);
    ASSERT_TRUE(english.has_value());
    EXPECT_EQ(english->find(kKeyZ)->main, "Z");
    // Index 7 against two layouts still has to yield a set, so the optional is dereferenced
    // directly. Y shows that group 0 was used, as group 1 would give Z.
    EXPECT_EQ(legendsFromKeymapText(text, 7)->find(kKeyZ)->main, "Y"); // out of range: the first
}

// For the first two slots the evdev code equals the slot number, 0x02C being 44 and 0x056 being
// 86, but 0x09C is 156 and maps to 96, so a slot cannot simply be passed on as a code. The result
// 0 means no code and also answers negative and too large slots.
TEST(XkbLegends, everyKeyOfTheTableHasAnEvdevCode) {
    EXPECT_EQ(evdevCodeOfSlot(0x02C), 44u); // KEY_Z
    EXPECT_EQ(evdevCodeOfSlot(0x056), 86u); // KEY_102ND
    EXPECT_EQ(evdevCodeOfSlot(0x09C), 96u); // KEY_KPENTER
    EXPECT_EQ(evdevCodeOfSlot(0), 0u);
    EXPECT_EQ(evdevCodeOfSlot(-3), 0u);
    EXPECT_EQ(evdevCodeOfSlot(9999), 0u);
}

// The origin field tells which source supplied the legends. Both calls get the same French
// desktop: the automatic choice takes it and prints A on the Q slot, while de wins over it and
// prints Y on the Z slot.
TEST(LegendChoice, aManualChoiceOverridesTheDesktopsLayout) {
    AutomaticSources desktop;
    desktop.desktopLayout = LayoutName{"fr", ""};
    const ResolvedLegends automatic = resolveLegends(kAutomaticChoice, desktop);
    EXPECT_EQ(automatic.origin, LegendOrigin::Desktop);
    EXPECT_EQ(automatic.legends.find(kKeyQ)->main, "A");
    const ResolvedLegends chosen = resolveLegends("de", desktop);
    EXPECT_EQ(chosen.origin, LegendOrigin::Choice);
    EXPECT_EQ(chosen.legends.find(kKeyZ)->main, "Y");
    EXPECT_EQ(chosen.legends.shape, KeyboardShape::Iso);
}

// The sources are taken away step by step on one object, so the order matters: a usable keymap
// text wins over fr, a text that does not compile falls through to fr, and without a desktop
// layout the fallback is left.
TEST(LegendChoice, automaticPrefersTheXServerThenTheDesktopThenUs) {
    AutomaticSources sources;
    sources.x11Keymap = R"km(xkb_keymap {
        xkb_keycodes { include "evdev" }; xkb_types { include "complete" };
        xkb_compat { include "complete" }; xkb_symbols { include "pc+ru+inet(evdev)" }; };)km";
    sources.desktopLayout = LayoutName{"fr", ""};
    EXPECT_EQ(resolveLegends("auto", sources).origin, LegendOrigin::X11);
    EXPECT_EQ(resolveLegends("auto", sources).legends.find(kKeyQ)->main, "\u0419");
    sources.x11Keymap = "broken";
    EXPECT_EQ(resolveLegends("auto", sources).origin, LegendOrigin::Desktop);
    sources.desktopLayout.reset();
    // An unknown id is not an error. The keymap text is still broken and the desktop layout is
    // empty, so the result is the fallback with its ANSI shape.
    const ResolvedLegends fallback = resolveLegends("no such choice", sources);
    EXPECT_EQ(fallback.origin, LegendOrigin::Fallback);
    EXPECT_EQ(fallback.legends.shape, KeyboardShape::Ansi);
}

TEST(LegendChoice, everyChoiceCompilesAndHasItsOwnTextKey) {
    for (const LegendChoice& choice : legendChoices()) {
        // Compares addresses, not ids: the lookup must return this very list entry, so two entries
        // with the same id could not both pass.
        EXPECT_EQ(&legendChoiceById(choice.id), &choice);
        // An entry with an empty layout name has nothing to compile and is passed over.
        if (!choice.layout.layout.empty()) {
            EXPECT_TRUE(legendsFromName(choice.layout).has_value()) << choice.id;
        }
    }
    EXPECT_EQ(legendChoiceById("").id, kAutomaticChoice);
}

} // namespace
} // namespace qv71t::keylegends
