// Names of the system (paths, user names) put into shell commands that the
// doctor prints for the user to run or copy.
#pragma once

#include <string>
#include <string_view>

namespace qv71t::cli {

// One word of a POSIX shell command line: `text` as it is when it holds only
// characters no shell treats specially, else in single quotes (a ' inside
// becomes '\''), so that spaces, ';', '$(...)', '`' or '\' stay part of it.
std::string shellWord(std::string_view text);

// Whether `text` can stand in a command of one line that a terminal shows and
// a clipboard carries as it is: no line break and no other control character.
// A name that cannot is named in a sentence instead of a command.
bool fitsOneCommandLine(std::string_view text);

} // namespace qv71t::cli
