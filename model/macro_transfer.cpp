/*
 * Chooses the macro image that fits the keyboard's memory, and reads the stored image back.
 * Reading takes two steps, because the full size is known only from the header; the bytes are
 * returned undecoded.
 */
#include "model/macro_transfer.h"

#include "model/macro_bank.h"

namespace qv71t::model {

std::optional<MacroBankWrite> macroBankForCapacity(const MacroSet& set, std::size_t capacity) {
    const MacroImageSizes sizes = macroImageSizes(set);
    if (capacity < sizes.withoutNames)
        return std::nullopt;
    MacroBankWrite write;
    write.namesDropped = capacity < sizes.withNames;
    auto image = encodeMacroBank(set, !write.namesDropped);
    // Enough capacity is not sufficient: encodeMacroBank also refuses more than 100 macros or an
    // image above 65535 bytes.
    if (!image)
        return std::nullopt;
    write.image = std::move(*image);
    return write;
}

std::optional<std::vector<std::uint8_t>> readMacroBank(device::CommandProtocol& protocol,
                                                       std::size_t capacity, std::string* error) {
    std::vector<std::uint8_t> bytes(kMacroBankHeaderBytes, 0);
    if (protocol.readMacroMemory(bytes) != device::STATUS_OK) {
        if (error != nullptr)
            *error = "reading the macro memory failed";
        return std::nullopt;
    }
    std::size_t declared = macroBankDeclaredSize(bytes);
    // A size beyond the keyboard's macro memory cannot be read; the decoder
    // cuts what lies outside the bytes read.
    if (capacity > 0 && declared > capacity)
        declared = capacity;
    if (declared == 0)
        return std::vector<std::uint8_t>{};
    // The header bytes are dropped here, so the second read must deliver the image from its start.
    bytes.assign(declared, 0);
    if (protocol.readMacroMemory(bytes) != device::STATUS_OK) {
        if (error != nullptr)
            *error = "reading the macro memory failed";
        return std::nullopt;
    }
    return bytes;
}

} // namespace qv71t::model
