// The SetActiveProfile calls that wait for the keyboard. However many come,
// at most one switch runs and one waits behind it: a call for the profile of
// the waiting switch (or of the running one, when none waits) joins it and
// is answered with it; any other call is refused with Busy at once. So a
// flood of calls costs at most two keyboard writes at a time and a bounded
// number of stored answers, and every call is answered exactly once.
#pragma once

#include "bus/keyboard_bus_state.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace qv71t::bus {

class SwitchCallQueue {
public:
    using Answer = std::function<void(const BusResult&)>;
    // Starts the keyboard work of a switch; `done` runs once when it ends
    // (possibly before start returns).
    using Start = std::function<void(int profile, std::function<void(BusResult)> done)>;

    // Calls joined to one switch beyond this are refused with Busy.
    static constexpr std::size_t kMaxCallsPerSwitch = 64;

    explicit SwitchCallQueue(Start start);

    // A call for `profile` (0-2, checked by the caller); `answer` runs once.
    void take(int profile, Answer answer);
    // Answers every call not yet answered with `result`, and every later one
    // too: the keyboard work behind them has ended (the program is ending).
    void close(const BusResult& result);

    [[nodiscard]] bool running() const { return running_.has_value(); }
    [[nodiscard]] bool waiting() const { return waiting_.has_value(); }
    // Calls taken and not yet answered.
    [[nodiscard]] std::size_t unanswered() const;

private:
    struct Switch {
        int profile = 0;
        std::vector<Answer> calls;
    };
    void startRunning();
    void finish(std::uint64_t generation, const BusResult& result);

    Start start_;
    std::optional<Switch> running_;
    std::optional<Switch> waiting_;
    std::uint64_t generation_ = 0; // counts started switches; a late `done` is known by it
    std::optional<BusResult> closed_;
};

} // namespace qv71t::bus
