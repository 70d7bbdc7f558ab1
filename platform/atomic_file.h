// Whole-file replacement that never leaves a half-written file behind.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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

// The temporary's name for a write of the file named `fileName`:
// ".<fileName>.<six letters or digits>", the name cut so that the whole stays
// within the file system's limit.
std::string atomicWriteTemporaryName(std::string_view fileName);
// Whether `fileName` has that form.
bool isAtomicWriteTemporaryName(std::string_view fileName);

// A write killed between creating its temporary and renaming it (kill -9,
// power loss) leaves the temporary behind, a full copy of what was written.
// Removes from `folder` itself (not its subfolders) every regular file of ours
// with a temporary's name that has not been written to for `minAge`: a write
// still under way, by another program, keeps its file. Returns what it removed.
std::vector<std::filesystem::path>
removeStaleAtomicWriteTemporaries(const std::filesystem::path& folder, std::chrono::seconds minAge);

} // namespace qv71t::platform
