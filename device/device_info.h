// The keyboard's 44-byte device information block (read by command 3, written
// back whole by command 4): byte 10 is the active profile (0..2, 3 or more is the
// keyboard's fixed mode), byte 11 the macro memory in units of 128 bytes, bytes
// 12..43 the lighting modes it supports. Every other byte is kept as read,
// because switching the profile writes the block back exactly.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace qv71t::device {

struct DeviceInfo {
    static constexpr std::size_t kBytes = 44;
    static constexpr std::size_t kActiveProfileOffset = 10;
    static constexpr std::size_t kMacroUnitsOffset = 11;
    static constexpr std::size_t kModeListOffset = 12;
    static constexpr std::size_t kModeListBytes = 32;
    static constexpr std::uint32_t kMacroUnitBytes = 128;

    std::array<std::uint8_t, kBytes> bytes{};

    static DeviceInfo fromBytes(std::span<const std::uint8_t, kBytes> block) {
        DeviceInfo info;
        std::copy(block.begin(), block.end(), info.bytes.begin());
        return info;
    }

    int activeProfile() const { return bytes[kActiveProfileOffset]; }
    void setActiveProfile(std::uint8_t profile) { bytes[kActiveProfileOffset] = profile; }
    std::uint8_t macroUnits() const { return bytes[kMacroUnitsOffset]; }
    void setMacroUnits(std::uint8_t units) { bytes[kMacroUnitsOffset] = units; }
    // Bytes of macro memory the keyboard offers.
    std::uint32_t macroCapacity() const { return macroUnits() * kMacroUnitBytes; }
    // The supported lighting mode codes in list order; zero bytes are empty entries.
    std::span<const std::uint8_t, kModeListBytes> modeList() const {
        return std::span<const std::uint8_t, kBytes>(bytes)
            .subspan<kModeListOffset, kModeListBytes>();
    }
};

static_assert(DeviceInfo::kModeListOffset + DeviceInfo::kModeListBytes == DeviceInfo::kBytes);

} // namespace qv71t::device
