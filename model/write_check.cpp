/*
 * Reads each written layer and then the macro bank back through the protocol, and compares the
 * bytes with those sent. checkWrittenImages passes one WriteCheck through compareLayer and
 * compareMacros, which add what they find. Decoding happens only where bytes differ, to name the
 * keys and macros. A failed read ends the check at once and keeps the differences found before it.
 */
#include "model/write_check.h"

#include "model/key_matrix.h"
#include "model/macro_bank.h"
#include "model/macro_transfer.h"

#include <algorithm>

namespace qv71t::model {

namespace {

void compareLayer(const device::ConnectionState& state, int profile,
                  std::span<const std::uint8_t> written, std::span<const std::uint8_t> held,
                  WriteCheck& check) {
    if (std::ranges::equal(written, held))
        return;
    // Recorded before decoding, so a layer whose bytes differ still fails ok() when both sides
    // decode to the same keys.
    check.layersDiffer.push_back(profile);
    const auto defaultMatrix = state.defaultMatrix();
    std::vector<KeyDifference> keys =
        compareTables(profile, decodeMatrixLayer(written, defaultMatrix, state.keyCount),
                      decodeMatrixLayer(held, defaultMatrix, state.keyCount));
    check.differences.keys.insert(check.differences.keys.end(), keys.begin(), keys.end());
}

void compareMacros(std::span<const std::uint8_t> written, std::span<const std::uint8_t> held,
                   std::u16string_view namePrefix, WriteCheck& check) {
    if (std::ranges::equal(written, held))
        return;
    check.macrosDiffer = true;
    // These two images only carry the macros into compareConfigurations; just the macro part of
    // its result is used.
    ProfileImage sent = emptyProfileImage();
    ProfileImage kept = emptyProfileImage();
    sent.macros = decodeMacroBank(written, namePrefix).macros;
    if (!held.empty())
        kept.macros = decodeMacroBank(held, namePrefix).macros;
    check.differences.macros = compareConfigurations(sent, kept).macros;
}

} // namespace

WriteCheck checkWrittenImages(device::CommandProtocol& protocol, const WrittenImages& written,
                              std::u16string_view newMacroNamePrefix) {
    WriteCheck check;
    const device::ConnectionState& state = protocol.state();
    // Stops at the shorter of the two spans, so neither is indexed past its end.
    for (std::size_t i = 0; i < written.profiles.size() && i < written.layers.size(); ++i) {
        const std::vector<std::uint8_t>& sent = written.layers[i];
        // As long as the layer sent, because a length mismatch alone would count as a difference.
        std::vector<std::uint8_t> held(sent.size(), 0);
        if (protocol.readKeyMatrix(held, written.profiles[i]) != device::STATUS_OK) {
            check.readFailed = true;
            check.readError =
                "reading key matrix layer " + std::to_string(written.profiles[i]) + " back failed";
            return check;
        }
        compareLayer(state, written.profiles[i], sent, held, check);
    }
    const auto held = readMacroBank(protocol, state.macroCapacity, &check.readError);
    if (!held) {
        check.readFailed = true;
        return check;
    }
    compareMacros(written.macroImage, *held, newMacroNamePrefix, check);
    return check;
}

} // namespace qv71t::model
