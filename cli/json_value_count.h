// A bound on how much a JSON text can make its parser build, found before any
// of it is built.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace qv71t::cli {

// The values a parse of `text` could build: every '{', '[' and ',' outside
// strings. Each value after the first in a container needs a comma and each
// container its bracket, so a document holds no more values than this (an
// invalid one is refused before it holds more). One pass, nothing allocated;
// stops counting once past `stopAbove`.
std::uint64_t countJsonValues(std::span<const std::uint8_t> text, std::uint64_t stopAbove);

} // namespace qv71t::cli
