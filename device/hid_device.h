// One HID interface: the path list of all present interfaces, opening one of
// them, its identity and capabilities, timed report transfers that close() can
// cut short from another thread, and the usage decoding of received reports.
//
// The OS work is done by a HidBackend (hidraw, virtual HID sockets, or an
// in-process simulator); this class adds the descriptor parsing, the path
// markers and the transfer rules.
#pragma once

#include "device/hid_backend.h"
#include "device/hid_descriptor.h"

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace qv71t::device {

// Parser status values as the HID class reports them.
inline constexpr std::uint32_t kHidStatusSuccess = 0x00110000;
inline constexpr std::uint32_t kHidStatusUsageNotFound = 0xC0110004;
inline constexpr std::uint32_t kHidStatusIncompatibleReportId = 0xC0110010;

// One button capability or one value usage of a report type, with what the last
// unpacked report carried for it.
struct HidDataItem {
    bool isButtonData = false;
    std::uint16_t usagePage = 0;
    std::uint32_t status = kHidStatusSuccess;
    std::uint32_t reportId = 0;
    bool isDataSet = false;
    // Button items.
    std::uint32_t usageMin = 0;
    std::uint32_t usageMax = 0;
    std::uint32_t maxUsageLength = 0;
    std::vector<std::uint16_t> usages;
    // Value items.
    std::uint16_t usage = 0;
    std::uint32_t value = 0;
    std::int32_t scaledValue = 0;
};

// The keyboard's exclusive lock as taken on one connection; let go of when
// this ends, on that connection even if the device was opened anew since.
class ExclusiveHold {
public:
    ExclusiveHold() = default;
    ExclusiveHold(std::shared_ptr<HidConnection> connection, std::uint64_t generation, bool locked)
        : connection_(std::move(connection)), generation_(generation), locked_(locked) {}
    ~ExclusiveHold() { release(); }
    ExclusiveHold(ExclusiveHold&& other) noexcept { *this = std::move(other); }
    ExclusiveHold& operator=(ExclusiveHold&& other) noexcept {
        if (this != &other) {
            release();
            connection_ = std::move(other.connection_);
            generation_ = other.generation_;
            locked_ = other.locked_;
            other.connection_.reset();
            other.locked_ = false;
        }
        return *this;
    }
    ExclusiveHold(const ExclusiveHold&) = delete;
    ExclusiveHold& operator=(const ExclusiveHold&) = delete;

    // The connection it was taken on (open generation), 0 for none.
    std::uint64_t generation() const { return connection_ ? generation_ : 0; }
    void release() {
        if (connection_ && locked_) {
            connection_->unlockExclusive();
        }
        connection_.reset();
        locked_ = false;
    }

private:
    std::shared_ptr<HidConnection> connection_;
    std::uint64_t generation_ = 0;
    bool locked_ = false; // false where the interface has no such lock
};

// Thread rules: the path list belongs to one thread (the one that enumerates).
// Everything else is safe from any thread: read/write may run on one thread
// while close() on another makes the waiting transfer return false at once; the
// getters take the internal lock and return copies.
class HidDevice {
public:
    explicit HidDevice(HidBackend& backend);
    ~HidDevice();
    HidDevice(const HidDevice&) = delete;
    HidDevice& operator=(const HidDevice&) = delete;

    // Path list.
    bool enumeratePaths();
    std::optional<std::string> nextPath();
    void freePaths();
    std::size_t pathCount() const { return paths_.size(); }

    // Opens for reading and writing unless `mode` says otherwise.
    bool open(const std::string& path, const OpenMode& mode = {});
    bool isOpen() const;
    void close();
    // Asks the backend whether the interface behind `path` still exists; never opens it.
    bool isPresent(const std::string& path);

    // Timed transfers; a negative timeout waits without limit. The byte count,
    // when given, is 0 on failure.
    bool read(std::span<std::uint8_t> buffer, std::size_t* bytesRead, int timeoutMs);
    bool write(std::span<const std::uint8_t> report, std::size_t* bytesWritten, int timeoutMs);
    // The same with the reason of a failure.
    TransferResult readReport(std::span<std::uint8_t> buffer, std::size_t& bytesRead,
                              int timeoutMs);
    TransferResult writeReport(std::span<const std::uint8_t> report, int timeoutMs);
    // Drops input reports already waiting (replies that came after their timeout).
    void discardPendingInput();
    // Takes the keyboard's exclusive lock on the connection now open (see
    // HidConnection::lockExclusive). On Locked, and on Unsupported (an
    // interface without such a lock), `hold` names the connection.
    LockResult lockExclusive(int timeoutMs, ExclusiveHold& hold);

    bool unpackReport(std::span<const std::uint8_t> report, ReportType type);
    std::vector<HidDataItem> dataItems(ReportType type) const;

    std::string devicePath() const;
    // Changes at every successful open, so that users can tell connections apart.
    std::uint64_t openGeneration() const;
    // A transfer on the connection now open found its device gone. The device
    // may be back under the same path by now (a quick replug): this
    // connection stays dead all the same, and only a new open serves it.
    bool connectionLost() const;
    std::uint16_t vendorId() const;
    std::uint16_t productId() const;
    std::uint16_t version() const;
    std::uint16_t usagePage() const;
    std::uint16_t usage() const;
    std::size_t reportLength(ReportType type) const;
    std::uint32_t interfaceNumber() const;
    std::uint32_t collectionNumber() const;
    std::vector<ButtonCap> buttonCaps(ReportType type) const;
    std::vector<ValueCap> valueCaps(ReportType type) const;

private:
    std::shared_ptr<HidConnection> connection() const;
    // Notes a Gone result of a transfer on `used` (when it is still the one open).
    TransferResult noteResult(const std::shared_ptr<HidConnection>& used, TransferResult result);
    bool readInformation(const HidInterfaceInfo& info, const std::string& path);
    void clearInformation();

    HidBackend& backend_;
    std::vector<std::string> paths_;
    std::size_t pathCursor_ = 0;

    mutable std::mutex mutex_; // guards every field below
    std::shared_ptr<HidConnection> connection_;
    OpenMode mode_;
    std::string devicePath_;
    HidInterfaceInfo attributes_;
    TopLevelCollection caps_;
    std::uint32_t interfaceNumber_ = 0;
    std::uint32_t collectionNumber_ = 0;
    std::uint64_t openGeneration_ = 0;
    bool connectionLost_ = false;
    std::array<std::vector<HidDataItem>, kReportTypeCount> dataItems_;
};

} // namespace qv71t::device
