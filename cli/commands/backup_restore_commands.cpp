// backup FILE / restore FILE: the keyboard's key configuration to and from a
// profile file, as the configurator's Backup/Restore menu flows do.
#include "cli/commands.h"
#include "cli/diff_output.h"
#include "cli/exit_codes.h"
#include "cli/keyboard_session.h"
#include "cli/profile_file_access.h"

#include <QJsonObject>

namespace qv71t::cli {

// The session is opened before the backup starts, so a keyboard that cannot be opened ends the
// command with no backup attempted.
int runBackup(const CommandContext& context) {
    const std::string& path = context.invocation.operands.at(0);
    KeyboardSession session;
    int status = EXIT_OK;
    // open() sets `status` when it fails, and that value is passed on as the exit status without a
    // further message from here.
    if (!session.open(context, true, status))
        return status;
    std::string why;
    if (!session.sync->backupKeyboardToFile(path, &why)) {
        return context.fail("backup to " + path + " failed: " + why, EXIT_FAILURE_DEVICE_OR_FILE);
    }
    QJsonObject json;
    json["file"] = QString::fromStdString(path);
    context.print(json, "backed up the keyboard to " + path + "\n");
    return EXIT_OK;
}

int runRestore(const CommandContext& context) {
    const std::string& path = context.invocation.operands.at(0);
    // The file is checked before the keyboard is even looked for: a refused
    // file sends nothing.
    if (const std::string problem = checkProfileFileForRestore(context, path); !problem.empty()) {
        return context.fail(problem, EXIT_FAILURE_DEVICE_OR_FILE);
    }
    KeyboardSession session;
    int status = EXIT_OK;
    if (!session.open(context, true, status))
        return status;
    // The cause of a failure is looked for in three steps: a failed write check, then the messages
    // collected during the restore, then a general sentence. Each step returns, so one error line
    // is printed.
    if (!session.sync->restoreFromFile(path)) {
        if (const model::WriteCheck check = session.sync->lastWriteCheck(); !check.ok())
            return context.fail(verifyFailureLine(check), EXIT_FAILURE_DEVICE_OR_FILE);
        // The order is a priority: the first key that has a message wins and later ones are not
        // reported.
        for (const char* key : {"MAIN_DEFAULT_MATRIX_PROMPT", "EXTRA_MACRO_TOO_LONG",
                                "APPLY_FIXED_MODE", "MAIN_PROMPT_INPORT"}) {
            if (std::string text = session.message(key); !text.empty()) {
                return context.fail(text, EXIT_FAILURE_DEVICE_OR_FILE);
            }
        }
        return context.fail("restoring " + path +
                                " failed: the keyboard did not accept the configuration",
                            EXIT_FAILURE_DEVICE_OR_FILE);
    }
    // The restore has succeeded by now, so this is a warning and the exit status stays EXIT_OK. It
    // goes to the error stream, which keeps the JSON on the output stream whole.
    if (std::string tight = session.message("EXTRA_PROFILE_SPACE_TIGHT"); !tight.empty()) {
        context.err << "qv71tctl: warning: " << tight << '\n';
    }
    QJsonObject json;
    json["file"] = QString::fromStdString(path);
    // Gives JSON readers the same condition as a boolean, so they need not parse the warning.
    json["macroNamesDropped"] = !session.message("EXTRA_PROFILE_SPACE_TIGHT").empty();
    context.print(json,
                  "restored " + path + " to the keyboard (all three profiles and the macros)\n");
    return EXIT_OK;
}

} // namespace qv71t::cli
