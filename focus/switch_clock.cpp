/*
 * Holds one pending callback and one single-shot timer, so a new request replaces the old one, and
 * reads time from a counter started at construction.
 */
#include "focus/switch_clock.h"

namespace qv71t::focus {

SteadySwitchClock::SteadySwitchClock() {
    elapsed_.start();
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        // The handler may ask for the next wake-up: take it out first.
        std::function<void()> wake = std::move(wake_);
        // A moved-from function may still hold something, so empty it explicitly.
        wake_ = nullptr;
        if (wake) {
            wake();
        }
    });
}

std::chrono::milliseconds SteadySwitchClock::now() const {
    return std::chrono::milliseconds(elapsed_.elapsed());
}

void SteadySwitchClock::wakeAfter(std::chrono::milliseconds delay, std::function<void()> wake) {
    wake_ = std::move(wake);
    timer_.start(delay);
}

void SteadySwitchClock::cancelWake() {
    timer_.stop();
    wake_ = nullptr;
}

} // namespace qv71t::focus
