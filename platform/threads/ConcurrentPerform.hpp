#pragma once
// Runs independent pieces of one job on the usable cores and waits for all of them.

#include <cstddef>
#include <functional>

namespace platform::threads {

// Calls body(i) once for every i in [0, count), on at most usableCores() threads (the caller's
// among them), and returns when every call has returned. Calls must not depend on each other's
// order. When calls throw, the exception of the lowest i is rethrown after all have finished.
void concurrentPerform(std::size_t count, const std::function<void(std::size_t)>& body);

} // namespace platform::threads
