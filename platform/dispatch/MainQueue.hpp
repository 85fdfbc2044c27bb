#pragma once
// The main queue: work run on the thread of the QCoreApplication's event loop, in submission order
// for work due at the same time. Submitting is allowed from any thread; the application object
// must exist. Work submitted after the event loop ended never runs.

#include <functional>
#include <memory>

#include "platform/dispatch/WorkItem.hpp"

namespace platform::dispatch {

// Runs `work` on the main thread at the next turn of its event loop.
void mainAsync(std::function<void()> work);

// Performs `item` on the main thread `seconds` from now (at the next turn for 0 or less), unless it
// is cancelled before then.
void mainAfter(double seconds, std::shared_ptr<WorkItem> item);

// The debounce of a pending action: cancels the item in `slot`, if any, and puts a new item for
// `action` there, due `seconds` from now. A burst of calls runs the action once, after the last.
void debounce(std::shared_ptr<WorkItem>& slot, double seconds, std::function<void()> action);

// True on the thread of the main queue.
bool isMainThread();

} // namespace platform::dispatch
