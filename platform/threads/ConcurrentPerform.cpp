/*
 * Threads draw indexes from one shared counter until it passes count, so a slow piece holds up
 * only its own thread.
 */
#include "platform/threads/ConcurrentPerform.hpp"

#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>
#include <vector>

#include "platform/threads/UsableCores.hpp"

namespace platform::threads {

void concurrentPerform(std::size_t count, const std::function<void(std::size_t)>& body)
{
    if (count == 0)
        return;
    // One slot per index lets threads store failures without a lock.
    std::vector<std::exception_ptr> failures(count);
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        for (std::size_t i = next++; i < count; i = next++) {
            try {
                body(i);
            } catch (...) {
                failures[i] = std::current_exception();
            }
        }
    };
    // The caller works too: 8 cores and 3 pieces give 2 helpers. Both numbers are at least 1 here,
    // so the subtraction cannot wrap.
    const std::size_t helpers = std::min<std::size_t>(usableCores(), count) - 1;
    std::vector<std::thread> threads;
    threads.reserve(helpers);
    for (std::size_t t = 0; t < helpers; ++t)
        threads.emplace_back(work);
    work();
    for (std::thread& thread : threads)
        thread.join();
    for (const std::exception_ptr& failure : failures)
        if (failure)
            std::rethrow_exception(failure);
}

} // namespace platform::threads
