/*
 * Tests how grades and timelines travel through the link folder as JSON text. Encoding turns a
 * value into text or into nothing, the writers store finished text under an instance id, and the
 * readers load, decode and check it again. Small builders supply good and refused values, and
 * plant puts text on disk past the writers. Failures are told apart by an error code when writing
 * and by a LinkReadFailure when reading.
 */
#include <cmath>
#include <fstream>

#include "core/link/LinkErrors.hpp"
#include "core/link/LinkFolder.hpp"
#include "core/link/LinkGradeFiles.hpp"
#include "tests/core/link/LinkTestHome.hpp"

using namespace FinalCutLink;
using testing_support::readFile;

namespace {

Grade graded()
{
    Grade grade;
    grade.exposure = 0.5;
    grade.saturation = 1.2;
    Flow flow;
    flow.name = "Balance";
    flow.settings.contrast = 1.1;
    grade.flows = std::vector<Flow>{flow};
    return grade;
}

// A grade the project reader would refuse: a flow whose settings hold flows of their own.
Grade nested()
{
    // An empty list is enough: the optional then holds a value, and having flows at all inside
    // settings is what gets refused.
    Grade grade = graded();
    (*grade.flows)[0].settings.flows = std::vector<Flow>{};
    return grade;
}

// Each clip gets a fresh random id, so two clips built from the same grade remain distinct.
ClipRecord clipWith(const Grade& grade)
{
    ClipRecord clip;
    clip.id = Uuid::random();
    clip.name = "A001";
    clip.grade = grade;
    return clip;
}

void plant(const std::filesystem::path& file, const std::string& text)
{
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

// Dereferences without a check, so the timeline must be encodable: a NaN or an infinite time would
// leave nothing to dereference.
std::string encoded(const LinkedTimeline& timeline) { return *encode(timeline); }

} // namespace

using LinkGradeFiles = LinkTestHome;

TEST(LinkEncoding, IsSortedCompactJsonOrNothing)
{
    const auto text = encode(graded());
    ASSERT_TRUE(text);
    EXPECT_EQ(text->find('\n'), std::string::npos);
    EXPECT_EQ(text->find(": "), std::string::npos);
    // Parsing and writing again must give the same bytes, which shows that the text is already in
    // the compact form.
    EXPECT_EQ(*text, json::compact(json::parse(*text)));
    EXPECT_LT(text->find("\"contrast\""), text->find("\"exposure\""));

    Grade broken = graded();
    // JSON has no way to write NaN or infinity, so one such number makes the whole encoding return
    // nothing instead of a damaged text.
    broken.exposure = std::nan("");
    EXPECT_EQ(encode(broken), std::nullopt);
    LinkedTimeline timeline;
    timeline.clips = {clipWith(graded())};
    timeline.clips[0].seconds = INFINITY;
    EXPECT_EQ(encode(timeline), std::nullopt);
}

TEST_F(LinkGradeFiles, GradeRoundTripsIntoANewInstanceFolder)
{
    const std::string text = *encode(graded());
    // Written under the lower-case id but looked up under the upper-case one: both must reach the
    // same file.
    writeGrade(text, kLowerId);
    EXPECT_EQ(readFile(gradeURL(*instanceId(kUpperId))), text);
    EXPECT_EQ(readGrade(kUpperId), graded());
    EXPECT_EQ(readGrade(kLowerId), graded());
}

TEST_F(LinkGradeFiles, TimelineRoundTrips)
{
    ClipRecord angle = clipWith(graded());
    angle.timelineStart = 0;
    angle.sourceDuration = 4;
    // The fields of a cut are start, duration, file time and lane. The angle's two cuts become two
    // pieces, so the timeline holds three clips with the plain one, and the two uncut originals
    // are kept as sources.
    angle.cuts = std::vector<ClipCut>{{0, 2, 5, std::nullopt}, {2, 2, 9, 1}};
    const LinkedTimeline timeline = LinkedTimeline::make("Reel 1", {angle, clipWith(Grade())}, std::nullopt);

    writeTimeline(encoded(timeline), kUpperId);
    const auto read = readTimeline(kUpperId);
    ASSERT_TRUE(read);
    EXPECT_EQ(encoded(*read), encoded(timeline));

    // Only clips is required; the other fields stay absent instead of turning into empty values.
    plant(timelineURL(*instanceId(kUpperId)), R"({"clips":[]})");
    const auto bare = readTimeline(kUpperId);
    ASSERT_TRUE(bare);
    EXPECT_FALSE(bare->name || bare->groups || bare->sources);
}

TEST_F(LinkGradeFiles, WritersRefuseInvalidIdsAndReportFolderFailures)
{
    for (const char* id : {"../x", "", "0b6e3a1c6f7d4b5e9a2f3c4d5e6f7a8b"}) {
        try {
            writeGrade("{}", id);
            // Reached only if writeGrade returned, so a missing exception is reported rather than
            // passed over.
            ADD_FAILURE() << id;
        } catch (const DomainError& error) {
            EXPECT_EQ(error.code(), kWriteInvalidFileName) << id;
        }
        EXPECT_THROW(writeTimeline("{}", id), DomainError) << id;
    }
    // The ids must be refused before a folder is created, so not even the top of the data path may
    // exist by now.
    EXPECT_FALSE(std::filesystem::exists(m_home / ".local"));

    // With a plain file in the folder's place a valid id fails too, but with a code other than the
    // one for a bad id, so callers can tell the two apart.
    plant(base(), "a file where the link folder belongs");
    try {
        writeGrade("{}", kUpperId);
        ADD_FAILURE();
    } catch (const DomainError& error) {
        EXPECT_EQ(error.domain(), file_error::kDomain);
        EXPECT_NE(error.code(), kWriteInvalidFileName);
    }
}

TEST_F(LinkGradeFiles, ReadsGiveNothingAndSayWhy)
{
    const std::filesystem::path grade = gradeURL(*instanceId(kUpperId));
    const std::filesystem::path timeline = timelineURL(*instanceId(kUpperId));
    // The value is changed in the JSON form, so the text still decodes and only the range check
    // can object to 8.5.
    json::Value outOfRange = json::encode(graded());
    outOfRange["exposure"] = 8.5;
    ClipGroup badGroup;
    badGroup.id = Uuid::random();
    badGroup.pre = *nested().flows;
    LinkedTimeline withBadGroup;
    withBadGroup.clips = {clipWith(Grade())};
    withBadGroup.groups = std::vector<ClipGroup>{badGroup};
    LinkedTimeline withBadClipTime;
    withBadClipTime.clips = {clipWith(Grade())};
    withBadClipTime.clips[0].seconds = -1;
    LinkedTimeline withBadSource;
    withBadSource.clips = {clipWith(Grade())};
    withBadSource.sources = std::vector<ClipRecord>{clipWith(nested())};

    struct Case {
        const char* what;
        std::filesystem::path file;
        std::optional<std::string> text; // none: no file
        LinkReadFailure failure;
    };
    // The failure tells how far reading got: unreadable without a file, undecodable when the text
    // or its shape is wrong, refused when it decoded but a value is not allowed. Clips, groups and
    // sources each have a refused case, so none of these lists can escape the check.
    const Case cases[] = {
        {"no grade file", grade, std::nullopt, LinkReadFailure::unreadable},
        {"grade not JSON", grade, "{\"exposure\":", LinkReadFailure::undecodable},
        {"grade of the wrong type", grade, "[]", LinkReadFailure::undecodable},
        {"grade out of range", grade, json::compact(outOfRange), LinkReadFailure::refused},
        {"grade with nested flows", grade, *encode(nested()), LinkReadFailure::refused},
        {"no timeline file", timeline, std::nullopt, LinkReadFailure::unreadable},
        {"timeline without clips", timeline, R"({"name":"Reel"})", LinkReadFailure::undecodable},
        {"timeline clip refused", timeline, encoded(LinkedTimeline{std::nullopt, {clipWith(nested())}, {}, {}}),
         LinkReadFailure::refused},
        {"timeline group refused", timeline, encoded(withBadGroup), LinkReadFailure::refused},
        {"timeline clip time refused", timeline, encoded(withBadClipTime), LinkReadFailure::refused},
        {"timeline source refused", timeline, encoded(withBadSource), LinkReadFailure::refused},
    };
    for (const Case& c : cases) {
        // Clears what the previous round left; removing a file that does not exist is no error,
        // and a case without text relies on the file being absent.
        std::filesystem::remove(c.file);
        if (c.text)
            plant(c.file, *c.text);
        LinkReadFailure failure{};
        const bool read =
            c.file == grade ? readGrade(kUpperId, &failure).has_value() : readTimeline(kUpperId, &failure).has_value();
        EXPECT_FALSE(read) << c.what;
        EXPECT_EQ(failure, c.failure) << c.what;
    }

    LinkReadFailure failure{};
    // The reason is the id itself and not a missing file, though no such file exists either.
    EXPECT_FALSE(readGrade("../" + std::string(kUpperId), &failure));
    EXPECT_EQ(failure, LinkReadFailure::invalidInstance);
    EXPECT_FALSE(readTimeline("not-a-uuid", &failure));
    EXPECT_EQ(failure, LinkReadFailure::invalidInstance);
}
