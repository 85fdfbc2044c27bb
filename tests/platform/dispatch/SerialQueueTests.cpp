/*
 * Drives a serial job queue from outside, through async, sync and its destructor. Jobs write plain
 * variables that the test thread reads later, so the checks also rely on sync or destruction
 * having finished those jobs before the reads.
 */
#include <atomic>
#include <map>
#include <vector>

#include <gtest/gtest.h>

#include "platform/dispatch/SerialQueue.hpp"

namespace {

using platform::dispatch::SerialQueue;

TEST(SerialQueue, RunsJobsOneAtATimeInSubmissionOrder)
{
    constexpr int kThreads = 8;
    constexpr int kJobs = 500;
    std::vector<std::pair<int, int>> ran; // touched only by the queue's worker
    std::atomic<int> running{0};
    std::atomic<bool> overlapped{false};
    SerialQueue queue;
    std::vector<std::thread> producers;
    for (int t = 0; t < kThreads; ++t)
        producers.emplace_back([&, t] {
            for (int i = 0; i < kJobs; ++i)
                queue.async([&, t, i] {
                    // fetch_add returns the old count, so anything but 0 means another job is
                    // between its two counter updates.
                    if (running.fetch_add(1) != 0)
                        overlapped = true;
                    ran.emplace_back(t, i);
                    running.fetch_sub(1);
                });
        });
    for (std::thread& producer : producers)
        producer.join();
    queue.sync();

    EXPECT_FALSE(overlapped);
    ASSERT_EQ(ran.size(), size_t(kThreads * kJobs));
    // Order between producers is open, so each has its own counter: operator[] starts it at 0, and
    // its indexes must come as 0, 1, 2.
    std::map<int, int> next;
    for (const auto& [thread, index] : ran)
        EXPECT_EQ(index, next[thread]++) << "thread " << thread;
}

TEST(SerialQueue, SyncWaitsForEveryEarlierJob)
{
    SerialQueue queue;
    int done = 0;
    for (int i = 0; i < 100; ++i)
        queue.async([&] {
            std::this_thread::yield();
            ++done;
        });
    queue.sync();
    EXPECT_EQ(done, 100);
}

TEST(SerialQueue, SyncFromAJobReturnsAndTheQueueGoesOn)
{
    SerialQueue queue;
    bool inner = false;
    queue.async([&] {
        // Waiting for the running job would deadlock here.
        queue.sync();
        inner = true;
    });
    queue.sync();
    EXPECT_TRUE(inner);
}

TEST(SerialQueue, DestructionRunsWhatIsStillQueued)
{
    int done = 0;
    {
        SerialQueue queue;
        for (int i = 0; i < 50; ++i)
            queue.async([&] { ++done; });
    }
    EXPECT_EQ(done, 50);
}

} // namespace
