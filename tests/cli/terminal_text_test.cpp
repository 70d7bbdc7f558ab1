// Text on its way to a terminal: control characters and bytes that are not
// UTF-8 become visible escapes, everything else stays.
#include "common/terminal_text.h"

#include <gtest/gtest.h>

namespace qv71t::cli {
namespace {

TEST(TerminalText, ControlCharactersBecomeVisibleEscapes) {
    struct Case {
        std::string_view text;
        std::string_view escaped; // as a name
        std::string_view lines;   // as a text of several lines
    };
    using namespace std::string_view_literals;
    const Case cases[] = {
        {"copy line"sv, "copy line"sv, "copy line"sv},
        {""sv, ""sv, ""sv},
        {"a\\b %s"sv, "a\\b %s"sv, "a\\b %s"sv},
        {"\x1b]0;owned\x07"sv, "\\x1b]0;owned\\x07"sv, "\\x1b]0;owned\\x07"sv},
        {"\x1b[2J\x1b[H"sv, "\\x1b[2J\\x1b[H"sv, "\\x1b[2J\\x1b[H"sv},
        {"two\nlines\r\tend"sv, "two\\nlines\\r\\tend"sv, "two\nlines\\r\\tend"sv},
        {"nul\0x\x7f"sv, "nul\\x00x\\x7f"sv, "nul\\x00x\\x7f"sv},
        // C1 controls written as UTF-8 (U+009B is the one-character CSI).
        {"\xc2\x9b"
         "2J\xc2\x85"sv,
         "\\u009b2J\\u0085"sv, "\\u009b2J\\u0085"sv},
        // The same as raw bytes, which are not UTF-8.
        {"\x9b"
         "2J"sv,
         "\\x9b2J"sv, "\\x9b2J"sv},
        // Letters beyond ASCII stay, the no-break space (U+00A0) too.
        {"Kopie \xc3\xa4 \xe5\xae\x8f \xf0\x9f\x8e\xb9 \xc2\xa0."sv,
         "Kopie \xc3\xa4 \xe5\xae\x8f \xf0\x9f\x8e\xb9 \xc2\xa0."sv,
         "Kopie \xc3\xa4 \xe5\xae\x8f \xf0\x9f\x8e\xb9 \xc2\xa0."sv},
        // Broken sequences: overlong ESC, a surrogate, a cut-off end.
        {"\xc0\x9b"sv, "\\xc0\\x9b"sv, "\\xc0\\x9b"sv},
        {"\xed\xa0\x80"sv, "\\xed\\xa0\\x80"sv, "\\xed\\xa0\\x80"sv},
        {"end\xe5\xae"sv, "end\\xe5\\xae"sv, "end\\xe5\\xae"sv},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(terminalSafe(c.text), c.escaped) << c.escaped;
        EXPECT_EQ(terminalSafe(c.text, Newlines::Kept), c.lines) << c.escaped;
    }
}

// Invisible characters that reorder or hide the text around them ("evil
// <U+202E>gpj.exe" shows as "evil exe.jpg") are escaped like the controls;
// the letters and marks of every script stay.
TEST(TerminalText, BidirectionalAndOtherFormatCharactersBecomeVisibleEscapes) {
    struct Case {
        std::string_view text;
        std::string_view escaped;
    };
    using namespace std::string_view_literals;
    const Case cases[] = {
        {"evil\xe2\x80\xaegpj.exe"sv, "evil\\u202egpj.exe"sv}, // RLO
        {"\xe2\x80\x8e\xe2\x80\x8f"sv, "\\u200e\\u200f"sv},    // LRM, RLM
        {"\xe2\x81\xa6x\xe2\x81\xa9"sv, "\\u2066x\\u2069"sv},  // LRI .. PDI
        {"\xe2\x81\xa7\xe2\x81\xa8"sv, "\\u2067\\u2068"sv},    // RLI, FSI
        {"\xd8\x9c"sv, "\\u061c"sv},                           // ALM
        {"\xe2\x80\xaa\xe2\x80\xab\xe2\x80\xac\xe2\x80\xad"sv,
         "\\u202a\\u202b\\u202c\\u202d"sv}, // LRE .. LRO
        {"a\xe2\x80\x8b"
         "b\xef\xbb\xbf"sv,
         "a\\u200bb\\ufeff"sv},                                           // ZWSP, BOM
        {"line\xe2\x80\xa8sep\xe2\x80\xa9"sv, "line\\u2028sep\\u2029"sv}, // LS, PS
        {"tag\xf3\xa0\x80\x81\xf3\xa0\x81\xbf"sv, "tag\\U000e0001\\U000e007f"sv},
        // Right-to-left letters, joiners inside words and combining marks stay.
        {"\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d \xd8\xb3\xd9\x84\xd8\xa7\xd9\x85"sv,
         "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d \xd8\xb3\xd9\x84\xd8\xa7\xd9\x85"sv},
        {"e\xcc\x81"sv, "e\xcc\x81"sv},
        {"\xd9\x85\xdb\x8c\xe2\x80\x8c\xd8\xb4\xd9\x88\xd8\xaf"sv,
         "\xd9\x85\xdb\x8c\xe2\x80\x8c\xd8\xb4\xd9\x88\xd8\xaf"sv}, // ZWNJ in a word
        {"\xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x92\xbb"sv,
         "\xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x92\xbb"sv},           // ZWJ in an emoji
        {"\xe2\x80\x90\xe2\x80\x94"sv, "\xe2\x80\x90\xe2\x80\x94"sv}, // dashes
    };
    for (const Case& c : cases) {
        EXPECT_EQ(terminalSafe(c.text), c.escaped) << c.escaped;
        EXPECT_EQ(terminalSafe(c.text, Newlines::Kept), c.escaped) << c.escaped;
    }
}

} // namespace
} // namespace qv71t::cli
