// profile [N]: show the active profile, or switch to profile N keeping every
// other byte of the device information block.
#include "cli/commands.h"
#include "cli/configurator_link.h"
#include "cli/exit_codes.h"
#include "cli/keyboard_session.h"

#include <QJsonObject>

namespace qv71t::cli {

namespace {

// The same through the running configurator: its window shows the switch, and
// the keyboard is written by one program.
int runProfileThroughConfigurator(const CommandContext& context, ConfiguratorLink& configurator) {
    ConfiguratorLink::Answer answer;
    if (context.invocation.profile) {
        const int wanted = *context.invocation.profile;
        answer = configurator.setActiveProfile(wanted);
        if (!answer.ok())
            return context.fail("the configurator did not switch to profile " +
                                    std::to_string(wanted) + ": " + answer.message,
                                EXIT_FAILURE_DEVICE_OR_FILE);
    }
    const std::optional<int> active = configurator.activeProfile(answer);
    if (!active)
        return context.fail(answer.message, EXIT_FAILURE_DEVICE_OR_FILE);
    if (*active < 0) {
        return context.fail(
            "the keyboard does not answer (its device information could not be read)",
            EXIT_FAILURE_DEVICE_OR_FILE);
    }
    QJsonObject json;
    json["activeProfile"] = *active;
    context.print(json, std::to_string(*active) + "\n");
    return EXIT_OK;
}

} // namespace

int runProfile(const CommandContext& context) {
    if (const std::unique_ptr<ConfiguratorLink> configurator = context.runningConfigurator())
        return runProfileThroughConfigurator(context, *configurator);
    KeyboardSession session;
    int status = EXIT_OK;
    if (!session.open(context, false, status))
        return status;
    model::ProfileSync& sync = *session.sync;
    if (context.invocation.profile) {
        const int wanted = *context.invocation.profile;
        sync.setActiveProfile(wanted);
        // The cache holds the new index only when the block was written.
        if (sync.activeProfile() != wanted) {
            return context.fail("the keyboard did not switch to profile " + std::to_string(wanted),
                                EXIT_FAILURE_DEVICE_OR_FILE);
        }
    }
    const int active = sync.activeProfile();
    if (active < 0) {
        return context.fail(
            "the keyboard does not answer (its device information could not be read)",
            EXIT_FAILURE_DEVICE_OR_FILE);
    }
    QJsonObject json;
    json["activeProfile"] = active;
    context.print(json, std::to_string(active) + "\n");
    return EXIT_OK;
}

} // namespace qv71t::cli
