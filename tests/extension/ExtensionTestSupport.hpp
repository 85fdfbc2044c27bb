#pragma once
// What the extension's tests share: a widget application, a bus of their own, and a recorder of
// the link's notifications.

#include <QApplication>
#include <string>
#include <vector>

#include "platform/notify/Notifications.hpp"
#include "tests/support/EventLoopWait.hpp"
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

// Every object posted under one notification name, in arrival order.
struct Recorder : WithApplication {
    std::vector<std::string> objects;
    platform::notify::Token token = 0;

    explicit Recorder(const std::string& name)
        : token(platform::notify::addObserver(
              name, [this](const std::string&, const std::string& object) { objects.push_back(object); }))
    {
    }
    ~Recorder() { platform::notify::removeObserver(token); }
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    bool has(const std::string& object) const
    {
        for (const std::string& seen : objects)
            if (seen == object)
                return true;
        return false;
    }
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
