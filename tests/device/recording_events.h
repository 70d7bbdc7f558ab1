// Records what the device threads report, and lets a test wait for it.
#pragma once

#include "common/user_prompt.h"
#include "device/device_events.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace qv71t::device::testing {

// Turns every callback into a text entry in one log, so that a test can compare both content and
// order: setTrayIcon(142) becomes "icon 142". Callbacks may come from device threads while the
// test reads, hence the lock around each access.
class RecordingEvents : public DeviceEvents {
public:
    void profileSync() override { add("sync"); }
    void deviceLost() override { add("lost"); }
    void forgetActiveProfile() override { add("forget"); }
    void hideMainWindow() override { add("hide"); }
    void openRequested() override { add("open"); }
    void setTrayIcon(int iconId) override { add("icon " + std::to_string(iconId)); }
    void keyboardRequest(KeyboardRequest request) override {
        add(std::string("request ") + requestName(request));
    }
    static const char* requestName(KeyboardRequest request) {
        switch (request) {
        case KeyboardRequest::RereadLighting:
            return "lighting";
        case KeyboardRequest::LockedState:
            return "locked";
        case KeyboardRequest::RereadEverything:
            return "everything";
        }
        // Reached only by a value outside the three enumerators; it is then logged as "request ?".
        return "?";
    }

    // Waits until `entry` has been recorded `times` times. The limit only turns
    // a hang into a failure; no test measures with it.
    bool waitFor(const std::string& entry, int times = 1,
                 std::chrono::milliseconds limit = std::chrono::seconds(30)) {
        // The condition is tested before the first sleep, so entries recorded earlier count too;
        // call clear() first to wait for a new one. More than `times` entries also satisfy it, and
        // false means the limit ran out.
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, limit, [&] { return countLocked(entry) >= times; });
    }
    int count(const std::string& entry) {
        std::scoped_lock lock(mutex_);
        return countLocked(entry);
    }
    std::vector<std::string> log() {
        std::scoped_lock lock(mutex_);
        return log_;
    }
    void clear() {
        std::scoped_lock lock(mutex_);
        log_.clear();
    }

protected:
    void add(std::string entry) {
        {
            std::scoped_lock lock(mutex_);
            log_.push_back(std::move(entry));
        }
        // Notifies after the lock is released, so a woken waiter does not run straight into a
        // mutex still held here.
        changed_.notify_all();
    }

private:
    // The caller must hold mutex_. The wait condition uses this instead of count(), which would
    // lock the same non-recursive mutex again. Entries match as a whole: "request" does not count
    // "request locked".
    int countLocked(const std::string& entry) const {
        return static_cast<int>(std::count(log_.begin(), log_.end(), entry));
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> log_;
};

class RecordingPrompt : public UserPrompt {
public:
    void inform(const UserMessage& message) override {
        std::scoped_lock lock(mutex_);
        messages_.push_back(message);
    }
    bool askYesNo(const UserMessage& message) override {
        // inform() takes the lock itself, so it must not be held here. The question is stored like
        // any other message and the answer is always no.
        inform(message);
        return false;
    }
    std::vector<UserMessage> messages() {
        std::scoped_lock lock(mutex_);
        return messages_;
    }

private:
    std::mutex mutex_;
    std::vector<UserMessage> messages_;
};

} // namespace qv71t::device::testing
