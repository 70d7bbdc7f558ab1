// The modes a keyboard supports, as reported in its device information block,
// and the table that maps the panel's mode list positions to mode codes.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace qv71t::model {

inline constexpr int kModeListBytes = 32;
inline constexpr int kModeListOffset = 12; // inside the 44-byte device information block

// 32 mode codes; zero bytes are empty entries.
struct ModeList {
    std::array<std::uint8_t, kModeListBytes> codes{};

    // Bytes 12..43 of the device information block; a short block leaves the rest 0.
    static ModeList fromDeviceInfo(std::span<const std::uint8_t> deviceInfo);
    bool contains(std::uint8_t code) const;
};

struct ModeIndexEntry {
    int position;
    std::uint8_t code;
};

// List position i <-> the i-th non-zero code of the mode list.
class ModeIndexTable {
public:
    void clear() { entries_.clear(); }
    void rebuild(const ModeList& list);

    // First position holding the code, or -1.
    int positionOf(std::uint8_t code) const;
    // The code at a list position, or 0 when the position is not in the list.
    std::uint8_t codeAt(int position) const;
    int size() const { return static_cast<int>(entries_.size()); }
    std::span<const ModeIndexEntry> entries() const { return entries_; }

private:
    std::vector<ModeIndexEntry> entries_;
};

} // namespace qv71t::model
