/*
 * Checks that the plug-in's registration is compared with the expected record and repaired when it
 * differs, and that outside tools are run with a time limit. The fixture's tests prepare the
 * registry on disk, run a check or a series of them, and read the outcome from the registry and
 * the captured log. The registry outlasts a single test, so it is emptied before each one. The log
 * texts are compared word for word, so a change of wording has to be made here too.
 */
#include <fstream>

#include <gtest/gtest.h>

#include "platform/system/PluginRegistration.hpp"
#include "platform/system/ToolRunner.hpp"
#include "tests/support/LogCapture.hpp"
#include "tests/support/TempDir.hpp"

namespace {

namespace registry = platform::fxplug::plugin_registry;
using platform::fxplug::PluginRecord;
using platform::system::PluginRegistration;

PluginRecord installedService()
{
    // Returns a new record on each call, so a test can alter its copy and still compare with the
    // expected one.
    return {"Quorin Pro", "com.quorinpro.fxplug.service", {"effect.one"}, "2.1", "/opt/quorin-pro/lib/service.so"};
}

// The test framework builds a new fixture for each test, so the registration settings and the log
// start afresh; what lies on disk does not.
class PluginRegistrationTest : public ::testing::Test {
protected:
    // Test homes outlive a run: start from an empty registry.
    void SetUp() override { std::filesystem::remove_all(registry::folder()); }

    // No registration tool is set here, so a test that wants one fills in the command itself.
    PluginRegistration registration{installedService(), {}, platform::system::kRegistrationToolTimeout};
    testing_support::LogCapture log;
};

TEST_F(PluginRegistrationTest, TheExpectedRecordAloneNeedsNoRepairAndLogsNothing)
{
    registry::write(installedService());
    // The number is the check's place in a series and appears in the log as "check 1".
    EXPECT_TRUE(platform::system::checkPluginRegistration(registration, 1));
    EXPECT_TRUE(log.texts().empty());
}

TEST_F(PluginRegistrationTest, AMissingRecordIsRepaired)
{
    EXPECT_TRUE(platform::system::checkPluginRegistration(registration, 1));
    EXPECT_EQ(registry::all(), std::vector<PluginRecord>{installedService()});
    EXPECT_EQ(log.texts(), std::vector<std::string>{"Final Cut plug-in registered (check 1, was none): ok"});
}

TEST_F(PluginRegistrationTest, AWrongVersionAndASecondCopyAreRepaired)
{
    PluginRecord stale = installedService();
    stale.version = "1.9";
    registry::write(stale);
    PluginRecord copy = installedService();
    copy.identifier = "com.quorinpro.fxplug.service-copy";
    copy.library = "/home/someone/old/service.so";
    registry::write(copy);
    // A plug-in of someone else, which the repair must leave alone.
    registry::write({"Other", "org.other.effects", {}, "1", "/opt/other/effects.so"});

    EXPECT_TRUE(platform::system::checkPluginRegistration(registration, 3));
    EXPECT_EQ(registry::find("com.quorinpro.fxplug.service"), installedService());
    EXPECT_FALSE(registry::find("com.quorinpro.fxplug.service-copy"));
    EXPECT_TRUE(registry::find("org.other.effects"));
    // In the registry's own (file-name) order.
    EXPECT_EQ(log.texts(),
              std::vector<std::string>{"Final Cut plug-in registered (check 3, was "
                                       "/home/someone/old/service.so, /opt/quorin-pro/lib/service.so): ok"});
}

TEST_F(PluginRegistrationTest, ARegistryThatCannotBeWrittenLogsFailed)
{
    std::filesystem::create_directories(registry::folder().parent_path());
    std::filesystem::remove_all(registry::folder());
    {
        // A plain file in the folder's place makes writing fail for root too, which permission
        // bits would not. SetUp's remove_all clears it away before the next test.
        std::ofstream(registry::folder()) << "a file where the folder belongs";
    }
    EXPECT_FALSE(platform::system::checkPluginRegistration(registration, 1));
    ASSERT_FALSE(log.texts().empty());
    EXPECT_EQ(log.texts().back(), "Final Cut plug-in registered (check 1, was none): failed");
}

TEST_F(PluginRegistrationTest, AHangingRegistrationToolIsStoppedAtItsTimeOut)
{
    // The first element is the program, the others its arguments.
    registration.registrationTool = {"/bin/sh", "-c", "sleep 30"};
    registration.toolTimeout = std::chrono::milliseconds(300);
    const auto started = std::chrono::steady_clock::now();
    // The check still succeeds: a tool that times out is logged, but it does not undo the
    // registration.
    EXPECT_TRUE(platform::system::checkPluginRegistration(registration, 1));
    // Wide enough for a slow machine, yet well under the tool's 30 s, so waiting for its natural
    // end would fail.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
    const auto texts = log.texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "The registration tool /bin/sh timed out"), texts.end());
}

TEST_F(PluginRegistrationTest, AFollowUpSeriesRunsAllSevenChecksWithItsSleeps)
{
    std::vector<std::chrono::seconds> slept;
    // The callback stands in for the sleep, so the series takes no real minute. It also removes
    // the record each time, which gives every later check something to repair and to log.
    platform::system::runRegistrationSeries(registration, platform::system::RegistrationSeries::followUp,
                                            [&](std::chrono::seconds pause) {
                                                slept.push_back(pause);
                                                registry::remove("com.quorinpro.fxplug.service");
                                            });
    using std::chrono::seconds;
    // Six pauses lie between seven checks, with none after the last; together they make 60 s.
    EXPECT_EQ(slept, (std::vector<seconds>{seconds(2), seconds(3), seconds(5), seconds(10), seconds(20), seconds(20)}));
    EXPECT_EQ(log.texts().size(), 7u);
    EXPECT_EQ(log.texts().back(), "Final Cut plug-in registered (check 7, was none): ok");
}

TEST(ToolRunner, CollectsOutputExitCodeAndStopsAtTheTimeOut)
{
    using namespace std::chrono_literals;
    // The shell's error output is left out of the result, and an exit code of 3 still counts as a
    // run that started and ended by itself.
    const auto echoed = platform::system::runTool("/bin/sh", {"-c", "printf 'a\\tb\\n'; echo err >&2; exit 3"}, 5s);
    EXPECT_TRUE(echoed.started);
    EXPECT_FALSE(echoed.timedOut);
    EXPECT_EQ(echoed.exitCode, 3);
    EXPECT_EQ(echoed.output, "a\tb\n");

    // The shell closes its output and sleeps on. A runner that took the end of output for the end
    // of the process would then wait without a limit, so the time-out must cover the exit as well.
    const auto quietHang = platform::system::runTool("/bin/sh", {"-c", "exec >&-; sleep 30"}, 300ms);
    EXPECT_TRUE(quietHang.timedOut);
    EXPECT_EQ(quietHang.exitCode, -1);

    // "started" tells a program that could not be run from one that ran and failed.
    EXPECT_FALSE(platform::system::runTool("/nonexistent/tool", {}, 1s).started);
}

} // namespace
