/*
 * Checks the import of dropped timelines, given as XML text, a file or a bundle.
 * TimelineImport::read keeps the document as the last dropped one and returns the timelines that
 * have clips, or throws when there are none or the input cannot be read. The tests therefore check
 * both the result and the kept copy, which lives in the home that LinkHome sets up.
 */
#include <gtest/gtest.h>

#include "app/timeline/TimelineImport.hpp"
#include "core/link/DroppedTimelineFiles.hpp"
#include "core/link/LinkFolder.hpp"
#include "platform/paths/Files.hpp"
#include "tests/app/timeline/LinkHome.hpp"
#include "tests/app/timeline/TimelineFixtures.hpp"

namespace {

using namespace timeline_fixtures;

// Despite its name, the argument fills the spine of the first project, "Empty"; the second,
// "Edit", always has one clip.
std::string twoProjects(const std::string& secondSpine)
{
    return "<?xml version=\"1.0\"?>\n<fcpxml version=\"1.11\"><resources>" + asset("r1") +
        "</resources><library><event><project name=\"Empty\"><sequence><spine>" + secondSpine +
        "</spine></sequence></project><project name=\"Edit\"><sequence><spine>"
        "<asset-clip ref=\"r1\" name=\"A\" duration=\"3s\"/></spine></sequence></project></event></library></fcpxml>";
}

// Creates the parent folder too, which the bundle test needs. If that fails, the write after it
// fails and reports the error.
void write(const std::filesystem::path& file, const std::string& bytes)
{
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    ASSERT_TRUE(platform::files::writeAtomically(file, bytes, error)) << error.message();
}

// A suite name of its own is needed because GoogleTest does not allow TEST and TEST_F in one
// suite, and the last test uses TEST with TimelineImport.
class TimelineImportTest : public LinkHome { };

TEST_F(TimelineImportTest, DataDropIsKeptAndTimelinesWithoutClipsAreLeftOut)
{
    const std::string xml = twoProjects("<gap duration=\"2s\"/>");
    const auto timelines = TimelineImport::read(FinalCutTimelineDrop::fromXml(xml));
    ASSERT_EQ(timelines.size(), 1u);
    EXPECT_EQ(timelines[0].name, "Edit");
    // The copy is the whole document, including the project that was left out of the result.
    EXPECT_EQ(FinalCutLink::readLastDroppedTimeline(), xml);
}

TEST_F(TimelineImportTest, NoUsableClipIsTheNoVideoErrorAndTheCopyIsStillReplaced)
{
    const std::string xml = document(asset("r1"), "<gap duration=\"2s\"/>");
    // A try block is used so that the message can be compared. The check after it shows that the
    // copy is stored even though the read ends in an error.
    try {
        TimelineImport::read(FinalCutTimelineDrop::fromXml(xml));
        FAIL() << "no error";
    } catch (const FinalCutTimeline::ImportError& error) {
        EXPECT_STREQ(error.what(), "The project contains no supported video clips with local media.");
    }
    EXPECT_EQ(FinalCutLink::readLastDroppedTimeline(), xml);
}

TEST_F(TimelineImportTest, BundleStoresItsInfoDocument)
{
    const std::string xml = document(asset("r1"), "<asset-clip ref=\"r1\" name=\"A\" duration=\"3s\"/>");
    // The bundle is a folder, and what is kept is the text of the Info.fcpxml inside it.
    write(m_home / "Edit.fcpxmld" / "Info.fcpxml", xml);
    const auto timelines = TimelineImport::read(FinalCutTimelineDrop::fromFile(m_home / "Edit.fcpxmld"));
    ASSERT_EQ(timelines.size(), 1u);
    EXPECT_EQ(FinalCutLink::readLastDroppedTimeline(), xml);
}

TEST_F(TimelineImportTest, TheCopyDroppedOntoItselfStays)
{
    const std::string xml = document(asset("r1"), "<asset-clip ref=\"r1\" name=\"A\" duration=\"3s\"/>");
    FinalCutLink::keepLastDroppedTimeline(xml);
    // Source and destination are the same file here, so clearing the old copy before reading the
    // drop would lose the document.
    const auto timelines = TimelineImport::read(FinalCutTimelineDrop::fromFile(FinalCutLink::lastDroppedTimelineURL()));
    EXPECT_EQ(timelines.size(), 1u);
    EXPECT_EQ(FinalCutLink::readLastDroppedTimeline(), xml);
}

TEST_F(TimelineImportTest, FileThatIsNoFcpxmlIsRefused)
{
    // The error type tells the cases apart: text that is not XML gives an ImportError, while a
    // document that begins as FCPXML but is never closed gives a DocumentError.
    write(m_home / "Notes.fcpxml", "just some words, not XML");
    EXPECT_THROW(TimelineImport::read(FinalCutTimelineDrop::fromFile(m_home / "Notes.fcpxml")),
                 FinalCutTimeline::ImportError);
    write(m_home / "Broken.fcpxml", "<fcpxml><library>");
    EXPECT_THROW(TimelineImport::read(FinalCutTimelineDrop::fromFile(m_home / "Broken.fcpxml")),
                 FinalCutTimeline::DocumentError);
    EXPECT_THROW(TimelineImport::read(FinalCutTimelineDrop::fromFile(m_home / "Missing.fcpxml")), std::exception);
    // A copy that cannot be made takes the old one away rather than leave it standing for this drop.
    EXPECT_FALSE(FinalCutLink::readLastDroppedTimeline());
}

TEST(TimelineImport, ChooserTitlesCountFromOne)
{
    FinalCutTimeline::Timeline one{"Edit", {ClipRecord{}}, 0};
    // The number is printed as passed in, so the caller counts from one.
    EXPECT_EQ(TimelineImport::chooserTitle(1, one), "1. Edit (1 clips)");
    one.clips.resize(3);
    EXPECT_EQ(TimelineImport::chooserTitle(3, one), "3. Edit (3 clips)");
}

} // namespace
