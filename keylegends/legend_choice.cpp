/*
 * Turns a stored choice id into legends by trying sources in a fixed order. resolveLegends() looks
 * the id up in the choice table, then takes the first source that yields a set and records which
 * one it was. A source that yields nothing passes control to the next.
 */
#include "keylegends/legend_choice.h"

#include "keylegends/xkb_legends.h"

#include <algorithm>
#include <array>

namespace qv71t::keylegends {
namespace {

// Automatic must stay first: legendChoiceById() falls back to front().
const std::array<LegendChoice, 15> kChoices{{
    {kAutomaticChoice, "MENU_LEGENDS_AUTO", {}},
    {"us", "MENU_LEGENDS_US", {"us", ""}},
    {"gb", "MENU_LEGENDS_GB", {"gb", ""}},
    {"de", "MENU_LEGENDS_DE", {"de", ""}},
    {"fr", "MENU_LEGENDS_FR", {"fr", ""}},
    {"es", "MENU_LEGENDS_ES", {"es", ""}},
    {"it", "MENU_LEGENDS_IT", {"it", ""}},
    {"se", "MENU_LEGENDS_NORDIC", {"se", ""}},
    {"no", "MENU_LEGENDS_NO", {"no", ""}},
    {"dk", "MENU_LEGENDS_DK", {"dk", ""}},
    {"ch", "MENU_LEGENDS_CH", {"ch", ""}},
    {"pt", "MENU_LEGENDS_PT", {"pt", ""}},
    {"pl", "MENU_LEGENDS_PL", {"pl", ""}},
    {"ru", "MENU_LEGENDS_RU", {"ru", ""}},
    {"jp", "MENU_LEGENDS_JP", {"jp", ""}},
}};

} // namespace

std::span<const LegendChoice> legendChoices() {
    return kChoices;
}

const LegendChoice& legendChoiceById(std::string_view id) {
    const auto it = std::find_if(kChoices.begin(), kChoices.end(),
                                 [id](const LegendChoice& c) { return c.id == id; });
    return it == kChoices.end() ? kChoices.front() : *it;
}

ResolvedLegends resolveLegends(std::string_view choiceId, const AutomaticSources& sources) {
    const LegendChoice& choice = legendChoiceById(choiceId);
    // Automatic has an empty layout and skips this step; a manual layout that fails to load goes
    // on to the automatic sources as well.
    if (!choice.layout.layout.empty()) {
        if (auto set = legendsFromName(choice.layout))
            return {std::move(*set), LegendOrigin::Choice};
    }
    if (sources.x11Keymap) {
        if (auto set = legendsFromKeymapText(*sources.x11Keymap, sources.x11Layout))
            return {std::move(*set), LegendOrigin::X11};
    }
    if (sources.desktopLayout) {
        if (auto set = legendsFromName(*sources.desktopLayout))
            return {std::move(*set), LegendOrigin::Desktop};
    }
    if (auto set = legendsFromName({"us", ""}))
        return {std::move(*set), LegendOrigin::Fallback};
    // The origin is Fallback here too, so only the empty legends differ from the US case.
    return {}; // no XKB data on the system: the keys keep their names
}

} // namespace qv71t::keylegends
