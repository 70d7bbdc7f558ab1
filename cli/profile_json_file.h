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

// The widest export holds 2,421,706 values (objects, arrays, members, array
// items), nearly all of them the 400,000 macro actions. A file under the byte
// limit can still hold 80 million tiny ones, and the parser's document costs
// far more memory per value than the text does: import counts them first and
// builds nothing past this.
inline constexpr std::uint64_t kMaxProfileJsonValues = 2'500'000;

// Reads `path` (a regular file, or a pipe such as /dev/stdin read to its end)
// of at most `maxBytes` and `maxValues` values and converts it. nullopt with
// one line naming the path and the reason (a file past a limit names it) when
// it is missing, a folder, too large, unreadable, not JSON or not a profile in
// this form.
std::optional<model::ProfileImage> readProfileJson(const std::filesystem::path& path,
                                                   std::string& error,
                                                   std::uint64_t maxBytes = kMaxProfileJsonBytes,
                                                   std::uint64_t maxValues = kMaxProfileJsonValues);

// "160 MB" for whole megabytes, else "1000 bytes".
std::string describeByteLimit(std::uint64_t bytes);
// "3 million values" for whole millions, else "1000 values".
std::string describeValueLimit(std::uint64_t values);

} // namespace qv71t::cli
