/*
 * Checks how a process's start time, in seconds since the epoch, is worked out from boot time and
 * clock ticks. The first tests feed stat texts straight to the parser, the next writes the same
 * texts into a small proc tree under a temporary root, and the last asks the real system about the
 * test process itself.
 */
#include <chrono>
#include <fstream>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/system/ProcessStart.hpp"
#include "tests/support/TempDir.hpp"

namespace {

using platform::system::processStart;
using platform::system::processStartFromStat;

// A stat line whose field 22, the start in clock ticks after boot, is `ticks`.
std::string statLine(const std::string& name, const std::string& ticks)
{
    // The state `S` is field 3 and the 18 numbers after it are fields 4 to 21, so `ticks` lands in
    // field 22.
    return "4242 (" + name + ") S 1 4242 4242 0 -1 4194560 500 0 0 0 10 5 0 0 20 0 1 0 " + ticks +
           " 12345678 300 18446744073709551615 1 1 0 0 0 0 0 0 0 0 0 0 17 3 0 0 0 0 0\n";
}

const std::string kMachine = "cpu  1 2 3 4\nintr 0\nctxt 99\nbtime 1700000000\nprocesses 7\n";

// 250 ticks at 100 a second are 2.5 s, and btime 1700000000 plus 2.5 gives the expected value.
TEST(ProcessStart, IsTheBootTimePlusTheStartTicks)
{
    // Names may hold spaces and parentheses; the fields go on after the last closing one.
    for (const std::string& name : {std::string("editor"), std::string("Final Cut (2) x"), std::string(")(")})
        EXPECT_DOUBLE_EQ(processStartFromStat(statLine(name, "250"), kMachine, 100).value_or(0), 1700000002.5)
            << name;
}

TEST(ProcessStart, TextsWithoutTheirFieldsGiveNone)
{
    EXPECT_FALSE(processStartFromStat(statLine("a", "250"), "cpu 1 2 3\n", 100)) << "no boot time";
    EXPECT_FALSE(processStartFromStat("4242 (a) S 1 2 3\n", kMachine, 100)) << "a line cut short";
    EXPECT_FALSE(processStartFromStat(statLine("a", "soon"), kMachine, 100));
    EXPECT_FALSE(processStartFromStat("", kMachine, 100));
    // Zero ticks a second cannot be divided by, so it must give none, not infinity.
    EXPECT_FALSE(processStartFromStat(statLine("a", "250"), kMachine, 0));
}

TEST(ProcessStart, IsReadFromProcUnderARoot)
{
    testing_support::TempDir root;
    std::filesystem::create_directories(root / "proc/4242");
    std::ofstream(root / "proc/stat") << kMachine;
    // Scaling by this machine's tick rate keeps the age at 7 s: at 100 ticks a second it writes
    // 700.
    std::ofstream(root / "proc/4242/stat") << statLine("editor", std::to_string(7 * ::sysconf(_SC_CLK_TCK)));
    EXPECT_DOUBLE_EQ(processStart(4242, root.path()).value_or(0), 1700000007.0);
    EXPECT_FALSE(processStart(4343, root.path())) << "a process that is gone";
    EXPECT_FALSE(processStart(0, root.path()));
}

TEST(ProcessStart, ThisProcessStartedBeforeNow)
{
    const double now =
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    const auto started = processStart(::getpid());
    ASSERT_TRUE(started);
    EXPECT_LE(*started, now + 1);
    EXPECT_GT(*started, now - 3600) << "a test process is not an hour old";
}

} // namespace
