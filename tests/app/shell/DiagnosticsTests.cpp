/*
 * Tests the process-wide diagnostics log and the treatment of files that can't be read. A global
 * test environment gives the whole process one temporary state folder, so messages from earlier
 * tests stay in the log and the checks search for a message instead of expecting an exact list.
 * loggedMessages flushes and reads back; logged looks for one full message. The SetAside tests
 * also look at what is left in the folder after a missing file, a plain rename, taken names and a
 * rename that fails.
 */
#include <algorithm>
#include <fstream>

#include <gtest/gtest.h>

#include "app/shell/Diagnostics.hpp"
#include "app/shell/DiagnosticsLog.hpp"
#include "tests/app/shell/LogReading.hpp"
#include "tests/support/TempDir.hpp"

namespace {

using testing_support::readFile;
using testing_support::TempDir;
namespace fs = std::filesystem;

// The process's log lives in a state folder of its own, made before the first test runs.
class ProcessLogFolder : public testing::Environment {
public:
    void SetUp() override
    {
        // Made here and not in a constructor, so no folder is created while static objects are
        // still being initialised.
        m_dir = std::make_unique<TempDir>();
        ::setenv("XDG_STATE_HOME", m_dir->path().c_str(), 1);
    }
    void TearDown() override { m_dir.reset(); }

private:
    std::unique_ptr<TempDir> m_dir;
};
// The environment has to be registered before the tests are run, which static initialisation
// ensures. GoogleTest takes ownership of the object, so nothing here deletes it.
[[maybe_unused]] testing::Environment* const kLogFolder = testing::AddGlobalTestEnvironment(new ProcessLogFolder);

std::vector<std::string> loggedMessages()
{
    Diagnostics::flush();
    return log_reading::messages(Diagnostics::logFile());
}

bool logged(const std::string& message)
{
    const std::vector<std::string> messages = loggedMessages();
    return std::find(messages.begin(), messages.end(), message) != messages.end();
}

std::vector<std::string> names(const fs::path& folder)
{
    std::vector<std::string> result;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        result.push_back(entry.path().filename().string());
    std::sort(result.begin(), result.end());
    return result;
}

TEST(Diagnostics, TheLogLiesInTheProductsLogFolder)
{
    const char* state = std::getenv("XDG_STATE_HOME");
    ASSERT_TRUE(state);
    EXPECT_EQ(Diagnostics::folder(), fs::path(state) / "Quorin Pro" / "Logs");
    EXPECT_EQ(Diagnostics::logFile(), Diagnostics::folder() / "Quorin Pro.log");
}

TEST(Diagnostics, ProblemLogsTheTextBehindErrorAndReturnsItUnchanged)
{
    for (const std::string text : {"could not save the project", "", "two\nlines", "Error: twice"}) {
        EXPECT_EQ(Diagnostics::problem(text), text);
        // The log is read line by line, so a message with a line break is looked for by its first
        // line, "Error: two" for the third text. Text that already starts with "Error: " gets the
        // prefix again.
        const std::string first = ("Error: " + text).substr(0, ("Error: " + text).find('\n'));
        EXPECT_TRUE(logged(first)) << first;
    }
}

TEST(Diagnostics, AppVersionNamesVersionBuildAndIdentifier)
{
    using Info = Diagnostics::BundleInfo;
    // A build equal to the version is left out, and a missing value prints as a question mark.
    // With nothing known, one mark is left for the version and one for the identifier.
    const std::pair<Info, const char*> cases[] = {
        {Info{"1.4", "212", "com.quorinpro.app"}, "1.4 (212, com.quorinpro.app)"},
        {Info{"1.4", "1.4", "com.quorinpro.app"}, "1.4 (com.quorinpro.app)"},
        {Info{"1.4", std::nullopt, "com.quorinpro.dev"}, "1.4 (?, com.quorinpro.dev)"},
        {Info{std::nullopt, "7", std::nullopt}, "? (7, ?)"},
        {Info{}, "? (?)"},
    };
    for (const auto& [info, expected] : cases)
        EXPECT_EQ(Diagnostics::appVersion(info), expected);
    EXPECT_EQ(Diagnostics::appVersion().find('?'), std::string::npos) << Diagnostics::appVersion();
}

TEST(SetAside, AMissingFileIsLeftAloneAndNotLogged)
{
    const TempDir dir;
    Diagnostics::setAside(dir / "Project.json", "no such file");
    EXPECT_TRUE(fs::is_empty(dir.path()));
    // The log is shared, so the search uses the full path, which lies in this test's own folder.
    for (const std::string& message : loggedMessages())
        EXPECT_EQ(message.find((dir / "Project.json").string()), std::string::npos) << message;
}

TEST(SetAside, AnUnreadableFileIsRenamedBesideItselfAndLogged)
{
    const TempDir dir;
    const fs::path file = dir / "Timeline.json";
    {
        std::ofstream(file) << "{ broken";
    }
    Diagnostics::setAside(file, "The data couldn't be read because it isn't in the correct format.");

    const std::vector<std::string> left = names(dir.path());
    ASSERT_EQ(left.size(), 1u);
    EXPECT_TRUE(std::regex_match(left[0], std::regex(R"(Timeline\.json\.unreadable-\d{8}T\d{6})"))) << left[0];
    EXPECT_EQ(readFile(dir / left[0]), "{ broken");
    EXPECT_TRUE(logged("Error: could not read " + file.string() +
                       " (The data couldn't be read because it isn't in the correct format.); kept as " + left[0]));
}

TEST(SetAside, ATakenNameGetsACounter)
{
    const TempDir dir;
    const fs::path file = dir / "A.json";
    {
        std::ofstream(file) << "new";
    }
    // Take the name of every second this test could possibly run in.
    const std::time_t now = std::time(nullptr);
    std::vector<std::string> taken;
    // The span is now - 1 to now + 119. The plain name and the one with -2 are taken for each
    // second, so the first free name ends in -3.
    for (std::time_t t = now - 1; t < now + 120; ++t) {
        const std::string name = "A.json.unreadable-" + Diagnostics::compactTimestamp(t);
        std::ofstream(dir / name) << "older";
        std::ofstream(dir / (name + "-2")) << "older";
        taken.push_back(name);
    }
    Diagnostics::setAside(file, "bad");

    EXPECT_FALSE(fs::exists(file));
    std::string moved;
    for (const std::string& name : taken)
        if (fs::exists(dir / (name + "-3")))
            moved = name + "-3";
    ASSERT_FALSE(moved.empty());
    EXPECT_EQ(readFile(dir / moved), "new");
    // A POSIX rename silently replaces an existing target, so the older files must be seen to be
    // intact.
    for (const std::string& name : taken)
        EXPECT_EQ(readFile(dir / name), "older");
    EXPECT_TRUE(logged("Error: could not read " + file.string() + " (bad); kept as " + moved));
}

TEST(SetAside, AFailedMoveKeepsTheFileAndSaysSo)
{
    const TempDir dir;
    // A name that cannot take the suffix: the new name would be longer than a file name may be.
    const fs::path file = dir / (std::string(240, 'p') + ".json");
    {
        std::ofstream(file) << "kept";
    }
    // The name has 245 characters and the suffix would add 27, which makes 272 against the usual
    // limit of 255 bytes.
    Diagnostics::setAside(file, "the reading error");

    EXPECT_EQ(readFile(file), "kept");
    EXPECT_EQ(names(dir.path()).size(), 1u);
    EXPECT_TRUE(logged("Error: could not read " + file.string() + " nor set it aside (" +
                       std::make_error_code(std::errc::filename_too_long).message() + ")"));
}

} // namespace
