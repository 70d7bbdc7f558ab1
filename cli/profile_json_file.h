// Reading a profile's JSON form from a file ("qv71tctl import").
#pragma once

#include "model/profile_image.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace qv71t::cli {

// The largest JSON form "export" writes is 145,963,845 bytes: every slot a
// program path of 4096 control characters (each written as \u00XX) and 100
// macros of 4000 actions, every member at its widest. Nothing larger is a
// profile, so import reads no more than this.
inline constexpr std::uint64_t kMaxProfileJsonBytes = std::uint64_t{160} << 20;

// Reads `path` (a regular file, or a pipe such as /dev/stdin read to its end)
// of at most `maxBytes` and converts it. nullopt with one line naming the path
// and the reason (a too-large file names the limit) when it is missing, a
// folder, too large, unreadable, not JSON or not a profile in this form.
std::optional<model::ProfileImage> readProfileJson(const std::filesystem::path& path,
                                                   std::string& error,
                                                   std::uint64_t maxBytes = kMaxProfileJsonBytes);

// "160 MB" for whole megabytes, else "1000 bytes".
std::string describeByteLimit(std::uint64_t bytes);

} // namespace qv71t::cli
