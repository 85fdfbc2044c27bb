/*
 * Queues work for the Qt application object's thread, or runs it immediately in the caller when no
 * such object exists.
 */
#include "plugin/MainQueue.hpp"

#include <QCoreApplication>
#include <QMetaObject>

namespace MainQueue {

void async(std::function<void()> work)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        work();
        return;
    }
    QMetaObject::invokeMethod(app, std::move(work), Qt::QueuedConnection);
}

} // namespace MainQueue
