// The commands qv71tctl knows: their words, operands, options, and the help text.
//
// One table drives both the argument parser and --help, so a command cannot be
// parsed without also being listed with an example.
#pragma once

#include <span>
#include <string_view>

namespace qv71t::cli {

enum class CommandId {
    Info,
    Backup,
    Restore,
    Profile,
    LightGet,
    LightSet,
    Keys,
    KeySet,
    Macros,
    Export,
    Import,
    FileCheck,
    Diff,
    Doctor,
};

// Command options; all take a value except --verify. Global flags (--json, --help,
// --version) are not listed here.
enum OptionBit : unsigned {
    OPT_PROFILE = 1u << 0,
    OPT_MODE = 1u << 1,
    OPT_BRIGHTNESS = 1u << 2,
    OPT_SPEED = 1u << 3,
    OPT_DIRECTION = 1u << 4,
    OPT_COLOUR = 1u << 5,
    OPT_MULTICOLOUR = 1u << 6,
    OPT_COLOUR_CHOICE = 1u << 7,
    OPT_REPORT_RATE = 1u << 8,
    OPT_VERIFY = 1u << 9, // a flag: read back what was written and compare
};

struct OptionSpec {
    OptionBit bit;
    std::string_view name; // without the leading "--"
    bool takesValue = true;
};

struct CommandSpec {
    CommandId id;
    std::string_view words;    // "info", "light set", "file check"
    std::string_view operands; // for the usage line, e.g. "FILE" or "[N]"
    int minOperands;
    int maxOperands;
    unsigned options; // OptionBit mask
    std::string_view summary;
    std::string_view example;
};

std::span<const CommandSpec> commandTable();
std::span<const OptionSpec> optionTable();

} // namespace qv71t::cli
