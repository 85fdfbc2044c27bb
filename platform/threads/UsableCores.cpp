/*
 * Counts the cores the scheduler allows, falling back to the hardware count.
 */
#include "platform/threads/UsableCores.hpp"

#include <algorithm>
#include <thread>

#include <sched.h>

namespace platform::threads {

unsigned usableCores()
{
    cpu_set_t mask;
    CPU_ZERO(&mask);
    if (sched_getaffinity(0, sizeof mask, &mask) == 0)
        return static_cast<unsigned>(std::max(1, CPU_COUNT(&mask)));
    // hardware_concurrency may return 0 when the count is unknown.
    return std::max(1u, std::thread::hardware_concurrency());
}

} // namespace platform::threads
