/*
 * Starts a helper program as a child process, lets it crash, throw, rotate its log or write from
 * many threads, and then reads the log it left behind. A separate process is needed because most
 * of these runs end in a fatal signal, which would take the test program along. Each test first
 * checks how the child ended and then looks at the messages, where the start line comes first and
 * the helper's own lines follow.
 */
#include <csignal>
#include <cstdio>
#include <map>

#include <gtest/gtest.h>

#include "app/shell/Diagnostics.hpp"
#include "tests/app/shell/LogReading.hpp"
#include "tests/support/ChildProcess.hpp"
#include "tests/support/TempDir.hpp"

namespace {

using testing_support::readFile;
using testing_support::runChild;
using testing_support::TempDir;
namespace fs = std::filesystem;

// Runs the helper with a state folder of its own and gives its log back.
struct HelperRun {
    // Declared before the status because members are initialised in this order, and starting the
    // child already needs the folder's path.
    TempDir dir;
    testing_support::ChildStatus status;
    fs::path folder() const { return dir / "Quorin Pro" / "Logs"; }
    fs::path log() const { return folder() / "Quorin Pro.log"; }

    // The constructor runs the child and keeps its status. XDG_STATE_HOME points it at the folder
    // above, so runs do not write into each other's logs or the user's own.
    explicit HelperRun(const std::vector<std::string>& arguments)
        : status(runChild(DIAGNOSTICS_HELPER, arguments, {{"XDG_STATE_HOME", dir.path().string()}}))
    {
    }
};

// The lines after the first one that contains the text.
std::vector<std::string> linesAfter(const fs::path& file, const std::string& text)
{
    const std::vector<std::string> lines = log_reading::lines(file);
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].find(text) != std::string::npos)
            return {lines.begin() + long(i) + 1, lines.end()};
    // ADD_FAILURE records the failure without returning, which ASSERT macros cannot do in a
    // function with a result. The empty list then makes the caller's stack check fail as well.
    ADD_FAILURE() << "no line with \"" << text << "\" in\n" << readFile(file);
    return {};
}

// A stack names the program of at least one of its frames.
bool hasStack(const std::vector<std::string>& lines)
{
    const std::string program = fs::path(DIAGNOSTICS_HELPER).filename().string();
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.find(program) != std::string::npos; });
}

TEST(LastWords, AFatalSignalWritesItsStackAndStillEndsTheProcess)
{
    struct Case {
        const char* how;
        int number;
        const char* message;
    };
    // The numbers in the messages are those of Linux; SIGBUS, for one, is 7 there but 10 on macOS.
    const Case cases[] = {
        {"segv", SIGSEGV, "Fatal signal SIGSEGV (11)"}, {"abort", SIGABRT, "Fatal signal SIGABRT (6)"},
        {"bus", SIGBUS, "Fatal signal SIGBUS (7)"},     {"fpe", SIGFPE, "Fatal signal SIGFPE (8)"},
        {"ill", SIGILL, "Fatal signal SIGILL (4)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        const HelperRun run({"crash", c.how});
        // The child must die of the signal itself: a handler that wrote the stack and then called
        // exit() would fail here.
        ASSERT_TRUE(run.status.signaled);
        EXPECT_EQ(run.status.signal, c.number);
        const std::vector<std::string> messages = log_reading::messages(run.log());
        // Fatal on purpose, since the next lines index up to messages[2].
        ASSERT_GE(messages.size(), 3u) << readFile(run.log());
        EXPECT_EQ(messages[1], "before the crash");
        EXPECT_EQ(messages[2], c.message);
        EXPECT_TRUE(hasStack(linesAfter(run.log(), c.message))) << readFile(run.log());
    }
}

TEST(LastWords, AnUncaughtExceptionWritesItsTypeReasonAndStackOnce)
{
    const HelperRun run({"throw"});
    ASSERT_TRUE(run.status.signaled);
    // An uncaught exception leads to std::terminate, which by default ends in abort().
    EXPECT_EQ(run.status.signal, SIGABRT);
    const std::vector<std::string> messages = log_reading::messages(run.log());
    ASSERT_GE(messages.size(), 3u) << readFile(run.log());
    EXPECT_EQ(messages[1], "before the exception");
    EXPECT_EQ(messages[2], "Exception: std::runtime_error: helper failed on purpose");
    EXPECT_TRUE(hasStack(linesAfter(run.log(), "Exception: "))) << readFile(run.log());
    EXPECT_EQ(readFile(run.log()).find("Fatal signal"), std::string::npos) << "abort is not reported again";
}

TEST(LastWords, AfterARotationTheStackGoesToTheCurrentLog)
{
    const HelperRun run({"rotate-then-crash"});
    ASSERT_TRUE(run.status.signaled);
    // The numbered file proves that a rotation took place; without it the next check would say
    // nothing about which file receives the stack.
    EXPECT_TRUE(fs::exists(run.folder() / "Quorin Pro.1.log"));
    EXPECT_TRUE(hasStack(linesAfter(run.log(), "Fatal signal SIGSEGV (11)"))) << readFile(run.log()).substr(0, 2000);
}

TEST(ProcessLog, StartNamesTheVersionAndLinesFromManyThreadsKeepTheirOrderAndReachTheFile)
{
    constexpr int kThreads = 8;
    constexpr int kLines = 300;
    const HelperRun run({"threads", std::to_string(kThreads), std::to_string(kLines)});
    ASSERT_TRUE(run.status.exited);
    EXPECT_EQ(run.status.exitCode, 0);
    const std::vector<std::string> messages = log_reading::messages(run.log());
    // Equal counts mean that no line was torn or mixed with another, as a fragment would lack the
    // stamp.
    EXPECT_EQ(log_reading::lines(run.log()).size(), messages.size()) << "every line starts with a time stamp";
    // One start line and 8 * 300 lines from the threads make 2401.
    ASSERT_EQ(messages.size(), size_t(1 + kThreads * kLines)) << "lines queued at exit are written too";
    EXPECT_TRUE(messages[0].starts_with("Quorin Pro " + Diagnostics::appVersion() + " on ")) << messages[0];
    // Holds the next line number due from each thread. A missing entry starts at 0, so each thread
    // has to count 0, 1, 2 and so on, while lines of different threads may mix freely.
    std::map<int, int> next;
    for (size_t i = 1; i < messages.size(); ++i) {
        int thread = -1;
        int line = -1;
        // Two converted numbers are required; a line of another form stops the test before the -1
        // values are used as a key.
        ASSERT_EQ(std::sscanf(messages[i].c_str(), "thread %d line %d", &thread, &line), 2) << messages[i];
        EXPECT_EQ(line, next[thread]++) << "thread " << thread;
    }
    EXPECT_EQ(next.size(), size_t(kThreads));
}

} // namespace
