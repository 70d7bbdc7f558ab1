// The bridge from the device threads to the user-interface thread: order of
// delivery, calls that wait for the UI thread, and stopping while one waits.
#include "support/wait_until.h"
#include "ui/main/device_bridge.h"

#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qv71t::ui {
namespace {

using test_support::waitUntil;

// Everything the bridge delivered, with whether it came on the UI thread.
class Recorder {
public:
    // The connections name no receiver object, so Qt runs each lambda directly in the thread that
    // emits the signal; that is what lets note see where the bridge delivers. They capture this
    // and last as long as the bridge, so the bridge must emit nothing once the recorder is
    // destroyed.
    explicit Recorder(DeviceBridge& bridge) {
        auto note = [this](std::string entry) {
            // A delivery on another thread changes the entry's text, so comparing the log with the
            // expected one also checks the thread.
            if (QThread::currentThread() != QCoreApplication::instance()->thread())
                entry += " (wrong thread)";
            std::scoped_lock lock(mutex_);
            log_.push_back(std::move(entry));
        };
        QObject::connect(&bridge, &DeviceBridge::profileSyncRequested, [note] { note("sync"); });
        QObject::connect(&bridge, &DeviceBridge::deviceLostReported, [note] { note("lost"); });
        QObject::connect(&bridge, &DeviceBridge::activeProfileForgotten,
                         [note] { note("forget"); });
        QObject::connect(&bridge, &DeviceBridge::hideRequested, [note] { note("hide"); });
        QObject::connect(&bridge, &DeviceBridge::openWindowRequested, [note] { note("open"); });
        QObject::connect(&bridge, &DeviceBridge::trayIconChanged,
                         [note](int id) { note("icon " + std::to_string(id)); });
        QObject::connect(
            &bridge, &DeviceBridge::keyboardRequested, [note](device::KeyboardRequest request) {
                note(request == device::KeyboardRequest::RereadLighting ? "request lighting"
                                                                        : "request other");
            });
        QObject::connect(&bridge, &DeviceBridge::messageRequested,
                         [note](const QString& key, const QString& text) {
                             note("message " + key.toStdString() + " " + text.toStdString());
                         });
        QObject::connect(&bridge, &DeviceBridge::questionRequested,
                         [note, this](const QString& key, const QString& text, bool* yes) {
                             // The answer travels back through the pointer and must be written
                             // before the slot returns, as the bridge reads it after that.
                             note("question " + key.toStdString() + " " + text.toStdString());
                             *yes = answer.load();
                         });
    }

    // Gives a copy, so the caller can compare it without holding the lock.
    std::vector<std::string> log() const {
        std::scoped_lock lock(mutex_);
        return log_;
    }

    std::atomic<bool> answer{true};

private:
    mutable std::mutex mutex_;
    std::vector<std::string> log_;
};

UserMessage message(const std::string& text) {
    return UserMessage{"KEY", text, false};
}

TEST(DeviceBridge, CallsFromAnotherThreadArriveOnTheUiThreadInTheOrderMade) {
    DeviceBridge bridge;
    Recorder recorder(bridge);
    std::thread worker([&] {
        bridge.setTrayIcon(142);
        bridge.keyboardRequest(device::KeyboardRequest::RereadLighting);
        bridge.inform(message("first"));
        bridge.forgetActiveProfile();
        bridge.hideMainWindow();
        bridge.openRequested();
        // Even steps send 141 and odd ones 128, ending with 128 at step 49: repeated calls must be
        // neither merged nor reordered.
        for (int i = 0; i < 50; ++i)
            bridge.setTrayIcon(i % 2 == 0 ? 141 : 128);
        bridge.inform(message("last"));
    });
    // No event has been handled yet, so this join would never return if one of the calls above,
    // inform included, waited for the UI thread.
    worker.join();
    EXPECT_TRUE(recorder.log().empty()); // nothing runs before the UI thread turns to its events
    QCoreApplication::sendPostedEvents();

    std::vector<std::string> expected = {
        "icon 142", "request lighting", "message KEY first", "forget", "hide", "open"};
    for (int i = 0; i < 50; ++i)
        expected.push_back(i % 2 == 0 ? "icon 141" : "icon 128");
    expected.push_back("message KEY last");
    EXPECT_EQ(recorder.log(), expected);
}

TEST(DeviceBridge, TwoThreadsKeepEachTheirOwnOrder) {
    DeviceBridge bridge;
    Recorder recorder(bridge);
    // The ranges 1000 to 1099 and 5000 to 5099 do not overlap, so an id tells which thread sent
    // it.
    auto burst = [&](int first) {
        for (int i = 0; i < 100; ++i)
            bridge.setTrayIcon(first + i);
    };
    std::thread a(burst, 1000);
    std::thread b(burst, 5000);
    a.join();
    b.join();
    QCoreApplication::sendPostedEvents();
    const std::vector<std::string> log = recorder.log();
    ASSERT_EQ(log.size(), 200u);
    // The threads may interleave in any way: 1000, 5000, 5001, 1001 passes, while 1001 before 1000
    // fails.
    int nextA = 1000;
    int nextB = 5000;
    for (const std::string& entry : log) {
        const int id = std::stoi(entry.substr(std::string("icon ").size()));
        if (id < 5000)
            EXPECT_EQ(id, nextA++);
        else
            EXPECT_EQ(id, nextB++);
    }
}

TEST(DeviceBridge, ProfileSyncWaitsUntilTheUiThreadHasHandledIt) {
    DeviceBridge bridge;
    Recorder recorder(bridge);
    std::atomic<bool> returned{false};
    std::thread worker([&] {
        bridge.profileSync();
        returned = true;
        bridge.deviceLost();
        bridge.setTrayIcon(128);
    });
    // One waiting call means the worker is inside profileSync. It cannot get further until this
    // thread handles events, which makes the next two checks free of races.
    ASSERT_TRUE(waitUntil([&] { return bridge.callsWaiting() == 1; }));
    EXPECT_FALSE(returned.load());
    EXPECT_TRUE(recorder.log().empty());
    // Handle events until the worker has gone through its three calls.
    ASSERT_TRUE(waitUntil([&] {
        // Sent again at each look, because the worker makes its later calls only after the first
        // one has been handled; a single round could miss them.
        QCoreApplication::sendPostedEvents();
        return recorder.log().size() == 3;
    }));
    worker.join();
    EXPECT_TRUE(returned.load());
    EXPECT_EQ(recorder.log(), (std::vector<std::string>{"sync", "lost", "icon 128"}));
}

TEST(DeviceBridge, AQuestionGetsTheUiThreadsAnswer) {
    // Both answers are tried, so a fixed result could not pass.
    for (const bool yes : {true, false}) {
        DeviceBridge bridge;
        Recorder recorder(bridge);
        recorder.answer = yes;
        // -1 stands for no answer yet, 1 for yes and 0 for no.
        std::atomic<int> result{-1};
        std::thread worker([&] { result = bridge.askYesNo(message("Reset?")) ? 1 : 0; });
        ASSERT_TRUE(waitUntil([&] {
            // The asker is blocked until this thread delivers the question, so the wait itself has
            // to handle events.
            QCoreApplication::sendPostedEvents();
            return result.load() != -1;
        }));
        worker.join();
        EXPECT_EQ(result.load(), yes ? 1 : 0);
        EXPECT_EQ(recorder.log(), (std::vector<std::string>{"question KEY Reset?"}));
    }
}

TEST(DeviceBridge, StopWhileAQuestionIsPendingAnswersNoAndFreesTheAsker) {
    DeviceBridge bridge;
    Recorder recorder(bridge);
    // The recorder would say yes, so a 0 can come only from the stop.
    recorder.answer = true;
    std::atomic<int> result{-1};
    std::thread worker([&] { result = bridge.askYesNo(message("Reset?")) ? 1 : 0; });
    // The stop must meet a question already waiting; a stop made earlier is the case of the next
    // test.
    ASSERT_TRUE(waitUntil([&] { return bridge.callsWaiting() == 1; }));
    bridge.requestStop();
    worker.join(); // would hang if the stop did not free the asker
    EXPECT_EQ(result.load(), 0);
    EXPECT_EQ(bridge.callsWaiting(), 0);
    // The question the UI thread had not reached yet may still run; its
    // answer reaches nobody.
    QCoreApplication::sendPostedEvents();
    // If the slot ran just now, it wrote yes through its pointer after askYesNo had returned, so
    // the bridge must keep that bool alive beyond the asker's call.
    EXPECT_EQ(result.load(), 0);
}

TEST(DeviceBridge, AfterStopNoCallWaitsForTheUiThread) {
    DeviceBridge bridge;
    Recorder recorder(bridge);
    bridge.requestStop();
    // Starts as true, so that the false checked below must come from askYesNo.
    std::atomic<bool> answered{true};
    std::thread worker([&] {
        bridge.profileSync();
        bridge.deviceLost();
        answered = bridge.askYesNo(message("Reset?"));
    });
    // No events are handled before this join, so it returns only if none of the three calls waits.
    worker.join();
    EXPECT_FALSE(answered.load());
    QCoreApplication::sendPostedEvents();
    // After the stop these calls are dropped, not delivered late.
    EXPECT_TRUE(recorder.log().empty());
}

// Waiting here would block the very thread that has to deliver the call, so the bridge must emit
// directly. No events are sent in this test, which shows that nothing was queued.
TEST(DeviceBridge, CallsOnTheUiThreadItselfRunAtOnce) {
    DeviceBridge bridge;
    Recorder recorder(bridge);
    recorder.answer = true;
    bridge.profileSync();
    EXPECT_TRUE(bridge.askYesNo(message("Reset?")));
    EXPECT_EQ(recorder.log(), (std::vector<std::string>{"sync", "question KEY Reset?"}));
}

} // namespace
} // namespace qv71t::ui
