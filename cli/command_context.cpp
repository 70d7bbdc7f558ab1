#include "cli/command_context.h"

#include "cli/json_output.h"

namespace qv71t::cli {

int CommandContext::fail(const std::string& message, int status) const {
    std::string line = message;
    // One line whatever the text holds.
    for (char& c : line) {
        if (c == '\n' || c == '\r')
            c = ' ';
    }
    err << "qv71tctl: " << line << '\n';
    err.flush();
    return status;
}

void CommandContext::print(const QJsonObject& json, const std::string& text) const {
    out << (invocation.json ? jsonText(json) : text);
    out.flush();
}

std::string CommandContext::text(std::string_view key, std::string_view fallback) const {
    return textOr(texts, key, fallback);
}

} // namespace qv71t::cli
