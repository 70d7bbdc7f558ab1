/*
 * Turns the mode codes in the device information block into a compact list, so that panel
 * positions and mode codes can be looked up in either direction.
 */
#include "model/lighting/mode_list.h"

#include "common/byte_reader.h"

#include <algorithm>

namespace qv71t::model {

ModeList ModeList::fromDeviceInfo(std::span<const std::uint8_t> deviceInfo) {
    ModeList list;
    ByteReader reader(deviceInfo);
    // A block too short to reach the offset gives an all-zero list. A 20-byte block gives 8 codes.
    if (!reader.seek(kModeListOffset))
        return list;
    const std::size_t n = std::min<std::size_t>(reader.remaining(), list.codes.size());
    reader.readBytes(std::span(list.codes).first(n));
    return list;
}

bool ModeList::contains(std::uint8_t code) const {
    return code != 0 && std::find(codes.begin(), codes.end(), code) != codes.end();
}

void ModeIndexTable::rebuild(const ModeList& list) {
    entries_.clear();
    for (std::uint8_t code : list.codes) {
        // Positions count only the codes kept: 3, 0, 5 becomes 3 at position 0 and 5 at position
        // 1, so codeAt() can index directly.
        if (code != 0)
            entries_.push_back({static_cast<int>(entries_.size()), code});
    }
}

int ModeIndexTable::positionOf(std::uint8_t code) const {
    auto it = std::find_if(entries_.begin(), entries_.end(),
                           [code](const ModeIndexEntry& e) { return e.code == code; });
    return it == entries_.end() ? -1 : it->position;
}

std::uint8_t ModeIndexTable::codeAt(int position) const {
    if (position < 0 || position >= size())
        return 0;
    return entries_[static_cast<std::size_t>(position)].code;
}

} // namespace qv71t::model
