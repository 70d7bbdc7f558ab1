/*
 * Builds the --help and --version texts. The command part is generated from the command table, so
 * a new entry there shows up in the help by itself, in table order. The usage lines, global
 * options and exit statuses are fixed text and must be kept in step by hand with the code that
 * implements them, the statuses with exit_codes.h.
 */
#include "cli/help_text.h"

#include "cli/command_table.h"

#ifndef QV71T_VERSION
// Used when the build does not define the version; a definition has to be a string literal.
#define QV71T_VERSION "unknown"
#endif

namespace qv71t::cli {

std::string helpText() {
    std::string text = "Usage: qv71tctl [--json] COMMAND [ARGUMENTS] [OPTIONS]\n"
                       "Reads and changes the configuration of a QV71T RurarIZE Keyboard.\n"
                       "With QV71T_VHID_DIR set, the keyboard is looked for among the virtual HID\n"
                       "interfaces of that folder instead of the system's hidraw devices.\n"
                       "\n"
                       "Commands:\n";
    for (const CommandSpec& spec : commandTable()) {
        text += "  ";
        text += spec.words;
        if (!spec.operands.empty()) {
            text += ' ';
            text += spec.operands;
        }
        // `options` is a set of bits, so a command can show both options, one or neither.
        if (spec.options & OPT_PROFILE)
            text += " [--profile N]";
        if (spec.options & OPT_VERIFY)
            text += " [--verify]";
        text += "\n      ";
        text += spec.summary;
        text += "\n      example: ";
        text += spec.example;
        text += '\n';
    }
    text += "\n"
            "Global options (before or after the command):\n"
            "  --json       print the result as one JSON document\n"
            "  --direct     open the keyboard itself even while the configurator runs\n"
            "               (without it, profile goes through the running configurator)\n"
            "  --help       show this help\n"
            "  --version    show the program version\n"
            "\n"
            "Exit status: 0 success, 1 device or file failure (also a --verify mismatch),\n"
            "2 usage error; diff: 0 the same, 3 different.\n";
    return text;
}

std::string versionText() {
    return std::string("qv71tctl ") + QV71T_VERSION + "\n";
}

} // namespace qv71t::cli
