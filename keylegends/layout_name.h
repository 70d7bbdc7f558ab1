// An XKB layout by name (layout and variant, as in "setxkbmap de nodeadkeys"),
// and the readers of the places a desktop keeps its layout in. Every reader
// takes outside text and checks each name it returns.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qv71t::keylegends {

struct LayoutName {
    std::string layout;  // "de"
    std::string variant; // "" or "nodeadkeys"

    bool operator==(const LayoutName&) const = default;
};

// A layout or variant name made of a-z, 0-9, '_' and '-', at most 64 long:
// anything else is refused before it reaches the layout compiler.
bool isPlainLayoutName(std::string_view name);

// The first layout of KDE's keyboard settings (kxkbrc: "[Layout]",
// "LayoutList=de,us", "VariantList=nodeadkeys,"); nothing when the file names
// none or names one that is not plain.
std::optional<LayoutName> layoutFromKxkbrc(std::string_view text);

// The first XKB source of GNOME's input sources as `gsettings get
// org.gnome.desktop.input-sources sources` prints them:
// "[('xkb', 'de+nodeadkeys'), ('ibus', 'mozc-jp')]".
std::optional<LayoutName> layoutFromGnomeSources(std::string_view text);

} // namespace qv71t::keylegends
