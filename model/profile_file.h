// Profile files (".kbp", and the working copy): writing, checking and loading.
//
// Writes always replace the file atomically, so a failed or interrupted write
// leaves the previous file intact. Loading never reads outside the bytes it
// read from the file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/user_prompt.h"
#include "model/profile_image.h"
#include "common/text_lookup.h"

namespace qv71t::model {

// The whole file for `image`: header, identification, tables (program and text
// slots carry their text-area offsets), macro records, text area.
std::vector<std::uint8_t> serializeProfileImage(const ProfileImage& image);

enum class ProfileCheck {
    Valid,
    TooShort,   // below 32832 bytes (or 4 GiB and above)
    BadFormat,  // a header field, the checksum or the sizes do not agree
    Truncated,  // shorter than the total size its header states
};
ProfileCheck checkProfileBytes(std::span<const std::uint8_t> bytes);

// Parses a whole file. Rejects what checkProfileBytes rejects; a program or
// text slot whose offset or string lies outside the text area gets no string.
std::optional<ProfileImage> parseProfileImage(std::span<const std::uint8_t> bytes, std::string* error = nullptr);

bool writeProfileFile(const std::filesystem::path& path, const ProfileImage& image, std::string* error = nullptr);
bool createEmptyProfileFile(const std::filesystem::path& path, std::uint8_t flag = 0, std::string* error = nullptr);

enum ProfileValidation : int {
    PROFILE_VALID = 1,
    PROFILE_INVALID = 0,       // missing, too short, or bad format
    PROFILE_CANNOT_OPEN = -2,  // cannot be opened for reading and writing (read-only)
    PROFILE_NO_MEMORY = -3,
};

// Checks a file the way Restore does. A file whose format is wrong (or that is
// shorter than its header says) is reported through `prompt` with the text
// "PROFILE_FORMAT_ERROR" formatted with the path; the other failures are silent.
int validateProfileFile(const std::filesystem::path& path, UserPrompt& prompt, const TextLookup& texts);

// Reads a file into an image; nullopt when it cannot be read or is not a
// complete profile file.
std::optional<ProfileImage> loadProfileFile(const std::filesystem::path& path, std::string* error = nullptr);

// Whole-file read; nullopt when it cannot be opened or read.
std::optional<std::vector<std::uint8_t>> readWholeFile(const std::filesystem::path& path, std::string* error = nullptr);

} // namespace qv71t::model
