// diff FILE / diff FILE1 FILE2: the keyboard's key configuration (three key
// layers and the macros) against a profile file, or two files without a
// keyboard. Exit status 0 when they match, 3 when they differ.
#include "cli/commands.h"
#include "cli/diff_output.h"
#include "cli/exit_codes.h"
#include "cli/keyboard_session.h"
#include "cli/profile_file_access.h"
#include "model/profile_compare.h"

#include <algorithm>

namespace qv71t::cli {

int runDiff(const CommandContext& context) {
    const std::vector<std::string>& operands = context.invocation.operands;
    const bool twoFiles = operands.size() == 2;
    // The files are read before the keyboard is looked for.
    std::string why;
    std::optional<model::ProfileImage> left;
    if (twoFiles) {
        left = loadProfileForReading(context, operands[0], why);
        if (!left)
            return context.fail(why, EXIT_FAILURE_DEVICE_OR_FILE);
    }
    const auto right = loadProfileForReading(context, operands.back(), why);
    if (!right)
        return context.fail(why, EXIT_FAILURE_DEVICE_OR_FILE);

    KeyboardSession session;
    std::optional<model::ProfileImage> fileAsHeld;
    if (!twoFiles) {
        int status = EXIT_OK;
        if (!session.open(context, true, status))
            return status;
        left = session.readConfiguration(why);
        if (!left)
            return context.fail(why, EXIT_FAILURE_DEVICE_OR_FILE);
        // The file as this keyboard would hold it once restored: a file that
        // was restored compares the same.
        const device::ConnectionState& state = session.keyboard->state();
        const auto defaultMatrix = state.defaultMatrix();
        fileAsHeld = model::asKeyboardHolds(
            *right, defaultMatrix,
            {state.keyCount, std::min<std::size_t>(state.matrixLayerBytes, model::kMaxLayerBytes)});
    }
    const model::ConfigurationDifferences differences =
        model::compareConfigurations(*left, fileAsHeld ? *fileAsHeld : *right);
    context.print(differencesJson(differences), differenceLines(differences));
    return differences.same() ? EXIT_OK : EXIT_DIFFERENT;
}

} // namespace qv71t::cli
