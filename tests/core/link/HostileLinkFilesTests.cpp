// Link-folder files that are no regular file, or far larger than they can sensibly be: every reader
// gives its own answer at once instead of blocking on a FIFO or reading /dev/zero.

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/link/AppRunning.hpp"
#include "core/link/DroppedTimelineFiles.hpp"
#include "core/link/FrameFile.hpp"
#include "core/link/LinkFolder.hpp"
#include "core/link/LinkGradeFiles.hpp"
#include "core/link/PluginInfo.hpp"
#include "core/link/Project.hpp"
#include "core/link/UpdateNotice.hpp"
#include "core/model/DomainError.hpp"
#include "tests/core/link/LinkTestHome.hpp"
#include "tests/support/HostileFiles.hpp"

using namespace FinalCutLink;

namespace {

void plant(const std::filesystem::path& file, const std::string& bytes)
{
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

// The check returns true when the reader gives its own form of "nothing there", which lets one
// loop cover readers with different results.
struct Reader {
    const char* name;
    std::filesystem::path file;
    std::function<bool()> readsNothing;
};

std::vector<Reader> readers()
{
    const Uuid id = *instanceId(kUpperId);
    // The failure starts as a different value, so the check passes only if the reader itself
    // reports unreadable. Both lambdas capture by value because the inner one outlives this call.
    const auto failsUnreadable = [](auto read) {
        return [read] {
            LinkReadFailure failure = LinkReadFailure::invalidInstance;
            return !read(kUpperId, &failure) && failure == LinkReadFailure::unreadable;
        };
    };
    return {
        {"app.pid", appRunningURL(), [] { return !appIsRunning(); }},
        {"plugin.json", pluginInfoURL(), [] { return !readPluginInfo(); }},
        {"update-available", updateAvailableURL(), [] { return !updateAvailable(); }},
        {"incoming.fcpxml", incomingTimelineURL(), [] { return !readIncomingTimeline(); }},
        {"last-dropped.fcpxml", lastDroppedTimelineURL(), [] { return !readLastDroppedTimeline(); }},
        {"grade.json", gradeURL(id), failsUnreadable(readGrade)},
        {"timeline.json", timelineURL(id), failsUnreadable(readTimeline)},
    };
}

} // namespace

using HostileLinkFiles = LinkTestHome;

TEST_F(HostileLinkFiles, EveryReaderRefusesAFifoOrAnEndlessDeviceAtOnce)
{
    for (const Reader& reader : readers()) {
        for (const testing_support::HostileFile kind : testing_support::hostileFiles()) {
            SCOPED_TRACE(std::string(reader.name) + " is " + testing_support::nameOf(kind));
            testing_support::plantHostileFile(reader.file, kind);
            // A reader that blocks on the FIFO would hang here, not fail, so a stalled run points
            // to the case in progress.
            EXPECT_TRUE(reader.readsNothing());
            // symlink_status looks at the entry itself and does not follow a link, so this tells
            // whether the reader removed it.
            EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(reader.file))) << "left in place";
        }
    }
}

TEST_F(HostileLinkFiles, SmallFilesAreReadOnlyUpToWhatTheyCanHold)
{
    // This process's id, padded with white space: read while short, refused once past the bound.
    const std::string pid = std::to_string(::getpid());
    plant(appRunningURL(), pid + std::string(10, ' '));
    EXPECT_TRUE(appIsRunning());
    plant(appRunningURL(), pid + std::string(100, ' '));
    EXPECT_FALSE(appIsRunning());

    // Left open inside a string; each use adds padding and the closing quote and brace. Both files
    // are thus well-formed JSON, and only the length separates the accepted one from the refused
    // one.
    const std::string record = R"({"version": "1.2", "shortVersion": "1.2", "padding": ")";
    plant(pluginInfoURL(), record + std::string(1000, 'x') + "\"}");
    EXPECT_TRUE(readPluginInfo());
    plant(pluginInfoURL(), record + std::string(100'000, 'x') + "\"}");
    EXPECT_FALSE(readPluginInfo());
}

TEST_F(HostileLinkFiles, AProjectFileThatIsNoRegularFileGivesTheReadError)
{
    const std::filesystem::path file = m_home / "Project.json";
    for (const testing_support::HostileFile kind : testing_support::hostileFiles()) {
        SCOPED_TRACE(testing_support::nameOf(kind));
        testing_support::plantHostileFile(file, kind);
        try {
            Project::read(file);
            // Reached only if read returns, which would otherwise pass unnoticed because the
            // expectations sit in the handler.
            ADD_FAILURE() << "read a project";
        } catch (const DomainError& error) {
            EXPECT_EQ(error.code(), file_error::readUnknown);
            EXPECT_STREQ(error.what(), "The file \u201CProject.json\u201D couldn\u2019t be opened.");
        }
    }
}

TEST_F(HostileLinkFiles, AnInstanceFolderThatIsALinkIsSkipped)
{
    const std::filesystem::path elsewhere = m_home / "Elsewhere";
    // A known file in the link's target, so that a write passing through the link would show as
    // changed content.
    plant(elsewhere / "grade.json", "{}");
    std::error_code error;
    // The link is created inside the base folder, which therefore has to exist first.
    ASSERT_TRUE(createBase(error)) << error.message();
    const Uuid id = *instanceId(kUpperId);
    std::filesystem::create_directory_symlink(elsewhere, directory(id));

    EXPECT_FALSE(createDirectory(id, error));
    EXPECT_EQ(error, std::errc::not_a_directory);
    EXPECT_ANY_THROW(writeGrade(*encode(Grade{}), kUpperId));
    EXPECT_ANY_THROW(writeTimeline(*encode(LinkedTimeline{}), kUpperId));
    // 2 x 2 pixels of 8 bytes, the right size for the frame, so the refusal comes from the folder
    // and not from the arguments.
    const std::vector<std::uint8_t> pixels(2 * 2 * 8);
    EXPECT_ANY_THROW(writeFrame(pixels, 2, 2, kUpperId, 1.0));
    // The throws alone do not prove that nothing was written; these checks look behind the link
    // for it.
    EXPECT_EQ(testing_support::readFile(elsewhere / "grade.json"), "{}");
    EXPECT_FALSE(std::filesystem::exists(elsewhere / "timeline.json"));
    EXPECT_FALSE(std::filesystem::exists(elsewhere / "frame.mrf"));

    // With a properly encoded grade in the target, the content gives no reason to refuse, which
    // leaves the link as the cause.
    plant(elsewhere / "grade.json", *encode(Grade{}));
    LinkReadFailure failure = LinkReadFailure::invalidInstance;
    EXPECT_FALSE(readGrade(kUpperId, &failure));
    EXPECT_EQ(failure, LinkReadFailure::unreadable);
    EXPECT_ANY_THROW(readTimedFrame(kUpperId));
    // Neither the refused writes nor the reads may replace the link with a real folder.
    EXPECT_TRUE(std::filesystem::is_symlink(directory(id))) << "left as it is";
}
