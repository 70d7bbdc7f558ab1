// Text on its way to a terminal: control characters and bytes that are not
// UTF-8 become visible escapes, everything else stays.
#include "cli/terminal_text.h"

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

} // namespace
} // namespace qv71t::cli
