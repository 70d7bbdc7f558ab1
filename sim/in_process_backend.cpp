/*
 * Serves simulated keyboards as HID devices by matching path strings to a keyboard and one of its
 * interfaces, and opening connections that call the keyboard directly. A write runs the keyboard's
 * firmware on the caller's thread and puts the reply, if there is one, in the connection's queue
 * with the time it becomes readable; notifications enter the same queue from a keyboard listener.
 * Reads sleep on a condition variable until the front report is due, the timeout passes, or the
 * connection is cancelled or gone. One mutex per connection guards the queue and those two flags,
 * and neither flag is ever reset.
 */
#include "sim/in_process_backend.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace qv71t::sim {
namespace {

using Clock = std::chrono::steady_clock;
using device::TransferResult;

constexpr std::string_view kPathPrefix = "sim#";
constexpr std::chrono::milliseconds kLockRetry{2};

const char* interfaceName(SimInterface which) {
    return which == SimInterface::Command ? "command" : "notification";
}

// One open interface of a simulated keyboard. Input reports (replies and
// notifications) wait in `queue_` until their time has come.
class InProcessConnection : public device::HidConnection {
public:
    InProcessConnection(SimKeyboard& keyboard, SimInterface which, std::uint64_t generation)
        : keyboard_(keyboard), which_(which), generation_(generation) {
        // The listener ignores whether the change was a plug or an unplug: either one means this
        // connection belongs to an earlier plugging.
        plugListenerId_ = keyboard_.addPlugListener([this](bool) { markGone(); });
        if (which_ == SimInterface::Notification) {
            notificationListenerId_ = keyboard_.addNotificationListener(
                [this](std::span<const std::uint8_t> report) { enqueue(report, Clock::now()); });
        }
        // An unplug between the caller's check and the listener's registration
        // would otherwise go unnoticed.
        if (!keyboard_.isPlugged() || keyboard_.plugGeneration() != generation_) {
            markGone();
        }
    }

    ~InProcessConnection() override {
        keyboard_.unlockHosts(this); // the lock ends with the connection
        // After these return no listener runs or will run, so `this` may go.
        keyboard_.removeListener(plugListenerId_);
        if (notificationListenerId_ != 0) {
            keyboard_.removeListener(notificationListenerId_);
        }
    }

    device::HidInterfaceInfo info() const override {
        device::HidInterfaceInfo result;
        result.vendorId = keyboard_.vendorId();
        result.productId = keyboard_.productId();
        result.version = keyboard_.version();
        result.reportDescriptor = which_ == SimInterface::Command ? commandReportDescriptor()
                                                                  : notificationReportDescriptor();
        return result;
    }

    TransferResult write(std::span<const std::uint8_t> report, int /*timeoutMs*/) override {
        {
            // The lock covers just this check and is released before the keyboard is called.
            // Cancelled is tested first, so it wins over Gone when both are set.
            std::scoped_lock lock(mutex_);
            if (cancelled_) {
                return TransferResult::Cancelled;
            }
            if (gone_) {
                return TransferResult::Gone;
            }
        }
        if (which_ != SimInterface::Command) {
            return TransferResult::Failed; // the consumer collection has no output report
        }
        // Called without mutex_: the keyboard may run listeners that take it.
        const SimReply reply = keyboard_.handleOutputReport(report);
        if (reply.report) {
            enqueue(reply.bytes(), Clock::now() + reply.delay);
        }
        std::scoped_lock lock(mutex_);
        // Handling the report may itself have unplugged the keyboard, so gone_ is read again. Ok
        // means the report was delivered, even when no reply was queued for it.
        return gone_ ? TransferResult::Gone : TransferResult::Ok;
    }

    // A negative timeout waits without limit and zero polls once. The loop rechecks its conditions
    // after each wake-up, so spurious wake-ups do no harm.
    TransferResult read(std::span<std::uint8_t> buffer, std::size_t& received,
                        int timeoutMs) override {
        received = 0;
        const bool bounded = timeoutMs >= 0;
        const Clock::time_point deadline =
            Clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
        std::unique_lock lock(mutex_);
        while (true) {
            if (cancelled_) {
                return TransferResult::Cancelled;
            }
            if (gone_) {
                return TransferResult::Gone;
            }
            const Clock::time_point now = Clock::now();
            // Tested before the deadline, so a report that is already due is returned even with a
            // timeout of zero.
            if (!queue_.empty() && queue_.front().readyAt <= now) {
                const std::vector<std::uint8_t>& report = queue_.front().bytes;
                // A report longer than the buffer is cut, and its tail is lost with the pop below.
                // The copy has to come first because `report` refers into the queue.
                received = std::min(report.size(), buffer.size());
                std::copy_n(report.begin(), received, buffer.begin());
                queue_.pop_front();
                return TransferResult::Ok;
            }
            if (bounded && now >= deadline) {
                return TransferResult::TimedOut;
            }
            std::optional<Clock::time_point> wakeAt;
            if (bounded) {
                wakeAt = deadline;
            }
            // Sleep until the earlier of the deadline and the front report's time. With 100 ms
            // left and a reply due in 30 ms, the wait ends after 30 ms; a report queued meanwhile
            // signals changed_ and the time is worked out afresh.
            if (!queue_.empty() && (!wakeAt || queue_.front().readyAt < *wakeAt)) {
                wakeAt = queue_.front().readyAt;
            }
            if (wakeAt) {
                changed_.wait_until(lock, *wakeAt);
            } else {
                changed_.wait(lock);
            }
        }
    }

    void cancel() override {
        std::scoped_lock lock(mutex_);
        // Stays set, so later reads, writes and lock attempts on this connection also end with
        // Cancelled.
        cancelled_ = true;
        changed_.notify_all();
    }

    // Tries again every few milliseconds, as a flock() wait does.
    device::LockResult lockExclusive(int timeoutMs) override {
        if (which_ != SimInterface::Command || !keyboard_.hostLockOffered()) {
            return device::LockResult::Unsupported;
        }
        // Unlike in read(), a negative timeout counts as zero here: one attempt, then Busy.
        const Clock::time_point deadline =
            Clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
        std::unique_lock lock(mutex_);
        for (;;) {
            if (cancelled_) {
                return device::LockResult::Cancelled;
            }
            if (keyboard_.tryLockHosts(this)) {
                return device::LockResult::Locked;
            }
            if (Clock::now() >= deadline) {
                return device::LockResult::Busy;
            }
            // Another connection giving up the lock does not signal changed_, hence the polling;
            // cancel() does, and ends the wait at once. With a 5 ms timeout the attempts fall at
            // about 0, 2, 4 and 5 ms, the last one exactly at the deadline.
            changed_.wait_until(lock, std::min(deadline, Clock::now() + kLockRetry));
        }
    }

    void unlockExclusive() override { keyboard_.unlockHosts(this); }

    void discardPendingInput() override {
        std::scoped_lock lock(mutex_);
        const Clock::time_point now = Clock::now();
        // Drops only what could be read now. A delayed reply that is not due yet stays queued and
        // arrives later; since the queue is sorted by time, the first such entry ends the loop.
        while (!queue_.empty() && queue_.front().readyAt <= now) {
            queue_.pop_front();
        }
    }

private:
    struct Pending {
        std::vector<std::uint8_t> bytes;
        Clock::time_point readyAt;
    };

    // Called from write() and from the notification listener, so it takes the mutex itself and
    // must not be called with it held.
    void enqueue(std::span<const std::uint8_t> report, Clock::time_point readyAt) {
        std::scoped_lock lock(mutex_);
        if (gone_) {
            return;
        }
        // Ordered by arrival time; equal times keep their order.
        auto at =
            std::upper_bound(queue_.begin(), queue_.end(), readyAt,
                             [](Clock::time_point t, const Pending& p) { return t < p.readyAt; });
        // With entries due at 10, 20 and 20 ms, a new one for 20 goes last and one for 15 goes
        // second. A prompt report can thus overtake a delayed reply queued before it.
        queue_.insert(at, Pending{{report.begin(), report.end()}, readyAt});
        changed_.notify_all();
    }

    void markGone() {
        std::scoped_lock lock(mutex_);
        gone_ = true;
        // Reports not yet read are lost with the unplug, and enqueue() refuses new ones from here
        // on.
        queue_.clear();
        changed_.notify_all();
    }

    SimKeyboard& keyboard_;
    const SimInterface which_;
    const std::uint64_t generation_;
    int plugListenerId_ = 0;
    // Zero means that no notification listener was registered, as on a command connection.
    int notificationListenerId_ = 0;

    std::mutex mutex_; // guards everything below
    std::condition_variable changed_;
    std::deque<Pending> queue_;
    bool cancelled_ = false;
    bool gone_ = false;
};

} // namespace

InProcessBackend::InProcessBackend(SimKeyboard& keyboard) : keyboards_{&keyboard} {}

InProcessBackend::InProcessBackend(std::vector<SimKeyboard*> keyboards)
    : keyboards_(std::move(keyboards)) {}

// The index keeps the paths of two keyboards with the same identity apart.
std::string InProcessBackend::pathOf(std::size_t index, SimInterface which) const {
    if (index >= keyboards_.size()) {
        return {};
    }
    return std::string(kPathPrefix) + interfaceMarkers(*keyboards_[index], which) + "#" +
           std::to_string(index) + "/" + interfaceName(which);
}

bool InProcessBackend::exposes(const SimKeyboard& keyboard, SimInterface which) const {
    return which == SimInterface::Command ? keyboard.hasCommandInterface()
                                          : keyboard.hasNotificationInterface();
}

// Rebuilds each candidate path and compares whole strings, so nothing is parsed. Plug state is
// left to the callers.
std::optional<InProcessBackend::Target> InProcessBackend::resolve(const std::string& path) const {
    for (std::size_t i = 0; i < keyboards_.size(); ++i) {
        for (SimInterface which : {SimInterface::Command, SimInterface::Notification}) {
            if (path == pathOf(i, which) && exposes(*keyboards_[i], which)) {
                return Target{keyboards_[i], which};
            }
        }
    }
    return std::nullopt;
}

std::optional<std::vector<std::string>> InProcessBackend::enumeratePaths() {
    if (enumerationFails_) {
        // Distinct from an empty list, which means the listing worked but no interface is present.
        return std::nullopt;
    }
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < keyboards_.size(); ++i) {
        if (!keyboards_[i]->isPlugged()) {
            continue;
        }
        for (SimInterface which : {SimInterface::Command, SimInterface::Notification}) {
            if (exposes(*keyboards_[i], which)) {
                paths.push_back(pathOf(i, which));
            }
        }
    }
    return paths;
}

std::unique_ptr<device::HidConnection> InProcessBackend::open(const std::string& path,
                                                              const device::OpenMode& /*mode*/) {
    const std::optional<Target> target = resolve(path);
    if (!target || !target->keyboard->isPlugged()) {
        return nullptr;
    }
    // The keyboard can still be unplugged after the check above; the constructor then marks the
    // connection gone, so the caller gets an object whose reads fail with Gone rather than a null
    // pointer.
    return std::make_unique<InProcessConnection>(*target->keyboard, target->which,
                                                 target->keyboard->plugGeneration());
}

bool InProcessBackend::isPresent(const std::string& path) {
    const std::optional<Target> target = resolve(path);
    return target && target->keyboard->isPlugged();
}

void InProcessBackend::setEnumerationFails(bool fails) {
    enumerationFails_ = fails;
}

} // namespace qv71t::sim
