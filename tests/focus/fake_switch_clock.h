// A clock the test sets by hand: advance() runs the wake-ups that fall due on
// the way, each at its own time.
#pragma once

#include "focus/switch_clock.h"

#include <optional>

namespace qv71t::focus::testing {

class FakeSwitchClock final : public SwitchClock {
public:
    [[nodiscard]] std::chrono::milliseconds now() const override { return now_; }
    void wakeAfter(std::chrono::milliseconds delay, std::function<void()> wake) override {
        due_ = now_ + delay;
        wake_ = std::move(wake);
    }
    void cancelWake() override {
        due_.reset();
        wake_ = nullptr;
    }
    void advanceTo(std::chrono::milliseconds time) {
        while (due_ && *due_ <= time) {
            now_ = *due_;
            due_.reset();
            std::function<void()> wake = std::move(wake_);
            wake_ = nullptr;
            wake();
        }
        now_ = std::max(now_, time);
    }
    [[nodiscard]] std::optional<std::chrono::milliseconds> due() const { return due_; }

private:
    std::chrono::milliseconds now_{0};
    std::optional<std::chrono::milliseconds> due_;
    std::function<void()> wake_;
};

} // namespace qv71t::focus::testing
