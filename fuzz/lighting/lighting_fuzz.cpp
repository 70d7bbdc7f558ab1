// Fuzz target for what the lighting model reads from outside: the device
// information block and lighting records the keyboard returns, and the user
// lighting files (".userd").
//
// Input: byte 0 picks the scheme slot, bytes 1..44 are a device information
// block, bytes 45..100 a parameter reply, the rest a user lighting file.
#include "model/lighting/lighting_config.h"
#include "model/lighting/mode_catalogue.h"
#include "model/lighting/mode_list.h"
#include "model/lighting/user_lighting_file.h"
#include "settings/ini_document.h"

#include <QByteArray>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

using namespace qv71t::model;

namespace {

void check(bool condition) {
    if (!condition)
        std::abort();
}

void fuzzDeviceReplies(std::span<const std::uint8_t> info, std::span<const std::uint8_t> reply) {
    const ModeList list = ModeList::fromDeviceInfo(info);
    ModeIndexTable index;
    index.rebuild(list);
    check(index.size() <= kModeListBytes);
    for (const ModeIndexEntry& entry : index.entries()) {
        check(entry.code != 0);
        check(index.codeAt(index.positionOf(entry.code)) == entry.code);
        check(list.contains(entry.code));
        const ModeInfo mode = modeInfo(entry.code);
        check(mode.code == entry.code);
    }

    const LightingConfig record = LightingConfig::parse(reply);
    check(LightingConfig::parse(record.serialise()) == record);
    LightingPanelState state;
    decodeLightingRecord(record, state);
    check(state.reportRate >= 0 && state.reportRate <= 3);
    check(state.speedSliderPosition() >= 0 && state.speedSliderPosition() <= 24);
}

void fuzzUserFile(int slot, std::span<const std::uint8_t> file) {
    const QByteArray bytes(reinterpret_cast<const char*>(file.data()),
                           static_cast<qsizetype>(file.size()));
    const qv71t::settings::IniDocument document = qv71t::settings::IniDocument::parse(bytes);
    (void)slotNamesFromDocument(document);
    const UserScheme scheme = schemeFromDocument(document, slot);
    for (const KeyEntry& entry : scheme.keys) {
        check(parseKeyEntry(formatKeyEntry(entry)) == entry);
    }
    check(parseRgb(formatRgb(scheme.tools.baseColour)) == scheme.tools.baseColour);

    // The same bytes as one entry value.
    const std::string_view text(reinterpret_cast<const char*>(file.data()), file.size());
    if (const auto entry = parseKeyEntry(text))
        check(parseKeyEntry(formatKeyEntry(*entry)) == entry);
    if (const auto colour = parseRgb(text))
        check(parseRgb(formatRgb(*colour)) == colour);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> input(data, size);
    const int slot = size > 0 ? data[0] % 12 : 0; // includes slots outside 0-9
    auto part = [&](std::size_t from, std::size_t count) {
        from = std::min(from, size);
        return input.subspan(from, std::min(count, size - from));
    };
    fuzzDeviceReplies(part(1, 44), part(45, 56));
    fuzzUserFile(slot, part(101, size));
    return 0;
}
