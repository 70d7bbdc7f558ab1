// The command-line switches "/Kill" and "/Start".
#pragma once

#include <QStringList>
#include <vector>

namespace qv71t::app {

enum class Switch { Kill, Start };

// The switches among `arguments` (without the program name), in order. An
// argument counts only when it is the whole switch, in any letter case; all
// other arguments are ignored.
std::vector<Switch> parseSwitches(const QStringList& arguments);

} // namespace qv71t::app
