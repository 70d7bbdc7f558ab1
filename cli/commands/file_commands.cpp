// file check / export / import: profile files without a keyboard.
#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/profile_file_access.h"
#include "cli/profile_json.h"
#include "model/profile_file.h"
#include "platform/atomic_file.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <filesystem>

namespace qv71t::cli {

namespace {

// Far above the largest profile's JSON form (100 macros of 4000 actions).
constexpr std::uintmax_t kMaxJsonBytes = 256u * 1024u * 1024u;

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
    const std::string problem = checkProfileFileForRestore(context, path, &bytes);
    if (!problem.empty()) {
        json["valid"] = false;
        json["reason"] = QString::fromStdString(problem);
        if (context.invocation.json)
            context.print(json, {});
        return context.fail(problem, EXIT_FAILURE_DEVICE_OR_FILE);
    }
    std::string why;
    const auto image = model::parseProfileImage(bytes, &why);
    if (!image)
        return context.fail(path + ": " + why, EXIT_FAILURE_DEVICE_OR_FILE);
    const std::size_t textSize = model::buildTextArea(*image).size();
    json["valid"] = true;
    json["macroCount"] = static_cast<int>(image->macros.size());
    json["textSize"] = static_cast<qint64>(textSize);
    json["assignedSlots"] = static_cast<qint64>(assignedSlots(*image));
    context.print(json, path + ": valid profile file, " + std::to_string(image->macros.size()) +
                            " macros, " + std::to_string(assignedSlots(*image)) +
                            " assigned slots, " + std::to_string(textSize) +
                            " bytes of program paths and texts\n");
    return EXIT_OK;
}

int runExport(const CommandContext& context) {
    const std::string& input = context.invocation.operands.at(0);
    const std::string& output = context.invocation.operands.at(1);
    std::string why;
    const auto image = loadProfileForReading(context, input, why);
    if (!image)
        return context.fail(why, EXIT_FAILURE_DEVICE_OR_FILE);
    const QByteArray text = QJsonDocument(profileToJson(*image)).toJson(QJsonDocument::Indented);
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

int runImport(const CommandContext& context) {
    const std::string& input = context.invocation.operands.at(0);
    const std::string& output = context.invocation.operands.at(1);
    std::error_code ec;
    const auto status = std::filesystem::status(input, ec);
    if (!std::filesystem::exists(status)) {
        return context.fail(input + ": no such file", EXIT_FAILURE_DEVICE_OR_FILE);
    }
    if (std::filesystem::is_directory(status)) {
        return context.fail(input + ": is a folder, not a JSON file", EXIT_FAILURE_DEVICE_OR_FILE);
    }
    // A pipe such as /dev/stdin is read to its end, within the same limit.
    std::string why;
    const auto bytes =
        model::readWholeFile(input, kMaxJsonBytes, &why, model::FileKinds::StreamsToo);
    if (!bytes) {
        const bool tooLarge = why.find("too large") != std::string::npos;
        return context.fail(input + (tooLarge
                                         ? ": too large for a profile in JSON form (more than " +
                                               std::to_string(kMaxJsonBytes >> 20) + " MB)"
                                         : ": cannot be read: " + why),
                            EXIT_FAILURE_DEVICE_OR_FILE);
    }
    QJsonParseError parseError;
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray(reinterpret_cast<const char*>(bytes->data()),
                                           static_cast<qsizetype>(bytes->size())),
                                &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        return context.fail(input + ": not JSON: " + parseError.errorString().toStdString() +
                                " at byte " + std::to_string(parseError.offset),
                            EXIT_FAILURE_DEVICE_OR_FILE);
    }
    if (!document.isObject()) {
        return context.fail(input + ": the document must be a JSON object",
                            EXIT_FAILURE_DEVICE_OR_FILE);
    }
    const auto image = profileFromJson(document.object(), why);
    if (!image)
        return context.fail(input + ": " + why, EXIT_FAILURE_DEVICE_OR_FILE);
    // The file as its readable form describes it, header bytes included.
    if (!platform::writeFileAtomically(output, model::serializeProfileImage(*image), &why)) {
        return context.fail(output + ": cannot be written: " + why, EXIT_FAILURE_DEVICE_OR_FILE);
    }
    QJsonObject json;
    json["input"] = QString::fromStdString(input);
    json["output"] = QString::fromStdString(output);
    json["macroCount"] = static_cast<int>(image->macros.size());
    context.print(json, "imported " + input + " to " + output + "\n");
    return EXIT_OK;
}

} // namespace qv71t::cli
