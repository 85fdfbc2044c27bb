/*
 * Passes work to Qt's global pool, which queues it while its threads are busy.
 */
#include "platform/dispatch/Task.hpp"

#include <QThreadPool>

namespace platform::dispatch {

void runInBackground(std::function<void()> work) { QThreadPool::globalInstance()->start(std::move(work)); }

} // namespace platform::dispatch
