/*
 * Gives commands a common way to end: the result goes to `out` as JSON or escaped text, a failure
 * goes to `err`, and both are flushed at once.
 */
#include "cli/command_context.h"

#include "cli/configurator_link.h"
#include "cli/json_output.h"
#include "common/terminal_text.h"

namespace qv71t::cli {

std::unique_ptr<ConfiguratorLink> CommandContext::runningConfigurator() const {
    // An empty `configurator` counts as none running, because calling an empty std::function would
    // throw.
    if (invocation.direct || !configurator)
        return nullptr;
    return configurator();
}

int CommandContext::fail(const std::string& message, int status) const {
    // One line whatever the text holds, and no control character reaches the terminal.
    err << "qv71tctl: " << terminalSafe(message) << '\n';
    err.flush();
    return status;
}

void CommandContext::print(const QJsonObject& json, const std::string& text) const {
    out << (invocation.json ? jsonText(json) : terminalSafe(text, Newlines::Kept));
    out.flush();
}

std::string CommandContext::text(std::string_view key, std::string_view fallback) const {
    return textOr(texts, key, fallback);
}

} // namespace qv71t::cli
