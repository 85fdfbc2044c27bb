// The notification tests' bus of their own: its daemon must not outlive a test that dies, or it
// would hold the output that ctest waits on.

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "tests/support/PrivateSessionBus.hpp"
#include "tests/support/TempDir.hpp"

namespace {

// Gone, or a zombie that nobody reaps.
bool ended(pid_t pid)
{
    if (::kill(pid, 0) != 0)
        return true;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const size_t close = line.rfind(')');
    return close == std::string::npos || line.compare(close, 3, ") Z") == 0;
}

TEST(PrivateSessionBus, ItsDaemonEndsWithATestThatDies)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The dying process runs this test again from its start: it learns the parent's file from the
    // environment it inherits.
    const testing_support::TempDir dir;
    if (std::getenv("QUORIN_TEST_DAEMON_FILE") == nullptr)
        ::setenv("QUORIN_TEST_DAEMON_FILE", (dir / "daemon").c_str(), 1);
    const std::filesystem::path pidFile = std::getenv("QUORIN_TEST_DAEMON_FILE");
    EXPECT_EXIT(
        {
            const testing_support::PrivateSessionBus bus;
            std::ofstream(pidFile) << bus.daemon();
            std::abort();
        },
        testing::KilledBySignal(SIGABRT), "");
    pid_t daemon = 0;
    std::ifstream(pidFile) >> daemon;
    ASSERT_GT(daemon, 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!ended(daemon) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(ended(daemon));
}

} // namespace
