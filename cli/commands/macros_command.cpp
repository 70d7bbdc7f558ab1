// macros: the macros stored on the keyboard.
#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/keyboard_session.h"
#include "common/terminal_text.h"
#include "model/utf16.h"

#include <QJsonArray>
#include <QJsonObject>

namespace qv71t::cli {

int runMacros(const CommandContext& context) {
    KeyboardSession session;
    int status = EXIT_OK;
    if (!session.open(context, false, status))
        return status;
    std::string why;
    const auto config = session.readConfiguration(why);
    if (!config)
        return context.fail(why, EXIT_FAILURE_DEVICE_OR_FILE);

    QJsonArray macros;
    std::string text;
    for (const model::MacroRecord& record : config->macros) {
        const std::string name = model::utf16ToUtf8(record.nameText());
        const auto actions = record.usedActions().size();
        QJsonObject entry;
        // The JSON takes the name unescaped, because the JSON writer escapes control characters
        // itself.
        entry["name"] = QString::fromStdString(name);
        entry["id"] = record.id;
        entry["cycles"] = record.cycles;
        entry["actionCount"] = static_cast<int>(actions);
        macros.append(entry);
        // The name is escaped before it joins the line: print keeps line ends, so a line break
        // inside a name would otherwise split one macro over two lines. A macro with id 3, one
        // cycle and four actions ends in "(1 cycle, 4 actions)".
        text += std::to_string(record.id) + "  " + terminalSafe(name) + "  (" +
                std::to_string(record.cycles) + (record.cycles == 1 ? " cycle, " : " cycles, ") +
                std::to_string(actions) + " actions)\n";
    }
    QJsonObject json;
    json["macros"] = macros;
    // As with an empty key list, only the text changes; `macros` stays an empty array.
    if (macros.isEmpty())
        text = "no macros on the keyboard\n";
    context.print(json, text);
    return EXIT_OK;
}

} // namespace qv71t::cli
