// The device worker: jobs off the owner's thread in the order queued, results
// back on the owner's thread, and what happens to work whose owner is gone.
#include "support/wait_until.h"
#include "ui/jobs/device_worker.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace qv71t::ui {
namespace {

constexpr int kSafetyMs = static_cast<int>(test_support::kSafetyTimeout.count());

bool onOwnerThread() {
    return QThread::currentThread() == QCoreApplication::instance()->thread();
}

// Runs the event loop until the worker has nothing left to do.
bool settle(DeviceWorker& worker) {
    QSignalSpy idle(&worker, &DeviceWorker::idle);
    return worker.pending() == 0 || idle.wait(kSafetyMs);
}

TEST(DeviceWorker, ResultsComeBackOnTheOwnersThreadInTheOrderQueued) {
    DeviceWorker worker;
    const std::thread::id owner = std::this_thread::get_id();
    std::vector<std::string> seen;
    bool jobsOffOwner = true;
    for (int i = 0; i < 5; ++i) {
        worker.run(
            [i, owner, &jobsOffOwner] {
                // Written by the worker, read after `settle`: the queue orders it.
                if (std::this_thread::get_id() == owner)
                    jobsOffOwner = false;
                return std::to_string(i);
            },
            [&seen](std::string result) {
                seen.push_back(onOwnerThread() ? result : result + " (wrong thread)");
            });
    }
    EXPECT_EQ(worker.pending(), 5);
    ASSERT_TRUE(settle(worker));
    EXPECT_EQ(seen, (std::vector<std::string>{"0", "1", "2", "3", "4"}));
    EXPECT_TRUE(jobsOffOwner);
    EXPECT_EQ(worker.pending(), 0);
}

TEST(DeviceWorker, StartedAndIdleFramePendingWork) {
    DeviceWorker worker;
    std::vector<std::string> events;
    QObject::connect(&worker, &DeviceWorker::started, [&events] { events.push_back("started"); });
    QObject::connect(&worker, &DeviceWorker::idle, [&events] { events.push_back("idle"); });
    // A job queued by a `done` keeps the work going: no idle in between.
    worker.run([] { return 1; },
               [&](int) {
                   events.push_back("first done");
                   worker.run([] {}, [&events] { events.push_back("second done"); });
               });
    EXPECT_EQ(events, std::vector<std::string>{"started"});
    ASSERT_TRUE(settle(worker));
    EXPECT_EQ(events, (std::vector<std::string>{"started", "first done", "second done", "idle"}));
    worker.run([] {});
    ASSERT_TRUE(settle(worker));
    EXPECT_EQ(events.size(), 6u);
    EXPECT_EQ(events.back(), "idle");
}

TEST(DeviceWorker, JobsWithAndWithoutAResult) {
    DeviceWorker worker;
    std::atomic<int> ran{0};
    bool voidDone = false;
    std::vector<std::string> lines;
    worker.run([&ran] { ++ran; }, [&voidDone] { voidDone = true; });
    worker.run(
        [] {
            return std::vector<std::string>{"a", "b"};
        },
        [&lines](std::vector<std::string> result) { lines = std::move(result); });
    worker.run([&ran] { ++ran; }); // nothing to hear back
    ASSERT_TRUE(settle(worker));
    EXPECT_TRUE(voidDone);
    EXPECT_EQ(lines, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(ran.load(), 2);
}

TEST(DeviceWorker, ADoneWhoseContextIsGoneIsDroppedAndTheWorkerStillSettles) {
    DeviceWorker worker;
    std::atomic<bool> release{false};
    int heard = 0;
    auto context = std::make_unique<QObject>();
    // The first job holds the worker until the context is gone.
    worker.run(
        context.get(),
        [&release] {
            EXPECT_TRUE(test_support::waitUntil([&release] { return release.load(); }));
            return 1;
        },
        [&heard](int value) { heard += value; });
    QObject kept;
    worker.run(
        &kept, [] { return 10; }, [&heard](int value) { heard += value; });
    context.reset();
    release = true;
    ASSERT_TRUE(settle(worker));
    EXPECT_EQ(heard, 10);
}

TEST(DeviceWorker, StopLetsTheRunningJobFinishAndNoDoneRunsAfterwards) {
    std::atomic<bool> started{false};
    std::atomic<bool> release{false};
    std::atomic<int> firstFinished{0};
    std::atomic<int> afterStop{0};
    bool heard = false;
    {
        DeviceWorker worker;
        worker.run([&] {
            started = true;
            EXPECT_TRUE(test_support::waitUntil([&release] { return release.load(); }));
            ++firstFinished;
        });
        // Queued behind it: dropped by stop, or run before stop came; its
        // `done` never runs once the worker is gone.
        worker.run([] {}, [&heard] { heard = true; });
        ASSERT_TRUE(test_support::waitUntil([&started] { return started.load(); }));
        std::thread releaser([&release] { release = true; });
        worker.stop(); // waits for the running job
        releaser.join();
        EXPECT_EQ(firstFinished.load(), 1);
        worker.run([&afterStop] { ++afterStop; }); // after stop: ignored
    }
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(afterStop.load(), 0);
    EXPECT_FALSE(heard);
}

} // namespace
} // namespace qv71t::ui
