#pragma once
// Runs the Qt event loop until a condition holds or a time-out passes, so that tests of
// asynchronous deliveries never hang.

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QObject>
#include <QTimer>
#include <functional>

#include "tests/support/QtApplication.hpp"

namespace testing_support {

// True when `done` became true within `timeoutMs`.
inline bool waitUntil(const std::function<bool()>& done, int timeoutMs = 10000)
{
    qtApplication();
    if (done())
        return true;
    const QDeadlineTimer deadline(timeoutMs);
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done() || deadline.hasExpired())
            loop.quit();
    });
    poll.start(10);
    loop.exec();
    return done();
}

} // namespace testing_support
