/*
 * Tests the dispatch helpers on a live Qt event loop. Work sent to the main thread runs only while
 * the test turns that loop through waitUntil or spin, so a test first queues its work, then spins,
 * then checks. Locals captured by reference must outlive the queued work, which is why the waits
 * come before the test returns. Values shared with another thread are atomic; those touched only
 * on the main thread are plain.
 */
#include <QThread>
#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/dispatch/MainQueue.hpp"
#include "platform/dispatch/Task.hpp"
#include "platform/dispatch/Timer.hpp"
#include "tests/support/EventLoopWait.hpp"

namespace {

using namespace platform::dispatch;
using testing_support::qtApplication;
using testing_support::waitUntil;

// Runs the event loop for a while, whatever happens meanwhile.
void spin(double seconds)
{
    const double end = monotonicSeconds() + seconds;
    // The time limit is a second longer than the span, so the clock condition normally ends the
    // wait: 0.05 s allows 1050 ms.
    waitUntil([&] { return monotonicSeconds() >= end; }, int(seconds * 1000) + 1000);
}

TEST(MainQueue, DebounceRunsTheLastActionOnceAfterTheBurst)
{
    qtApplication();
    std::shared_ptr<WorkItem> slot;
    std::vector<int> ran;
    double lastCall = 0;
    double ranAt = 0;
    for (int i = 0; i < 5; ++i) {
        lastCall = monotonicSeconds();
        // The calls come about 0.05 s apart, well within the 0.15 s delay, so each one replaces
        // the action still waiting in slot.
        debounce(slot, 0.15, [&, i] {
            ran.push_back(i);
            ranAt = monotonicSeconds();
        });
        spin(0.05);
    }
    ASSERT_TRUE(waitUntil([&] { return !ran.empty(); }));
    // Waits for twice the delay, so that an earlier action that was not dropped has time to show
    // up in ran.
    spin(0.3);
    EXPECT_EQ(ran, std::vector<int>{4});
    // Allows 10 ms less than the delay, as the timer and this clock need not agree exactly.
    EXPECT_GE(ranAt - lastCall, 0.14);
}

TEST(MainQueue, ACancelledItemNeverRunsAndAnItemRunsOnce)
{
    qtApplication();
    // The two items add different amounts, so the total tells them apart: 10 means the cancelled
    // one did not run and the other ran once.
    int runs = 0;
    auto cancelled = WorkItem::make([&] { ++runs; });
    mainAfter(0.02, cancelled);
    cancelled->cancel();
    auto item = WorkItem::make([&] { runs += 10; });
    mainAfter(0, item);
    // The same item is queued twice; the second turn must find it already done.
    mainAfter(0.01, item);
    spin(0.15);
    EXPECT_EQ(runs, 10);
    // Running it by hand after it has run changes nothing either.
    item->perform();
    EXPECT_EQ(runs, 10);
}

TEST(MainQueue, WorkFromAnotherThreadRunsOnTheMainThread)
{
    qtApplication();
    std::atomic<bool> onMain{false};
    std::atomic<bool> delayedOnMain{false};
    std::thread([&] {
        EXPECT_FALSE(isMainThread());
        mainAsync([&] { onMain = isMainThread(); });
        mainAfter(0.02, WorkItem::make([&] { delayedOnMain = isMainThread(); }));
    }).join();
    EXPECT_TRUE(waitUntil([&] { return onMain && delayedOnMain; }));
}

TEST(Task, TheContinuationGetsTheResultOnTheMainThread)
{
    qtApplication();
    std::atomic<bool> workedOffMain{false};
    int result = 0;
    bool continuationOnMain = false;
    background<int>(
        [&](const Task&) {
            workedOffMain = !isMainThread();
            return 42;
        },
        [&](int value) {
            result = value;
            continuationOnMain = isMainThread();
        });
    // The result starts at 0 and the work returns 42, so a value other than 0 shows that the
    // continuation has run.
    ASSERT_TRUE(waitUntil([&] { return result != 0; }));
    EXPECT_EQ(result, 42);
    EXPECT_TRUE(workedOffMain);
    EXPECT_TRUE(continuationOnMain);
}

TEST(Task, ACancelledTaskSkipsItsContinuation)
{
    qtApplication();
    // Holds the work back until cancel has been called; otherwise it might finish first and the
    // continuation would be due.
    std::atomic<bool> release{false};
    std::atomic<bool> workSawCancel{false};
    bool continued = false;
    TaskHandle task = background<int>(
        [&](const Task& self) {
            while (!release)
                std::this_thread::yield();
            workSawCancel = self.isCancelled();
            return 1;
        },
        [&](int) { continued = true; });
    task->cancel();
    release = true;
    spin(0.2);
    EXPECT_TRUE(workSawCancel || !continued);
    EXPECT_FALSE(continued);
}

TEST(RepeatingTimer, TicksUntilStopped)
{
    qtApplication();
    RepeatingTimer timer;
    int ticks = 0;
    timer.start(0.02, [&] { ++ticks; });
    EXPECT_TRUE(timer.isActive());
    ASSERT_TRUE(waitUntil([&] { return ticks >= 3; }));
    timer.stop();
    // The count is taken after stop, since the timer may have ticked more than three times by
    // then.
    const int stoppedAt = ticks;
    spin(0.1);
    EXPECT_EQ(ticks, stoppedAt);
    EXPECT_FALSE(timer.isActive());
}

TEST(MonotonicClock, NeverGoesBack)
{
    double previous = monotonicSeconds();
    for (int i = 0; i < 10000; ++i) {
        const double now = monotonicSeconds();
        // Equal readings are allowed, because two calls can fall within one step of the clock.
        ASSERT_GE(now, previous);
        previous = now;
    }
}

} // namespace
