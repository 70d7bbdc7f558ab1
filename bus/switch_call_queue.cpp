/*
 * Serialises profile switches so that one runs while at most one other waits. take() answers,
 * joins or stores a call; startRunning() hands the running switch to start_, and finish() promotes
 * the waiting one and answers the calls of the ended one. The generation number ties each
 * completion to the switch that started it, and close() raises it so that a late completion is
 * ignored.
 */
#include "bus/switch_call_queue.h"

#include <QString>
#include <utility>

namespace qv71t::bus {
namespace {

// Takes the list by value: an answer may call back into the queue, which must not change the list
// being walked.
void answerAll(std::vector<SwitchCallQueue::Answer> calls, const BusResult& result) {
    for (const SwitchCallQueue::Answer& answer : calls)
        answer(result);
}

BusResult busy(int wanted) {
    return {BusError::Busy,
            QStringLiteral("the keyboard is busy with other switches; profile %1 was not set, "
                           "ask again when they are done")
                .arg(wanted)};
}

} // namespace

SwitchCallQueue::SwitchCallQueue(Start start) : start_(std::move(start)) {}

std::size_t SwitchCallQueue::unanswered() const {
    return (running_ ? running_->calls.size() : 0) + (waiting_ ? waiting_->calls.size() : 0);
}

void SwitchCallQueue::take(int profile, Answer answer) {
    if (closed_) {
        answer(*closed_);
        return;
    }
    const auto join = [&](Switch& to) {
        if (to.calls.size() >= kMaxCallsPerSwitch) {
            answer(busy(profile));
            return;
        }
        to.calls.push_back(std::move(answer));
    };
    // While a switch waits, even a call for the running profile is refused. With 0 running and 1
    // waiting, joining a call for 0 would report success just before the keyboard moves on to 1.
    if (waiting_) {
        if (waiting_->profile == profile)
            join(*waiting_);
        else
            answer(busy(profile));
        return;
    }
    if (running_) {
        if (running_->profile == profile)
            join(*running_);
        else
            waiting_ = Switch{profile, {std::move(answer)}};
        return;
    }
    running_ = Switch{profile, {std::move(answer)}};
    startRunning();
}

void SwitchCallQueue::startRunning() {
    // Copied into the callback, so a completion is matched with this start and not with whichever
    // switch runs later.
    const std::uint64_t generation = ++generation_;
    const int profile = running_->profile;
    if (!start_) {
        finish(generation, {BusError::Failed, QStringLiteral("no keyboard work is available")});
        return;
    }
    // running_ must be set before this call, because start_ may run the callback before it
    // returns.
    start_(profile, [this, generation](BusResult result) { finish(generation, result); });
}

void SwitchCallQueue::finish(std::uint64_t generation, const BusResult& result) {
    if (generation != generation_ || !running_)
        return; // answered already (closed meanwhile)
    std::vector<Answer> calls = std::move(running_->calls);
    // Moves the waiting switch up and empties its slot in one step; with nothing waiting, running_
    // becomes empty and the queue is idle.
    running_ = std::exchange(waiting_, std::nullopt);
    // The next switch starts before the answers go: an answer that leads to
    // a new call finds the queue as it now is.
    if (running_)
        startRunning();
    answerAll(std::move(calls), result);
}

void SwitchCallQueue::close(const BusResult& result) {
    if (closed_)
        return;
    // Set before any answer runs, so a call made from inside an answer gets this result at once
    // and starts no new switch.
    closed_ = result;
    ++generation_; // a switch still running ends unheard
    std::vector<Answer> calls;
    // Running calls are collected before waiting ones, and both slots are emptied before the first
    // answer is given.
    for (std::optional<Switch>* slot : {&running_, &waiting_}) {
        if (*slot) {
            for (Answer& answer : (*slot)->calls)
                calls.push_back(std::move(answer));
            slot->reset();
        }
    }
    answerAll(std::move(calls), result);
}

} // namespace qv71t::bus
