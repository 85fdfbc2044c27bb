/*
 * Checks the small files of the link folder that carry a process mark, an update notice, plug-in
 * details and dropped timelines. LinkTestHome points the home and data folders at a temporary
 * place, so writers and readers meet there. Tests compare what a writer leaves with what the
 * reader returns, or plant raw bytes to see how a reader takes odd content.
 */
#include <fstream>

#include <sys/wait.h>
#include <unistd.h>

#include "core/link/AppRunning.hpp"
#include "core/link/DroppedTimelineFiles.hpp"
#include "core/link/LinkFolder.hpp"
#include "core/link/PluginInfo.hpp"
#include "core/link/UpdateNotice.hpp"
#include "core/model/DomainError.hpp"
#include "tests/core/link/LinkTestHome.hpp"

using namespace FinalCutLink;
using testing_support::readFile;

namespace {

// ofstream creates no folders, so the parents come first. The temporary stream closes at the end
// of its statement, before a reader opens the file.
void plant(const std::filesystem::path& file, const std::string& bytes)
{
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

// The id of a process that has ended and been reaped.
pid_t endedProcess()
{
    // A dead child stays a zombie until it is waited for, and its id still exists for a signal
    // probe, so the wait has to precede the return.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

} // namespace

using InformationFiles = LinkTestHome;

TEST_F(InformationFiles, AppRunningMarksThisProcessAndRemovesTheMark)
{
    EXPECT_FALSE(appIsRunning());
    markAppRunning(true);
    EXPECT_EQ(readFile(appRunningURL()), std::to_string(::getpid()));
    EXPECT_TRUE(appIsRunning());
    markAppRunning(false);
    EXPECT_FALSE(std::filesystem::exists(appRunningURL()));
    EXPECT_FALSE(appIsRunning());
    markAppRunning(false); // already gone
}

TEST_F(InformationFiles, AppRunningReadsOnlyAPositiveProcessIdOfALiveProcess)
{
    const std::string self = std::to_string(::getpid());
    struct Case {
        std::string text;
        bool running;
    };
    // White space around the number and one plus sign are accepted. To kill(), 0 and negative ids
    // mean process groups, so they must not count as a live process. 2147483648 is one more than a
    // signed 32-bit id can hold.
    const Case cases[] = {
        {"+" + self + "\n", true},
        {" \t" + self + " \r\n", true},
        {"1", true}, // init: alive, and another user's unless the tests run as root
        {"0", false},
        {"-" + self, false},
        {self + "abc", false},
        {"+-" + self, false},
        {"", false},
        {"\n", false},
        {"2147483648", false},
        {"99999999999999999999", false},
        {std::to_string(endedProcess()), false},
    };
    for (const Case& c : cases) {
        plant(appRunningURL(), c.text);
        EXPECT_EQ(appIsRunning(), c.running) << '"' << c.text << '"';
    }
}

TEST_F(InformationFiles, UpdateNoticeIsWrittenAsGivenAndRemoved)
{
    EXPECT_EQ(updateAvailable(), std::nullopt);
    setUpdateAvailable("Quorin Pro 1.3 \xE2\x80\x93 build 130");
    EXPECT_EQ(readFile(updateAvailableURL()), "Quorin Pro 1.3 \xE2\x80\x93 build 130");
    EXPECT_EQ(updateAvailable(), "Quorin Pro 1.3 \xE2\x80\x93 build 130");
    setUpdateAvailable(std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(updateAvailableURL()));
    setUpdateAvailable(std::nullopt);
}

TEST_F(InformationFiles, PluginInfoRoundTripsAndToleratesOddFields)
{
    // A quarter is exact in binary, so the time survives the trip through text and compares equal.
    const PluginInfo info{"120", "1.2", 1766000000.25};
    writePluginInfo(info);
    EXPECT_EQ(readFile(pluginInfoURL()), R"({"loaded":1766000000.25,"shortVersion":"1.2","version":"120"})");
    EXPECT_EQ(readPluginInfo(), info);

    struct Case {
        const char* text;
        std::optional<PluginInfo> expected;
    };
    // Only version is required, and as a string: the number 120 loses the whole record, while a
    // wrong shortVersion becomes empty and a wrong loaded becomes absent.
    const Case cases[] = {
        {R"({"version":"7"})", PluginInfo{"7", "", std::nullopt}},
        {R"({"version":"7","shortVersion":3,"loaded":"soon"})", PluginInfo{"7", "", std::nullopt}},
        {R"({"version":"7","loaded":12})", PluginInfo{"7", "", 12.0}},
        {R"({"version":120,"shortVersion":"1.2"})", std::nullopt},
        {R"({"shortVersion":"1.2"})", std::nullopt},
        {R"(["version","7"])", std::nullopt},
        {R"({"version":"7")", std::nullopt},
    };
    for (const Case& c : cases) {
        plant(pluginInfoURL(), c.text);
        EXPECT_EQ(readPluginInfo(), c.expected) << c.text;
    }
}

TEST_F(InformationFiles, DroppedTimelinesRoundTrip)
{
    EXPECT_EQ(readIncomingTimeline(), std::nullopt);
    const std::string xml = "<?xml version=\"1.0\"?>\n<fcpxml version=\"1.11\"/>\n";
    writeIncomingTimeline(xml);
    EXPECT_EQ(readIncomingTimeline(), xml);
    keepLastDroppedTimeline(xml);
    EXPECT_EQ(readLastDroppedTimeline(), xml);
    // Keeping the kept copy again leaves it whole.
    keepLastDroppedTimeline(*readLastDroppedTimeline());
    EXPECT_EQ(readLastDroppedTimeline(), xml);
}

TEST_F(InformationFiles, OnlyTheIncomingTimelineReportsAFailedWrite)
{
    // A file where the product folder should be: nothing can be written below it.
    plant(m_home / ".local/share" / "Quorin Pro", "not a folder");
    EXPECT_THROW(writeIncomingTimeline("<fcpxml/>"), DomainError);
    // These four writers return normally though nothing can be stored, and the reads below find
    // nothing.
    keepLastDroppedTimeline("<fcpxml/>");
    setUpdateAvailable("1.3");
    markAppRunning(true);
    writePluginInfo({"1", "1", 1.0});
    EXPECT_EQ(readLastDroppedTimeline(), std::nullopt);
    EXPECT_FALSE(appIsRunning());
}
