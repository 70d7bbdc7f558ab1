// Checking and loading profile files for the commands, with one clear reason
// when a file is refused.
#pragma once

#include "cli/command_context.h"
#include "model/profile_image.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qv71t::cli {

// Checks a file the way Restore does (it must also open for writing). Returns
// empty when valid; else the error line: the language text where the format is
// wrong ("PROFILE_FORMAT_ERROR"), followed by which check failed. The file is
// read once; `bytesRead` (when given) receives what was read, for parsing.
std::string checkProfileFileForRestore(const CommandContext& context, const std::string& path,
                                       std::vector<std::uint8_t>* bytesRead = nullptr);

// Loads a file for reading only (export); nullopt with the error line in `why`.
std::optional<model::ProfileImage> loadProfileForReading(const CommandContext& context,
                                                         const std::string& path, std::string& why);

} // namespace qv71t::cli
