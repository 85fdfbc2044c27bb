/*
 * Zips small folders built in a temporary directory and reads the archive back through a separate
 * unzip helper, which returns a map from entry name to content. Failures are judged by the return
 * value, the error text and what is left on disk.
 */
#include <fstream>
#include <map>

#include <gtest/gtest.h>

#include "platform/system/ZipFolder.hpp"
#include "tests/support/TempDir.hpp"
#include "tests/support/Unzip.hpp"

namespace {

using testing_support::unzip;

TEST(ZipFolder, KeepsTheTopFolderAndEveryFileBelowIt)
{
    testing_support::TempDir work;
    const auto package = work / "Quorin Pro Diagnostics 2026-03-05 14.07";
    std::filesystem::create_directories(package / "Crashes");
    std::ofstream(package / "info.txt") << "Quorin Pro 2.1\n";
    std::ofstream(package / "Crashes" / "one.crash") << std::string(100000, 'x');
    const auto zip = work / "package.zip";
    std::string error;
    ASSERT_TRUE(platform::system::zipFolder(package, zip, error)) << error;
    const std::string top = "Quorin Pro Diagnostics 2026-03-05 14.07/";
    // Folders are entries of their own, with a closing slash and no content. Whole maps are
    // compared, so an extra entry fails the test just as a missing one does.
    const std::map<std::string, std::string> expected = {{top, ""},
                                                         {top + "Crashes/", ""},
                                                         {top + "Crashes/one.crash", std::string(100000, 'x')},
                                                         {top + "info.txt", "Quorin Pro 2.1\n"}};
    EXPECT_EQ(unzip(zip), expected);
}

TEST(ZipFolder, FailsClearlyAndLeavesNoZipBehind)
{
    testing_support::TempDir work;
    std::string error;
    EXPECT_FALSE(platform::system::zipFolder(work / "missing", work / "a.zip", error));
    EXPECT_NE(error.find("is not a folder"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(work / "a.zip"));

    std::filesystem::create_directories(work / "package");
    // Emptied so that the last check cannot pass on the text left by the first failure.
    error.clear();
    // The source exists this time, so the failure has to come from the target's absent parent
    // folder.
    EXPECT_FALSE(platform::system::zipFolder(work / "package", work / "no-such-folder" / "a.zip", error));
    EXPECT_FALSE(error.empty());
}

} // namespace
