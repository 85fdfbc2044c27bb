/*
 * Checks how an FCPXML document, given as text or as a path, is read into timelines, and which
 * error each bad input raises. Text goes to read() with no base path, so relative media references
 * cannot resolve, while files and bundles resolve them against their own folder. The tests go from
 * document structure through the choice of an asset's media to files on disk. The two failure
 * helpers run read() and hand back what it threw, so a test can compare the kind or the text.
 */
#include <fstream>

#include <gtest/gtest.h>

#include "app/timeline/FinalCutTimeline.hpp"
#include "core/model/DomainError.hpp"
#include "tests/app/timeline/TimelineFixtures.hpp"
#include "tests/support/HostileFiles.hpp"
#include "tests/support/TempDir.hpp"

using namespace FinalCutTimeline;
using namespace timeline_fixtures;

namespace {

// Returns the kind of ImportError that read() throws. Another exception type passes through and
// fails the calling test. The value after ADD_FAILURE is there only because the function must
// return something; the test has failed by then.
ImportError::Case importFailure(const std::string& xml)
{
    try {
        read(xml, std::nullopt);
    } catch (const ImportError& error) {
        return error.kind();
    }
    ADD_FAILURE() << "no import error for " << xml;
    return ImportError::Case::noVideo;
}

// Returns the message as a std::string because the exception, and the buffer behind what(), is
// gone once the catch block ends.
std::string documentError(const std::string& xml)
{
    try {
        read(xml, std::nullopt);
    } catch (const DocumentError& error) {
        return error.what();
    }
    ADD_FAILURE() << "no document error";
    return {};
}

void write(const std::filesystem::path& file, const std::string& text)
{
    // Bundle tests write into folders that do not exist yet, such as Cut.FCPXMLD/Media.
    std::filesystem::create_directories(file.parent_path());
    // Binary mode keeps line endings as given. The stream is a temporary, so the file is flushed
    // and closed at the end of this statement, before a test reads it.
    std::ofstream(file, std::ios::binary) << text;
}

} // namespace

TEST(FinalCutTimelineErrors, CarryTheirTexts)
{
    EXPECT_STREQ(ImportError(ImportError::Case::noProject).what(), "The FCPXML contains no project with a timeline.");
    EXPECT_STREQ(ImportError(ImportError::Case::noVideo).what(),
                 "The project contains no supported video clips with local media.");
}

TEST(FinalCutTimelineDocument, WithoutProjectsIsNoProject)
{
    // Empty, blank and comment-only texts have no root element, yet they must give noProject and
    // not a parse error.
    for (const char* xml : {"", "   \n", "<?xml version=\"1.0\"?><!-- nothing -->", "<xmeml><project/></xmeml>",
                            "<fcpxml version=\"1.8\"><resources/></fcpxml>",
                            // Browser clips dragged without a project.
                            "<fcpxml><resources/><asset-clip ref=\"r1\" duration=\"5s\"/></fcpxml>",
                            // Projects nested any other way are not found.
                            "<fcpxml><library><project/></library><event><folder><project/></folder></event></fcpxml>"})
        EXPECT_EQ(importFailure(xml), ImportError::Case::noProject) << xml;
}

TEST(FinalCutTimelineDocument, MalformedXmlSaysWhere)
{
    const std::string message = documentError("<fcpxml>\r\n<project>\n<sequence></project></fcpxml>");
    EXPECT_NE(message.find("not well-formed"), std::string::npos) << message;
    EXPECT_NE(message.find("line 3"), std::string::npos) << message;
    EXPECT_NE(documentError("<fcpxml/><fcpxml/>").find("root"), std::string::npos);
}

TEST(FinalCutTimelineDocument, FindsProjectsInTheirThreePlacesInDocumentOrder)
{
    const std::string spine = "<sequence><spine/></sequence>";
    // Five projects are found but only three have a spine, and the others are left out without an
    // error. A sits directly under the root, B in an event of a library and the unnamed one in an
    // event under the root, which gets the default name.
    const auto timelines =
        read("<fcpxml><project name=\"A\">" + spine + "</project><library><event><project name=\"B\">" + spine +
                 "</project></event></library><event><project>" + spine +
                 "</project><project name=\"NoSpine\"><sequence/></project><project name=\"NoSeq\"/>"
                 "</event></fcpxml>",
             std::nullopt);
    ASSERT_EQ(timelines.size(), 3u);
    EXPECT_EQ(timelines[0].name, "A");
    EXPECT_EQ(timelines[1].name, "B");
    EXPECT_EQ(timelines[2].name, "Final Cut Timeline");
    // A project that has no spine still counts as found, so the result is an empty list and not
    // noProject.
    EXPECT_TRUE(read("<fcpxml><project><sequence/></project></fcpxml>", std::nullopt).empty());
}

TEST(FinalCutTimelineDocument, AnyLineEndingReadsTheSame)
{
    const std::string lf =
        document(asset("r1"), "<asset-clip ref=\"r1\"\n offset=\"2s\"\n name=\"A\nB\" duration=\"3s\"/>");
    std::string crlf;
    std::string cr;
    // Builds the same document with CRLF and with lone CR. The line breaks fall both between
    // attributes and inside the name value, so both places are checked.
    for (const char c : lf) {
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
        cr += c == '\n' ? '\r' : c;
    }
    for (const std::string& xml : {lf, crlf, cr}) {
        const Timeline timeline = only(xml);
        ASSERT_EQ(timeline.clips.size(), 1u);
        EXPECT_EQ(timeline.clips[0].timelineStart, 2.0);
        EXPECT_EQ(timeline.clips[0].name, "A B"); // attribute line breaks are spaces in XML
    }
}

TEST(FinalCutTimelineDocument, LoadsNoDtdAndExpandsNoDeclaredEntity)
{
    const testing_support::TempDir dir;
    write(dir / "secret.txt", "SECRET");
    // The DOCTYPE has to stand between the XML declaration and the root element, so the
    // declaration is written here. The substr(22) drops as many characters as that declaration and
    // its line break take: 21 + 1.
    const std::string xml = "<?xml version=\"1.0\"?>\n<!DOCTYPE fcpxml [\n<!ENTITY leak SYSTEM \"file://" +
        (dir / "secret.txt").string() + "\">\n<!ENTITY word \"expanded\">\n]>\n" +
        document(asset("r1"), "<asset-clip ref=\"r1\" name=\"&leak;&word;&amp;\" duration=\"3s\"/>").substr(22);
    const Timeline timeline = only(xml);
    ASSERT_EQ(timeline.clips.size(), 1u);
    EXPECT_EQ(timeline.clips[0].name.find("SECRET"), std::string::npos);
    EXPECT_EQ(timeline.clips[0].name.find("expanded"), std::string::npos);
    EXPECT_NE(timeline.clips[0].name.find('&'), std::string::npos);
}

TEST(FinalCutTimelineDocument, RefusesNestingDeeperThanTheLimit)
{
    // The six wrapping elements count towards the depth, so the loop starts at 6: nested(64) adds
    // 58 asset clips inside them. The clips are nested, not side by side, so each adds one level.
    const auto nested = [](int levels) {
        // fcpxml, library, event, project, sequence, spine, then asset clips down to the level.
        std::string open;
        std::string close;
        for (int i = 6; i < levels; ++i) {
            open += "<asset-clip ref=\"r1\" duration=\"1s\">";
            close += "</asset-clip>";
        }
        return document(asset("r1"), open + close);
    };
    EXPECT_NO_THROW(read(nested(kMaxDocumentDepth), std::nullopt));
    EXPECT_NE(documentError(nested(kMaxDocumentDepth + 1)).find("64"), std::string::npos);
    // Such depth must end in an ordinary DocumentError and not exhaust the stack; documentError()
    // also fails the test if nothing is thrown.
    EXPECT_NO_THROW(documentError(nested(100000)));
}

TEST(FinalCutTimelineAssets, ChooseTheirMediaFile)
{
    const testing_support::TempDir dir;
    write(dir / "proxy.mov", "p");
    const std::string original = "file://" + (dir / "missing.mov").string();
    const std::string proxy = "file://" + (dir / "proxy.mov").string();
    // Gives the path of the one clip, or nothing if it was skipped. The sum check makes sure the
    // clip is either listed or counted and does not vanish silently.
    const auto clipPath = [](const std::string& assetXml) {
        const Timeline timeline = only(document(assetXml, "<asset-clip ref=\"r1\" duration=\"1s\"/>"));
        EXPECT_EQ(timeline.clips.size() + timeline.skipped, 1u);
        return timeline.clips.empty() ? std::optional<std::string>() : timeline.clips[0].path;
    };
    const std::string head = "<asset id=\"r1\" hasVideo=\"1\" duration=\"10s\"";
    // The original is named first but is not on disk, so the proxy that exists is taken.
    EXPECT_EQ(clipPath(head + "><media-rep kind=\"original-media\" src=\"" + original +
                       "\"/><media-rep kind=\"proxy-media\" src=\"" + proxy + "\"/></asset>"),
              (dir / "proxy.mov").string());
    // When neither file exists the original's path is kept, so the clip stays in the timeline
    // although its media is missing.
    EXPECT_EQ(
        clipPath(head + " src=\"" + original + "\"><media-rep kind=\"proxy-media\" src=\"file:///none.mov\"/></asset>"),
        (dir / "missing.mov").string());
    // A web address is no local media, so the clip has no path and is skipped, unlike a local file
    // that is merely missing.
    EXPECT_EQ(clipPath(head + "><media-rep kind=\"original-media\" src=\"https://example.com/a.mov\"/></asset>"),
              std::nullopt);
    EXPECT_EQ(clipPath(head + "/>"), std::nullopt);
}

TEST(FinalCutTimelineAssets, NamesStillsAndRepeatedIds)
{
    // r1 is declared twice and the later declaration wins, which is why /new.mov is expected
    // below. The last asset has no id, so no clip can refer to it; it must not disturb the others.
    const std::string resources =
        "<asset id=\"r1\" hasVideo=\"1\" duration=\"5s\" src=\"file:///old.mov\"/>"
        "<asset id=\"r1\" hasVideo=\"1\" duration=\"5s\" src=\"file:///new.mov\"/>"
        "<asset id=\"r2\" duration=\"0/2400s\" start=\"7s\" src=\"file:///still.png\"/>"
        "<asset id=\"r3\" name=\"Sound\" hasAudio=\"1\" duration=\"5s\" src=\"file:///sound.wav\"/>"
        "<asset id=\"r4\" hasVideo=\"1\" start=\"2s\" src=\"file:///long.mov\"/>"
        "<asset name=\"no id\" src=\"file:///x.mov\"/>";
    // Four uses give three clips, since the sound asset is passed over. Source times count from
    // the asset's own start: the r4 clip starts at 5 s in an asset that starts at 2 s, hence 3 s
    // into the file.
    const Timeline timeline = only(document(resources,
                                            "<asset-clip ref=\"r1\" duration=\"2s\"/>"
                                            "<video ref=\"r2\" offset=\"2s\" start=\"9s\" duration=\"3s\"/>"
                                            "<asset-clip ref=\"r3\" offset=\"5s\" duration=\"1s\"/>"
                                            "<video ref=\"r4\" offset=\"8s\" start=\"5s\" duration=\"1s\"/>"));
    ASSERT_EQ(timeline.clips.size(), 3u);
    EXPECT_EQ(timeline.clips[0].name, "r1");
    EXPECT_EQ(timeline.clips[0].path, "/new.mov");
    EXPECT_EQ(timeline.clips[1].name, "r2");
    EXPECT_EQ(timeline.clips[1].sourceIn, 0.0); // a still shows its only picture
    EXPECT_EQ(timeline.clips[2].sourceIn, 3.0); // without a duration it is no still
    EXPECT_EQ(timeline.skipped, 0);             // audio-only assets are not video
}

TEST(FinalCutTimelineFiles, ReadsBundlesAndResolvesAgainstThem)
{
    const testing_support::TempDir dir;
    // The capitals check that a bundle is recognised whatever the case of its suffix.
    const auto bundle = dir / "Cut.FCPXMLD";
    write(bundle / "Media" / "a b.mov", "m");
    // The document inside a bundle is Info.fcpxml. Its relative reference is percent-encoded, so
    // %20 has to become a space before the path is joined to the bundle folder.
    write(bundle / "Info.fcpxml",
          document("<asset id=\"r1\" hasVideo=\"1\" duration=\"9s\"><media-rep kind=\"original-media\" "
                   "src=\"Media/a%20b.mov\"/></asset>",
                   "<asset-clip ref=\"r1\" duration=\"2s\"/>"));
    const auto timelines = read(bundle);
    ASSERT_EQ(timelines.size(), 1u);
    ASSERT_EQ(timelines[0].clips.size(), 1u);
    EXPECT_EQ(timelines[0].clips[0].path, (bundle / "Media" / "a b.mov").string());

    // Dragged XML has no base: relative references name nothing.
    const Timeline dragged = only(testing_support::readFile(bundle / "Info.fcpxml"));
    EXPECT_TRUE(dragged.clips.empty());
    EXPECT_EQ(dragged.skipped, 1);

    // Neither path was created. Both the bundle and the plain file must report this as a
    // DomainError.
    EXPECT_THROW(read(dir / "Empty.fcpxmld"), DomainError);
    EXPECT_THROW(read(dir / "missing.fcpxml"), DomainError);
}

TEST(FinalCutTimelineFiles, ABundleDocumentThatIsNoRegularFileGivesTheReadError)
{
    const testing_support::TempDir dir;
    // Each kind of unusual file takes the place of the bundle's document in turn, and all must
    // give the same error code.
    for (const testing_support::HostileFile kind : testing_support::hostileFiles()) {
        SCOPED_TRACE(testing_support::nameOf(kind));
        testing_support::plantHostileFile(dir / "Cut.fcpxmld" / "Info.fcpxml", kind);
        try {
            read(dir / "Cut.fcpxmld");
            ADD_FAILURE() << "read a document";
        } catch (const DomainError& error) {
            EXPECT_EQ(error.code(), file_error::readUnknown);
        }
    }
}

TEST(FinalCutTimelineFiles, ReadsAnOlderDocumentWithUnknownParts)
{
    const auto fixture = std::filesystem::path(QUORIN_TEST_SOURCE_DIR) / "fixtures" / "version-1.5.fcpxml";
    const auto timelines = read(fixture);
    ASSERT_EQ(timelines.size(), 1u);
    const Timeline& timeline = timelines[0];
    EXPECT_EQ(timeline.name, "Rough Cut");
    EXPECT_EQ(timeline.skipped, 0);
    ASSERT_EQ(timeline.clips.size(), 3u);

    const ClipRecord& open = timeline.clips[0];
    EXPECT_EQ(open.name, "Open");
    // The reference is resolved against the folder that holds the document, not the working
    // directory.
    EXPECT_EQ(open.path, (fixture.parent_path() / "media" / "Interview A.mov").string());
    EXPECT_EQ(open.timelineStart, 0.0);
    EXPECT_EQ(open.sourceIn, 10.0);
    EXPECT_EQ(open.sourceDuration, 12.0);

    const ClipRecord& logo = timeline.clips[1];
    EXPECT_EQ(logo.name, "Logo");
    EXPECT_EQ(logo.path, "/Library/Logo.png");
    EXPECT_EQ(logo.timelineStart, 2.0);
    EXPECT_EQ(logo.sourceIn, 0.0);
    EXPECT_EQ(logo.lane, 2);

    const ClipRecord& answer = timeline.clips[2];
    EXPECT_EQ(answer.name, "Answer");
    // Positions are fractions of a second counted from the sequence start: 43237197 / 12000 is
    // 3603.09975, less 3600 gives 3.09975 s.
    EXPECT_NEAR(*answer.timelineStart, 43237197.0 / 12000 - 3600, 1e-9);
    EXPECT_EQ(answer.sourceIn, 100.0);
    // Volume is a linear factor: 10^(-6/20) is about 0.501187. A missing volume reads as 0 and
    // fails the comparison instead of dereferencing an empty optional.
    EXPECT_NEAR(answer.volume.value_or(0), 0.501187, 1e-6);
}
