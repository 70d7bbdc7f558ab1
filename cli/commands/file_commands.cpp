// file check / export / import: profile files without a keyboard.
#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/profile_file_access.h"
#include "cli/profile_json.h"
#include "cli/profile_json_file.h"
#include "model/profile_file.h"
#include "platform/atomic_file.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <filesystem>

namespace qv71t::cli {

namespace {

// Counts over all the tables together, so a key that is assigned in two layers adds two.
std::size_t assignedSlots(const model::ProfileImage& image) {
    std::size_t count = 0;
    for (const model::AssignmentTable& table : image.tables) {
        for (const model::KeyAssignment& a : table) {
            if (a.type != model::ASSIGN_DEFAULT)
                ++count;
        }
    }
    return count;
}

} // namespace

int runFileCheck(const CommandContext& context) {
    const std::string& path = context.invocation.operands.at(0);
    QJsonObject json;
    json["path"] = QString::fromStdString(path);
    std::vector<std::uint8_t> bytes;
    // The checked bytes come back through the last argument, so the parse below works on them and
    // this function does not read the file again.
    const std::string problem = checkProfileFileForRestore(context, path, &bytes);
    if (!problem.empty()) {
        json["valid"] = false;
        json["reason"] = QString::fromStdString(problem);
        // With --json a refused file gives both an object on the output stream and the error line;
        // without it there is no text to print, only the error line.
        if (context.invocation.json)
            context.print(json, {});
        return context.fail(problem, EXIT_FAILURE_DEVICE_OR_FILE);
    }
    std::string why;
    const auto image = model::parseProfileImage(bytes, &why);
    // Parsing has its own way to fail, so the optional must be tested before the counts below
    // dereference it.
    if (!image)
        return context.fail(path + ": " + why, EXIT_FAILURE_DEVICE_OR_FILE);
    // The size is measured by building the text area from the parsed image, not taken from a field
    // of the file.
    const std::size_t textSize = model::buildTextArea(*image).size();
    json["valid"] = true;
    json["macroCount"] = static_cast<int>(image->macros.size());
    // QJsonValue has no constructor for size_t, and without the cast the choice between its
    // numeric ones would be ambiguous.
    json["textSize"] = static_cast<qint64>(textSize);
    json["assignedSlots"] = static_cast<qint64>(assignedSlots(*image));
    context.print(json, path + ": valid profile file, " + std::to_string(image->macros.size()) +
                            " macros, " + std::to_string(assignedSlots(*image)) +
                            " assigned slots, " + std::to_string(textSize) +
                            " bytes of program paths and texts\n");
    return EXIT_OK;
}

// Loads the profile, turns it into JSON text and writes that. The result is printed only once the
// write has succeeded, so a success line means the output was written.
int runExport(const CommandContext& context) {
    const std::string& input = context.invocation.operands.at(0);
    const std::string& output = context.invocation.operands.at(1);
    std::string why;
    const auto image = loadProfileForReading(context, input, why);
    if (!image)
        return context.fail(why, EXIT_FAILURE_DEVICE_OR_FILE);
    const QByteArray text = QJsonDocument(profileToJson(*image)).toJson(QJsonDocument::Indented);
    // The span only views the buffer of `text`, which must therefore stay alive and unchanged
    // until the write returns.
    const std::span<const std::uint8_t> bytes(
        reinterpret_cast<const std::uint8_t*>(text.constData()),
        static_cast<std::size_t>(text.size()));
    if (!platform::writeFileAtomically(output, bytes, &why)) {
        return context.fail(output + ": cannot be written: " + why, EXIT_FAILURE_DEVICE_OR_FILE);
    }
    QJsonObject json;
    json["input"] = QString::fromStdString(input);
    json["output"] = QString::fromStdString(output);
    json["macroCount"] = static_cast<int>(image->macros.size());
    context.print(json, "exported " + input + " to " + output + "\n");
    return EXIT_OK;
}

// The reverse of runExport. The JSON is read and converted completely before the output is
// touched, so a refused input leaves an existing output file as it was.
int runImport(const CommandContext& context) {
    const std::string& input = context.invocation.operands.at(0);
    const std::string& output = context.invocation.operands.at(1);
    std::string why;
    const auto image = readProfileJson(input, why);
    // The reader's reason is shown as it stands, while a write error below gets the output path
    // put in front.
    if (!image)
        return context.fail(why, EXIT_FAILURE_DEVICE_OR_FILE);
    // The file as its readable form describes it, header bytes included.
    if (!platform::writeFileAtomically(output, model::serializeProfileImage(*image), &why)) {
        return context.fail(output + ": cannot be written: " + why, EXIT_FAILURE_DEVICE_OR_FILE);
    }
    QJsonObject json;
    json["input"] = QString::fromStdString(input);
    json["output"] = QString::fromStdString(output);
    // Counted from the image built from the JSON, the same one that was serialized into the output
    // file.
    json["macroCount"] = static_cast<int>(image->macros.size());
    context.print(json, "imported " + input + " to " + output + "\n");
    return EXIT_OK;
}

} // namespace qv71t::cli
