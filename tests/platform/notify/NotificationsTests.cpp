/*
 * Exercises posting and observing of named notifications: between processes, after removal, from a
 * worker thread and without a session bus. Observers are called while the event loop runs, so the
 * tests post first and then let waitUntil run the loop until the expected call has come. A helper
 * program plays the other process where one is needed, and uniqueName keeps parallel test runs
 * apart.
 */
#include <QThread>
#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/notify/Notifications.hpp"
#include "tests/support/ChildProcess.hpp"
#include "tests/support/EventLoopWait.hpp"
#include "tests/support/NotificationRecorder.hpp"
#include "tests/support/TempDir.hpp"

using testing_support::qtApplication;
using testing_support::waitUntil;

namespace {

// A name no other test process on the same bus uses.
std::string uniqueName(const std::string& what)
{
    return "com.quorinpro.test." + std::to_string(::getpid()) + "." + what;
}

testing_support::ChildOutput runHelper(const std::vector<std::string>& arguments,
                                       const testing_support::Environment& changes = {},
                                       const std::vector<std::string>& removed = {})
{
    return testing_support::collectChild(NOTIFY_HELPER, arguments, changes, std::chrono::seconds(15), {}, removed);
}

using Recorder = testing_support::NotificationRecorder;

} // namespace

TEST(Notifications, ReachObserversOfTheirNameInAnotherProcess)
{
    qtApplication();
    ASSERT_TRUE(platform::notify::reachesOtherProcesses()) << "the tests run inside dbus-run-session";
    const std::string name = uniqueName("cross");
    Recorder observer(name);
    // Its name begins with the observed one, so matching by prefix would show up here.
    Recorder other(name + ".other");
    // Holds characters outside ASCII, in UTF-8, to show that the text crosses the bus unchanged.
    const std::string object = "Caf\xC3\xA9 \xE2\x80\x93 Reel 1";

    const testing_support::ChildOutput run = runHelper({"post", name, object});
    ASSERT_EQ(run.status.exitCode, 0) << run.err;

    ASSERT_TRUE(waitUntil([&] { return !observer.objects.empty(); }));
    EXPECT_EQ(observer.objects, std::vector<std::string>{object});
    EXPECT_TRUE(other.objects.empty());
}

TEST(Notifications, RemovedObserversAreNotCalled)
{
    qtApplication();
    const std::string name = uniqueName("removed");
    // Held in an optional so that it can be destroyed before the first post while the other
    // recorder lives on.
    std::optional<Recorder> removed(std::in_place, name);
    Recorder kept(name);
    int selfRemovingCalls = 0;
    // Declared ahead of the lambda, which captures it by reference and reads it only when called,
    // after the assignment.
    platform::notify::Token selfRemoving = 0;
    selfRemoving = platform::notify::addObserver(name, [&](const std::string&, const std::string&) {
        ++selfRemovingCalls;
        platform::notify::removeObserver(selfRemoving);
    });
    removed.reset();

    platform::notify::post(name, "one");
    // A call that must not happen cannot be waited for, so the kept observer shows when each post
    // has been delivered.
    ASSERT_TRUE(waitUntil([&] { return kept.objects.size() == 1; }));
    platform::notify::post(name, "two");
    ASSERT_TRUE(waitUntil([&] { return kept.objects.size() == 2; }));

    EXPECT_EQ(kept.objects, (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(selfRemovingCalls, 1);
}

TEST(Notifications, PostedFromAnotherThreadArriveOnTheApplicationThread)
{
    QCoreApplication& app = qtApplication();
    const std::string name = uniqueName("thread");
    QThread* deliveredOn = nullptr;
    const platform::notify::Token token = platform::notify::addObserver(
        name, [&](const std::string&, const std::string&) { deliveredOn = QThread::currentThread(); });

    std::thread poster([&] { platform::notify::post(name, "from a worker"); });
    // The worker is gone before the loop runs, so delivery cannot depend on the posting thread.
    poster.join();

    ASSERT_TRUE(waitUntil([&] { return deliveredOn != nullptr; }));
    EXPECT_EQ(deliveredOn, app.thread());
    // The lambda refers to a local variable and must not outlive it.
    platform::notify::removeObserver(token);
}

TEST(Notifications, WithoutASessionBusStayInsideTheProcessAndSaySoOnce)
{
    const testing_support::TempDir folder;
    // Runs in a child because the bus address is read from the environment of the process. The
    // path lies in a fresh folder, where no bus listens.
    const testing_support::ChildOutput run =
        runHelper({"loopback", "com.quorinpro.test.alone", "payload"},
                  {{"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (folder / "no-bus").string()}}, {"DISPLAY"});

    EXPECT_EQ(run.status.exitCode, 0);
    EXPECT_EQ(run.out, "delivered payload\n");
    EXPECT_NE(run.err.find("no D-Bus session bus"), std::string::npos) << run.err;
    // One line break in the error output means the notice was given once and nothing else was
    // printed.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
}
