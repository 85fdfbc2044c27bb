/*
 * Checks that a parallel loop runs each index once and reports failures predictably, and that the
 * usable core count follows the thread's CPU affinity. The counters are atomic because calls may
 * overlap on several threads.
 */
#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sched.h>

#include "platform/threads/ConcurrentPerform.hpp"
#include "platform/threads/UsableCores.hpp"

namespace {

using platform::threads::concurrentPerform;

TEST(ConcurrentPerform, CallsEveryIndexExactlyOnce)
{
    for (const std::size_t count : {0u, 1u, 7u, 1000u}) {
        std::vector<std::atomic<int>> calls(count);
        concurrentPerform(count, [&](std::size_t i) { ++calls[i]; });
        for (std::size_t i = 0; i < count; ++i)
            EXPECT_EQ(calls[i].load(), 1) << "index " << i << " of " << count;
    }
}

TEST(ConcurrentPerform, RethrowsTheLowestFailureAfterEveryCallHasRun)
{
    std::atomic<int> finished{0};
    try {
        concurrentPerform(64, [&](std::size_t i) {
            // Counted before the throw, so the three failing calls are included in the 64.
            ++finished;
            if (i == 40 || i == 9 || i == 63)
                throw std::runtime_error("piece " + std::to_string(i));
        });
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        // Index 9 wins over 40 and 63 even if one of those throws earlier in time.
        EXPECT_STREQ(error.what(), "piece 9");
    }
    EXPECT_EQ(finished.load(), 64);
}

TEST(UsableCores, FollowsTheAffinityMask)
{
    cpu_set_t saved;
    ASSERT_EQ(sched_getaffinity(0, sizeof saved, &saved), 0);
    cpu_set_t one;
    CPU_ZERO(&one);
    // Takes the first CPU the saved mask allows, since CPU 0 itself may be outside it.
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &saved)) {
            CPU_SET(cpu, &one);
            break;
        }
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    EXPECT_EQ(platform::threads::usableCores(), 1u);
    // Puts the mask back, or later tests on this thread would stay on one CPU.
    sched_setaffinity(0, sizeof saved, &saved);
}

} // namespace
