#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/notify/Notifications.hpp"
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

struct HelperRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

HelperRun runHelper(const QStringList& arguments, const QProcessEnvironment& environment)
{
    QProcess helper;
    helper.setProcessEnvironment(environment);
    helper.start(QStringLiteral(NOTIFY_HELPER), arguments);
    HelperRun run;
    if (!helper.waitForFinished(15000)) {
        helper.kill();
        helper.waitForFinished(2000);
        return run;
    }
    run.exitCode = helper.exitStatus() == QProcess::NormalExit ? helper.exitCode() : -1;
    run.out = helper.readAllStandardOutput().toStdString();
    run.err = helper.readAllStandardError().toStdString();
    return run;
}

using Recorder = testing_support::NotificationRecorder;

} // namespace

TEST(Notifications, ReachObserversOfTheirNameInAnotherProcess)
{
    qtApplication();
    ASSERT_TRUE(platform::notify::reachesOtherProcesses()) << "the tests run inside dbus-run-session";
    const std::string name = uniqueName("cross");
    Recorder observer(name);
    Recorder other(name + ".other");
    const std::string object = "Caf\xC3\xA9 \xE2\x80\x93 Reel 1";

    const HelperRun run = runHelper({"post", QString::fromStdString(name), QString::fromStdString(object)},
                                    QProcessEnvironment::systemEnvironment());
    ASSERT_EQ(run.exitCode, 0) << run.err;

    ASSERT_TRUE(waitUntil([&] { return !observer.objects.empty(); }));
    EXPECT_EQ(observer.objects, std::vector<std::string>{object});
    EXPECT_TRUE(other.objects.empty());
}

TEST(Notifications, RemovedObserversAreNotCalled)
{
    qtApplication();
    const std::string name = uniqueName("removed");
    std::optional<Recorder> removed(std::in_place, name);
    Recorder kept(name);
    int selfRemovingCalls = 0;
    platform::notify::Token selfRemoving = 0;
    selfRemoving = platform::notify::addObserver(name, [&](const std::string&, const std::string&) {
        ++selfRemovingCalls;
        platform::notify::removeObserver(selfRemoving);
    });
    removed.reset();

    platform::notify::post(name, "one");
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
    poster.join();

    ASSERT_TRUE(waitUntil([&] { return deliveredOn != nullptr; }));
    EXPECT_EQ(deliveredOn, app.thread());
    platform::notify::removeObserver(token);
}

TEST(Notifications, WithoutASessionBusStayInsideTheProcessAndSaySoOnce)
{
    const testing_support::TempDir folder;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DBUS_SESSION_BUS_ADDRESS", QString::fromStdString("unix:path=" + (folder / "no-bus").string()));
    environment.remove("DISPLAY");

    const HelperRun run = runHelper({"loopback", "com.quorinpro.test.alone", "payload"}, environment);

    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "delivered payload\n");
    EXPECT_NE(run.err.find("no D-Bus session bus"), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
}
