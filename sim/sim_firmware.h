// The keyboard's firmware, simulated in memory: its memory areas with their
// factory contents, and its answer to each output report.
//
// SimFirmware is what the keyboard itself does. Faults, plugging, listeners
// and the traffic log are the test harness around it (SimKeyboard). It is not
// thread-safe: SimKeyboard calls it under its own lock.
#pragma once

#include "device/device_info.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace qv71t::sim {

inline constexpr std::size_t kReportBytes = 64;
inline constexpr std::size_t kPayloadBytes = 56;
inline constexpr std::size_t kDeviceInfoBytes = device::DeviceInfo::kBytes;
inline constexpr std::size_t kLightingRecordBytes = 32;
inline constexpr std::size_t kLightingRecordCount = 4; // profiles 0-2 and the fixed mode
inline constexpr std::size_t kKeyColourBlockBytes = 512;
inline constexpr std::size_t kKeyColourProfiles = 4;
inline constexpr std::size_t kMatrixLayers = 3;
inline constexpr std::size_t kModeListBytes = device::DeviceInfo::kModeListBytes;
inline constexpr std::size_t kModeListOffset = device::DeviceInfo::kModeListOffset;
inline constexpr std::size_t kActiveProfileOffset = device::DeviceInfo::kActiveProfileOffset;
inline constexpr std::size_t kMacroUnitsOffset = device::DeviceInfo::kMacroUnitsOffset;
inline constexpr std::size_t kMacroUnitBytes = device::DeviceInfo::kMacroUnitBytes;

inline constexpr std::uint8_t kCommandReportId = 0x04;
inline constexpr std::uint8_t kNotificationReportId = 0x03;
inline constexpr std::size_t kNotificationReportBytes = 3; // id + 16-bit usage

// Reply status byte (byte 7).
inline constexpr std::uint8_t kStatusOk = 0x01;
inline constexpr std::uint8_t kStatusBadFrame = 0xFF; // wrong checksum, unknown command, bad length
inline constexpr std::uint8_t kStatusBadAddress = 0xFE; // outside the addressed area

using Report = std::array<std::uint8_t, kReportBytes>;

enum class SimModel {
    Keys126, // vendor 0x0C45, product 0x7903, 378-byte matrix layers
    Keys128, // vendor 0x320F, product 0x505B, 512-byte matrix layers
};

struct SimOptions {
    SimModel model = SimModel::Keys126;
    std::uint8_t macroUnits = 32;   // device information byte 11: macro memory = units x 128 bytes
    std::uint8_t activeProfile = 0; // device information byte 10 (3 and up: fixed mode)
    // Device information bytes 12..43; at most 32 codes, the rest of the list is 0.
    std::vector<std::uint8_t> modes = defaultModes();
    std::uint16_t firmwareVersion = 0x0105; // USB release number, also bytes 0..1 of the block
    // Identity overrides, e.g. for crossed vendor/product pairs that the host must reject.
    std::optional<std::uint16_t> vendorId{};
    std::optional<std::uint16_t> productId{};
    // Which interfaces the keyboard shows (e.g. only the consumer one).
    bool commandInterface = true;
    bool notificationInterface = true;

    static std::vector<std::uint8_t> defaultModes();
};

std::uint16_t vendorIdOf(SimModel model);
std::uint16_t productIdOf(SimModel model);
int keyCountOf(SimModel model);         // 126 or 128
int matrixLayerBytesOf(SimModel model); // 378 or 512

// The factory key matrix of a model: matrixLayerBytesOf(model) bytes, entry i
// (bytes 3i..3i+2) being the identity of matrix position i = grid row x 21 + column.
std::vector<std::uint8_t> defaultKeyMatrix(SimModel model);
// The default lighting record of a profile slot (0-3).
std::array<std::uint8_t, kLightingRecordBytes> defaultLightingRecord(int profile);

enum class MemoryArea {
    DeviceInfo,    // 44 bytes
    Lighting,      // 4 x 32 bytes
    KeyMatrix,     // 3 x matrixLayerBytes
    MacroMemory,   // macroUnits x 128 bytes
    DefaultMatrix, // matrixLayerBytes
    KeyColours,    // 4 x 512 bytes
};
std::optional<MemoryArea>
memoryAreaFromName(std::string_view name); // "deviceinfo", "lighting", ...
const char* memoryAreaName(MemoryArea area);

class SimFirmware {
public:
    explicit SimFirmware(const SimOptions& options);

    // What an output report is to the firmware.
    enum class FrameKind {
        Ignored,    // not a report of the command collection: nothing answers it
        UpdateMode, // the update-mode request: no checksum, no reply
        Command,    // a command frame (whole or not): always answered
    };
    static FrameKind classify(std::span<const std::uint8_t> report);
    // Byte 3 of a report, 0 when it is shorter.
    static std::uint8_t commandOf(std::span<const std::uint8_t> report);

    // Carries out one output report; its reply, or nullopt when it gets none.
    // A command frame that is not a whole report is answered with kStatusBadFrame.
    std::optional<Report> handle(std::span<const std::uint8_t> report);
    // The frame with its payload bytes inverted and a checksum that fits them
    // (a write that reaches the memory damaged).
    static Report garbled(std::span<const std::uint8_t> report);
    // The reply a command frame gets when it is refused with `status`: no data.
    static Report statusReply(std::span<const std::uint8_t> report, std::uint8_t status);

    // Memory. Writes outside the area fail and change nothing.
    const std::vector<std::uint8_t>& area(MemoryArea area) const;
    bool writeMemory(MemoryArea area, std::size_t offset, std::span<const std::uint8_t> bytes);
    int activeProfile() const;

    bool inUpdateMode() const { return updateMode_; }
    // A replug restarts the firmware: the update mode ends.
    void restart() { updateMode_ = false; }

private:
    Report answer(const Report& frame);
    std::uint8_t readArea(MemoryArea area, std::size_t address, std::size_t length,
                          std::span<std::uint8_t> out) const;
    std::uint8_t writeArea(MemoryArea area, std::size_t address,
                           std::span<const std::uint8_t> bytes);
    std::vector<std::uint8_t>& areaRef(MemoryArea area);

    std::vector<std::uint8_t> deviceInfo_;
    std::vector<std::uint8_t> lighting_;
    std::vector<std::uint8_t> keyMatrix_;
    std::vector<std::uint8_t> macroMemory_;
    std::vector<std::uint8_t> defaultMatrix_;
    std::vector<std::uint8_t> keyColours_;
    bool updateMode_ = false;
};

} // namespace qv71t::sim
