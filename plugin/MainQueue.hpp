#pragma once
// Work the effects hand to the host's main thread: parameter stores of deliveries, URL opening and
// observer installation. The main thread is the one running the QCoreApplication's event loop.

#include <functional>

namespace MainQueue {

// Queues the work for the main thread's event loop; without an application object (a host that
// runs none) the work runs at once on the calling thread.
void async(std::function<void()> work);

} // namespace MainQueue
