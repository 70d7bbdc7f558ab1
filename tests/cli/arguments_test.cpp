/*
 * Checks the command-line parser by direct calls, with no process and no keyboard. Lines that must
 * parse go through one helper that unwraps the Invocation and turns a usage error into a test
 * failure; lines that must be refused call parseArguments themselves and look at the UsageError it
 * returns. The last test joins the command table, the help text and the parser: it walks the
 * table, finds each entry in the help, and feeds the entry's example back through the parser.
 */
#include "cli/arguments.h"
#include "cli/command_table.h"
#include "cli/help_text.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace qv71t::cli {
namespace {

// The default Invocation returned after a usage error lets the calling test run on to its own
// checks. ADD_FAILURE is used because the ASSERT macros need a function that returns void.
Invocation parsedOk(const std::vector<std::string>& args) {
    ParseResult result = parseArguments(args);
    if (auto* error = std::get_if<UsageError>(&result)) {
        ADD_FAILURE() << "unexpected usage error: " << error->message;
        return {};
    }
    return std::get<Invocation>(result);
}

TEST(CliArguments, GlobalFlagsBeforeOrAfterTheCommand) {
    for (const auto& args :
         std::vector<std::vector<std::string>>{{"--json", "info"}, {"info", "--json"}}) {
        const Invocation inv = parsedOk(args);
        EXPECT_TRUE(inv.json);
        ASSERT_TRUE(inv.command);
        EXPECT_EQ(*inv.command, CommandId::Info);
    }
    EXPECT_TRUE(parsedOk({"light", "get", "--help"}).help);
    EXPECT_TRUE(parsedOk({"--version"}).version);
    EXPECT_TRUE(parsedOk({"nonsense", "--help"}).help); // help wins over a bad command
}

TEST(CliArguments, TwoWordCommandsAndOperands) {
    // The words arrive already split, so "Num 7" with its space is one operand. The option
    // standing between command and operands must not turn up among the operands.
    Invocation inv = parsedOk({"key", "set", "--profile=2", "Num 7", "key:Esc"});
    ASSERT_TRUE(inv.command);
    EXPECT_EQ(*inv.command, CommandId::KeySet);
    EXPECT_EQ(inv.operands, (std::vector<std::string>{"Num 7", "key:Esc"}));
    EXPECT_EQ(inv.profile, 2);

    inv = parsedOk({"file", "check", "a.kbp"});
    EXPECT_EQ(*inv.command, CommandId::FileCheck);

    // A lone "-" is the minus key's name, not an option; "--" ends the options.
    inv = parsedOk({"key", "set", "-", "default"});
    EXPECT_EQ(inv.operands.front(), "-");
    inv = parsedOk({"key", "set", "--", "--weird", "default"});
    EXPECT_EQ(inv.operands.front(), "--weird");
}

TEST(CliArguments, LightSetFieldValues) {
    // Mixes both spellings of an option value, "--speed=24" and "--brightness 0", and gives the
    // mode in hexadecimal: 0x11 is 17.
    const Invocation inv =
        parsedOk({"light", "set", "--mode", "0x11", "--brightness", "0", "--speed=24",
                  "--direction", "out", "--colour", "#Ff8001", "--multicolour", "off",
                  "--colour-choice", "3", "--report-rate", "2", "--profile", "1"});
    EXPECT_EQ(inv.light.mode, 17);
    EXPECT_EQ(inv.light.brightness, 0);
    EXPECT_EQ(inv.light.speed, 24);
    EXPECT_EQ(inv.light.direction, std::uint8_t{0xFF});
    // The leading # is dropped and the digits may mix upper and lower case: Ff, 80, 01.
    EXPECT_EQ(inv.light.colour, (Rgb{0xFF, 0x80, 0x01}));
    EXPECT_EQ(inv.light.multicolour, false);
    EXPECT_EQ(inv.light.colourChoice, 3);
    EXPECT_EQ(inv.light.reportRate, 2);
    EXPECT_EQ(inv.profile, 1);

    // Six direction words share two byte values: these three give 0, the next three 0xFF.
    for (const char* word : {"right", "down", "in"}) {
        EXPECT_EQ(parsedOk({"light", "set", "--direction", word}).light.direction, std::uint8_t{0});
    }
    for (const char* word : {"left", "up", "out"}) {
        EXPECT_EQ(parsedOk({"light", "set", "--direction", word}).light.direction,
                  std::uint8_t{0xFF});
    }
}

TEST(CliArguments, UsageErrors) {
    // Covers absent and surplus operands, unknown words, and values outside their range, such as
    // mode 0 and mode 256. The long speed value does not fit 32 bits and must be refused, not
    // wrapped round. A repeated option is an error too, so neither value silently wins.
    const std::vector<std::vector<std::string>> cases{
        {},
        {"--json"},
        {"frobnicate"},
        {"light"},
        {"light", "paint"},
        {"info", "extra"},
        {"backup"},
        {"backup", "a", "b"},
        {"export", "only-one"},
        {"profile", "3"},
        {"profile", "-1"},
        {"profile", "one"},
        {"profile", "1", "2"},
        {"light", "set"},
        {"light", "set", "--brightness", "25"},
        {"light", "set", "--brightness", "-1"},
        {"light", "set", "--brightness", "12abc"},
        {"light", "set", "--speed", "99999999999999"},
        {"light", "set", "--direction", "sideways"},
        {"light", "set", "--colour", "12345"},
        {"light", "set", "--colour", "gg0000"},
        {"light", "set", "--multicolour", "yes"},
        {"light", "set", "--colour-choice", "4"},
        {"light", "set", "--report-rate", "4"},
        {"light", "set", "--mode", "0"},
        {"light", "set", "--mode", "256"},
        {"light", "get", "--profile", "3"},
        {"light", "get", "--brightness", "3"},
        {"info", "--profile", "1"},
        {"info", "--bogus"},
        {"info", "--json=yes"},
        {"light", "get", "--profile"},
        {"light", "set", "--speed", "1", "--speed", "2"},
    };
    for (const auto& args : cases) {
        const ParseResult result = parseArguments(args);
        // The joined words serve as the failure message, to tell which row of the table broke.
        std::string joined;
        for (const auto& word : args)
            joined += word + " ";
        ASSERT_TRUE(std::holds_alternative<UsageError>(result)) << joined;
        const std::string& message = std::get<UsageError>(result).message;
        EXPECT_FALSE(message.empty()) << joined;
        // qv71tctl reports a failure as one line on stderr, so the message itself may not hold a
        // line break.
        EXPECT_EQ(message.find('\n'), std::string::npos) << joined;
    }
}

TEST(CliHelp, ListsEveryCommandWithAnExample) {
    const std::string help = helpText();
    for (const CommandSpec& spec : commandTable()) {
        EXPECT_NE(help.find("  " + std::string(spec.words)), std::string::npos) << spec.words;
        EXPECT_NE(help.find("example: " + std::string(spec.example)), std::string::npos)
            << spec.words;
        // Every example must itself parse as a valid command line.
        std::vector<std::string> words;
        std::string current;
        bool quoted = false;
        // Splits the example as a shell would, as far as double quotes go: key set "Num 7" key:Esc
        // gives four words, the third being Num 7 without its quotes.
        for (char c : std::string(spec.example)) {
            if (c == '"') {
                quoted = !quoted;
            } else if (c == ' ' && !quoted) {
                if (!current.empty())
                    words.push_back(current);
                current.clear();
            } else {
                current += c;
            }
        }
        // The last word has no space after it, so the loop leaves it in current. The push also
        // guarantees that front() below has an element, even for an empty example.
        words.push_back(current);
        ASSERT_EQ(words.front(), "qv71tctl");
        // parseArguments takes the words after the program name.
        words.erase(words.begin());
        const ParseResult result = parseArguments(words);
        EXPECT_TRUE(std::holds_alternative<Invocation>(result)) << spec.example;
    }
    // Searching backwards from position 0 can match only at the very start, so this tests for a
    // prefix.
    EXPECT_EQ(versionText().rfind("qv71tctl ", 0), 0u);
}

} // namespace
} // namespace qv71t::cli
