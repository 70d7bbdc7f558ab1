// The keyboard's firmware side, simulated in memory.
//
// SimKeyboard answers 64-byte command frames the way the keyboard does, keeps
// the keyboard's memory areas, sends consumer-control notifications on demand
// and can be told to misbehave (silence, failure status, late replies,
// unplugging). It knows nothing of transports: InProcessBackend (tests, same
// process) and VhidServer (virtual HID sockets) carry its reports.
//
// Every public method is thread-safe. Listeners are called on the thread that
// caused the event, one at a time; they may call the keyboard's methods but
// must not add or remove listeners, and must not block for long. Once
// removeListener returns, the listener is not running and will not be called.
#pragma once

#include "device/device_info.h"

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <string>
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

// What the keyboard does with one output report.
struct SimReply {
    std::optional<Report> report;       // nullopt: no reply at all
    std::chrono::milliseconds delay{0}; // the reply becomes readable this much later
};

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

// One injected fault. Frames of `command` (any command when -1) are counted
// from the moment the fault is added; frames number nth .. nth + count - 1
// are hit (count 0: every frame from nth on). Each fault counts on its own.
struct SimFault {
    enum class Action {
        Status, // reply with `status` in byte 7 and no data; the frame has no other effect
        Silent, // no reply; the frame has no other effect
        Delay,  // normal reply, `delay` later
        Garble, // a write is acknowledged, but its bytes are stored inverted
    };
    Action action = Action::Status;
    int command = -1;
    int nth = 1;
    int count = 1;
    std::uint8_t status = kStatusBadFrame;
    std::chrono::milliseconds delay{0};
};

struct TrafficEntry {
    enum class Direction {
        HostToDevice, // an output report the keyboard received
        DeviceToHost, // its reply
        Notification, // a report it sent on its own
    };
    Direction direction = Direction::HostToDevice;
    std::vector<std::uint8_t> bytes;
    std::chrono::steady_clock::time_point time;
    std::chrono::milliseconds delay{0}; // replies: how late they were sent
};
// "in 04...", "out 04... +350ms", "note 030104": one line, no '\n'.
std::string formatTrafficEntry(const TrafficEntry& entry);

class SimKeyboard {
public:
    explicit SimKeyboard(SimOptions options = {});
    SimKeyboard(const SimKeyboard&) = delete;
    SimKeyboard& operator=(const SimKeyboard&) = delete;

    SimModel model() const { return model_; }
    std::uint16_t vendorId() const { return vendorId_; }
    std::uint16_t productId() const { return productId_; }
    std::uint16_t version() const { return version_; }
    bool hasCommandInterface() const { return hasCommandInterface_; }
    bool hasNotificationInterface() const { return hasNotificationInterface_; }
    int keyCount() const { return keyCountOf(model_); }
    int matrixLayerBytes() const { return matrixLayerBytesOf(model_); }

    // The firmware: one output report of the command interface in, its reply
    // out. Reports of another report id get no reply. While unplugged nothing
    // is answered and nothing logged.
    SimReply handleOutputReport(std::span<const std::uint8_t> report);

    // Memory. Reads return copies; writes outside the area fail and change nothing.
    std::vector<std::uint8_t> memory(MemoryArea area) const;
    bool writeMemory(MemoryArea area, std::size_t offset, std::span<const std::uint8_t> bytes);
    std::size_t memorySize(MemoryArea area) const;
    std::array<std::uint8_t, kDeviceInfoBytes> deviceInfo() const;
    std::array<std::uint8_t, kLightingRecordBytes> lightingRecord(int profile) const; // 0-3
    std::vector<std::uint8_t> keyMatrixLayer(int layer) const;                        // 0-2
    std::vector<std::uint8_t> macroMemory() const;
    std::vector<std::uint8_t> keyColours(int profile) const; // 512 bytes, 0-3
    std::vector<std::uint8_t> defaultMatrix() const;
    bool inUpdateMode() const;
    int activeProfile() const;

    // Faults.
    void setSilent(bool silent);                     // no reply to anything
    void setReplyDelay(std::chrono::milliseconds d); // every reply this late
    void addFault(const SimFault& fault);
    void clearFaults(); // also ends silence and the reply delay

    // Plugging. unplug() drops every open connection (they fail as Gone) and
    // removes the interfaces; replug() brings them back. plugGeneration()
    // changes at every replug so that transports can tell old connections apart.
    void unplug();
    void replug();
    bool isPlugged() const;
    std::uint64_t plugGeneration() const;

    // Sends the consumer-control report 03 <code low> <code high> to every open
    // notification connection. Nothing happens while unplugged.
    void sendNotification(std::uint16_t code);

    // The traffic log keeps the latest kTrafficLimit entries.
    static constexpr std::size_t kTrafficLimit = 100000;
    std::vector<TrafficEntry> traffic() const;
    void clearTraffic();
    // Host-to-device frames of one command, in order (handy in tests).
    std::vector<Report> framesOfCommand(std::uint8_t command) const;

    using NotificationListener = std::function<void(std::span<const std::uint8_t> report)>;
    using PlugListener = std::function<void(bool plugged)>;
    using TrafficListener = std::function<void(const TrafficEntry& entry)>;
    // Each returns an id for removeListener.
    int addNotificationListener(NotificationListener listener);
    int addPlugListener(PlugListener listener);
    int addTrafficListener(TrafficListener listener);
    void removeListener(int id);

private:
    struct ActiveFault {
        SimFault fault;
        int seen = 0;
    };
    struct Listeners {
        std::map<int, NotificationListener> notification;
        std::map<int, PlugListener> plug;
        std::map<int, TrafficListener> traffic;
    };

    Report answer(const Report& frame, bool& replyWanted); // under mutex_
    std::uint8_t readArea(MemoryArea area, std::size_t address, std::size_t length,
                          std::span<std::uint8_t> out) const; // under mutex_
    std::uint8_t writeArea(MemoryArea area, std::size_t address,
                           std::span<const std::uint8_t> bytes); // under mutex_
    std::vector<std::uint8_t>& areaRef(MemoryArea area);         // under mutex_
    const std::vector<std::uint8_t>& areaRef(MemoryArea area) const;
    void log(TrafficEntry entry, std::vector<TrafficEntry>& toPublish); // under mutex_
    void publishTraffic(const std::vector<TrafficEntry>& entries);
    void publishTrafficLocked(const std::vector<TrafficEntry>& entries); // under listenersMutex_

    const SimModel model_;
    const std::uint16_t vendorId_;
    const std::uint16_t productId_;
    const std::uint16_t version_;
    const bool hasCommandInterface_;
    const bool hasNotificationInterface_;

    // Lock order: listenersMutex_ before mutex_. Listeners run under
    // listenersMutex_ only (so removeListener waits for a running call), and
    // may call back into the keyboard, but must not add or remove listeners.
    mutable std::mutex mutex_;
    std::vector<std::uint8_t> deviceInfo_;
    std::vector<std::uint8_t> lighting_;
    std::vector<std::uint8_t> keyMatrix_;
    std::vector<std::uint8_t> macroMemory_;
    std::vector<std::uint8_t> defaultMatrix_;
    std::vector<std::uint8_t> keyColours_;
    bool updateMode_ = false;
    bool plugged_ = true;
    std::uint64_t plugGeneration_ = 0;
    bool silent_ = false;
    std::chrono::milliseconds replyDelay_{0};
    std::vector<ActiveFault> faults_;
    std::vector<TrafficEntry> traffic_;

    mutable std::mutex listenersMutex_;
    Listeners listeners_;
    int nextListenerId_ = 1;
};

} // namespace qv71t::sim
