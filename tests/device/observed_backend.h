// Wraps any HidBackend (the in-process simulator, the virtual HID sockets) so
// that a test can see what the device code did and wait for it instead of
// sleeping: every transfer with its timeout and how it ended, reads that have
// begun, listings of the interfaces. With holdTimeouts() a read's timeout is
// stretched to a safety limit, so that only the event a test waits for (a
// reply, a cancel, an unplug) ends it, however slow the test's threads are.
#pragma once

#include "device/hid_backend.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace qv71t::device::testing {

class ObservedBackend final : public HidBackend {
public:
    struct Transfer {
        enum class Kind { Write, Read };
        Kind kind;
        int timeoutMs;         // as the device code asked
        TransferResult result; // TimedOut: the read waited its whole timeout
    };
    static constexpr std::chrono::seconds kSafetyLimit{30};

    explicit ObservedBackend(HidBackend& inner) : inner_(inner) {}

    void holdTimeouts() {
        std::scoped_lock lock(mutex_);
        holdTimeouts_ = true;
    }

    std::vector<Transfer> transfers() const {
        std::scoped_lock lock(mutex_);
        return transfers_;
    }
    std::size_t count(Transfer::Kind kind,
                      std::optional<TransferResult> result = std::nullopt) const {
        std::scoped_lock lock(mutex_);
        return countLocked(kind, result);
    }
    // Reads that could wait (timeout not 0) begun so far, and those of them
    // that waited their whole timeout.
    std::size_t readsBegun() const {
        std::scoped_lock lock(mutex_);
        return readsBegun_;
    }
    std::size_t waitsTimedOut() const {
        std::scoped_lock lock(mutex_);
        return static_cast<std::size_t>(
            std::count_if(transfers_.begin(), transfers_.end(), [](const Transfer& t) {
                return t.kind == Transfer::Kind::Read && t.timeoutMs != 0 &&
                       t.result == TransferResult::TimedOut;
            }));
    }
    // Waits until `count` reads that may wait (timeout not 0) have begun.
    bool waitForReadsBegun(std::size_t count) {
        return waitUntil([&] { return readsBegun_ >= count; });
    }
    // Waits until `count` transfers of `kind` have ended with `result`.
    bool waitForTransfers(Transfer::Kind kind, TransferResult result, std::size_t count) {
        return waitUntil([&] { return countLocked(kind, result) >= count; });
    }
    // Waits until an interface whose path holds `pathPart` (say "&col02") has
    // been opened `count` times in all.
    bool waitForOpens(const std::string& pathPart, std::size_t count) {
        return waitUntil([&] {
            return static_cast<std::size_t>(
                       std::count_if(opened_.begin(), opened_.end(), [&](const std::string& p) {
                           return p.find(pathPart) != std::string::npos;
                       })) >= count;
        });
    }
    // Waits until the interfaces have been listed `count` times in all.
    bool waitForListings(std::size_t count) {
        return waitUntil([&] { return listings_ >= count; });
    }
    // Presence checks of an open interface so far (one per turn of a
    // connected monitor), and a wait until `count` of them in all.
    std::size_t presenceChecks() const {
        std::scoped_lock lock(mutex_);
        return presenceChecks_;
    }
    bool waitForPresenceChecks(std::size_t count) {
        return waitUntil([&] { return presenceChecks_ >= count; });
    }

    std::optional<std::vector<std::string>> enumeratePaths() override {
        auto paths = inner_.enumeratePaths();
        note([&] { ++listings_; });
        return paths;
    }
    std::unique_ptr<HidConnection> open(const std::string& path, const OpenMode& mode) override {
        auto connection = inner_.open(path, mode);
        if (!connection) {
            return nullptr;
        }
        note([&] { opened_.push_back(path); });
        return std::make_unique<Connection>(*this, std::move(connection));
    }
    bool isPresent(const std::string& path) override {
        const bool present = inner_.isPresent(path);
        note([&] { ++presenceChecks_; });
        return present;
    }
    InterfaceAccess checkAccess(const std::string& path) override {
        return inner_.checkAccess(path);
    }
    std::unique_ptr<HidChangeWatcher> watchChanges() override { return inner_.watchChanges(); }

private:
    class Connection final : public HidConnection {
    public:
        Connection(ObservedBackend& owner, std::unique_ptr<HidConnection> inner)
            : owner_(owner), inner_(std::move(inner)) {}
        HidInterfaceInfo info() const override { return inner_->info(); }
        TransferResult write(std::span<const std::uint8_t> report, int timeoutMs) override {
            const TransferResult result = inner_->write(report, timeoutMs);
            owner_.note([&] {
                owner_.transfers_.push_back(Transfer{Transfer::Kind::Write, timeoutMs, result});
            });
            return result;
        }
        TransferResult read(std::span<std::uint8_t> buffer, std::size_t& received,
                            int timeoutMs) override {
            int passedOn = timeoutMs;
            owner_.note([&] {
                if (timeoutMs != 0) {
                    ++owner_.readsBegun_;
                }
                if (owner_.holdTimeouts_ && timeoutMs > 0) {
                    passedOn = static_cast<int>(
                        std::chrono::duration_cast<std::chrono::milliseconds>(kSafetyLimit)
                            .count());
                }
            });
            const TransferResult result = inner_->read(buffer, received, passedOn);
            owner_.note([&] {
                owner_.transfers_.push_back(Transfer{Transfer::Kind::Read, timeoutMs, result});
            });
            return result;
        }
        void cancel() override { inner_->cancel(); }
        void discardPendingInput() override { inner_->discardPendingInput(); }

    private:
        ObservedBackend& owner_;
        std::unique_ptr<HidConnection> inner_;
    };

    template <typename Change> void note(Change change) {
        {
            std::scoped_lock lock(mutex_);
            change();
        }
        changed_.notify_all();
    }
    template <typename Condition> bool waitUntil(Condition condition) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, kSafetyLimit, condition);
    }
    std::size_t countLocked(Transfer::Kind kind, std::optional<TransferResult> result) const {
        return static_cast<std::size_t>(
            std::count_if(transfers_.begin(), transfers_.end(), [&](const Transfer& t) {
                return t.kind == kind && (!result || t.result == *result);
            }));
    }

    HidBackend& inner_;
    mutable std::mutex mutex_; // guards everything below
    std::condition_variable changed_;
    std::vector<Transfer> transfers_;
    std::size_t readsBegun_ = 0;
    std::size_t listings_ = 0;
    std::size_t presenceChecks_ = 0;
    std::vector<std::string> opened_;
    bool holdTimeouts_ = false;
};

} // namespace qv71t::device::testing
