#pragma once
// What the extension's tests share: a widget application, a bus of their own, and a recorder of
// the link's notifications.

#include <QApplication>
#include <string>
#include <vector>

#include "platform/notify/Notifications.hpp"
#include "tests/support/EventLoopWait.hpp"
#include "tests/support/NotificationRecorder.hpp"
#include "tests/support/PrivateSessionBus.hpp"

namespace extension_tests {

// A QApplication on a bus of this process's own (the link's names are fixed).
inline QApplication& widgetApplication()
{
    testing_support::usePrivateSessionBus();
    static int argc = 1;
    static char name[] = "extension-test";
    static char* argv[] = {name, nullptr};
    static QApplication* const app = new QApplication(argc, argv);
    return *app;
}

// Made first in a fixture, so that the application exists before any widget.
struct WithApplication {
    WithApplication() { widgetApplication(); }
};

// A recorder of one notification name that first makes sure of the application.
struct Recorder : WithApplication, testing_support::NotificationRecorder {
    using NotificationRecorder::NotificationRecorder;
};

// Posts a notification of this test's own and waits for it to come back: everything this process
// posted before has then been delivered here too.
inline bool roundTrip()
{
    static int count = 0;
    const std::string name = "com.quorinpro.test.round-trip";
    const std::string object = std::to_string(++count);
    Recorder back(name);
    platform::notify::post(name, object);
    return testing_support::waitUntil([&] { return back.has(object); });
}

} // namespace extension_tests
