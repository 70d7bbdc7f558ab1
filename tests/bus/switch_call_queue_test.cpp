#include "bus/switch_call_queue.h"

#include <QString>
#include <gtest/gtest.h>
#include <vector>

namespace qv71t::bus {
namespace {

// A keyboard that switches when the test says: the started switches wait in
// `started` until finishNext().
struct SlowKeyboard {
    struct Started {
        int profile;
        std::function<void(BusResult)> done;
    };
    std::vector<Started> started;
    std::size_t finished = 0;

    SwitchCallQueue::Start start() {
        return [this](int profile, std::function<void(BusResult)> done) {
            started.push_back({profile, std::move(done)});
        };
    }
    void finishNext(BusResult result = {}) {
        ASSERT_LT(finished, started.size());
        // Taken out first: finishing may start the next switch.
        std::function<void(BusResult)> done = std::move(started[finished].done);
        ++finished;
        done(std::move(result));
    }
    [[nodiscard]] std::size_t running() const { return started.size() - finished; }
};

// What the callers heard, one entry per call, in call order.
struct Answers {
    std::vector<int> times;          // how often each call was answered
    std::vector<BusError> lastError; // its last answer
    SwitchCallQueue::Answer forCall() {
        const std::size_t call = times.size();
        times.push_back(0);
        lastError.push_back(BusError::None);
        return [this, call](const BusResult& result) {
            ++times[call];
            lastError[call] = result.error;
        };
    }
    [[nodiscard]] int count(BusError error) const {
        int n = 0;
        for (std::size_t i = 0; i < times.size(); ++i)
            n += times[i] > 0 && lastError[i] == error ? 1 : 0;
        return n;
    }
    [[nodiscard]] bool eachAnsweredOnce() const {
        for (int t : times) {
            if (t != 1)
                return false;
        }
        return true;
    }
};

TEST(SwitchCallQueue, AFloodOfCallsStartsAtMostTwoSwitchesAndEveryCallIsAnsweredOnce) {
    SlowKeyboard keyboard;
    SwitchCallQueue queue(keyboard.start());
    Answers answers;
    for (int i = 0; i < 10000; ++i)
        queue.take(1 + i % 2, answers.forCall());
    // One switch runs; the calls for it and for the one waiting are kept
    // (at most kMaxCallsPerSwitch each), the rest are refused at once.
    EXPECT_EQ(keyboard.started.size(), 1u);
    EXPECT_TRUE(queue.waiting());
    EXPECT_LE(queue.unanswered(), 2 * SwitchCallQueue::kMaxCallsPerSwitch);
    EXPECT_EQ(answers.count(BusError::Busy), 10000 - static_cast<int>(queue.unanswered()));
    keyboard.finishNext();
    ASSERT_EQ(keyboard.started.size(), 2u);
    EXPECT_EQ(keyboard.started[0].profile, 1);
    EXPECT_EQ(keyboard.started[1].profile, 2);
    keyboard.finishNext();
    EXPECT_EQ(keyboard.started.size(), 2u) << "nothing was left to switch";
    EXPECT_FALSE(queue.running());
    EXPECT_EQ(queue.unanswered(), 0u);
    EXPECT_TRUE(answers.eachAnsweredOnce());
    // The first call's switch, and the calls joined to the one that waited. A
    // call for profile 1 after the call for 2 is refused, not joined to the
    // running switch: it would be undone by the older call for 2.
    EXPECT_EQ(answers.count(BusError::None),
              1 + static_cast<int>(SwitchCallQueue::kMaxCallsPerSwitch));
}

TEST(SwitchCallQueue, CallsForTheSameProfileShareOneSwitchAndItsOutcome) {
    struct Case {
        const char* name;
        BusResult outcome;
    };
    const Case cases[] = {
        {"taken", {}},
        {"refused", {BusError::Failed, QStringLiteral("the keyboard did not switch")}},
        {"unplugged", {BusError::NotConnected, QStringLiteral("no keyboard is connected")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SlowKeyboard keyboard;
        SwitchCallQueue queue(keyboard.start());
        Answers answers;
        for (int i = 0; i < 10; ++i)
            queue.take(2, answers.forCall()); // joins the running switch
        EXPECT_EQ(keyboard.started.size(), 1u);
        EXPECT_FALSE(queue.waiting());
        keyboard.finishNext(c.outcome);
        EXPECT_TRUE(answers.eachAnsweredOnce());
        EXPECT_EQ(answers.count(c.outcome.error), 10);
        EXPECT_EQ(keyboard.started.size(), 1u);
    }
}

TEST(SwitchCallQueue, CallsBeyondTheLimitOfOneSwitchAreRefusedAsBusy) {
    SlowKeyboard keyboard;
    SwitchCallQueue queue(keyboard.start());
    Answers answers;
    const int calls = static_cast<int>(SwitchCallQueue::kMaxCallsPerSwitch) + 36;
    for (int i = 0; i < calls; ++i)
        queue.take(0, answers.forCall());
    EXPECT_EQ(answers.count(BusError::Busy), 36);
    EXPECT_EQ(queue.unanswered(), SwitchCallQueue::kMaxCallsPerSwitch);
    keyboard.finishNext();
    EXPECT_TRUE(answers.eachAnsweredOnce());
}

TEST(SwitchCallQueue, ClosingAnswersEveryWaitingCallAndEveryLaterOneAndIgnoresALateOutcome) {
    SlowKeyboard keyboard;
    SwitchCallQueue queue(keyboard.start());
    Answers answers;
    queue.take(1, answers.forCall());
    queue.take(2, answers.forCall());
    queue.take(2, answers.forCall());
    queue.close({BusError::Failed, QStringLiteral("the configurator is ending")});
    EXPECT_EQ(answers.count(BusError::Failed), 3);
    EXPECT_EQ(queue.unanswered(), 0u);
    // The switch that was running ends after all: nobody is answered twice,
    // and the one that waited never starts.
    keyboard.finishNext();
    EXPECT_EQ(keyboard.started.size(), 1u);
    queue.take(0, answers.forCall());
    EXPECT_EQ(keyboard.started.size(), 1u);
    EXPECT_TRUE(answers.eachAnsweredOnce());
    EXPECT_EQ(answers.count(BusError::Failed), 4);
}

TEST(SwitchCallQueue, WorkThatAnswersAtOnceLeavesNothingBehind) {
    int starts = 0;
    SwitchCallQueue queue([&starts](int, std::function<void(BusResult)> done) {
        ++starts;
        done({BusError::NotConnected, QStringLiteral("no keyboard is connected")});
    });
    Answers answers;
    for (int i = 0; i < 5; ++i)
        queue.take(i % 3, answers.forCall());
    EXPECT_EQ(starts, 5);
    EXPECT_FALSE(queue.running());
    EXPECT_FALSE(queue.waiting());
    EXPECT_TRUE(answers.eachAnsweredOnce());
    EXPECT_EQ(answers.count(BusError::NotConnected), 5);
}

TEST(SwitchCallQueue, AnAnswerThatCallsAgainFindsTheNextSwitchStarted) {
    SlowKeyboard keyboard;
    SwitchCallQueue queue(keyboard.start());
    Answers answers;
    bool calledAgain = false;
    queue.take(1, [&](const BusResult&) {
        // A caller that asks again on hearing its answer.
        calledAgain = true;
        queue.take(2, answers.forCall());
    });
    queue.take(0, answers.forCall()); // waits
    keyboard.finishNext();
    ASSERT_TRUE(calledAgain);
    // The waiting switch to 0 runs; the new call for 2 waits behind it.
    ASSERT_EQ(keyboard.started.size(), 2u);
    EXPECT_EQ(keyboard.started[1].profile, 0);
    EXPECT_TRUE(queue.waiting());
    keyboard.finishNext();
    keyboard.finishNext();
    EXPECT_EQ(keyboard.started[2].profile, 2);
    EXPECT_TRUE(answers.eachAnsweredOnce());
}

} // namespace
} // namespace qv71t::bus
