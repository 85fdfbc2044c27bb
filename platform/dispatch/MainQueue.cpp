/*
 * Posts work to the application's event loop, at once or through a one-shot timer, and leaves
 * cancellation to the work item.
 */
#include "platform/dispatch/MainQueue.hpp"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <QTimer>
#include <cmath>

namespace platform::dispatch {

void mainAsync(std::function<void()> work)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr)
        return;
    QMetaObject::invokeMethod(app, std::move(work), Qt::QueuedConnection);
}

bool isMainThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app != nullptr && QThread::currentThread() == app->thread();
}

void mainAfter(double seconds, std::shared_ptr<WorkItem> item)
{
    // Written as a negation so that NaN also counts as due now.
    if (!(seconds > 0)) {
        mainAsync([item] { item->perform(); });
        return;
    }
    // The cap keeps the product inside int: 2.0e6 s gives 2000000000 ms, below 2147483647.
    const int milliseconds = int(std::lround(std::min(seconds, 2.0e6) * 1000.0));
    auto start = [item, milliseconds] {
        QTimer::singleShot(milliseconds, Qt::PreciseTimer, QCoreApplication::instance(), [item] { item->perform(); });
    };
    // Timers belong to the thread that starts them: start this one on the main thread.
    if (isMainThread())
        start();
    else
        mainAsync(start);
}

void debounce(std::shared_ptr<WorkItem>& slot, double seconds, std::function<void()> action)
{
    // The old timer still fires, but its item then does nothing. The slot has no lock, so calls
    // sharing it must not overlap.
    if (slot)
        slot->cancel();
    slot = WorkItem::make(std::move(action));
    mainAfter(seconds, slot);
}

} // namespace platform::dispatch
