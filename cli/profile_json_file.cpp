/*
 * Turns the JSON text of a profile into a ProfileImage, with the cheap checks ahead of the costly
 * ones. The path must name something that exists and is no folder, the bytes must stay within one
 * limit and the counted values within another; only then is a document built and handed to
 * profileFromJson. Each refusal ends the work and leaves one line in the error string that begins
 * with the path.
 */
#include "cli/profile_json_file.h"

#include "cli/json_value_count.h"
#include "cli/profile_json.h"
#include "platform/file_read.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonParseError>

namespace qv71t::cli {

namespace {

// The document of the file's text. The bytes are parsed where they were read,
// without a copy, and are freed before the caller converts the document.
std::optional<QJsonDocument> readJsonDocument(const std::filesystem::path& path,
                                              std::uint64_t maxBytes, std::uint64_t maxValues,
                                              std::string& error) {
    const std::string name = path.string();
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    // status follows symbolic links, so a link to a folder is refused as a folder.
    if (!std::filesystem::exists(status)) {
        error = name + ": no such file";
        return std::nullopt;
    }
    if (std::filesystem::is_directory(status)) {
        error = name + ": is a folder, not a JSON file";
        return std::nullopt;
    }
    const platform::FileBytes file =
        platform::readFileBytes(path, maxBytes, platform::FileKinds::StreamsToo);
    // Asked ahead of ok() so that the message can name the limit.
    if (file.failure == platform::ReadFailure::TooLarge) {
        error = name + ": too large for a profile in JSON form (more than " +
                describeByteLimit(maxBytes) + ")";
        return std::nullopt;
    }
    if (!file.ok()) {
        error = name + ": cannot be read: " + file.error;
        return std::nullopt;
    }
    // A count equal to maxValues still passes.
    if (countJsonValues(file.bytes, maxValues) > maxValues) {
        error = name + ": too many values for a profile in JSON form (more than " +
                describeValueLimit(maxValues) + ")";
        return std::nullopt;
    }
    // fromRawData does not copy, so file must outlive text; both last until this function returns.
    const QByteArray text =
        QByteArray::fromRawData(reinterpret_cast<const char*>(file.bytes.data()),
                                static_cast<qsizetype>(file.bytes.size()));
    QJsonParseError parseError;
    QJsonDocument document = QJsonDocument::fromJson(text, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        error = name + ": not JSON: " + parseError.errorString().toStdString() + " at byte " +
                std::to_string(parseError.offset);
        return std::nullopt;
    }
    // object() of a document that holds an array is empty, which would hide the real reason from
    // the caller.
    if (!document.isObject()) {
        error = name + ": the document must be a JSON object";
        return std::nullopt;
    }
    return document;
}

} // namespace

// 1.5 megabytes is not whole, so it prints as 1572864 bytes.
std::string describeByteLimit(std::uint64_t bytes) {
    constexpr std::uint64_t kMegabyte = 1u << 20;
    if (bytes >= kMegabyte && bytes % kMegabyte == 0) {
        return std::to_string(bytes / kMegabyte) + " MB";
    }
    return std::to_string(bytes) + " bytes";
}

// The default limit of 2500000 leaves a remainder, so it prints as 2500000 values.
std::string describeValueLimit(std::uint64_t values) {
    constexpr std::uint64_t kMillion = 1'000'000;
    if (values >= kMillion && values % kMillion == 0) {
        return std::to_string(values / kMillion) + " million values";
    }
    return std::to_string(values) + " values";
}

std::optional<model::ProfileImage> readProfileJson(const std::filesystem::path& path,
                                                   std::string& error, std::uint64_t maxBytes,
                                                   std::uint64_t maxValues) {
    error.clear();
    std::optional<QJsonDocument> document = readJsonDocument(path, maxBytes, maxValues, error);
    if (!document) {
        return std::nullopt;
    }
    std::string why;
    auto image = profileFromJson(document->object(), why);
    if (!image) {
        // profileFromJson does not know the path, so it is put in front here.
        error = path.string() + ": " + why;
    }
    return image;
}

} // namespace qv71t::cli
