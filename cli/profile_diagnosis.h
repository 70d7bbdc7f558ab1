// Says which check a profile file fails, for "file check" and for the error
// lines of restore and export. The verdict itself is always the model's
// (checkProfileBytes / validateProfileFile); this only names the reason.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace qv71t::cli {

// Empty when the bytes pass every check; else one line such as
// "checksum is 0x12, expected 0x34".
std::string profileProblem(std::span<const std::uint8_t> bytes);

// What is wrong with a profile file of `size` bytes by its size alone ("" when nothing).
std::string fileSizeProblem(std::uint64_t size);

} // namespace qv71t::cli
