#pragma once
// Runs the Qt event loop until a condition holds or a time-out passes, so that tests of
// asynchronous deliveries never hang.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QObject>
#include <QTimer>
#include <functional>

namespace testing_support {

// A QCoreApplication for the whole test program, made on first use.
inline QCoreApplication& qtApplication()
{
    static int argc = 1;
    static char name[] = "quorin-test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app =
        QCoreApplication::instance() ? QCoreApplication::instance() : new QCoreApplication(argc, argv);
    return *app;
}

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
