/*
 * Runs one invocation from its arguments to its exit status. A usage error, help or version is
 * answered at once; otherwise the invocation, the two streams and the services are bundled into a
 * context for the chosen command. An exception derived from std::exception that leaves a command
 * ends here as an error line and an exit status.
 */
#include "cli/run.h"

#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/help_text.h"
#include "common/terminal_text.h"

#include <exception>
#include <new>

namespace qv71t::cli {

namespace {

// There is no default case, so a compiler that warns about unhandled enumerators can point at a
// CommandId added without its command.
int dispatch(CommandId id, const CommandContext& context) {
    switch (id) {
    case CommandId::Info:
        return runInfo(context);
    case CommandId::Backup:
        return runBackup(context);
    case CommandId::Restore:
        return runRestore(context);
    case CommandId::Profile:
        return runProfile(context);
    case CommandId::LightGet:
        return runLightGet(context);
    case CommandId::LightSet:
        return runLightSet(context);
    case CommandId::Keys:
        return runKeys(context);
    case CommandId::KeySet:
        return runKeySet(context);
    case CommandId::Macros:
        return runMacros(context);
    case CommandId::Export:
        return runExport(context);
    case CommandId::Import:
        return runImport(context);
    case CommandId::FileCheck:
        return runFileCheck(context);
    case CommandId::Diff:
        return runDiff(context);
    case CommandId::Doctor:
        return runDoctor(context);
    }
    // Reached only for a value that matches no case above.
    return EXIT_USAGE;
}

} // namespace

int runCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
           const CliServices& services) {
    ParseResult parsed = parseArguments(args);
    if (const auto* usage = std::get_if<UsageError>(&parsed)) {
        err << "qv71tctl: " << terminalSafe(usage->message) << " (see qv71tctl --help)\n";
        return EXIT_USAGE;
    }
    const Invocation& invocation = std::get<Invocation>(parsed);
    if (invocation.help) {
        out << helpText();
        return EXIT_OK;
    }
    if (invocation.version) {
        out << versionText();
        return EXIT_OK;
    }
    // The values go in by position, so their order must match CommandContext.
    const CommandContext context{invocation,
                                 out,
                                 err,
                                 services.openKeyboard,
                                 services.texts,
                                 services.dataFolder,
                                 services.lightingPaths,
                                 services.doctorFindings,
                                 services.configurator};
    try {
        // parseArguments must have set a command when neither help nor version is asked for.
        return dispatch(*invocation.command, context);
    } catch (const std::bad_alloc&) {
        // bad_alloc derives from std::exception, so its handler must stand first to be reached.
        return context.fail("out of memory", EXIT_FAILURE_DEVICE_OR_FILE);
    } catch (const std::exception& error) {
        return context.fail(std::string("unexpected failure: ") + error.what(),
                            EXIT_FAILURE_DEVICE_OR_FILE);
    }
}

} // namespace qv71t::cli
