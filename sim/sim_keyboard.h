// The simulated keyboard as tests and transports see it: the firmware
// (sim_firmware.h) inside a test harness that injects faults (sim_faults.h),
// plugs and unplugs, tells listeners and logs the traffic. It knows nothing of
// transports: InProcessBackend (tests, same process) and VhidServer (virtual
// HID sockets) carry its reports.
//
// Every public method is thread-safe. Listeners are called on the thread that
// caused the event, one at a time; they may call the keyboard's methods but
// must not add or remove listeners, and must not block for long. Once
// removeListener returns, the listener is not running and will not be called.
#pragma once

#include "sim/sim_faults.h"
#include "sim/sim_firmware.h"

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
#include <vector>

namespace qv71t::sim {

// What the keyboard does with one output report.
struct SimReply {
    std::optional<Report> report;       // nullopt: no reply at all
    std::size_t length = kReportBytes;  // how much of it arrives (less: a short reply)
    std::chrono::milliseconds delay{0}; // the reply becomes readable this much later

    // The bytes that arrive; empty when there is no reply.
    std::span<const std::uint8_t> bytes() const {
        return report ? std::span<const std::uint8_t>(*report).first(length)
                      : std::span<const std::uint8_t>{};
    }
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

    // One output report of the command interface in, its reply out: the
    // firmware's answer as the faults change it. Reports of another report id
    // get no reply. While unplugged nothing is answered and nothing logged.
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

    // The exclusive lock that programs take on the keyboard (as flock() on a
    // hidraw node), for in-process connections: off until offered, so that
    // tests which do not ask for it see an interface without such a lock.
    // One holder at a time; tryLockHosts is true when `holder` has it.
    void offerHostLock(bool offered);
    bool hostLockOffered() const;
    bool tryLockHosts(const void* holder);
    void unlockHosts(const void* holder); // only by its holder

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
    struct Listeners {
        std::map<int, NotificationListener> notification;
        std::map<int, PlugListener> plug;
        std::map<int, TrafficListener> traffic;
    };

    // The firmware's reply to a command frame as the faults change it; sets
    // `unplugAfter` when the keyboard goes before it replies. Under mutex_.
    SimReply replyToCommand(std::span<const std::uint8_t> report, bool& unplugAfter);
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
    SimFirmware firmware_;
    bool plugged_ = true;
    std::uint64_t plugGeneration_ = 0;
    bool silent_ = false;
    std::chrono::milliseconds replyDelay_{0};
    FaultList faults_;
    std::vector<TrafficEntry> traffic_;

    mutable std::mutex listenersMutex_;
    mutable std::mutex hostLockMutex_; // leaf lock
    bool hostLockOffered_ = false;     // under hostLockMutex_
    const void* hostLockHolder_ = nullptr;
    Listeners listeners_;
    int nextListenerId_ = 1;
};

} // namespace qv71t::sim
