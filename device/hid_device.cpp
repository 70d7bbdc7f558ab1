#include "device/hid_device.h"

#include "device/hid_path.h"

#include <algorithm>
#include <chrono>

namespace qv71t::device {
namespace {

using Clock = std::chrono::steady_clock;

// The collection an interface path stands for: "&colNN" picks among several
// top-level collections; a descriptor with one collection is that collection.
std::optional<TopLevelCollection> pickCollection(const ReportDescriptor& descriptor,
                                                 std::uint32_t collectionNumber) {
    if (descriptor.collections.empty()) {
        return std::nullopt;
    }
    // Collection numbers count from 1: with three collections, number 2 picks index 1. Number 0,
    // which stands for a path without the marker, and numbers past the end fall through to the
    // first collection.
    if (descriptor.collections.size() > 1 && collectionNumber >= 1 &&
        collectionNumber <= descriptor.collections.size()) {
        return descriptor.collections[collectionNumber - 1];
    }
    return descriptor.collections.front();
}

std::vector<HidDataItem> buildDataItems(const ReportCaps& caps) {
    std::vector<HidDataItem> items;
    for (const ButtonCap& cap : caps.buttons) {
        HidDataItem item;
        item.isButtonData = true;
        item.usagePage = cap.usagePage;
        item.reportId = cap.reportId;
        item.usageMin = cap.usageMin;
        item.usageMax = cap.usageMax;
        // The length covers the whole usage page, not just this capability, so capabilities that
        // share a page get equally long lists. unpackReport writes into these slots by index and
        // never grows them.
        item.maxUsageLength = static_cast<std::uint32_t>(maxUsageListLength(caps, cap.usagePage));
        item.usages.assign(item.maxUsageLength, 0);
        items.push_back(std::move(item));
    }
    // Value items follow the button items in the order of caps.values; unpackReport relies on that
    // order to find the capability of each item.
    for (const ValueCap& cap : caps.values) {
        HidDataItem item;
        item.usagePage = cap.usagePage;
        item.reportId = cap.reportId;
        item.usage = cap.usage;
        items.push_back(std::move(item));
    }
    return items;
}

} // namespace

HidDevice::HidDevice(HidBackend& backend) : backend_(backend) {}

HidDevice::~HidDevice() {
    close();
    freePaths();
}

// The old list goes first, so a failed enumeration leaves an empty list rather than stale paths.
bool HidDevice::enumeratePaths() {
    freePaths();
    auto paths = backend_.enumeratePaths();
    if (!paths) {
        return false;
    }
    paths_ = std::move(*paths);
    return true;
}

// The cursor only moves forward; going through the paths again takes a new enumeratePaths, since
// freePaths is what rewinds it.
std::optional<std::string> HidDevice::nextPath() {
    if (pathCursor_ >= paths_.size()) {
        return std::nullopt;
    }
    return paths_[pathCursor_++];
}

void HidDevice::freePaths() {
    paths_.clear();
    pathCursor_ = 0;
}

// The returned copy keeps the connection alive through a transfer even if close() drops the member
// meanwhile.
std::shared_ptr<HidConnection> HidDevice::connection() const {
    std::scoped_lock lock(mutex_);
    return connection_;
}

// Any earlier connection is closed first, so a failed open leaves the device closed, not on its
// former interface. The backend calls run before the lock is taken; the fields are then filled
// under a single lock, so getters never see a half-read interface.
bool HidDevice::open(const std::string& path, const OpenMode& mode) {
    close();
    std::shared_ptr<HidConnection> opened = backend_.open(path, mode);
    if (!opened) {
        return false;
    }
    const HidInterfaceInfo info = opened->info();
    std::scoped_lock lock(mutex_);
    mode_ = mode;
    connection_ = std::move(opened);
    if (!readInformation(info, path)) {
        connection_->cancel();
        connection_.reset();
        clearInformation();
        return false;
    }
    // Counts successful opens only; close() leaves it alone.
    ++openGeneration_;
    connectionLost_ = false;
    return true;
}

TransferResult HidDevice::noteResult(const std::shared_ptr<HidConnection>& used,
                                     TransferResult result) {
    if (result == TransferResult::Gone) {
        std::scoped_lock lock(mutex_);
        // A Gone result can arrive late, after another thread has closed or reopened the device;
        // the comparison keeps it from marking the newer connection as lost.
        if (connection_ == used) {
            connectionLost_ = true;
        }
    }
    return result;
}

bool HidDevice::connectionLost() const {
    std::scoped_lock lock(mutex_);
    return connectionLost_;
}

// The caller must hold mutex_. It is not recursive, so this code uses the fields directly and must
// not call the locking getters.
bool HidDevice::readInformation(const HidInterfaceInfo& info, const std::string& path) {
    interfaceNumber_ = hexNumberAfter(path, kInterfaceMarker).value_or(0);
    collectionNumber_ = hexNumberAfter(path, kCollectionMarker).value_or(0);
    const DescriptorParseResult parsed = parseReportDescriptor(info.reportDescriptor);
    if (!parsed.descriptor) {
        return false;
    }
    auto collection = pickCollection(*parsed.descriptor, collectionNumber_);
    if (!collection) {
        return false;
    }
    caps_ = std::move(*collection);
    attributes_ = info;
    devicePath_ = path;
    for (std::size_t type = 0; type < kReportTypeCount; ++type) {
        dataItems_[type] = buildDataItems(caps_.reports[type]);
    }
    return true;
}

// Needs mutex_ held, like readInformation. devicePath_ is not reset, so the path of the last
// successful open can still be read after close().
void HidDevice::clearInformation() {
    caps_ = TopLevelCollection{};
    attributes_ = HidInterfaceInfo{};
    interfaceNumber_ = 0;
    collectionNumber_ = 0;
    for (auto& items : dataItems_) {
        items.clear();
    }
}

bool HidDevice::isOpen() const {
    std::scoped_lock lock(mutex_);
    return connection_ != nullptr;
}

void HidDevice::close() {
    // The connection is moved out under the lock and cancelled after it is released, so other
    // threads are not held up by the backend call.
    std::shared_ptr<HidConnection> closing;
    {
        std::scoped_lock lock(mutex_);
        closing = std::move(connection_);
        connection_.reset();
        connectionLost_ = false;
        clearInformation();
    }
    if (closing) {
        // A transfer waiting on another thread holds its own reference; cancel
        // makes it return at once, and the connection goes when it lets go.
        closing->cancel();
    }
}

bool HidDevice::isPresent(const std::string& path) {
    return backend_.isPresent(path);
}

TransferResult HidDevice::readReport(std::span<std::uint8_t> buffer, std::size_t& bytesRead,
                                     int timeoutMs) {
    bytesRead = 0;
    const std::shared_ptr<HidConnection> conn = connection();
    if (!conn) {
        return TransferResult::Failed;
    }
    // The ids are copied so that the lock is free while the read below waits.
    std::vector<std::uint8_t> ownIds;
    {
        std::scoped_lock lock(mutex_);
        ownIds = caps_.caps(ReportType::Input).reportIds;
    }
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    int remaining = timeoutMs;
    for (;;) {
        std::size_t received = 0;
        const TransferResult result = conn->read(buffer, received, remaining);
        if (result != TransferResult::Ok) {
            return noteResult(conn, result);
        }
        // An interface node can carry the reports of several top-level
        // collections; a report of another collection is not ours.
        const bool ours =
            received > 0 && (ownIds.empty() || ownIds == std::vector<std::uint8_t>{0} ||
                             std::find(ownIds.begin(), ownIds.end(), buffer[0]) != ownIds.end());
        if (ours) {
            bytesRead = received;
            return TransferResult::Ok;
        }
        // Reports of other collections use up the same time budget: with a timeout of 100 ms and a
        // foreign report after 30 ms, the next read gets about 70 ms. A remainder under one
        // millisecond truncates to 0 and counts as timed out. A negative timeout skips this and
        // keeps waiting.
        if (timeoutMs >= 0) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now())
                    .count();
            if (left <= 0) {
                return TransferResult::TimedOut;
            }
            remaining = static_cast<int>(left);
        }
    }
}

TransferResult HidDevice::writeReport(std::span<const std::uint8_t> report, int timeoutMs) {
    const std::shared_ptr<HidConnection> conn = connection();
    if (!conn) {
        return TransferResult::Failed;
    }
    return noteResult(conn, conn->write(report, timeoutMs));
}

// Folds every outcome but Ok into false; callers that must tell a timeout from a lost device use
// readReport.
bool HidDevice::read(std::span<std::uint8_t> buffer, std::size_t* bytesRead, int timeoutMs) {
    std::size_t count = 0;
    const bool ok = readReport(buffer, count, timeoutMs) == TransferResult::Ok;
    if (bytesRead != nullptr) {
        *bytesRead = count;
    }
    return ok;
}

bool HidDevice::write(std::span<const std::uint8_t> report, std::size_t* bytesWritten,
                      int timeoutMs) {
    if (bytesWritten != nullptr) {
        *bytesWritten = 0;
    }
    const bool ok = writeReport(report, timeoutMs) == TransferResult::Ok;
    // The count is the full report size, as the backend's write gives only a result and no length.
    if (ok && bytesWritten != nullptr) {
        *bytesWritten = report.size();
    }
    return ok;
}

void HidDevice::discardPendingInput() {
    if (const auto conn = connection()) {
        conn->discardPendingInput();
    }
}

LockResult HidDevice::lockExclusive(int timeoutMs, ExclusiveHold& hold) {
    std::shared_ptr<HidConnection> conn;
    std::uint64_t generation = 0;
    {
        std::scoped_lock lock(mutex_);
        conn = connection_;
        generation = openGeneration_;
    }
    if (!conn) {
        return LockResult::Failed;
    }
    const LockResult result = conn->lockExclusive(timeoutMs);
    if (result == LockResult::Locked || result == LockResult::Unsupported) {
        hold = ExclusiveHold(std::move(conn), generation, result == LockResult::Locked);
    }
    return result;
}

// Updates only the items with the report's id; the others keep what their own last report left. It
// returns true even when no item has that id. A value that can't be read ends the pass with false,
// and items handled before it keep their new data.
bool HidDevice::unpackReport(std::span<const std::uint8_t> report, ReportType type) {
    if (report.empty()) {
        return false;
    }
    std::scoped_lock lock(mutex_);
    const ReportCaps& caps = caps_.caps(type);
    const std::uint8_t reportId = report[0];
    std::size_t valueIndex = 0;
    for (HidDataItem& item : dataItems_[static_cast<std::size_t>(type)]) {
        if (item.reportId != reportId) {
            if (!item.isButtonData) {
                // Skipped value items must still advance the index, or later items would be
                // decoded with the wrong capability.
                ++valueIndex;
            }
            continue;
        }
        if (item.isButtonData) {
            const auto usages = reportUsages(caps, item.usagePage, report);
            item.status = usages ? kHidStatusSuccess : kHidStatusIncompatibleReportId;
            std::size_t kept = 0;
            if (usages) {
                for (std::uint16_t usage : *usages) {
                    // reportUsages answers for the whole page, so each item keeps just its own
                    // range: with items for 1 to 8 and 9 to 16 on one page, usage 12 lands only in
                    // the second.
                    if (usage >= item.usageMin && usage <= item.usageMax &&
                        kept < item.usages.size()) {
                        item.usages[kept++] = usage;
                    }
                }
            }
            // A zero ends the list, as older entries may remain behind it: 3, 5, 7 followed by a
            // report with only 4 leaves 4, 0, 7. A full list has no zero, so readers must also
            // stop at maxUsageLength.
            if (kept < item.usages.size()) {
                item.usages[kept] = 0;
            }
        } else {
            const ValueCap& cap = caps.values[valueIndex++];
            const auto value = reportValue(cap, report);
            if (!value) {
                item.status = kHidStatusUsageNotFound;
                return false;
            }
            item.status = kHidStatusSuccess;
            item.value = value->raw;
            item.scaledValue = value->scaled;
        }
        item.isDataSet = true;
    }
    return true;
}

std::vector<HidDataItem> HidDevice::dataItems(ReportType type) const {
    std::scoped_lock lock(mutex_);
    return dataItems_[static_cast<std::size_t>(type)];
}

std::string HidDevice::devicePath() const {
    std::scoped_lock lock(mutex_);
    return devicePath_;
}
std::uint64_t HidDevice::openGeneration() const {
    std::scoped_lock lock(mutex_);
    return openGeneration_;
}
std::uint16_t HidDevice::vendorId() const {
    std::scoped_lock lock(mutex_);
    return attributes_.vendorId;
}
std::uint16_t HidDevice::productId() const {
    std::scoped_lock lock(mutex_);
    return attributes_.productId;
}
std::uint16_t HidDevice::version() const {
    std::scoped_lock lock(mutex_);
    return attributes_.version;
}
std::uint16_t HidDevice::usagePage() const {
    std::scoped_lock lock(mutex_);
    return caps_.usagePage;
}
std::uint16_t HidDevice::usage() const {
    std::scoped_lock lock(mutex_);
    return caps_.usage;
}
// Gives 0 while the device is closed, because close() resets the capabilities.
std::size_t HidDevice::reportLength(ReportType type) const {
    std::scoped_lock lock(mutex_);
    return caps_.caps(type).byteLength;
}
std::uint32_t HidDevice::interfaceNumber() const {
    std::scoped_lock lock(mutex_);
    return interfaceNumber_;
}
std::uint32_t HidDevice::collectionNumber() const {
    std::scoped_lock lock(mutex_);
    return collectionNumber_;
}
std::vector<ButtonCap> HidDevice::buttonCaps(ReportType type) const {
    std::scoped_lock lock(mutex_);
    return caps_.caps(type).buttons;
}
std::vector<ValueCap> HidDevice::valueCaps(ReportType type) const {
    std::scoped_lock lock(mutex_);
    return caps_.caps(type).values;
}

} // namespace qv71t::device
