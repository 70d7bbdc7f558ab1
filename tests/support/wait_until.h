// Waiting for an event in a test. The limit is a safety net only: it turns a
// hang into a failure and is never what a test measures.
#pragma once

#include <chrono>
#include <thread>

namespace qv71t::test_support {

inline constexpr std::chrono::milliseconds kSafetyTimeout{30000};

// Checks `condition` until it holds; false when the safety limit runs out first.
template <typename Condition>
bool waitUntil(Condition condition, std::chrono::milliseconds limit = kSafetyTimeout) {
    const auto giveUp = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > giveUp) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace qv71t::test_support
