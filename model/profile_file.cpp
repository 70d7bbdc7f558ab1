#include "model/profile_file.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <new>
#include <system_error>

#include "common/byte_reader.h"
#include "common/text_format.h"
#include "common/text_keys.h"
#include "platform/atomic_file.h"

namespace qv71t::model {

namespace {

constexpr std::uint64_t kMaxProfileFileBytes = 0xFFFFFFFFull; // below 4 GiB

// The read-only attribute of other systems is a file without any write
// permission bit here; it is refused even for users that could write anyway.
bool isReadOnly(const std::filesystem::path& path) {
    std::error_code ec;
    const auto perms = std::filesystem::status(path, ec).permissions();
    if (ec)
        return false;
    using std::filesystem::perms;
    return (perms & (perms::owner_write | perms::group_write | perms::others_write)) == perms::none;
}

bool opensForUpdate(const std::filesystem::path& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb+");
    if (file == nullptr)
        return false;
    std::fclose(file);
    return !isReadOnly(path);
}

void setError(std::string* error, std::string text) {
    if (error != nullptr)
        *error = std::move(text);
}

} // namespace

std::vector<std::uint8_t> serializeProfileImage(const ProfileImage& image) {
    std::array<std::uint32_t, kProfileSlotCount> offsets{};
    const std::vector<std::uint8_t> text = buildTextArea(image, &offsets);
    const auto macroCount = static_cast<std::uint16_t>(std::min(image.macros.size(), MAX_MACROS));

    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(profileTotalSize(macroCount, static_cast<std::uint32_t>(text.size()))), 0);
    ByteWriter out(bytes);
    out.writeBytes(buildProfileHeader(macroCount, static_cast<std::uint32_t>(text.size()), image.flag));
    out.writeBytes(image.identification);
    for (std::size_t index = 0; index < kProfileSlotCount; ++index) {
        KeyAssignment a = image.tables[index / kAssignmentSlots][index % kAssignmentSlots];
        // A program or text slot without a string points past the text area, so
        // that it cannot pick up another slot's string when read back.
        if (carriesSlotString(a.type))
            a.value = image.slotStrings[index].empty() ? static_cast<std::uint32_t>(text.size()) : offsets[index];
        writeKeyAssignment(out, a);
    }
    for (std::size_t i = 0; i < macroCount; ++i)
        writeMacroRecord(out, image.macros[i]);
    out.writeBytes(text);
    return bytes;
}

ProfileCheck checkProfileBytes(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < kProfileFixedBytes || bytes.size() > kMaxProfileFileBytes)
        return ProfileCheck::TooShort;
    ProfileHeader header;
    if (!parseProfileHeader(bytes, header) || !isWellFormedProfileHeader(header, profileHeaderChecksum(bytes)))
        return ProfileCheck::BadFormat;
    if (bytes.size() < header.totalSize)
        return ProfileCheck::Truncated;
    return ProfileCheck::Valid;
}

std::optional<ProfileImage> parseProfileImage(std::span<const std::uint8_t> bytes, std::string* error) {
    switch (checkProfileBytes(bytes)) {
    case ProfileCheck::TooShort:
        setError(error, "file too short for a profile");
        return std::nullopt;
    case ProfileCheck::BadFormat:
        setError(error, "profile header is not valid");
        return std::nullopt;
    case ProfileCheck::Truncated:
        setError(error, "file is shorter than its header says");
        return std::nullopt;
    case ProfileCheck::Valid:
        break;
    }
    ProfileHeader header;
    parseProfileHeader(bytes, header);

    auto image = std::make_optional<ProfileImage>();
    image->flag = header.flag;
    ByteReader in(bytes);
    in.seek(kProfileHeaderBytes);
    in.readBytes(image->identification);
    for (AssignmentTable& table : image->tables)
        for (KeyAssignment& a : table)
            readKeyAssignment(in, a);
    image->macros.resize(header.macroCount);
    for (MacroRecord& r : image->macros)
        readMacroRecord(in, r);

    std::span<const std::uint8_t> text;
    in.view(header.textSize, text);
    for (std::size_t index = 0; index < kProfileSlotCount; ++index) {
        const KeyAssignment& a = image->tables[index / kAssignmentSlots][index % kAssignmentSlots];
        if (!carriesSlotString(a.type))
            continue;
        ByteReader str(text);
        if (!str.seek(a.value & ~1u))
            continue; // offset outside the text area: no string
        std::u16string value;
        bool terminated = false;
        std::uint16_t unit = 0;
        while (str.readU16(unit)) {
            if (unit == 0) {
                terminated = true;
                break;
            }
            value.push_back(static_cast<char16_t>(unit));
        }
        if (terminated)
            image->slotStrings[index] = std::move(value);
    }
    return image;
}

bool writeProfileFile(const std::filesystem::path& path, const ProfileImage& image, std::string* error) {
    try {
        const std::vector<std::uint8_t> bytes = serializeProfileImage(image);
        return platform::writeFileAtomically(path, bytes, error);
    } catch (const std::bad_alloc&) {
        setError(error, "out of memory");
        return false;
    }
}

bool createEmptyProfileFile(const std::filesystem::path& path, std::uint8_t flag, std::string* error) {
    return writeProfileFile(path, emptyProfileImage(flag), error);
}

std::optional<std::vector<std::uint8_t>> readWholeFile(const std::filesystem::path& path, std::string* error) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        setError(error, "cannot open " + path.string());
        return std::nullopt;
    }
    const std::streamoff size = in.tellg();
    if (size < 0 || static_cast<std::uint64_t>(size) > kMaxProfileFileBytes || !in.seekg(0)) {
        setError(error, "cannot read " + path.string());
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes;
    try {
        bytes.resize(static_cast<std::size_t>(size));
    } catch (const std::bad_alloc&) {
        setError(error, "out of memory");
        return std::nullopt;
    }
    // The file may have changed size since tellg; keep what was really read.
    in.read(reinterpret_cast<char*>(bytes.data()), size);
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    if (in.bad()) {
        setError(error, "cannot read " + path.string());
        return std::nullopt;
    }
    return bytes;
}

int validateProfileFile(const std::filesystem::path& path, UserPrompt& prompt, const TextLookup& texts) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return PROFILE_INVALID;
    if (!opensForUpdate(path))
        return PROFILE_CANNOT_OPEN;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec || size < kProfileFixedBytes || size > kMaxProfileFileBytes)
        return PROFILE_INVALID;
    std::vector<std::uint8_t> bytes;
    try {
        auto read = readWholeFile(path);
        if (!read)
            return PROFILE_CANNOT_OPEN;
        bytes = std::move(*read);
    } catch (const std::bad_alloc&) {
        return PROFILE_NO_MEMORY;
    }
    switch (checkProfileBytes(bytes)) {
    case ProfileCheck::Valid:
        return PROFILE_VALID;
    case ProfileCheck::TooShort:
        return PROFILE_INVALID;
    case ProfileCheck::BadFormat:
    case ProfileCheck::Truncated:
        break;
    }
    const std::string format = textOr(texts, text_key::PROFILE_FORMAT_ERROR, "The file %s is not a valid profile file.");
    prompt.inform(UserMessage{std::string(text_key::PROFILE_FORMAT_ERROR), formatText(format, {path.string()}), false});
    return PROFILE_INVALID;
}

std::optional<ProfileImage> loadProfileFile(const std::filesystem::path& path, std::string* error) {
    try {
        const auto bytes = readWholeFile(path, error);
        if (!bytes)
            return std::nullopt;
        return parseProfileImage(*bytes, error);
    } catch (const std::bad_alloc&) {
        setError(error, "out of memory");
        return std::nullopt;
    }
}

} // namespace qv71t::model
