/*
 * Explains in one sentence why a profile file is refused; an empty string means no problem was
 * found. The verdict is that of model::checkProfileBytes, and this code only finds words for it:
 * for a bad header it parses the fields again and looks for the first one that is wrong. A new
 * header check in the model therefore needs its own sentence in headerProblem, or the user gets
 * the general one. fileSizeProblem needs only the size, so it can be asked before the content is
 * read.
 */
#include "cli/profile_diagnosis.h"

#include "model/profile_file.h"
#include "model/profile_image.h"

#include <cstdio>

namespace qv71t::cli {

namespace {

std::string hex(unsigned value) {
    // The longest result, "0xFFFFFFFF" and its end mark, takes 11 bytes with a 32-bit unsigned.
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%X", value);
    return buffer;
}

std::string field(const char* name, unsigned actual, unsigned expected) {
    return std::string(name) + " is " + hex(actual) + ", expected " + hex(expected);
}

// The first header check that fails, in the order the format lists them.
std::string headerProblem(const model::ProfileHeader& h, std::uint8_t checksum) {
    if (h.magic != model::kProfileMagic)
        return field("magic (bytes 0-1)", h.magic, model::kProfileMagic);
    if (h.headerSize != model::kProfileHeaderBytes) {
        return field("header size (bytes 2-3)", h.headerSize, model::kProfileHeaderBytes);
    }
    if (h.fixedA != 3)
        return field("fixed value (bytes 4-5)", h.fixedA, 3);
    if (h.fixedB != 1)
        return field("fixed value (bytes 6-7)", h.fixedB, 1);
    // Only the lower limit; whether the total fits the counts is checked further down, once the
    // macro count is known to be in range.
    if (h.totalSize < model::kProfileFixedBytes) {
        return "total size (bytes 8-11) is " + std::to_string(h.totalSize) + ", below " +
               std::to_string(model::kProfileFixedBytes);
    }
    if (h.slotCount != model::kProfileSlotCount) {
        return "slot count (bytes 12-13) is " + std::to_string(h.slotCount) + ", expected " +
               std::to_string(model::kProfileSlotCount);
    }
    if (h.macroCount > model::MAX_MACROS) {
        return "macro count (bytes 14-15) is " + std::to_string(h.macroCount) + ", more than " +
               std::to_string(model::MAX_MACROS);
    }
    if (h.flag > 1)
        return "flag (byte 30) is " + std::to_string(h.flag) + ", expected 0 or 1";
    // The total follows from the macro count and the text size, so fields that look right one by
    // one are still refused when they disagree.
    const std::uint64_t expected = model::profileTotalSize(h.macroCount, h.textSize);
    if (h.totalSize != expected) {
        return "total size (bytes 8-11) is " + std::to_string(h.totalSize) + ", but " +
               std::to_string(h.macroCount) + " macros and " + std::to_string(h.textSize) +
               " bytes of text make " + std::to_string(expected);
    }
    // Compared last, so that a damaged field is reported by its own name and the checksum is
    // blamed only when the other checks pass.
    if (h.checksum != checksum)
        return field("checksum (byte 31)", h.checksum, checksum);
    return {};
}

} // namespace

std::string fileSizeProblem(std::uint64_t size) {
    if (size < model::kProfileFixedBytes) {
        return "the file has " + std::to_string(size) + " bytes, fewer than the " +
               std::to_string(model::kProfileFixedBytes) + " of an empty profile";
    }
    // The header states the total size in four bytes, so 4294967295 is the largest it can hold;
    // one byte more is refused.
    if (size > 0xFFFFFFFFull)
        return "the file is 4 GiB or larger";
    return {};
}

std::string profileProblem(std::span<const std::uint8_t> bytes) {
    switch (model::checkProfileBytes(bytes)) {
    case model::ProfileCheck::Valid:
        return {};
    case model::ProfileCheck::TooShort:
        // The header is not parsed here, since so few bytes may not even hold it.
        return fileSizeProblem(bytes.size());
    case model::ProfileCheck::TooLarge: {
        model::ProfileHeader header;
        model::parseProfileHeader(bytes, header);
        return "the file is too large: its text area (bytes 16-19) is " +
               std::to_string(header.textSize) + " bytes, more than the " +
               std::to_string(model::kMaxProfileTextBytes) + " that " +
               std::to_string(model::kProfileSlotCount) + " strings of at most " +
               std::to_string(model::kMaxSlotStringUnits) + " characters fill";
    }
    case model::ProfileCheck::BadFormat: {
        model::ProfileHeader header;
        model::parseProfileHeader(bytes, header);
        std::string problem = headerProblem(header, model::profileHeaderChecksum(bytes));
        // The general sentence covers a header that the model refuses although each check above
        // passes.
        return problem.empty() ? "the header is not valid" : problem;
    }
    case model::ProfileCheck::Truncated: {
        model::ProfileHeader header;
        model::parseProfileHeader(bytes, header);
        // Both numbers are given, so the user can see how much is missing.
        return "the file is cut short: " + std::to_string(bytes.size()) + " bytes of the " +
               std::to_string(header.totalSize) + " its header states";
    }
    }
    // Each listed case returns, so this serves only a value outside them. The switch has no
    // default, which lets the compiler warn when a new result is not handled.
    return "the file is not valid";
}

} // namespace qv71t::cli
