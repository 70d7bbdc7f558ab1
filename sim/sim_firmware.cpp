/*
 * Plays the keyboard's firmware: it takes one raw report, checks it, and reads or writes one of
 * the memory areas that the constructor fills. handle() sorts out what kind of report it is and
 * passes full-size command frames to answer(), which verifies the checksum and maps the command
 * byte to an area and a direction. Replies are all built by makeReply(). garbled() and
 * statusReply() only build frames and leave the memory alone, so a caller can use them to apply
 * faults around handle().
 */
#include "sim/sim_firmware.h"

#include "common/byte_reader.h"
#include "device/keyboard_models.h"
#include "sim/default_matrix.h"

#include <algorithm>
#include <numeric>
#include <utility>

namespace qv71t::sim {
namespace {

constexpr std::uint8_t kCmdBeginTransfer = 0x01;
constexpr std::uint8_t kCmdEndTransfer = 0x02;
constexpr std::uint8_t kCmdReadDeviceInfo = 0x03;
constexpr std::uint8_t kCmdWriteDeviceInfo = 0x04;
constexpr std::uint8_t kCmdReadParameters = 0x05;
constexpr std::uint8_t kCmdWriteParameters = 0x06;
constexpr std::uint8_t kCmdReadKeyMatrix = 0x07;
constexpr std::uint8_t kCmdWriteKeyMatrix = 0x08;
constexpr std::uint8_t kCmdReadMacroMemory = 0x09;
constexpr std::uint8_t kCmdWriteMacroMemory = 0x0A;
constexpr std::uint8_t kCmdReadDefaultMatrix = 0x0F;
constexpr std::uint8_t kCmdWriteKeyColours = 0x11;
constexpr std::uint8_t kCmdEnterUpdateMode = 0xEE;

// Frame layout: report ID in byte 0, checksum in 1 and 2, command in 3, length in 4, address in 5
// and 6, status in 7 of a reply, data from 8 on.
constexpr std::size_t kChecksumOffset = 1;
constexpr std::size_t kCommandOffset = 3;
constexpr std::size_t kLengthOffset = 4;
constexpr std::size_t kDataOffset = 8;

// Adds up every byte from the command to the end of the frame, padding included, and keeps the low
// 16 bits. The checksum field itself is outside the sum. A frame with command 0x03, length 0x20
// and zeros elsewhere gives 0x0023.
std::uint16_t checksumOf(const Report& frame) {
    return static_cast<std::uint16_t>(std::accumulate(frame.begin() + 3, frame.end(), 0u) &
                                      0xFFFFu);
}

struct FrameHeader {
    std::uint16_t checksum = 0;
    std::uint8_t command = 0;
    std::uint8_t length = 0;
    std::uint16_t address = 0;
};

// The order of the reads is the frame layout, so they cannot be swapped. The report ID is read
// only to step past it.
FrameHeader readHeader(const Report& frame) {
    FrameHeader header;
    ByteReader reader(frame);
    std::uint8_t reportId = 0;
    reader.readU8(reportId);
    reader.readU16(header.checksum);
    reader.readU8(header.command);
    reader.readU8(header.length);
    reader.readU16(header.address);
    return header;
}

// The reply echoes command, length and address, and carries its own checksum.
Report makeReply(const Report& frame, std::uint8_t status,
                 std::span<const std::uint8_t> data = {}) {
    // Starts zeroed, so data bytes that are not written go out as 0.
    Report reply{};
    ByteWriter writer(reply);
    writer.writeU8(kCommandReportId);
    writer.seek(kCommandOffset);
    // Four bytes cover command, length and the two address bytes, which leaves the writer at byte
    // 7 for the status and then at byte 8 for the data.
    writer.writeBytes(std::span<const std::uint8_t>(frame).subspan(kCommandOffset, 4));
    writer.writeU8(status);
    writer.writeBytes(data.first(std::min(data.size(), kPayloadBytes)));
    // The checksum comes last because it covers the status and data written above.
    writer.seek(kChecksumOffset);
    writer.writeU16(checksumOf(reply));
    return reply;
}

} // namespace

std::vector<std::uint8_t> SimOptions::defaultModes() {
    return {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 20};
}

namespace {
// Relies on the order of the model table: the 126-key model must stay at index 0 and the other one
// at index 1.
const device::KeyboardModel& modelOf(SimModel model) {
    return device::kKeyboardModels[model == SimModel::Keys126 ? 0 : 1];
}
} // namespace

std::uint16_t vendorIdOf(SimModel model) {
    return modelOf(model).vendorId;
}
std::uint16_t productIdOf(SimModel model) {
    return modelOf(model).productId;
}
int keyCountOf(SimModel model) {
    return static_cast<int>(modelOf(model).keyCount);
}
int matrixLayerBytesOf(SimModel model) {
    return static_cast<int>(modelOf(model).matrixLayerBytes);
}

std::vector<std::uint8_t> defaultKeyMatrix(SimModel model) {
    return buildDefaultKeyMatrix(keyCountOf(model), matrixLayerBytesOf(model));
}

// Bytes not listed here are 0. Profiles 1 and 2 change only the bytes in which they differ, and
// any other number gets the base record.
std::array<std::uint8_t, kLightingRecordBytes> defaultLightingRecord(int profile) {
    // Mode, brightness, speed, direction, multicolour, red, green, blue, byte 8.
    std::array<std::uint8_t, kLightingRecordBytes> record{0x01, 0x18, 0x02, 0x00, 0xFF,
                                                          0x00, 0xFF, 0x00, 0x08};
    if (profile == 1) { // breathing-style mode in plain blue
        record[0] = 0x05;
        record[1] = 0x10;
        record[4] = 0x00;
        record[5] = 0x00;
        record[6] = 0x40;
        record[7] = 0xFF;
    } else if (profile == 2) { // static red
        record[0] = 0x06;
        record[4] = 0x00;
        record[5] = 0xFF;
        record[6] = 0x00;
        record[15] = 0x02; // third report rate
    }
    return record;
}

// Compares with memoryAreaName(), so both directions share one set of names. The match is exact,
// including case. A new area must be added to the list in this loop to be found.
std::optional<MemoryArea> memoryAreaFromName(std::string_view name) {
    for (MemoryArea area :
         {MemoryArea::DeviceInfo, MemoryArea::Lighting, MemoryArea::KeyMatrix,
          MemoryArea::MacroMemory, MemoryArea::DefaultMatrix, MemoryArea::KeyColours}) {
        if (name == memoryAreaName(area)) {
            return area;
        }
    }
    return std::nullopt;
}

const char* memoryAreaName(MemoryArea area) {
    switch (area) {
    case MemoryArea::DeviceInfo:
        return "deviceinfo";
    case MemoryArea::Lighting:
        return "lighting";
    case MemoryArea::KeyMatrix:
        return "keymatrix";
    case MemoryArea::MacroMemory:
        return "macro";
    case MemoryArea::DefaultMatrix:
        return "defaultmatrix";
    case MemoryArea::KeyColours:
        return "keycolours";
    }
    return "";
}

SimFirmware::SimFirmware(const SimOptions& options) {
    // Zero-filled first, so fields that are not written below read as 0.
    deviceInfo_.assign(kDeviceInfoBytes, 0);
    ByteWriter info(deviceInfo_);
    info.writeU16(options.firmwareVersion);
    info.seek(kActiveProfileOffset);
    info.writeU8(options.activeProfile);
    // The macro unit count and the mode list directly follow the active profile byte, without
    // another seek.
    info.writeU8(options.macroUnits);
    // A mode list that is too long is cut to its field; a shorter one leaves zeros behind it.
    const std::size_t modeCount = std::min(options.modes.size(), kModeListBytes);
    info.writeBytes(std::span<const std::uint8_t>(options.modes).first(modeCount));

    for (int p = 0; p < static_cast<int>(kLightingRecordCount); ++p) {
        const auto record = defaultLightingRecord(p);
        lighting_.insert(lighting_.end(), record.begin(), record.end());
    }
    defaultMatrix_ = defaultKeyMatrix(options.model);
    for (std::size_t layer = 0; layer < kMatrixLayers; ++layer) {
        // Each layer starts as a copy of the factory matrix. `defaultMatrix_` stays separate, and
        // answer() offers no command that writes it.
        keyMatrix_.insert(keyMatrix_.end(), defaultMatrix_.begin(), defaultMatrix_.end());
    }
    // Erased flash: the first word is not the macro image's magic, so the
    // memory reads as "no macros".
    macroMemory_.assign(std::size_t{options.macroUnits} * kMacroUnitBytes, 0xFF);
    keyColours_.assign(kKeyColourProfiles * kKeyColourBlockBytes, 0x00);
}

// Lets one switch serve both versions. The cast is valid because this method is not const, so the
// members it reaches are not const either.
std::vector<std::uint8_t>& SimFirmware::areaRef(MemoryArea which) {
    return const_cast<std::vector<std::uint8_t>&>(std::as_const(*this).area(which));
}

const std::vector<std::uint8_t>& SimFirmware::area(MemoryArea which) const {
    switch (which) {
    case MemoryArea::DeviceInfo:
        return deviceInfo_;
    case MemoryArea::Lighting:
        return lighting_;
    case MemoryArea::KeyMatrix:
        return keyMatrix_;
    case MemoryArea::MacroMemory:
        return macroMemory_;
    case MemoryArea::DefaultMatrix:
        return defaultMatrix_;
    case MemoryArea::KeyColours:
        return keyColours_;
    }
    return deviceInfo_;
}

// Reads may run past the end of the area (the lighting read asks for 56 bytes
// at address 96 of a 128-byte area); those bytes read as 0. An address past
// the end is refused.
std::uint8_t SimFirmware::readArea(MemoryArea which, std::size_t address, std::size_t length,
                                   std::span<std::uint8_t> out) const {
    const std::vector<std::uint8_t>& bytes = area(which);
    if (length > kPayloadBytes) {
        return kStatusBadFrame;
    }
    // An address equal to the size is accepted and yields no stored bytes.
    if (address > bytes.size()) {
        return kStatusBadAddress;
    }
    // For 56 bytes at address 96 of 128, 32 are copied and the last 24 of `out` are left
    // untouched. They read as 0 only because the caller passes a zeroed buffer.
    const std::size_t available = std::min(length, bytes.size() - address);
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(address), available, out.begin());
    return kStatusOk;
}

// Writes must fit the area entirely; otherwise nothing is written.
std::uint8_t SimFirmware::writeArea(MemoryArea which, std::size_t address,
                                    std::span<const std::uint8_t> data) {
    // Too much data is a bad frame; data that does not fit at the address is a bad address.
    if (data.size() > kPayloadBytes) {
        return kStatusBadFrame;
    }
    return writeMemory(which, address, data) ? kStatusOk : kStatusBadAddress;
}

// The checksum is verified before anything else, so a damaged frame cannot change memory.
Report SimFirmware::answer(const Report& frame) {
    const FrameHeader header = readHeader(frame);
    if (header.checksum != checksumOf(frame)) {
        return makeReply(frame, kStatusBadFrame);
    }
    // The cap keeps the span within the frame even when the length byte is too large; such a frame
    // is refused just below.
    const std::span<const std::uint8_t> payload = std::span<const std::uint8_t>(frame).subspan(
        kDataOffset, std::min<std::size_t>(header.length, kPayloadBytes));
    if (header.length > kPayloadBytes) {
        return makeReply(frame, kStatusBadFrame);
    }
    std::array<std::uint8_t, kPayloadBytes> data{};
    auto read = [&](MemoryArea which) {
        const std::uint8_t status = readArea(which, header.address, header.length, data);
        // A successful reply carries the whole buffer, zeros after the requested length included.
        // A refused read carries no data.
        return status == kStatusOk ? makeReply(frame, status, data) : makeReply(frame, status);
    };
    auto write = [&](MemoryArea which) {
        return makeReply(frame, writeArea(which, header.address, payload));
    };
    // Begin and end of a transfer are only acknowledged. No state is kept, so reads and writes
    // work without them.
    switch (header.command) {
    case kCmdBeginTransfer:
    case kCmdEndTransfer:
        return makeReply(frame, kStatusOk);
    case kCmdReadDeviceInfo:
        return read(MemoryArea::DeviceInfo);
    case kCmdWriteDeviceInfo:
        return write(MemoryArea::DeviceInfo);
    case kCmdReadParameters:
        return read(MemoryArea::Lighting);
    case kCmdWriteParameters:
        return write(MemoryArea::Lighting);
    case kCmdReadKeyMatrix:
        return read(MemoryArea::KeyMatrix);
    case kCmdWriteKeyMatrix:
        return write(MemoryArea::KeyMatrix);
    case kCmdReadMacroMemory:
        return read(MemoryArea::MacroMemory);
    case kCmdWriteMacroMemory:
        return write(MemoryArea::MacroMemory);
    case kCmdReadDefaultMatrix:
        return read(MemoryArea::DefaultMatrix);
    case kCmdWriteKeyColours:
        return write(MemoryArea::KeyColours);
    default:
        return makeReply(frame, kStatusBadFrame);
    }
}

// The size is tested before the later bytes are touched. Update mode needs its code in both the
// command and the length byte; with any other length the frame counts as a command, and answer()
// refuses it as unknown.
SimFirmware::FrameKind SimFirmware::classify(std::span<const std::uint8_t> report) {
    if (report.empty() || report[0] != kCommandReportId) {
        return FrameKind::Ignored;
    }
    if (report.size() == kReportBytes && report[kCommandOffset] == kCmdEnterUpdateMode &&
        report[kLengthOffset] == kCmdEnterUpdateMode) {
        return FrameKind::UpdateMode;
    }
    return FrameKind::Command;
}

// 0 stands for a report too short to hold a command; answer() knows no command with that number.
std::uint8_t SimFirmware::commandOf(std::span<const std::uint8_t> report) {
    return report.size() > kCommandOffset ? report[kCommandOffset] : 0;
}

namespace {
Report wholeFrame(std::span<const std::uint8_t> report) {
    Report frame{};
    std::copy_n(report.begin(), std::min(report.size(), kReportBytes), frame.begin());
    return frame;
}
} // namespace

// Inverts all bytes from the data offset to the end of the frame, so 0x0F becomes 0xF0, and leaves
// the header as it is. Without the new checksum, answer() would refuse the frame instead of
// storing the altered bytes.
Report SimFirmware::garbled(std::span<const std::uint8_t> report) {
    Report frame = wholeFrame(report);
    for (std::size_t i = kDataOffset; i < frame.size(); ++i) {
        frame[i] = static_cast<std::uint8_t>(~frame[i]);
    }
    ByteWriter writer(frame);
    writer.seek(kChecksumOffset);
    writer.writeU16(checksumOf(frame));
    return frame;
}

Report SimFirmware::statusReply(std::span<const std::uint8_t> report, std::uint8_t status) {
    return makeReply(wholeFrame(report), status);
}

// No value means the keyboard stays silent, which happens for foreign or empty reports and for the
// switch to update mode.
std::optional<Report> SimFirmware::handle(std::span<const std::uint8_t> report) {
    switch (classify(report)) {
    case FrameKind::Ignored:
        return std::nullopt;
    case FrameKind::UpdateMode:
        updateMode_ = true;
        return std::nullopt;
    case FrameKind::Command:
        break;
    }
    if (report.size() != kReportBytes) {
        // A report of the wrong size still gets an answer, built from its bytes padded with zeros
        // or cut, but it is not carried out.
        return statusReply(report, kStatusBadFrame);
    }
    return answer(wholeFrame(report));
}

// All or nothing, and the area never changes size. It has no payload limit of its own, so a direct
// caller can write more than one frame holds.
bool SimFirmware::writeMemory(MemoryArea which, std::size_t offset,
                              std::span<const std::uint8_t> bytes) {
    std::vector<std::uint8_t>& target = areaRef(which);
    // Testing the offset first keeps the subtraction from wrapping around. For 16 bytes at offset
    // 120 of 128 only 8 remain, so the write is refused.
    if (offset > target.size() || bytes.size() > target.size() - offset) {
        return false;
    }
    std::copy(bytes.begin(), bytes.end(), target.begin() + static_cast<std::ptrdiff_t>(offset));
    return true;
}

// Read from the device information each time, so a write that covers this byte switches the
// profile at once.
int SimFirmware::activeProfile() const {
    return deviceInfo_[kActiveProfileOffset];
}

} // namespace qv71t::sim
