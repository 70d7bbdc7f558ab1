/*
 * Turns a ProfileImage into the bytes of a profile file and back, and checks, reads and writes
 * such files. Writing builds the text area first, because the header needs its size and the slots
 * need its offsets, then lays down header, identification, key slots, macro records and text.
 * Reading accepts the header, then walks the same sections in the same order and resolves strings
 * last, from offsets held in the slots. The file writers hand complete bytes to the atomic write,
 * while the loaders first demand that the path opens for update.
 */
#include "model/profile_file.h"

#include "common/byte_reader.h"
#include "common/text_format.h"
#include "common/text_keys.h"
#include "platform/atomic_file.h"
#include "platform/file_read.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <system_error>

namespace qv71t::model {

namespace {

constexpr std::uint64_t kMaxFileSizeField = 0xFFFFFFFFull; // sizes are 32-bit: below 4 GiB

// The read-only attribute of other systems is a file without any write
// permission bit here; it is refused even for users that could write anyway.
bool isReadOnly(const std::filesystem::path& path) {
    std::error_code ec;
    const auto perms = std::filesystem::status(path, ec).permissions();
    // A failed status query counts as not read-only; opensForUpdate has already opened the file by
    // then.
    if (ec)
        return false;
    using std::filesystem::perms;
    // Before "::" only type and namespace names are looked up, so perms:: means the enum while
    // plain perms is the local variable. Mode 0444 masks to none and is read-only; 0640 keeps
    // owner_write and is not.
    return (perms & (perms::owner_write | perms::group_write | perms::others_write)) == perms::none;
}

bool opensForUpdate(const std::filesystem::path& path) {
    // "rb+" requires an existing file and neither creates nor truncates it, so this probe leaves
    // the contents alone.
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

// Where each string of the text area ends: the offsets of the zero units, in
// order, found in one pass. A string starting at `offset` ends at the first of
// them at or after it.
std::vector<std::uint32_t> terminatorOffsets(std::span<const std::uint8_t> text) {
    std::vector<std::uint32_t> zeros;
    // Only even offsets are tested, so a zero pair straddling two units is no terminator, and an
    // odd last byte is ignored. The bytes 41 00 00 00 42 00 00 00 give the offsets 2 and 6.
    for (std::size_t at = 0; at + 1 < text.size(); at += 2) {
        if (text[at] == 0 && text[at + 1] == 0)
            zeros.push_back(static_cast<std::uint32_t>(at));
    }
    return zeros;
}

// Copies the slot strings out of the text area; see parseProfileImage.
void readSlotStrings(std::span<const std::uint8_t> text, ProfileImage& image) {
    const std::vector<std::uint32_t> zeros = terminatorOffsets(text);
    // Several slots may point at the same or overlapping text, so without this total the copies
    // could grow far beyond the area itself.
    std::uint64_t budget = text.size(); // what all strings together may take, terminators included
    for (std::size_t index = 0; index < kProfileSlotCount; ++index) {
        // Slots are numbered across the tables: with 512 slots in each, index 1030 is table 2,
        // slot 6. slotStrings uses the same index.
        const KeyAssignment& a = image.tables[index / kAssignmentSlots][index % kAssignmentSlots];
        if (!carriesSlotString(a.type))
            continue;
        // Clearing the lowest bit puts the start on a unit boundary, as the terminator offsets
        // are; a value of 7 reads from 6.
        const std::uint32_t offset = a.value & ~1u;
        if (offset >= text.size())
            continue; // outside the text area: no string
        // The offsets ascend, so a binary search works. With terminators at 2 and 6, offset 4
        // finds 6, giving 1 unit and a cost of 4 bytes; offset 2 finds itself and gives an empty
        // string.
        const auto end = std::lower_bound(zeros.begin(), zeros.end(), offset);
        if (end == zeros.end())
            continue; // no terminator before the end of the area
        const std::size_t units = (*end - offset) / 2;
        const std::uint64_t bytes = (units + 1) * 2;
        // A string that is too long or exceeds the remaining budget is skipped whole, not cut.
        // Slots are served in index order, and a later, shorter string may still fit.
        if (units > kMaxSlotStringUnits || bytes > budget)
            continue;
        budget -= bytes;
        std::u16string value(units, u'\0');
        // The view covers exactly the units to be read and leaves out the terminator, so the loop
        // cannot run past it.
        ByteReader in(text.subspan(offset, units * 2));
        for (char16_t& unit : value) {
            std::uint16_t raw = 0;
            in.readU16(raw);
            unit = static_cast<char16_t>(raw);
        }
        image.slotStrings[index] = std::move(value);
    }
}

} // namespace

namespace {

// Flag and identification are parameters because callers differ: serializeProfileImage passes the
// image's own, the file writers a chosen flag and the fixed block.
std::vector<std::uint8_t>
serialize(const ProfileImage& image, std::uint8_t flag,
          const std::array<std::uint8_t, kIdentificationBytes>& identification) {
    std::array<std::uint32_t, kProfileSlotCount> offsets{};
    const std::vector<std::uint8_t> text = buildTextArea(image, &offsets);
    // Macros past the first 100 are not written. The header, the buffer size and the record loop
    // all use this one count and must keep doing so, or the text area would not be where the
    // header implies.
    const auto macroCount = static_cast<std::uint16_t>(std::min(image.macros.size(), MAX_MACROS));

    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(profileTotalSize(
                                        macroCount, static_cast<std::uint32_t>(text.size()))),
                                    0);
    ByteWriter out(bytes);
    out.writeBytes(buildProfileHeader(macroCount, static_cast<std::uint32_t>(text.size()), flag));
    out.writeBytes(identification);
    for (std::size_t index = 0; index < kProfileSlotCount; ++index) {
        // Works on a copy: the value of a program or text slot is replaced by its text offset in
        // the file, while the image stays as it was.
        KeyAssignment a = image.tables[index / kAssignmentSlots][index % kAssignmentSlots];
        // A program or text slot without a string points past the text area, so
        // that it cannot pick up another slot's string when read back.
        if (carriesSlotString(a.type))
            a.value = image.slotStrings[index].empty() ? static_cast<std::uint32_t>(text.size())
                                                       : offsets[index];
        writeKeyAssignment(out, a);
    }
    for (std::size_t i = 0; i < macroCount; ++i)
        writeMacroRecord(out, image.macros[i]);
    out.writeBytes(text);
    return bytes;
}

bool writeSerialized(const std::filesystem::path& path, const ProfileImage& image,
                     std::uint8_t flag, std::string* error) {
    try {
        // Serializing finishes before the path is touched, so running out of memory here leaves an
        // existing file unchanged.
        const std::vector<std::uint8_t> bytes = serialize(image, flag, kIdentificationBlock);
        return platform::writeFileAtomically(path, bytes, error);
    } catch (const std::bad_alloc&) {
        setError(error, "out of memory");
        return false;
    }
}

} // namespace

// Keeps the flag and identification held in the image, which parseProfileImage fills from the
// file, whereas writeProfileFile and updateProfileFile replace both.
std::vector<std::uint8_t> serializeProfileImage(const ProfileImage& image) {
    return serialize(image, image.flag, image.identification);
}

// The tests build on each other: the size comes first so that the fixed part is present, then the
// header and its checksum, and only then are the header's sizes used. TooShort also covers a size
// beyond 32 bits.
ProfileCheck checkProfileBytes(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < kProfileFixedBytes || bytes.size() > kMaxFileSizeField)
        return ProfileCheck::TooShort;
    ProfileHeader header;
    if (!parseProfileHeader(bytes, header) ||
        !isWellFormedProfileHeader(header, profileHeaderChecksum(bytes)))
        return ProfileCheck::BadFormat;
    if (header.textSize > kMaxProfileTextBytes)
        return ProfileCheck::TooLarge;
    // Only missing bytes count; a file longer than totalSize still passes, and parsing ignores the
    // excess.
    if (bytes.size() < header.totalSize)
        return ProfileCheck::Truncated;
    return ProfileCheck::Valid;
}

std::optional<ProfileImage> parseProfileImage(std::span<const std::uint8_t> bytes,
                                              std::string* error) {
    switch (checkProfileBytes(bytes)) {
    case ProfileCheck::TooShort:
        setError(error, "file too short for a profile");
        return std::nullopt;
    case ProfileCheck::BadFormat:
        setError(error, "profile header is not valid");
        return std::nullopt;
    case ProfileCheck::TooLarge:
        setError(error, "text area larger than a profile can fill");
        return std::nullopt;
    case ProfileCheck::Truncated:
        setError(error, "file is shorter than its header says");
        return std::nullopt;
    case ProfileCheck::Valid:
        break;
    }
    ProfileHeader header;
    // The result is not tested because checkProfileBytes has just parsed the same bytes
    // successfully.
    parseProfileHeader(bytes, header);

    auto image = std::make_optional<ProfileImage>();
    image->flag = header.flag;
    ByteReader in(bytes);
    // From here each read moves the position on, so the order must mirror serialize:
    // identification, the tables one after another, macros, text.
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
    // Must follow the table loop, since it needs each slot's type and offset. The text is a view
    // into the caller's bytes, so the strings are copied out now.
    readSlotStrings(text, *image);
    return image;
}

bool writeProfileFile(const std::filesystem::path& path, const ProfileImage& image,
                      std::string* error) {
    return writeSerialized(path, image, 0, error);
}

bool updateProfileFile(const std::filesystem::path& path, const ProfileImage& image,
                       std::string* error) {
    try {
        const std::vector<std::uint8_t> bytes = serialize(image, 0, kIdentificationBlock);
        // The new size serves as the read limit, since a longer file cannot be equal. A missing or
        // unreadable file simply goes on to the write; an identical one is not rewritten.
        const platform::FileBytes existing =
            platform::readFileBytes(path, static_cast<std::uint64_t>(bytes.size()));
        if (existing.ok() && existing.bytes == bytes)
            return true;
        return platform::writeFileAtomically(path, bytes, error);
    } catch (const std::bad_alloc&) {
        setError(error, "out of memory");
        return false;
    }
}

// The flag goes into both the empty image and the header, unlike the other two file writers, which
// store 0.
bool createEmptyProfileFile(const std::filesystem::path& path, std::uint8_t flag,
                            std::string* error) {
    return writeSerialized(path, emptyProfileImage(flag), flag, error);
}

std::optional<std::vector<std::uint8_t>> readWholeFile(const std::filesystem::path& path,
                                                       std::uint64_t maxBytes, std::string* error,
                                                       FileKinds kinds) {
    platform::FileBytes file = platform::readFileBytes(path, maxBytes, kinds);
    if (!file.ok()) {
        setError(error, file.error);
        return std::nullopt;
    }
    return std::move(file.bytes);
}

// Reads in two steps, the fixed part and then what the header announces. Bytes with a bad header
// are still returned, for checkProfileBytes to classify; nullopt means that opening or reading
// failed.
std::optional<std::vector<std::uint8_t>> readProfileFileBytes(const std::filesystem::path& path,
                                                              std::string* error) {
    platform::ReadableFile file(path);
    if (!file.ok()) {
        setError(error, file.error());
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes;
    if (!file.readMore(bytes, kProfileFixedBytes)) {
        setError(error, "cannot read " + path.string());
        return std::nullopt;
    }
    ProfileHeader header;
    if (bytes.size() < kProfileFixedBytes || !parseProfileHeader(bytes, header) ||
        !isWellFormedProfileHeader(header, profileHeaderChecksum(bytes)) ||
        header.textSize > kMaxProfileTextBytes)
        return bytes; // enough to tell what is wrong
    if (!file.readMore(bytes, header.totalSize - bytes.size())) {
        setError(error, "cannot read " + path.string());
        return std::nullopt;
    }
    return bytes;
}

// Only content that was read and then found malformed prompts the user; the other failures are
// told by the return code alone. bytesRead is filled once reading succeeded, even for an invalid
// profile, and stays untouched on earlier returns.
int validateProfileFile(const std::filesystem::path& path, UserPrompt& prompt,
                        const TextLookup& texts, std::vector<std::uint8_t>* bytesRead) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return PROFILE_INVALID;
    if (!opensForUpdate(path))
        return PROFILE_CANNOT_OPEN;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec || size < kProfileFixedBytes || size > kMaxFileSizeField)
        return PROFILE_INVALID;
    std::vector<std::uint8_t> bytes;
    try {
        auto read = readProfileFileBytes(path);
        if (!read)
            return PROFILE_CANNOT_OPEN;
        bytes = std::move(*read);
    } catch (const std::bad_alloc&) {
        return PROFILE_NO_MEMORY;
    }
    // The check has to come before the move below, which takes the bytes away.
    const ProfileCheck check = checkProfileBytes(bytes);
    if (bytesRead != nullptr)
        *bytesRead = std::move(bytes);
    switch (check) {
    case ProfileCheck::Valid:
        return PROFILE_VALID;
    // Gives the same silent answer as the size test above, for a file that shrank between that
    // test and the read.
    case ProfileCheck::TooShort:
        return PROFILE_INVALID;
    case ProfileCheck::BadFormat:
    case ProfileCheck::TooLarge:
    case ProfileCheck::Truncated:
        break;
    }
    const std::string format =
        textOr(texts, text_key::PROFILE_FORMAT_ERROR, "The file %s is not a valid profile file.");
    prompt.inform(UserMessage{std::string(text_key::PROFILE_FORMAT_ERROR),
                              formatText(format, {path.string()}), false});
    return PROFILE_INVALID;
}

std::optional<ProfileImage> loadProfileFile(const std::filesystem::path& path, std::string* error) {
    // Read-and-update access, as for Restore: what is loaded is written back
    // (the working copy), and a read-only file would fail only then.
    if (!opensForUpdate(path)) {
        std::error_code ec;
        setError(error, std::filesystem::exists(path, ec)
                            ? path.string() + " is read-only or cannot be opened for writing"
                            : "cannot open " + path.string());
        return std::nullopt;
    }
    // Covers parsing as well as reading: parseProfileImage allocates the image, macros and strings
    // and lets bad_alloc through.
    try {
        const auto bytes = readProfileFileBytes(path, error);
        if (!bytes)
            return std::nullopt;
        return parseProfileImage(*bytes, error);
    } catch (const std::bad_alloc&) {
        setError(error, "out of memory");
        return std::nullopt;
    }
}

} // namespace qv71t::model
