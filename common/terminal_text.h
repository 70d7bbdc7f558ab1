// Text from outside (macro names from the keyboard or a shared profile file,
// file names, window classes, settings values) on its way to a terminal or a
// log. Control characters in it could move
// the cursor, retitle the window or clear the screen, so they are printed as
// visible escapes instead; the JSON output escapes them by itself.
#pragma once

#include <string>
#include <string_view>

namespace qv71t {

enum class Newlines {
    Escaped, // a name: "\n" shows as the two characters \n
    Kept,    // a whole text of several lines
};

// C0 controls and DEL as \n, \r, \t or \xNN; C1 controls (U+0080-U+009F) as
// \u0080-\u009f; bytes that are not UTF-8 as \xNN (a lone 0x9B would start a
// terminal command); format characters (bidirectional controls such as
// U+202E, zero-width characters, the byte order mark, tag characters) and the
// line and paragraph separators as \uNNNN or \UNNNNNNNN, as they reorder or
// hide what the terminal shows around them. Everything else, backslashes
// included, stays as it is.
std::string terminalSafe(std::string_view text, Newlines newlines = Newlines::Escaped);

} // namespace qv71t
