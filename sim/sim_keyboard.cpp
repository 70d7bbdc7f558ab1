/*
 * Runs each output report through the fault list and the firmware, builds the reply, and keeps a
 * traffic log and the listeners informed. handleOutputReport works under mutex_, gathers new log
 * entries in a local vector, and hands them to the traffic listeners once that lock is released.
 * Plug changes and notifications take listenersMutex_ first and hold it until their listeners have
 * run, with mutex_ nested inside for the state change alone. The memory readers copy out under
 * mutex_ and work whether or not the keyboard is plugged in. The host lock has its own mutex and
 * touches no other state.
 */
#include "sim/sim_keyboard.h"

#include "platform/vhid/vhid_wire.h"

#include <algorithm>
#include <utility>

namespace qv71t::sim {

// A reply of bytes 04 01 sent 350 ms late becomes "out 0401 +350ms". At zero delay the suffix is
// left out, so the line ends with the hex.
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

// Each USB id comes from the model unless the options carry one. The two are overridden
// separately, so the vendor id of one model can be paired with the product id of the other.
SimKeyboard::SimKeyboard(SimOptions options)
    : model_(options.model), vendorId_(options.vendorId.value_or(vendorIdOf(options.model))),
      productId_(options.productId.value_or(productIdOf(options.model))),
      version_(options.firmwareVersion), hasCommandInterface_(options.commandInterface),
      hasNotificationInterface_(options.notificationInterface), firmware_(options) {}

// Effects rank in the order tested here: silence, then a forced status, then garbling. Under the
// first two the firmware is not given the frame, so its state stays as it was.
SimReply SimKeyboard::replyToCommand(std::span<const std::uint8_t> report, bool& unplugAfter) {
    // Asked before the silence check, so command frames swallowed by setSilent still reach the
    // fault list.
    const FaultEffect effect = faults_.onFrame(SimFirmware::commandOf(report));
    unplugAfter = effect.unplug;
    SimReply result;
    if (silent_ || effect.silent) {
        return result; // unanswered, and not carried out
    }
    // A frame cut short is refused as such whatever the faults say.
    const bool refused = effect.status && report.size() == kReportBytes;
    if (refused) {
        result.report = SimFirmware::statusReply(report, *effect.status);
    } else if (effect.garble && report.size() == kReportBytes) {
        result.report = firmware_.handle(SimFirmware::garbled(report));
    } else {
        result.report = firmware_.handle(report);
    }
    if (effect.unplug) {
        result.report.reset(); // carried out, but the keyboard is gone before it answers
    }
    // Capped at the full report, because SimReply::bytes() passes this length to first(), which
    // must not exceed the report. A fault asking for 10 bytes gives 10; no fault gives
    // kReportBytes.
    result.length = std::min(effect.replyBytes.value_or(kReportBytes), kReportBytes);
    // A general delay of 100 ms and a fault's 250 ms add up to 350 ms. The sum is only recorded in
    // the reply; nothing here waits.
    result.delay = replyDelay_ + effect.delay;
    return result;
}

// mutex_ stays held from the plugged check to the reply's log entry, so concurrent frames are
// handled one by one and a logged reply directly follows its frame.
SimReply SimKeyboard::handleOutputReport(std::span<const std::uint8_t> report) {
    SimReply result;
    bool unplugAfter = false;
    std::vector<TrafficEntry> toPublish;
    {
        std::scoped_lock lock(mutex_);
        if (!plugged_) {
            return result;
        }
        // Both entries get this one time; a late reply shows its lateness in its delay field
        // instead.
        const auto now = std::chrono::steady_clock::now();
        log({TrafficEntry::Direction::HostToDevice, {report.begin(), report.end()}, now, {}},
            toPublish);
        if (SimFirmware::classify(report) == SimFirmware::FrameKind::Command) {
            result = replyToCommand(report, unplugAfter);
        } else {
            firmware_.handle(report); // no reply, and no fault counts it
        }
        // Logs the bytes that arrive, not the whole report: a reply shortened to 10 bytes is
        // logged as 10. One shortened to 0 still gets an entry, with no bytes.
        if (result.report) {
            const std::span<const std::uint8_t> bytes = result.bytes();
            log({TrafficEntry::Direction::DeviceToHost,
                 {bytes.begin(), bytes.end()},
                 now,
                 result.delay},
                toPublish);
        }
    }
    // Must come after the block above: listenersMutex_ ranks before mutex_, and a traffic listener
    // that calls memory() would deadlock if mutex_ were still held.
    publishTraffic(toPublish);
    // unplug() takes both mutexes itself, so it has to wait until here. Traffic listeners have
    // then already had the frame that caused the unplugging.
    if (unplugAfter) {
        unplug();
    }
    return result;
}

void SimKeyboard::log(TrafficEntry entry, std::vector<TrafficEntry>& toPublish) {
    // Trims a tenth at a time, since erasing at the front of a vector moves all that remains. At
    // 100000 entries the oldest 10000 go, and the new one makes 90001.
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
    // The mutex is not recursive, so code that already holds it calls publishTrafficLocked
    // directly.
    std::scoped_lock lock(listenersMutex_);
    publishTrafficLocked(entries);
}

void SimKeyboard::publishTrafficLocked(const std::vector<TrafficEntry>& entries) {
    // Entries form the outer loop, so every traffic listener has had a frame before any of them
    // gets its reply.
    for (const TrafficEntry& entry : entries) {
        for (const auto& [id, listener] : listeners_.traffic) {
            listener(entry);
        }
    }
}

std::vector<std::uint8_t> SimKeyboard::memory(MemoryArea area) const {
    std::scoped_lock lock(mutex_);
    return firmware_.area(area);
}

std::size_t SimKeyboard::memorySize(MemoryArea area) const {
    std::scoped_lock lock(mutex_);
    return firmware_.area(area).size();
}

// Goes straight to the firmware, past the faults and the traffic log, so memory can be prepared
// without using up a fault's frame count.
bool SimKeyboard::writeMemory(MemoryArea area, std::size_t offset,
                              std::span<const std::uint8_t> bytes) {
    std::scoped_lock lock(mutex_);
    return firmware_.writeMemory(area, offset, bytes);
}

std::array<std::uint8_t, kDeviceInfoBytes> SimKeyboard::deviceInfo() const {
    std::scoped_lock lock(mutex_);
    std::array<std::uint8_t, kDeviceInfoBytes> block{};
    const std::vector<std::uint8_t>& info = firmware_.area(MemoryArea::DeviceInfo);
    std::copy(info.begin(), info.end(), block.begin());
    return block;
}

std::array<std::uint8_t, kLightingRecordBytes> SimKeyboard::lightingRecord(int profile) const {
    std::array<std::uint8_t, kLightingRecordBytes> record{};
    // An out-of-range profile gives a record of zeros, as a fixed-size array cannot be empty the
    // way keyMatrixLayer's result can.
    if (profile < 0 || profile >= static_cast<int>(kLightingRecordCount)) {
        return record;
    }
    std::scoped_lock lock(mutex_);
    std::copy_n(firmware_.area(MemoryArea::Lighting).begin() +
                    profile * static_cast<int>(kLightingRecordBytes),
                kLightingRecordBytes, record.begin());
    return record;
}

std::vector<std::uint8_t> SimKeyboard::keyMatrixLayer(int layer) const {
    if (layer < 0 || layer >= static_cast<int>(kMatrixLayers)) {
        return {};
    }
    // Layers lie back to back and their size depends on the model, so layer 2 starts at twice that
    // size.
    const auto size = static_cast<std::ptrdiff_t>(matrixLayerBytes());
    std::scoped_lock lock(mutex_);
    const auto begin = firmware_.area(MemoryArea::KeyMatrix).begin() + layer * size;
    // The iterators point into the firmware's own storage; the lock lasts until the returned
    // vector has copied the range.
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
    // With blocks of 512 bytes, profile 3 covers offsets 1536 to 2047.
    const auto begin = firmware_.area(MemoryArea::KeyColours).begin() + profile * size;
    return {begin, begin + size};
}

std::vector<std::uint8_t> SimKeyboard::defaultMatrix() const {
    return memory(MemoryArea::DefaultMatrix);
}

bool SimKeyboard::inUpdateMode() const {
    std::scoped_lock lock(mutex_);
    return firmware_.inUpdateMode();
}

int SimKeyboard::activeProfile() const {
    std::scoped_lock lock(mutex_);
    return firmware_.activeProfile();
}

void SimKeyboard::setSilent(bool silent) {
    std::scoped_lock lock(mutex_);
    silent_ = silent;
}

void SimKeyboard::setReplyDelay(std::chrono::milliseconds delay) {
    std::scoped_lock lock(mutex_);
    // A negative delay counts as none.
    replyDelay_ = std::max(delay, std::chrono::milliseconds{0});
}

void SimKeyboard::addFault(const SimFault& fault) {
    std::scoped_lock lock(mutex_);
    faults_.add(fault);
}

// Leaves the plug state alone: a keyboard unplugged by a fault stays unplugged until replug().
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
        // A repeated call ends here, so listeners hear of each real change once.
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
        // Set together under mutex_, so no reader finds the keyboard plugged in with the old
        // generation or before the firmware has restarted. Faults, silence and the traffic log
        // carry over.
        plugged_ = true;
        ++plugGeneration_;
        firmware_.restart();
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

void SimKeyboard::offerHostLock(bool offered) {
    std::scoped_lock lock(hostLockMutex_);
    hostLockOffered_ = offered;
}

bool SimKeyboard::hostLockOffered() const {
    std::scoped_lock lock(hostLockMutex_);
    return hostLockOffered_;
}

// Not counted: the holder may ask again and gets true, and a single unlockHosts frees the lock. A
// null holder stands for a free lock, so callers need a non-null pointer of their own.
bool SimKeyboard::tryLockHosts(const void* holder) {
    std::scoped_lock lock(hostLockMutex_);
    if (hostLockHolder_ == nullptr) {
        hostLockHolder_ = holder;
    }
    return hostLockHolder_ == holder;
}

void SimKeyboard::unlockHosts(const void* holder) {
    std::scoped_lock lock(hostLockMutex_);
    if (hostLockHolder_ == holder) {
        hostLockHolder_ = nullptr;
    }
}

void SimKeyboard::sendNotification(std::uint16_t code) {
    // Low byte first: code 0x0401 goes out as 03 01 04.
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
    // listenersMutex_ has been held since before the plugged check, so no plug change can be
    // announced between that check and these calls.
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
        // The size test comes first: it guards the read of bytes[0] and ensures the copy below
        // fills a Report exactly. Frames cut short are therefore left out, as are those already
        // trimmed from the log.
        if (entry.direction == TrafficEntry::Direction::HostToDevice &&
            entry.bytes.size() == kReportBytes && entry.bytes[0] == kCommandReportId &&
            SimFirmware::commandOf(entry.bytes) == command) {
            Report frame{};
            std::copy(entry.bytes.begin(), entry.bytes.end(), frame.begin());
            frames.push_back(frame);
        }
    }
    return frames;
}

int SimKeyboard::addNotificationListener(NotificationListener listener) {
    std::scoped_lock lock(listenersMutex_);
    // The three kinds of listener draw on one counter, so an id is unique across the maps and
    // removeListener can erase it from all of them. An unknown id does nothing there.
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
