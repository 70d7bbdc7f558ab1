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
bool writeFileAtomically(const std::filesystem::path& target, std::span<const std::uint8_t> bytes,
                         std::string* error = nullptr);

} // namespace qv71t::platform
