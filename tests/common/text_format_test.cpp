/*
 * Checks the printf-like formatter and the text lookup with a fallback. The first test runs a
 * table of formats, arguments and exact results, where missing arguments, mistyped arguments and
 * unknown conversions must still give a defined text. The others bound the output size for huge
 * widths and pin when the fallback replaces a looked-up text.
 */
#include "common/text_format.h"
#include "common/text_lookup.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <string>

namespace qv71t {
namespace {

TEST(TextFormat, PrintfStyleConversions) {
    struct Case {
        const char* format;
        std::initializer_list<FormatArg> args;
        const char* expected;
    };
    const Case cases[] = {
        {"id %d.", {42}, "id 42."},
        {"0x%04X", {0x1A}, "0x001A"},
        {"Unknown key (0x%04X)", {0x1a}, "Unknown key (0x001A)"},
        {"%-5u|", {7}, "7    |"},
        {"%u|%x|%5d|%-4d|%05d|%c",
         {-1, 255, 42, 7, -42, "Zed"},
         "4294967295|ff|   42|7   |-0042|Z"},
        {"%o %#o %#x %#X %#x", {8, 8, 255, 255, 0}, "10 010 0xff 0XFF 0"},
        {"%+d % d %+d", {5, 5, -5}, "+5  5 -5"},
        {"%.3d|%8.3d|%.2s|%-6.3s|", {7, 7, "abcdef", "abcdef"}, "007|     007|ab|abc   |"},
        {"File %s bad", {"/tmp/a.kbp"}, "File /tmp/a.kbp bad"},
        {"%s is not a valid profile file.",
         {"/tmp/a.kbp"},
         "/tmp/a.kbp is not a valid profile file."},
        {"%ls! %lld %hu", {"x", 3, 4}, "x! 3 4"},
        {"100%% done %ld", {3}, "100% done 3"},
        {"no conversion", {"x"}, "no conversion"},
        // A number under %s shows in decimal; a text shows as itself.
        {"%s|%d", {85, "text"}, "85|text"},
        // Each conversion takes the next argument; one without its argument gives nothing.
        {"%x %x", {255}, "ff "},
        {"%s and %s", {"one"}, "one and "},
        // Unknown and cut-off conversions are copied as written.
        {"%n %p %", {}, "%n %p %"},
        {"100%% %", {1}, "100% %"},
        {"%5%|%-", {1}, "%5%|%-"},
        // Widths count characters of UTF-8 texts; %c takes a whole character.
        {"[%4s][%-3s][%c][%.1s]", {"äb", "中", "€uro", "ßx"}, "[  äb][中  ][€][ß]"},
        {"%c%c%c", {0x41, 0x20AC, 0xD800}, "A€"},
    };
    // The format goes into the failure message because the rows share one assertion and would
    // otherwise look alike.
    for (const Case& c : cases) {
        EXPECT_EQ(formatText(c.format, c.args), c.expected) << c.format;
    }
}

TEST(TextFormat, HugeWidthsStaySmall) {
    // A width stops at 1024 characters and the bar adds one, hence 1025. A precision is bounded
    // the same way, so a format cannot ask for gigabytes.
    EXPECT_EQ(formatText("%99999999999d|", {1}).size(), 1025u);
    EXPECT_EQ(formatText("%.99999999999d|", {1}).size(), 1025u);
}

TEST(TextLookupTest, FallsBackWhenTheTextIsMissingOrEmpty) {
    // Stands in for a text table that answers "#Error" for a key it does not have; textOr must
    // treat that answer as missing, just like an empty text.
    const TextLookup texts = [](std::string_view key) -> std::string {
        if (key == "PRESENT")
            return "here";
        if (key == "EMPTY")
            return "";
        return "#Error";
    };
    EXPECT_EQ(textOr(texts, "PRESENT", "fallback"), "here");
    EXPECT_EQ(textOr(texts, "EMPTY", "fallback"), "fallback");
    EXPECT_EQ(textOr(texts, "MISSING", "fallback"), "fallback");
    // An empty function object must not be called, since std::function would throw; the fallback
    // is returned instead.
    EXPECT_EQ(textOr({}, "PRESENT", "fallback"), "fallback");
}

} // namespace
} // namespace qv71t
