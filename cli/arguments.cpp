/*
 * Turns the command-line words into an Invocation or a UsageError. parseArguments() first sorts
 * the tokens into words, global flags and options with their raw text, then finds the command, and
 * only then checks the option values through applyOption(). The delay is needed because options
 * may stand before the command, and which of them are allowed depends on it. The command and
 * option tables drive the lookups, and the first error found ends the parse.
 */
#include "cli/arguments.h"

#include <algorithm>
#include <charconv>
#include <string_view>
#include <utility>

namespace qv71t::cli {

namespace {

std::optional<std::uint8_t> parseDirection(const std::string& text) {
    // The first of each pair is the left / first picture of the lighting panel.
    if (text == "left" || text == "up" || text == "out")
        return std::uint8_t{0xFF};
    if (text == "right" || text == "down" || text == "in")
        return std::uint8_t{0x00};
    return std::nullopt;
}

std::optional<bool> parseOnOff(const std::string& text) {
    if (text == "on")
        return true;
    if (text == "off")
        return false;
    return std::nullopt;
}

// parseArguments() compares the returned pointers to notice a repeated option, so one name has to
// yield the same table entry on each call.
const OptionSpec* findOption(std::string_view name) {
    for (const OptionSpec& option : optionTable()) {
        if (option.name == name)
            return &option;
    }
    return nullptr;
}

std::string joinWords(const std::vector<std::string>& words, std::size_t count) {
    std::string joined;
    for (std::size_t i = 0; i < count && i < words.size(); ++i) {
        if (i > 0)
            joined += ' ';
        joined += words[i];
    }
    return joined;
}

// The command named by the leading words (two-word commands first); sets `used`.
const CommandSpec* resolveCommand(const std::vector<std::string>& words, std::size_t& used) {
    // Two words are tried first so that the second word of a two-word command is not taken for an
    // operand of a one-word command with the same start.
    for (std::size_t count : {std::size_t{2}, std::size_t{1}}) {
        if (words.size() < count)
            continue;
        const std::string candidate = joinWords(words, count);
        for (const CommandSpec& spec : commandTable()) {
            if (spec.words == candidate) {
                // Tells the caller how many leading words belong to the command; the rest are
                // operands. It stays untouched when nothing matches.
                used = count;
                return &spec;
            }
        }
    }
    return nullptr;
}

// A group is the first word of a command that has a space in its name, as "light" is for "light
// set". It lets the parser say what is lacking instead of reporting an unknown command.
bool isCommandGroup(std::string_view word) {
    for (const CommandSpec& spec : commandTable()) {
        const std::size_t space = spec.words.find(' ');
        if (space != std::string_view::npos && spec.words.substr(0, space) == word)
            return true;
    }
    return false;
}

std::string groupChoices(std::string_view group) {
    std::string choices;
    for (const CommandSpec& spec : commandTable()) {
        const std::size_t space = spec.words.find(' ');
        if (space == std::string_view::npos || spec.words.substr(0, space) != group)
            continue;
        if (!choices.empty())
            choices += " or ";
        // Adds what follows the group's name, so "light set" contributes "set".
        choices += spec.words.substr(space + 1);
    }
    return choices;
}

// Checks one option value and stores it; returns an error message or empty.
std::string applyOption(OptionBit bit, const std::string& value, Invocation& inv) {
    // Finds the option's name from its bit, for the error text only.
    const auto bad = [&](std::string_view expected) {
        std::string name;
        for (const OptionSpec& option : optionTable()) {
            if (option.bit == bit)
                name = option.name;
        }
        return "invalid value '" + value + "' for --" + name + " (expected " +
               std::string(expected) + ")";
    };
    // The fields are optionals, so the tests below ask whether a value was parsed, not whether it
    // is nonzero: profile 0, brightness 0 and multicolour off are all accepted. A rejected value
    // leaves its field empty.
    switch (bit) {
    case OPT_PROFILE:
        inv.profile = parseIntInRange(value, 0, 2);
        return inv.profile ? "" : bad("0, 1 or 2");
    case OPT_MODE:
        inv.light.mode = parseIntInRange(value, 1, 255);
        return inv.light.mode ? "" : bad("a mode code 1-255");
    case OPT_BRIGHTNESS:
        inv.light.brightness = parseIntInRange(value, 0, 24);
        return inv.light.brightness ? "" : bad("0-24");
    case OPT_SPEED:
        inv.light.speed = parseIntInRange(value, 0, 24);
        return inv.light.speed ? "" : bad("0-24");
    case OPT_DIRECTION:
        inv.light.direction = parseDirection(value);
        return inv.light.direction ? "" : bad("left, right, up, down, out or in");
    case OPT_COLOUR:
        inv.light.colour = parseRgb(value);
        return inv.light.colour ? "" : bad("RRGGBB in hexadecimal");
    case OPT_MULTICOLOUR:
        inv.light.multicolour = parseOnOff(value);
        return inv.light.multicolour ? "" : bad("on or off");
    case OPT_COLOUR_CHOICE:
        inv.light.colourChoice = parseIntInRange(value, 0, 3);
        return inv.light.colourChoice ? "" : bad("0-3");
    case OPT_REPORT_RATE:
        inv.light.reportRate = parseIntInRange(value, 0, 3);
        return inv.light.reportRate ? "" : bad("0-3");
    case OPT_VERIFY:
        inv.verify = true;
        return "";
    }
    return "unknown option";
}

} // namespace

// Reads the whole text as a decimal number, or as hexadecimal after 0x or 0X, with both bounds
// included. "0x18" gives 24, which a range of 0-24 accepts. A leading minus is read, so "-1" fails
// on the range when low is 0, while "+1" is not a number here.
std::optional<int> parseIntInRange(const std::string& text, int low, int high) {
    std::string_view digits = text;
    int base = 10;
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        digits.remove_prefix(2);
        base = 16;
    }
    // Nine decimal digits fit a 32-bit int. Nine hexadecimal digits may not, and from_chars then
    // reports an error that is caught below.
    if (digits.empty() || digits.size() > 9)
        return std::nullopt;
    int value = 0;
    const auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
    // from_chars stops at the first character it cannot use, so the end has to be checked as well;
    // otherwise "12a" would pass as 12.
    if (error != std::errc{} || end != digits.data() + digits.size())
        return std::nullopt;
    if (value < low || value > high)
        return std::nullopt;
    return value;
}

// Accepts six hexadecimal digits with an optional leading #, in either case: "#FF8000" gives 255,
// 128, 0.
std::optional<Rgb> parseRgb(const std::string& text) {
    std::string_view hex = text;
    if (!hex.empty() && hex.front() == '#')
        hex.remove_prefix(1);
    if (hex.size() != 6)
        return std::nullopt;
    std::uint8_t parts[3]{};
    for (std::size_t i = 0; i < 3; ++i) {
        const char* first = hex.data() + 2 * i;
        const auto [end, error] = std::from_chars(first, first + 2, parts[i], 16);
        // Both digits of the pair must be consumed, so "1G" fails instead of being read as 1. Two
        // digits reach 255 at most, which fits the byte.
        if (error != std::errc{} || end != first + 2)
            return std::nullopt;
    }
    return Rgb{parts[0], parts[1], parts[2]};
}

ParseResult parseArguments(const std::vector<std::string>& args) {
    Invocation inv;
    std::vector<std::string> words;
    std::vector<std::pair<const OptionSpec*, std::string>> given;
    bool optionsEnded = false;

    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& token = args[i];
        // A token with a single dash, such as "-1", counts as a word, and "-h" is the one short
        // flag. After a bare "--" every token is a word, even "-h" or "--json".
        if (optionsEnded || token.size() < 2 || token.rfind("--", 0) != 0) {
            if (!optionsEnded && token == "-h") {
                inv.help = true;
            } else {
                words.push_back(token);
            }
            continue;
        }
        if (token == "--") {
            optionsEnded = true;
            continue;
        }
        std::string name = token.substr(2);
        std::optional<std::string> value;
        // Splits at the first equals sign, so the value may hold further ones. "--name=" counts as
        // given with an empty value and does not take the next token.
        if (const std::size_t eq = name.find('='); eq != std::string::npos) {
            value = name.substr(eq + 1);
            name.resize(eq);
        }
        bool* flag = name == "json"      ? &inv.json
                     : name == "help"    ? &inv.help
                     : name == "version" ? &inv.version
                     : name == "direct"  ? &inv.direct
                                         : nullptr;
        // These four flags apply to any command and may be repeated, unlike the table options
        // below.
        if (flag) {
            if (value)
                return UsageError{"--" + name + " takes no value"};
            *flag = true;
            continue;
        }
        const OptionSpec* option = findOption(name);
        if (!option)
            return UsageError{"unknown option --" + name};
        if (!option->takesValue && value)
            return UsageError{"--" + name + " takes no value"};
        // Marks the option as complete, so the check below neither asks for a value nor consumes
        // the next token.
        if (!option->takesValue)
            value = std::string();
        if (!value) {
            if (i + 1 >= args.size())
                return UsageError{"--" + name + " needs a value"};
            // Takes the next token as it is, even when it starts with two dashes, and steps over
            // it so that the loop does not read it again.
            value = args[++i];
        }
        for (const auto& earlier : given) {
            if (earlier.first == option)
                return UsageError{"--" + name + " is given twice"};
        }
        // Kept as text for now: neither its value nor whether it fits the command has been
        // checked.
        given.emplace_back(option, *value);
    }

    // Help and version need no command, so any words and option values are left unchecked.
    // Unknown, repeated or incomplete options have already been refused above.
    if (inv.help || inv.version)
        return inv;
    if (words.empty())
        return UsageError{"no command given"};

    std::size_t used = 0;
    const CommandSpec* spec = resolveCommand(words, used);
    if (!spec) {
        if (isCommandGroup(words[0])) {
            return UsageError{"'" + words[0] + "' needs one of: " + groupChoices(words[0])};
        }
        return UsageError{"unknown command '" + words[0] + "'"};
    }
    inv.command = spec->id;
    // resolveCommand() has matched this many words, so the iterator stays within the list. With
    // "light set", two words are skipped.
    inv.operands.assign(words.begin() + static_cast<std::ptrdiff_t>(used), words.end());
    const auto count = static_cast<int>(inv.operands.size());
    if (count < spec->minOperands || count > spec->maxOperands) {
        std::string usage = "usage: qv71tctl " + std::string(spec->words);
        if (!spec->operands.empty())
            usage += " " + std::string(spec->operands);
        return UsageError{usage};
    }
    // Options are handled in the order given; for each one, whether it fits the command is checked
    // before its value.
    for (const auto& [option, value] : given) {
        if ((spec->options & option->bit) == 0) {
            return UsageError{"--" + std::string(option->name) + " does not apply to '" +
                              std::string(spec->words) + "'"};
        }
        if (std::string error = applyOption(option->bit, value, inv); !error.empty()) {
            return UsageError{error};
        }
    }
    // The operand is read after the options, so it decides the profile when present. Without one,
    // inv.profile stays as the options left it.
    if (spec->id == CommandId::Profile && !inv.operands.empty()) {
        inv.profile = parseIntInRange(inv.operands[0], 0, 2);
        if (!inv.profile)
            return UsageError{"profile must be 0, 1 or 2, not '" + inv.operands[0] + "'"};
    }
    // This test has to follow the option loop, which is what fills inv.light.
    if (spec->id == CommandId::LightSet && !inv.light.any()) {
        return UsageError{"'light set' needs at least one field to change"};
    }
    return inv;
}

} // namespace qv71t::cli
