// Time for the profile switcher: the switcher asks for one wake-up at a time,
// so tests can drive it with a hand-set clock instead of waiting.
#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <chrono>
#include <functional>

namespace qv71t::focus {

class SwitchClock {
public:
    virtual ~SwitchClock() = default;
    // Monotonic time.
    [[nodiscard]] virtual std::chrono::milliseconds now() const = 0;
    // Calls `wake` once after `delay`; a later call replaces the earlier one.
    virtual void wakeAfter(std::chrono::milliseconds delay, std::function<void()> wake) = 0;
    virtual void cancelWake() = 0;
};

// The real clock: a monotonic timer and a single-shot QTimer of the calling
// thread's event loop.
class SteadySwitchClock final : public SwitchClock {
public:
    SteadySwitchClock();
    [[nodiscard]] std::chrono::milliseconds now() const override;
    void wakeAfter(std::chrono::milliseconds delay, std::function<void()> wake) override;
    void cancelWake() override;

private:
    QElapsedTimer elapsed_;
    QTimer timer_;
    std::function<void()> wake_;
};

} // namespace qv71t::focus
