// A small scripted HID backend for the HidDevice and protocol tests: a list of
// interfaces, each with a descriptor and a responder that turns an output
// report into the input reports to queue (optionally after a delay).
#pragma once

#include "device/hid_backend.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace qv71t::device::testing {

using Bytes = std::vector<std::uint8_t>;

struct FakeInterface {
    std::string path;
    HidInterfaceInfo info;
    // Called on every write; returns the input reports to send back.
    std::function<std::vector<Bytes>(const Bytes&)> respond;
};

class FakeConnection final : public HidConnection {
public:
    FakeConnection(const FakeInterface& iface, std::shared_ptr<std::atomic<bool>> gone)
        : iface_(iface), gone_(std::move(gone)) {}

    HidInterfaceInfo info() const override { return iface_.info; }

    TransferResult write(std::span<const std::uint8_t> report, int) override {
        std::vector<Bytes> replies;
        {
            std::scoped_lock lock(mutex_);
            const TransferResult refused = cancelled_ ? TransferResult::Cancelled
                                           : *gone_   ? TransferResult::Gone
                                                      : TransferResult::Ok;
            transfers_.push_back(Transfer{Transfer::Kind::Write, 0, refused});
            if (refused != TransferResult::Ok) {
                return refused;
            }
            written_.emplace_back(report.begin(), report.end());
        }
        if (iface_.respond) {
            replies = iface_.respond(Bytes(report.begin(), report.end()));
        }
        push(replies);
        return TransferResult::Ok;
    }

    TransferResult read(std::span<std::uint8_t> buffer, std::size_t& received,
                        int timeoutMs) override {
        received = 0;
        std::unique_lock lock(mutex_);
        transfers_.push_back(Transfer{Transfer::Kind::Read, timeoutMs, TransferResult::Ok});
        const std::size_t index = transfers_.size() - 1;
        const TransferResult result = readLocked(lock, buffer, received, timeoutMs);
        transfers_[index].result = result;
        return result;
    }

    void cancel() override {
        std::scoped_lock lock(mutex_);
        cancelled_ = true;
        changed_.notify_all();
    }

    void discardPendingInput() override {
        std::scoped_lock lock(mutex_);
        queue_.clear();
    }

    // Reads that would wait wait until a report, cancel or unplug ends them, as
    // if their timeout never ran out (a test's thread may be slow; the device
    // code must not notice). Each read still records the timeout it was given;
    // only a read still waiting after kHeldTimeout times out, so that a missed
    // wake-up fails the test instead of hanging it.
    static constexpr std::chrono::seconds kHeldTimeout{30};
    void holdTimeouts() {
        std::scoped_lock lock(mutex_);
        holdTimeouts_ = true;
    }
    // Waits until `count` reads in all have waited for input (safety limit only).
    bool waitForWaitingReads(std::size_t count) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(30),
                                 [&] { return waitingReads_ >= count; });
    }

    void push(const std::vector<Bytes>& reports) {
        std::scoped_lock lock(mutex_);
        for (const Bytes& r : reports) {
            queue_.push_back(r);
        }
        changed_.notify_all();
    }
    void wake() {
        std::scoped_lock lock(mutex_); // a reader between its check and its wait still wakes
        changed_.notify_all();
    }
    // From now on every read returns `report` at once: a device that never stops sending.
    void flood(const Bytes& report) {
        std::scoped_lock lock(mutex_);
        flood_ = report;
    }

    // Every write and read in order, reads with the timeout they were given, each
    // with how it ended (TimedOut: the read waited its whole timeout).
    struct Transfer {
        enum class Kind { Write, Read };
        Kind kind;
        int timeoutMs;
        TransferResult result;
    };
    std::vector<Transfer> transfers() const {
        std::scoped_lock lock(mutex_);
        return transfers_;
    }

    std::vector<Bytes> written() const {
        std::scoped_lock lock(mutex_);
        return written_;
    }

private:
    TransferResult readLocked(std::unique_lock<std::mutex>& lock, std::span<std::uint8_t> buffer,
                              std::size_t& received, int timeoutMs) {
        if (flood_ && !cancelled_) {
            received = std::min(flood_->size(), buffer.size());
            std::copy_n(flood_->begin(), received, buffer.begin());
            return TransferResult::Ok;
        }
        auto ready = [&] { return cancelled_ || *gone_ || !queue_.empty(); };
        if (!ready() && timeoutMs != 0) {
            ++waitingReads_;
            changed_.notify_all();
        }
        if (timeoutMs < 0) {
            changed_.wait(lock, ready);
        } else if (!changed_.wait_for(lock,
                                      holdTimeouts_ && timeoutMs > 0
                                          ? kHeldTimeout
                                          : std::chrono::milliseconds(timeoutMs),
                                      ready)) {
            return TransferResult::TimedOut;
        }
        if (cancelled_) {
            return TransferResult::Cancelled;
        }
        if (queue_.empty()) {
            return TransferResult::Gone;
        }
        const Bytes report = std::move(queue_.front());
        queue_.pop_front();
        received = std::min(report.size(), buffer.size());
        std::copy_n(report.begin(), received, buffer.begin());
        return TransferResult::Ok;
    }

    const FakeInterface iface_;
    std::shared_ptr<std::atomic<bool>> gone_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Bytes> queue_;
    std::vector<Bytes> written_;
    std::vector<Transfer> transfers_;
    std::optional<Bytes> flood_;
    bool cancelled_ = false;
    bool holdTimeouts_ = false;
    std::size_t waitingReads_ = 0;
};

class FakeHidBackend final : public HidBackend {
public:
    void add(FakeInterface iface) {
        std::scoped_lock lock(mutex_);
        interfaces_.push_back(std::move(iface));
    }
    void setGone(bool gone) {
        *gone_ = gone;
        std::scoped_lock lock(mutex_);
        for (auto& weak : connections_) {
            if (auto c = weak.lock()) {
                c->wake();
            }
        }
    }
    void setEnumerationFails(bool fails) { enumerationFails_ = fails; }
    // The most recent connection opened on `path`.
    std::shared_ptr<FakeConnection> lastConnection() {
        std::scoped_lock lock(mutex_);
        return connections_.empty() ? nullptr : connections_.back().lock();
    }
    int openCount() const { return openCount_; }

    std::optional<std::vector<std::string>> enumeratePaths() override {
        if (enumerationFails_) {
            return std::nullopt;
        }
        std::scoped_lock lock(mutex_);
        std::vector<std::string> paths;
        if (*gone_) {
            return paths;
        }
        for (const auto& i : interfaces_) {
            paths.push_back(i.path);
        }
        return paths;
    }

    std::unique_ptr<HidConnection> open(const std::string& path, const OpenMode&) override {
        std::scoped_lock lock(mutex_);
        if (*gone_) {
            return nullptr;
        }
        for (const auto& i : interfaces_) {
            if (i.path == path) {
                ++openCount_;
                auto shared = std::make_shared<FakeConnection>(i, gone_);
                connections_.push_back(shared);
                keepAlive_.push_back(shared);
                return std::make_unique<Forward>(shared);
            }
        }
        return nullptr;
    }

    bool isPresent(const std::string& path) override {
        std::scoped_lock lock(mutex_);
        if (*gone_) {
            return false;
        }
        for (const auto& i : interfaces_) {
            if (i.path == path) {
                return true;
            }
        }
        return false;
    }

private:
    // Lets the test keep a handle on a connection that HidDevice owns.
    class Forward final : public HidConnection {
    public:
        explicit Forward(std::shared_ptr<FakeConnection> c) : c_(std::move(c)) {}
        HidInterfaceInfo info() const override { return c_->info(); }
        TransferResult write(std::span<const std::uint8_t> r, int t) override {
            return c_->write(r, t);
        }
        TransferResult read(std::span<std::uint8_t> b, std::size_t& n, int t) override {
            return c_->read(b, n, t);
        }
        void cancel() override { c_->cancel(); }
        void discardPendingInput() override { c_->discardPendingInput(); }

    private:
        std::shared_ptr<FakeConnection> c_;
    };

    std::mutex mutex_;
    std::vector<FakeInterface> interfaces_;
    std::vector<std::weak_ptr<FakeConnection>> connections_;
    std::vector<std::shared_ptr<FakeConnection>> keepAlive_;
    std::shared_ptr<std::atomic<bool>> gone_ = std::make_shared<std::atomic<bool>>(false);
    std::atomic<bool> enumerationFails_{false};
    std::atomic<int> openCount_{0};
};

} // namespace qv71t::device::testing
