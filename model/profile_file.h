// Profile files (".kbp", and the working copy): writing, checking and loading.
//
// Writes always replace the file atomically, so a failed or interrupted write
// leaves the previous file intact. Loading never reads outside the bytes it
// read from the file.
#pragma once

#include "common/text_lookup.h"
#include "common/user_prompt.h"
#include "model/profile_image.h"
#include "platform/file_read.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace qv71t::model {

// The whole file for `image`: header, identification, tables (program and text
// slots carry their text-area offsets), macro records, text area. The header's
// flag and the identification block are the image's own, as loaded: a faithful
// copy, which the readable (JSON) form needs to give the same file back.
std::vector<std::uint8_t> serializeProfileImage(const ProfileImage& image);

// The largest profile file: 100 macros and a text area of kMaxProfileTextBytes.
inline constexpr std::uint64_t kMaxProfileFileBytes =
    kProfileFixedBytes + MAX_MACROS * kMacroRecordBytes + kMaxProfileTextBytes;

enum class ProfileCheck {
    Valid,
    TooShort,  // below 32832 bytes (or 4 GiB and above)
    BadFormat, // a header field, the checksum or the sizes do not agree
    TooLarge,  // the header states a text area larger than kMaxProfileTextBytes
    Truncated, // shorter than the total size its header states
};
ProfileCheck checkProfileBytes(std::span<const std::uint8_t> bytes);

// Parses a whole file. Rejects what checkProfileBytes rejects. A program or
// text slot gets its string only when the string starts inside the text area,
// ends there with its terminator, has at most kMaxSlotStringUnits units and
// still fits in what the text area could hold: the strings of all slots
// together never exceed the text size, however many slots share an offset.
// The work is linear in the file's size.
std::optional<ProfileImage> parseProfileImage(std::span<const std::uint8_t> bytes,
                                              std::string* error = nullptr);

// Backups and the working copy: written with flag 0 and the fixed
// identification block, whatever the file the image came from carried there.
bool writeProfileFile(const std::filesystem::path& path, const ProfileImage& image,
                      std::string* error = nullptr);
// The same, but a file that holds these bytes already is left as it is (no
// write, no flush): true then too. For the working copy, which every re-read
// of the keyboard would otherwise rewrite and flush although nothing changed.
bool updateProfileFile(const std::filesystem::path& path, const ProfileImage& image,
                       std::string* error = nullptr);
// An empty configuration with the given flag and the fixed identification block.
bool createEmptyProfileFile(const std::filesystem::path& path, std::uint8_t flag = 0,
                            std::string* error = nullptr);

enum ProfileValidation : int {
    PROFILE_VALID = 1,
    PROFILE_INVALID = 0,      // missing, too short, or bad format
    PROFILE_CANNOT_OPEN = -2, // cannot be opened for reading and writing (read-only)
    PROFILE_NO_MEMORY = -3,
};

// Checks a file the way Restore does. A file whose format is wrong (or that is
// shorter than its header says, or states a text area larger than a profile
// can fill) is reported through `prompt` with the text "PROFILE_FORMAT_ERROR"
// formatted with the path; the other failures are silent. `bytesRead` (when
// given) receives what was read (see readProfileFileBytes), so that a caller
// can look closer without reading the file again.
int validateProfileFile(const std::filesystem::path& path, UserPrompt& prompt,
                        const TextLookup& texts, std::vector<std::uint8_t>* bytesRead = nullptr);

// Reads a file into an image; nullopt when it cannot be opened for reading
// and writing (a read-only file), cannot be read or is not a complete
// profile file.
std::optional<ProfileImage> loadProfileFile(const std::filesystem::path& path,
                                            std::string* error = nullptr);

// Reads what a profile file's checks and contents need, and no more: the
// fixed part, then, when its header is well formed and within the limits, up
// to the total size the header states. nullopt when the file cannot be opened
// or read or is not a regular file.
std::optional<std::vector<std::uint8_t>> readProfileFileBytes(const std::filesystem::path& path,
                                                              std::string* error = nullptr);

using platform::FileKinds;

// Whole-file read of at most `maxBytes`; nullopt when the file cannot be opened
// or read, is of another kind, or is larger (the error then says so).
std::optional<std::vector<std::uint8_t>> readWholeFile(const std::filesystem::path& path,
                                                       std::uint64_t maxBytes,
                                                       std::string* error = nullptr,
                                                       FileKinds kinds = FileKinds::RegularOnly);

} // namespace qv71t::model
