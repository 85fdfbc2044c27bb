/*
 * Checks that the editor is found through the bus name it holds, and that its launch time comes
 * from the process holding that name. One test claims the name itself, the other starts a helper
 * process that does.
 */
#include "platform/notify/HostEditor.hpp"

#include <QCoreApplication>
#include <QDBusConnection>
#include <chrono>
#include <csignal>
#include <gtest/gtest.h>

#include "tests/support/ChildProcess.hpp"
#include "tests/support/EventLoopWait.hpp"
#include "tests/support/PrivateSessionBus.hpp"

namespace {

double secondsNow()
{
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

struct HostEditor : testing::Test {
    void SetUp() override
    {
        // The name is one for the whole bus: a bus of our own keeps the tests beside this one out.
        testing_support::usePrivateSessionBus();
        testing_support::qtApplication();
    }
};

} // namespace

TEST_F(HostEditor, ClaimingTheNameShowsTheEditorRunning)
{
    EXPECT_STREQ(platform::notify::kHostEditorService, "com.quorinpro.HostEditor");
    EXPECT_FALSE(platform::notify::hostEditorRunning());
    EXPECT_FALSE(platform::notify::hostEditorLaunched()) << "no editor, no launch";
    std::string error;
    ASSERT_TRUE(platform::notify::claimHostEditorName(error)) << error;
    EXPECT_TRUE(platform::notify::hostEditorRunning());
    // Given back so that a later test in this process does not take our own claim for the
    // helper's.
    QDBusConnection::sessionBus().unregisterService(platform::notify::kHostEditorService);
}

TEST_F(HostEditor, ItsLaunchIsWhenTheProcessHoldingTheNameStarted)
{
    // The process table counts from the boot, which the machine gives in whole seconds.
    constexpr double kBootRounding = 1.0;
    const double before = secondsNow();
    const pid_t editor = testing_support::startChild(NOTIFY_HELPER, {"editor", "30"});
    ASSERT_GT(editor, 0);
    ASSERT_TRUE(testing_support::waitUntil([] { return platform::notify::hostEditorRunning(); }));
    const double after = secondsNow();
    // Asked while the helper still runs, because the answer depends on a process holding the name.
    const auto launched = platform::notify::hostEditorLaunched();
    ::kill(editor, SIGTERM);
    // Collected before the assertions, so a failing one cannot leave the child behind.
    testing_support::waitChild(editor);
    ASSERT_TRUE(launched);
    // A boot at 100.9 s given as 100 puts the launch 0.9 s too early, possibly ahead of the first
    // clock reading.
    EXPECT_GE(*launched, before - kBootRounding);
    EXPECT_LE(*launched, after + kBootRounding);
}
