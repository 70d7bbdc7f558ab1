/*
 * Keeps the commands and options as constexpr arrays and hands them out as spans, so callers may
 * hold pointers and string views into them for the whole run. A command row carries a mask of the
 * option bits it accepts, and an option row ties one bit to its spelling; the argument parser
 * joins the two through that bit. A new option therefore needs a row here, its bit in some
 * command's mask and a case in applyOption.
 */
#include "cli/command_table.h"

#include <array>

namespace qv71t::cli {

namespace {

// Covers bits 0 to 8, which is 0x1FF. OPT_VERIFY is bit 9 and left out, so "light set --verify" is
// refused.
constexpr unsigned kLightSetOptions = OPT_PROFILE | OPT_MODE | OPT_BRIGHTNESS | OPT_SPEED |
                                      OPT_DIRECTION | OPT_COLOUR | OPT_MULTICOLOUR |
                                      OPT_COLOUR_CHOICE | OPT_REPORT_RATE;

// The rows are filled by position: id, words, operand text, minimum, maximum, option mask,
// summary, example. The two counts are neighbouring ints, so swapping them would still compile.
// The operand text only feeds the usage line and must be kept in step with the counts by hand.
// Command words are one or two, parted by a single space, because resolveCommand rebuilds exactly
// that form to compare.
constexpr std::array kCommands{
    CommandSpec{CommandId::Info, "info", "", 0, 0, 0,
                "show the keyboard's ids, sizes, active profile and lighting modes",
                "qv71tctl info --json"},
    CommandSpec{CommandId::Backup, "backup", "FILE", 1, 1, 0,
                "save the keyboard's three key layers and its macros to a profile file",
                "qv71tctl backup ~/keyboard.kbp"},
    CommandSpec{CommandId::Restore, "restore", "FILE", 1, 1, OPT_VERIFY,
                "check a profile file, then write its three profiles and macros to the keyboard "
                "(--verify: read them back and compare)",
                "qv71tctl restore ~/keyboard.kbp"},
    CommandSpec{CommandId::Profile, "profile", "[N]", 0, 1, 0,
                "show the active profile, or switch to profile N (0-2)", "qv71tctl profile 1"},
    CommandSpec{CommandId::LightGet, "light get", "", 0, 0, OPT_PROFILE,
                "show the lighting of a profile (default: the active one)",
                "qv71tctl light get --profile 0 --json"},
    CommandSpec{CommandId::LightSet, "light set", "", 0, 0, kLightSetOptions,
                "change lighting fields: --mode CODE --brightness 0-24 --speed 0-24 "
                "--direction left|right|up|down|out|in --colour RRGGBB --multicolour on|off "
                "--colour-choice 0-3 --report-rate 0-3",
                "qv71tctl light set --mode 1 --brightness 20 --colour ff8000"},
    CommandSpec{CommandId::Keys, "keys", "", 0, 0, OPT_PROFILE,
                "list every assigned key of a profile (default: the active one)",
                "qv71tctl keys --profile 2"},
    CommandSpec{CommandId::KeySet, "key set", "KEY ASSIGNMENT", 2, 2, OPT_PROFILE | OPT_VERIFY,
                "assign KEY (a key name, G1-G9 or slot:N) to default, disabled, key:NAME, "
                "mouse:left|right|middle|wheel-up|wheel-down, media:0-17, function:0-10, "
                "macro:ID or stop-macro (--verify: read the keys back and compare)",
                "qv71tctl key set --profile 0 \"Caps Lock\" key:Esc"},
    CommandSpec{CommandId::Macros, "macros", "", 0, 0, 0,
                "list the macros on the keyboard (name, id, cycles, actions)",
                "qv71tctl macros --json"},
    CommandSpec{CommandId::Export, "export", "FILE.kbp OUT.json", 2, 2, 0,
                "write a profile file in readable JSON form", "qv71tctl export my.kbp my.json"},
    CommandSpec{CommandId::Import, "import", "IN.json OUT.kbp", 2, 2, 0,
                "build a profile file from its JSON form", "qv71tctl import my.json my.kbp"},
    CommandSpec{CommandId::FileCheck, "file check", "FILE", 1, 1, 0,
                "check a profile file without a keyboard and say which check failed",
                "qv71tctl file check my.kbp"},
    CommandSpec{CommandId::Diff, "diff", "FILE [FILE2]", 1, 2, 0,
                "compare the keyboard's three key layers and macros with a profile file, or two "
                "files without a keyboard: one line per difference, exit status 3 when they "
                "differ",
                "qv71tctl diff ~/keyboard.kbp"},
    CommandSpec{
        CommandId::Doctor, "doctor", "", 0, 0, 0,
        "explain whether this user can use the keyboard, and print the commands that fix it",
        "qv71tctl doctor"},
};

// A row that names no third value takes the default and expects a value; `verify` is the one plain
// flag. Give each bit a single row, since error messages find the option's name by its bit.
constexpr std::array kOptions{
    OptionSpec{OPT_PROFILE, "profile"},         OptionSpec{OPT_MODE, "mode"},
    OptionSpec{OPT_BRIGHTNESS, "brightness"},   OptionSpec{OPT_SPEED, "speed"},
    OptionSpec{OPT_DIRECTION, "direction"},     OptionSpec{OPT_COLOUR, "colour"},
    OptionSpec{OPT_MULTICOLOUR, "multicolour"}, OptionSpec{OPT_COLOUR_CHOICE, "colour-choice"},
    OptionSpec{OPT_REPORT_RATE, "report-rate"}, OptionSpec{OPT_VERIFY, "verify", false},
};

} // namespace

std::span<const CommandSpec> commandTable() {
    return kCommands;
}
// The same array must be returned on each call, as repeated options are detected by the address of
// their row.
std::span<const OptionSpec> optionTable() {
    return kOptions;
}

} // namespace qv71t::cli
