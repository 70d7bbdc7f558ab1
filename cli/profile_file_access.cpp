/*
 * Decides whether a path can serve as a profile file and turns a refusal into one line that names
 * the cause. Both entry points ask missingOrUnreadable first, so a missing path, a folder or a
 * device gets a plain file-system reason before the file is opened. Restore then relies on
 * model::validateProfileFile, while the read-only route reads the bytes, checks them with
 * profileProblem and parses them. Format failures from either route end in formatProblem, which
 * adds the detailed reason in parentheses.
 */
#include "cli/profile_file_access.h"

#include "cli/cli_prompt.h"
#include "cli/profile_diagnosis.h"
#include "common/text_format.h"
#include "common/text_keys.h"
#include "model/profile_file.h"

#include <filesystem>
#include <system_error>

namespace qv71t::cli {

namespace {

// The reason a file that exists and could be read is not a profile file;
// `bytes` is what was read of it (nothing when its size alone refused it).
std::string formatProblem(const CommandContext& context, const std::string& path,
                          const std::string& languageText, std::span<const std::uint8_t> bytes) {
    std::string detail;
    if (!bytes.empty()) {
        detail = profileProblem(bytes);
    } else {
        // No bytes means that the size alone refused the file or that the file is empty, so the
        // reason comes from the size on disk; if that query fails, the line goes out without a
        // detail.
        std::error_code ec;
        const std::uintmax_t size = std::filesystem::file_size(path, ec);
        if (!ec)
            detail = fileSizeProblem(size);
    }
    std::string line = languageText.empty()
                           ? formatText(context.text(text_key::PROFILE_FORMAT_ERROR,
                                                     "The file %s is not a valid profile file."),
                                        {path})
                           : languageText;
    if (!detail.empty())
        line += " (" + detail + ")";
    return line;
}

std::string missingOrUnreadable(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec))
        return path + ": no such file";
    if (std::filesystem::is_directory(path, ec))
        return path + ": is a folder, not a profile file";
    if (!std::filesystem::is_regular_file(path, ec))
        return path + ": not a regular file";
    return {};
}

} // namespace

std::string checkProfileFileForRestore(const CommandContext& context, const std::string& path,
                                       std::vector<std::uint8_t>* bytesRead) {
    if (std::string missing = missingOrUnreadable(path); !missing.empty())
        return missing;
    CollectingPrompt prompt;
    std::vector<std::uint8_t> bytes;
    switch (model::validateProfileFile(path, prompt, context.texts, &bytes)) {
    case model::PROFILE_VALID:
        // Handed over only on success; after a refusal the caller's vector is left as it was.
        if (bytesRead != nullptr)
            *bytesRead = std::move(bytes);
        return {};
    case model::PROFILE_CANNOT_OPEN:
        return path + ": cannot be opened for reading and writing (a read-only file is refused)";
    case model::PROFILE_NO_MEMORY:
        return path + ": not enough memory to read the file";
    default:
        break;
    }
    const UserMessage* message = prompt.find(text_key::PROFILE_FORMAT_ERROR);
    return formatProblem(context, path, message ? message->text : std::string(), bytes);
}

std::optional<model::ProfileImage>
loadProfileForReading(const CommandContext& context, const std::string& path, std::string& why) {
    if (why = missingOrUnreadable(path); !why.empty())
        return std::nullopt;
    const auto bytes = model::readProfileFileBytes(path, &why);
    if (!bytes) {
        why = path + ": cannot be read";
        return std::nullopt;
    }
    // Parsing runs only on bytes in which no problem was found; a parse failure falls through to
    // the same format error line, which replaces whatever parseProfileImage left in why.
    if (profileProblem(*bytes).empty()) {
        if (auto image = model::parseProfileImage(*bytes, &why))
            return image;
    }
    why = formatProblem(context, path, {}, *bytes);
    return std::nullopt;
}

} // namespace qv71t::cli
