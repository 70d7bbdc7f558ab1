// Which layout the key legends follow: the user's choice from the menu
// ("Key legends"), or, for "Automatic", the layout the desktop uses.
#pragma once

#include "keylegends/key_legend.h"
#include "keylegends/layout_name.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qv71t::keylegends {

// One entry of the menu: the value stored in the settings, its text key in
// the language files, and the layout it stands for.
struct LegendChoice {
    std::string_view id;      // "auto", "us", "gb", ...
    std::string_view textKey; // "MENU_LEGENDS_DE"
    LayoutName layout;        // empty layout for "auto"
};

inline constexpr std::string_view kAutomaticChoice = "auto";

// Automatic first, then the layouts in menu order.
std::span<const LegendChoice> legendChoices();
// The entry of a stored value; Automatic for an unknown or empty one.
const LegendChoice& legendChoiceById(std::string_view id);

// What the desktop says, each piece optional: the X server's keymap as text
// and its layout in use, the desktop's settings under Wayland.
struct AutomaticSources {
    std::optional<std::string> x11Keymap;
    int x11Layout = 0;
    std::optional<LayoutName> desktopLayout;
};

enum class LegendOrigin { Choice, X11, Desktop, Fallback };

struct ResolvedLegends {
    LegendSet legends;
    LegendOrigin origin = LegendOrigin::Fallback;
};

// The legends for the stored `choiceId`: a manual choice wins; Automatic takes
// the X server's keymap, else the desktop's layout, else English (US).
ResolvedLegends resolveLegends(std::string_view choiceId, const AutomaticSources& sources);

} // namespace qv71t::keylegends
