/*
 * Turns the program's arguments into switches by whole-string comparison. A repeated switch is
 * listed twice, and "/Kill now" passed as one argument yields nothing.
 */
#include "app/command_line.h"

namespace qv71t::app {

std::vector<Switch> parseSwitches(const QStringList& arguments) {
    std::vector<Switch> switches;
    for (const QString& argument : arguments) {
        if (argument.compare(u"/Kill", Qt::CaseInsensitive) == 0) {
            switches.push_back(Switch::Kill);
        } else if (argument.compare(u"/Start", Qt::CaseInsensitive) == 0) {
            switches.push_back(Switch::Start);
        }
    }
    return switches;
}

} // namespace qv71t::app
