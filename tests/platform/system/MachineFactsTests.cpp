/*
 * Checks how the machine's description is put together from files in /proc and /sys, and how the
 * system log is fetched with an outside tool. The readers take a root folder or the text itself,
 * and the log function takes the tool's path, so the tests can plant their own. What is missing or
 * unreadable shows up in the resulting text or as zero.
 */
#include <fstream>

#include <gtest/gtest.h>

#include "platform/system/MachineFacts.hpp"
#include "platform/system/SystemLog.hpp"
#include "tests/support/TempDir.hpp"

namespace {

void writeFile(const std::filesystem::path& file, const std::string& text)
{
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

TEST(MachineFacts, AreReadFromProcAndSysUnderARoot)
{
    testing_support::TempDir root;
    writeFile(root / "sys/devices/virtual/dmi/id/product_name", "Workstation 9\n");
    // Both processors carry the same model name, which must appear once in the line.
    writeFile(root / "proc/cpuinfo",
              "processor\t: 0\nvendor_id\t: Some\nmodel name\t: Fast CPU @ 3.0GHz\n\n"
              "processor\t: 1\nmodel name\t: Fast CPU @ 3.0GHz\n");
    writeFile(root / "proc/meminfo", "MemTotal:       33554432 kB\nMemFree:         1000 kB\n");
    // 33554432 kB divided by 1024 twice is 32 GB. The newline after the product name must be gone.
    EXPECT_EQ(platform::system::machineLine(platform::system::readMachineFacts(root.path())),
              "Machine: Workstation 9, Fast CPU @ 3.0GHz, 32 GB");
}

TEST(MachineFacts, MissingOrOddFilesGiveQuestionMarksAndZero)
{
    testing_support::TempDir root;
    EXPECT_EQ(platform::system::machineLine(platform::system::readMachineFacts(root.path())), "Machine: ?, ?, 0 GB");
    EXPECT_EQ(platform::system::memoryFromMeminfo("MemTotal: lots kB\n"), 0u);
    // A unit other than kB gives 0, as the number would otherwise be taken at the wrong scale.
    EXPECT_EQ(platform::system::memoryFromMeminfo("MemTotal: 1024 MB\n"), 0u);
    // The key must be "model name" in full; "model" alone is a different field.
    EXPECT_EQ(platform::system::processorFromCpuinfo("model: x\n"), "?");
}

TEST(MachineFacts, TheRunningMachineReportsItsMemory)
{
    EXPECT_GT(platform::system::readMachineFacts().memoryBytes, 0u);
}

TEST(SystemLog, AMissingOrHangingJournalToolIsReportedInTheText)
{
    EXPECT_EQ(platform::system::systemLogExtract("/nonexistent/journalctl"), "The system log was not available.\n");

    testing_support::TempDir folder;
    const auto tool = folder / "journalctl";
    // The script prints its arguments and then hangs, so one run shows both the command line and
    // the time-out.
    writeFile(tool, "#!/bin/sh\necho \"$@\"\nsleep 30\n");
    std::filesystem::permissions(tool, std::filesystem::perms::owner_all);
    const std::string text = platform::system::systemLogExtract(tool.string(), std::chrono::milliseconds(1500));
    // Output that came before the stop is kept. The 1500 ms are reported as 1 s because the
    // fraction is cut off.
    EXPECT_EQ(text,
              "--no-pager --quiet --output=short-iso --since=-6h --identifier=Quorin Pro\n"
              "\nThe system log extract was stopped after 1 s.\n");
}

} // namespace
