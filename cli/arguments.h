// Turns qv71tctl's command line into a checked Invocation, or a usage error.
//
// Global flags (--json, --help, --version) and command options may stand before
// or after the command words; "--name=value" and "--name value" are both accepted.
// Every value is range-checked here, so a command never starts with bad input.
#pragma once

#include "cli/command_table.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace qv71t::cli {

struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    bool operator==(const Rgb&) const = default;
};

// Lighting fields of "light set", each present only when given.
struct LightChanges {
    std::optional<int> mode;               // mode code 1-255
    std::optional<int> brightness;         // 0-24
    std::optional<int> speed;              // the keyboard's speed value 0-24
    std::optional<std::uint8_t> direction; // 0xFF (left/up/out) or 0x00 (right/down/in)
    std::optional<Rgb> colour;
    std::optional<bool> multicolour;
    std::optional<int> colourChoice; // 0-3
    std::optional<int> reportRate;   // 0-3
    bool any() const {
        return mode || brightness || speed || direction || colour || multicolour || colourChoice ||
               reportRate;
    }
};

struct Invocation {
    bool json = false;
    bool help = false;
    bool version = false;
    bool direct = false; // --direct: open the keyboard even while the configurator runs
    bool verify = false; // --verify: read back what was written and compare
    std::optional<CommandId> command; // empty only with --help or --version
    std::vector<std::string> operands;
    std::optional<int> profile; // --profile, 0-2
    LightChanges light;
};

struct UsageError {
    std::string message; // one line, no program name
};

using ParseResult = std::variant<Invocation, UsageError>;

ParseResult parseArguments(const std::vector<std::string>& args); // without argv[0]

// Value parsers shared with commands that take numbers in operands ("profile N").
std::optional<int> parseIntInRange(const std::string& text, int low, int high);
std::optional<Rgb> parseRgb(const std::string& text); // "RRGGBB", optional leading '#'

} // namespace qv71t::cli
