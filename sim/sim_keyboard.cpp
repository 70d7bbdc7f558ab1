#include "sim/sim_keyboard.h"

#include "common/byte_reader.h"
#include "device/keyboard_models.h"
#include "platform/vhid/vhid_wire.h"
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

constexpr std::size_t kChecksumOffset = 1;
constexpr std::size_t kCommandOffset = 3;
constexpr std::size_t kLengthOffset = 4;
constexpr std::size_t kDataOffset = 8;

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
    Report reply{};
    ByteWriter writer(reply);
    writer.writeU8(kCommandReportId);
    writer.seek(kCommandOffset);
    writer.writeBytes(std::span<const std::uint8_t>(frame).subspan(kCommandOffset, 4));
    writer.writeU8(status);
    writer.writeBytes(data.first(std::min(data.size(), kPayloadBytes)));
    writer.seek(kChecksumOffset);
    writer.writeU16(checksumOf(reply));
    return reply;
}

// The frame with its payload bytes inverted (and a checksum that fits them).
Report garbled(Report frame) {
    for (std::size_t i = kDataOffset; i < frame.size(); ++i)
        frame[i] = static_cast<std::uint8_t>(~frame[i]);
    ByteWriter writer(frame);
    writer.seek(kChecksumOffset);
    writer.writeU16(checksumOf(frame));
    return frame;
}

} // namespace

std::vector<std::uint8_t> SimOptions::defaultModes() {
    return {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 20};
}

namespace {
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

std::string formatTrafficEntry(const TrafficEntry& entry) {
    std::string line;
    switch (entry.direction) {
    case TrafficEntry::Direction::HostToDevice:
        line = "in ";
        break;
    case TrafficEntry::Direction::DeviceToHost:
        line = "out ";
        break;
    case TrafficEntry::Direction::Notification:
        line = "note ";
        break;
    }
    line += platform::vhid::toHex(entry.bytes);
    if (entry.delay.count() > 0) {
        line += " +" + std::to_string(entry.delay.count()) + "ms";
    }
    return line;
}

SimKeyboard::SimKeyboard(SimOptions options)
    : model_(options.model), vendorId_(options.vendorId.value_or(vendorIdOf(options.model))),
      productId_(options.productId.value_or(productIdOf(options.model))),
      version_(options.firmwareVersion), hasCommandInterface_(options.commandInterface),
      hasNotificationInterface_(options.notificationInterface) {
    deviceInfo_.assign(kDeviceInfoBytes, 0);
    ByteWriter info(deviceInfo_);
    info.writeU16(options.firmwareVersion);
    info.seek(kActiveProfileOffset);
    info.writeU8(options.activeProfile);
    info.writeU8(options.macroUnits);
    const std::size_t modeCount = std::min(options.modes.size(), kModeListBytes);
    info.writeBytes(std::span<const std::uint8_t>(options.modes).first(modeCount));

    for (int p = 0; p < static_cast<int>(kLightingRecordCount); ++p) {
        const auto record = defaultLightingRecord(p);
        lighting_.insert(lighting_.end(), record.begin(), record.end());
    }
    defaultMatrix_ = defaultKeyMatrix(model_);
    for (std::size_t layer = 0; layer < kMatrixLayers; ++layer) {
        keyMatrix_.insert(keyMatrix_.end(), defaultMatrix_.begin(), defaultMatrix_.end());
    }
    // Erased flash: the first word is not the macro image's magic, so the
    // memory reads as "no macros".
    macroMemory_.assign(std::size_t{options.macroUnits} * kMacroUnitBytes, 0xFF);
    keyColours_.assign(kKeyColourProfiles * kKeyColourBlockBytes, 0x00);
}

std::vector<std::uint8_t>& SimKeyboard::areaRef(MemoryArea area) {
    return const_cast<std::vector<std::uint8_t>&>(std::as_const(*this).areaRef(area));
}

const std::vector<std::uint8_t>& SimKeyboard::areaRef(MemoryArea area) const {
    switch (area) {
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
std::uint8_t SimKeyboard::readArea(MemoryArea area, std::size_t address, std::size_t length,
                                   std::span<std::uint8_t> out) const {
    const std::vector<std::uint8_t>& bytes = areaRef(area);
    if (length > kPayloadBytes) {
        return kStatusBadFrame;
    }
    if (address > bytes.size()) {
        return kStatusBadAddress;
    }
    const std::size_t available = std::min(length, bytes.size() - address);
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(address), available, out.begin());
    return kStatusOk;
}

// Writes must fit the area entirely; otherwise nothing is written.
std::uint8_t SimKeyboard::writeArea(MemoryArea area, std::size_t address,
                                    std::span<const std::uint8_t> data) {
    std::vector<std::uint8_t>& bytes = areaRef(area);
    if (data.size() > kPayloadBytes) {
        return kStatusBadFrame;
    }
    if (address > bytes.size() || data.size() > bytes.size() - address) {
        return kStatusBadAddress;
    }
    std::copy(data.begin(), data.end(), bytes.begin() + static_cast<std::ptrdiff_t>(address));
    return kStatusOk;
}

Report SimKeyboard::answer(const Report& frame, bool& replyWanted) {
    replyWanted = true;
    const FrameHeader header = readHeader(frame);
    if (header.checksum != checksumOf(frame)) {
        return makeReply(frame, kStatusBadFrame);
    }
    const std::span<const std::uint8_t> payload = std::span<const std::uint8_t>(frame).subspan(
        kDataOffset, std::min<std::size_t>(header.length, kPayloadBytes));
    if (header.length > kPayloadBytes) {
        return makeReply(frame, kStatusBadFrame);
    }
    std::array<std::uint8_t, kPayloadBytes> data{};
    auto read = [&](MemoryArea area) {
        const std::uint8_t status = readArea(area, header.address, header.length, data);
        return status == kStatusOk ? makeReply(frame, status, data) : makeReply(frame, status);
    };
    auto write = [&](MemoryArea area) {
        return makeReply(frame, writeArea(area, header.address, payload));
    };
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

SimReply SimKeyboard::handleOutputReport(std::span<const std::uint8_t> report) {
    SimReply result;
    std::vector<TrafficEntry> toPublish;
    {
        std::scoped_lock lock(mutex_);
        if (!plugged_) {
            return result;
        }
        const auto now = std::chrono::steady_clock::now();
        log({TrafficEntry::Direction::HostToDevice, {report.begin(), report.end()}, now, {}},
            toPublish);
        if (report.empty() || report[0] != kCommandReportId) {
            // Not a report of the command collection: nothing answers it.
        } else {
            Report frame{};
            std::copy_n(report.begin(), std::min(report.size(), kReportBytes), frame.begin());
            const bool wholeReport = report.size() == kReportBytes;
            if (wholeReport && frame[kCommandOffset] == kCmdEnterUpdateMode &&
                frame[kLengthOffset] == kCmdEnterUpdateMode) {
                // The update-mode request carries no checksum and gets no reply.
                updateMode_ = true;
            } else {
                bool silent = silent_;
                bool garble = false;
                std::optional<std::uint8_t> status;
                std::chrono::milliseconds delay = replyDelay_;
                for (ActiveFault& active : faults_) {
                    const SimFault& f = active.fault;
                    if (f.command >= 0 && f.command != frame[kCommandOffset]) {
                        continue;
                    }
                    ++active.seen;
                    const bool hit =
                        active.seen >= f.nth && (f.count <= 0 || active.seen < f.nth + f.count);
                    if (!hit) {
                        continue;
                    }
                    switch (f.action) {
                    case SimFault::Action::Silent:
                        silent = true;
                        break;
                    case SimFault::Action::Status:
                        status = f.status;
                        break;
                    case SimFault::Action::Delay:
                        delay += f.delay;
                        break;
                    case SimFault::Action::Garble:
                        garble = true;
                        break;
                    }
                }
                if (!silent) {
                    bool replyWanted = true;
                    Report reply{};
                    if (!wholeReport) {
                        reply = makeReply(frame, kStatusBadFrame);
                    } else if (status) {
                        reply = makeReply(frame, *status);
                    } else {
                        reply = answer(garble ? garbled(frame) : frame, replyWanted);
                    }
                    if (replyWanted) {
                        result.report = reply;
                        result.delay = delay;
                        log({TrafficEntry::Direction::DeviceToHost,
                             {reply.begin(), reply.end()},
                             now,
                             delay},
                            toPublish);
                    }
                }
            }
        }
    }
    publishTraffic(toPublish);
    return result;
}

void SimKeyboard::log(TrafficEntry entry, std::vector<TrafficEntry>& toPublish) {
    if (traffic_.size() >= kTrafficLimit) {
        traffic_.erase(traffic_.begin(),
                       traffic_.begin() + static_cast<std::ptrdiff_t>(kTrafficLimit / 10));
    }
    traffic_.push_back(entry);
    toPublish.push_back(std::move(entry));
}

void SimKeyboard::publishTraffic(const std::vector<TrafficEntry>& entries) {
    if (entries.empty()) {
        return;
    }
    std::scoped_lock lock(listenersMutex_);
    publishTrafficLocked(entries);
}

void SimKeyboard::publishTrafficLocked(const std::vector<TrafficEntry>& entries) {
    for (const TrafficEntry& entry : entries) {
        for (const auto& [id, listener] : listeners_.traffic) {
            listener(entry);
        }
    }
}

std::vector<std::uint8_t> SimKeyboard::memory(MemoryArea area) const {
    std::scoped_lock lock(mutex_);
    return areaRef(area);
}

std::size_t SimKeyboard::memorySize(MemoryArea area) const {
    std::scoped_lock lock(mutex_);
    return areaRef(area).size();
}

bool SimKeyboard::writeMemory(MemoryArea area, std::size_t offset,
                              std::span<const std::uint8_t> bytes) {
    std::scoped_lock lock(mutex_);
    std::vector<std::uint8_t>& target = areaRef(area);
    if (offset > target.size() || bytes.size() > target.size() - offset) {
        return false;
    }
    std::copy(bytes.begin(), bytes.end(), target.begin() + static_cast<std::ptrdiff_t>(offset));
    return true;
}

std::array<std::uint8_t, kDeviceInfoBytes> SimKeyboard::deviceInfo() const {
    std::scoped_lock lock(mutex_);
    std::array<std::uint8_t, kDeviceInfoBytes> block{};
    std::copy(deviceInfo_.begin(), deviceInfo_.end(), block.begin());
    return block;
}

std::array<std::uint8_t, kLightingRecordBytes> SimKeyboard::lightingRecord(int profile) const {
    std::array<std::uint8_t, kLightingRecordBytes> record{};
    if (profile < 0 || profile >= static_cast<int>(kLightingRecordCount)) {
        return record;
    }
    std::scoped_lock lock(mutex_);
    std::copy_n(lighting_.begin() + profile * static_cast<int>(kLightingRecordBytes),
                kLightingRecordBytes, record.begin());
    return record;
}

std::vector<std::uint8_t> SimKeyboard::keyMatrixLayer(int layer) const {
    if (layer < 0 || layer >= static_cast<int>(kMatrixLayers)) {
        return {};
    }
    const auto size = static_cast<std::ptrdiff_t>(matrixLayerBytes());
    std::scoped_lock lock(mutex_);
    const auto begin = keyMatrix_.begin() + layer * size;
    return {begin, begin + size};
}

std::vector<std::uint8_t> SimKeyboard::macroMemory() const {
    return memory(MemoryArea::MacroMemory);
}

std::vector<std::uint8_t> SimKeyboard::keyColours(int profile) const {
    if (profile < 0 || profile >= static_cast<int>(kKeyColourProfiles)) {
        return {};
    }
    const auto size = static_cast<std::ptrdiff_t>(kKeyColourBlockBytes);
    std::scoped_lock lock(mutex_);
    const auto begin = keyColours_.begin() + profile * size;
    return {begin, begin + size};
}

std::vector<std::uint8_t> SimKeyboard::defaultMatrix() const {
    return memory(MemoryArea::DefaultMatrix);
}

bool SimKeyboard::inUpdateMode() const {
    std::scoped_lock lock(mutex_);
    return updateMode_;
}

int SimKeyboard::activeProfile() const {
    std::scoped_lock lock(mutex_);
    return deviceInfo_[kActiveProfileOffset];
}

void SimKeyboard::setSilent(bool silent) {
    std::scoped_lock lock(mutex_);
    silent_ = silent;
}

void SimKeyboard::setReplyDelay(std::chrono::milliseconds delay) {
    std::scoped_lock lock(mutex_);
    replyDelay_ = std::max(delay, std::chrono::milliseconds{0});
}

void SimKeyboard::addFault(const SimFault& fault) {
    std::scoped_lock lock(mutex_);
    faults_.push_back({fault, 0});
}

void SimKeyboard::clearFaults() {
    std::scoped_lock lock(mutex_);
    faults_.clear();
    silent_ = false;
    replyDelay_ = std::chrono::milliseconds{0};
}

void SimKeyboard::unplug() {
    // listenersMutex_ is held across the change so that listeners see plug
    // changes in the order they happened.
    std::scoped_lock listenersLock(listenersMutex_);
    {
        std::scoped_lock lock(mutex_);
        if (!plugged_) {
            return;
        }
        plugged_ = false;
    }
    for (const auto& [id, listener] : listeners_.plug) {
        listener(false);
    }
}

void SimKeyboard::replug() {
    std::scoped_lock listenersLock(listenersMutex_);
    {
        std::scoped_lock lock(mutex_);
        if (plugged_) {
            return;
        }
        plugged_ = true;
        ++plugGeneration_;
        updateMode_ = false; // a replug restarts the firmware
    }
    for (const auto& [id, listener] : listeners_.plug) {
        listener(true);
    }
}

bool SimKeyboard::isPlugged() const {
    std::scoped_lock lock(mutex_);
    return plugged_;
}

std::uint64_t SimKeyboard::plugGeneration() const {
    std::scoped_lock lock(mutex_);
    return plugGeneration_;
}

void SimKeyboard::sendNotification(std::uint16_t code) {
    const std::array<std::uint8_t, kNotificationReportBytes> report{
        kNotificationReportId, static_cast<std::uint8_t>(code & 0xFF),
        static_cast<std::uint8_t>(code >> 8)};
    std::scoped_lock listenersLock(listenersMutex_);
    std::vector<TrafficEntry> toPublish;
    {
        std::scoped_lock lock(mutex_);
        if (!plugged_ || !hasNotificationInterface_) {
            return;
        }
        log({TrafficEntry::Direction::Notification,
             {report.begin(), report.end()},
             std::chrono::steady_clock::now(),
             {}},
            toPublish);
    }
    publishTrafficLocked(toPublish);
    for (const auto& [id, listener] : listeners_.notification) {
        listener(report);
    }
}

std::vector<TrafficEntry> SimKeyboard::traffic() const {
    std::scoped_lock lock(mutex_);
    return traffic_;
}

void SimKeyboard::clearTraffic() {
    std::scoped_lock lock(mutex_);
    traffic_.clear();
}

std::vector<Report> SimKeyboard::framesOfCommand(std::uint8_t command) const {
    std::vector<Report> frames;
    std::scoped_lock lock(mutex_);
    for (const TrafficEntry& entry : traffic_) {
        if (entry.direction == TrafficEntry::Direction::HostToDevice &&
            entry.bytes.size() == kReportBytes && entry.bytes[0] == kCommandReportId &&
            entry.bytes[kCommandOffset] == command) {
            Report frame{};
            std::copy(entry.bytes.begin(), entry.bytes.end(), frame.begin());
            frames.push_back(frame);
        }
    }
    return frames;
}

int SimKeyboard::addNotificationListener(NotificationListener listener) {
    std::scoped_lock lock(listenersMutex_);
    const int id = nextListenerId_++;
    listeners_.notification.emplace(id, std::move(listener));
    return id;
}

int SimKeyboard::addPlugListener(PlugListener listener) {
    std::scoped_lock lock(listenersMutex_);
    const int id = nextListenerId_++;
    listeners_.plug.emplace(id, std::move(listener));
    return id;
}

int SimKeyboard::addTrafficListener(TrafficListener listener) {
    std::scoped_lock lock(listenersMutex_);
    const int id = nextListenerId_++;
    listeners_.traffic.emplace(id, std::move(listener));
    return id;
}

void SimKeyboard::removeListener(int id) {
    std::scoped_lock lock(listenersMutex_);
    listeners_.notification.erase(id);
    listeners_.plug.erase(id);
    listeners_.traffic.erase(id);
}

} // namespace qv71t::sim
