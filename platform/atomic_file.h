// Whole-file replacement that never leaves a half-written file behind.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace qv71t::platform {

// Writes `bytes` to a temporary file in the target's folder, flushes and syncs
// it, then renames it over `target` (and syncs the folder). On any failure the
// temporary file is removed, `target` is left as it was, and `error` (when
// given) says what failed.
//
// A symbolic link is followed and the file it names is replaced (the link
// stays). Only regular files are replaced: a folder, named pipe, device or
// socket is refused, and so is a file that is read-only or that we may not
// write. A replaced file keeps its permission bits but never its set-uid,
// set-gid or sticky bits; a new file gets 0666 less the umask. Safe to call
// from several threads at once.
bool writeFileAtomically(const std::filesystem::path& target, std::span<const std::uint8_t> bytes,
                         std::string* error = nullptr);

} // namespace qv71t::platform
