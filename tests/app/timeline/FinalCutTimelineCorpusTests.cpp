// The corpus of real documents (tests/data/fcpxml), checked against values worked out from each document's XML.

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "app/timeline/FinalCutTimeline.hpp"

using namespace FinalCutTimeline;

namespace {

// The folder comes from a macro, so it has to be defined when the tests are compiled.
const std::filesystem::path kCorpus = std::filesystem::path(QUORIN_TEST_DATA_DIR) / "fcpxml";

// What a clip should read as, with times in seconds: start is on the timeline, in and duration are
// in the source. Name and start together pick the record to compare, so two expected clips with
// both in common could not be told apart.
struct Clip {
    std::string name;
    double start;
    double in;
    double duration;
    // Nullopt stands for a clip without a lane, which is a different expectation from lane 0.
    std::optional<int> lane = std::nullopt;
    std::optional<std::string> container = std::nullopt;
};

struct Project {
    std::string name;
    // The clip and skipped counts cover the whole project, so a clip lost or added is noticed even
    // when it is not among the samples.
    size_t clips;
    int skipped;
    std::vector<Clip> some; // a few of the clips
};

// Projects are listed in the order in which the reader returns them, since they are compared by
// index.
struct Document {
    std::string file;
    std::vector<Project> projects;
};

// In seconds, and far below the length of a frame. Sums of fractions rounded to doubles seldom
// agree to the last bit, so lookup and comparison both need some room.
constexpr double kTolerance = 1e-6;

// Name alone is not enough, because documents use the same media several times. The result points
// into timeline.clips, so the timeline must outlive it. Records without a timeline start are
// passed over.
const ClipRecord* find(const Timeline& timeline, const Clip& clip)
{
    for (const ClipRecord& record : timeline.clips)
        if (record.name == clip.name && record.timelineStart &&
            std::abs(*record.timelineStart - clip.start) < kTolerance)
            return &record;
    return nullptr;
}

// An unreadable document leaves through the exception that read throws, which the last test relies
// on.
std::vector<Timeline> readCorpus(const std::string& file) { return read(kCorpus / file); }

// fcpx_project.fcpxml and both projects of fcpx_event.fcpxml hold the same timeline. Its compound
// clip is used at 80 s from 10900/3000 s and at 140 s from 5700/3000 s, the second use holding
// another use of itself at 140 + 275843/144000 - 5700/3000 on lane -1.
const std::vector<Clip> kOpenTimeline = {
    {"IMG_0715", 0, 0, 10},
    {"IMG_0513", 20, 0, 10, 1},
    {"IMG_0268", 50, 0, 28500.0 / 3000}, // a secondary storyline in a gap
    {"IMG_0740", 50 + 28500.0 / 3000, 1500.0 / 3000, 28500.0 / 3000},
    {"IMG_0857", 60 + 108137.0 / 30 - 3600, 0, 10, 2},
    {"IMG_0233", 80, 10900.0 / 3000, 10 - 10900.0 / 3000, std::nullopt, "compound_clip_1"},
    {"IMG_0268", 80 + 20 - 10900.0 / 3000, 0, 10, 1, "compound_clip_1"},
    {"IMG_0233", 110, 0, 10},
    {"IMG_0687", 120, 37600.0 / 3000, 10},
    {"IMG_0268", 130, 23200.0 / 3000, 10},
    {"IMG_0233", 140, 5700.0 / 3000, 10 - 5700.0 / 3000, std::nullopt, "compound_clip_1"},
    {"IMG_0233", 140 + 275843.0 / 144000 - 5700.0 / 3000, 0, 10, -1, "compound_clip_1"},
};

// Values stay as fractions so they can be traced to the XML. In 25i, for instance, Clip 2 starts
// at 17000/5000 = 3.4 s and lasts 17600/5000 = 3.52 s, so the next clip starts at 34600/5000 =
// 6.92 s. Where a project has no samples, only its name and counts are checked.
const std::vector<Document> kDocuments = {
    {"2997fps-rubric-clips.fcpxmld",
     {{"2997fps-rubric-clips",
       6,
       0,
       {{"2997 fps", 0, 0, 5.005}, {"2997 fps", 5.005, 5.005, 5.005}, {"2997 fps", 25.025, 25.025, 5.005}}}}},
    {"maya_fcp.fcpxmld",
     {{"Maya Profile v1",
       7,
       0,
       {{"Interview Open", 0, 2, 6}, {"Street Wide", 6, 0, 2}, {"Street Cutaway", 10, 8, 3, 1}, {"Logo", 24, 2, 3}}}}},
    {"80_collins_commercial.v1.6.fcpxml",
     {{"80 Collins - Commercial 2 - Edit 2",
       5,
       0,
       {{"A002C012_170718_R2IQ", 0, 19866800.0 / 2500 - 197993.0 / 25, 6300.0 / 2500},
        {"A001C008_170718_R2IQ", 6300.0 / 2500, 114.0 / 25, 231.0 / 25}}}}},
    {"25i.fcpxml",
     {{"25i_V1",
       12,
       0,
       {{"Clip 1", 0, 0, 17000.0 / 5000},
        {"Clip 2", 17000.0 / 5000, 35702.0 / 5000, 17600.0 / 5000},
        {"Media Clip", 34600.0 / 5000, 452452.0 / 30000, 18000.0 / 5000, std::nullopt, "Clip 3"},
        {"Clip 5.2", 69400.0 / 5000 + (220883.0 - 216883.0) / 5000 + 0.2, 283617.0 / 5000, 1400.0 / 5000},
        {"Media Clip", 113000.0 / 5000 + 56239.0 / 625 - 446112.0 / 5000, 452452.0 / 30000, 2, 1, "Clip 7.1"}}}}},
    {"24.fcpxml",
     {{"24_V1",
       22,
       0,
       {{"TestVideo", 0, 0, 760.0 / 24},
        {"TestVideo", 76000.0 / 2400, 79079.0 / 1600, 901.0 / 24},
        {"TestVideo", 228500.0 / 2400, 119219.0 / 2400 * 149819760.0 / 65872008.0, 69500.0 / 2400},
        {"TestVideo", 298000.0 / 2400 + 571571.0 / 3000 - 67067.0 / 375 + 9100.0 / 2400, 309309.0 / 1000, 187.0 / 12},
        {"TestVideo2", 576900.0 / 2400, 452452.0 / 30000, 8600.0 / 2400, std::nullopt, "29.97_CC"}}}}},
    {"Occlusion3.fcpxml",
     {{"Test Project",
       5,
       2,
       {{"B003C008_200304_RO6B", 5.04, 13.08, 3.32},
        {"TestVideo", 5.04, 0.44, 3.32, 1},
        {"1-X-1", 8.36, 25.2, 2.28},
        {"1-2-2 MOS", 8.36, 36.4, 2.28, 1},
        {"TestAudio2", 8.36, 0.44, 2.28, 2}}}}},
    {"SyncClipRoles2.fcpxml",
     {{"SyncClipRoles2",
       2,
       2,
       {{"B003C011_200304_RO6B", 88.12, 14.36, 1.56}, {"ILA_005_0015_techfinal_v001", 88.12, 0.44, 1.56, 1}}}}},
    {"CompoundClips.fcpxml", {{"CompoundClip", 0, 0, {}}}},
    {"AudioOnly.fcpxml", {{"Audio Only_01", 0, 0, {}}}},
    {"Structure.fcpxml", {{"Test Project", 0, 0, {}}, {"Test Project 2", 0, 0, {}}, {"Test Project 3", 0, 0, {}}}},
    {"fcpx_project.fcpxml", {{"OpenTimeline_Project", 12, 5, kOpenTimeline}}},
    {"fcpx_event.fcpxml",
     {{"OpenTimeline_Project", 12, 5, kOpenTimeline}, {"OpenTimeline_Project 1", 12, 5, kOpenTimeline}}},
};

} // namespace

TEST(FinalCutTimelineCorpus, ReadsEveryDocumentAsWorkedOutFromItsXml)
{
    for (const Document& document : kDocuments) {
        SCOPED_TRACE(document.file);
        const auto timelines = readCorpus(document.file);
        // The loop indexes document.projects by the position in timelines, so a difference in size
        // has to stop the test here.
        ASSERT_EQ(timelines.size(), document.projects.size());
        for (size_t p = 0; p < timelines.size(); ++p) {
            const Timeline& timeline = timelines[p];
            const Project& expected = document.projects[p];
            EXPECT_EQ(timeline.name, expected.name);
            EXPECT_EQ(timeline.clips.size(), expected.clips);
            EXPECT_EQ(timeline.skipped, expected.skipped);
            // Clips that start together pass in either order, because the comparison is strict. It
            // dereferences the start of each clip, so every clip read from these documents must
            // have one.
            EXPECT_TRUE(std::is_sorted(
                timeline.clips.begin(), timeline.clips.end(),
                [](const ClipRecord& a, const ClipRecord& b) { return *a.timelineStart < *b.timelineStart; }));
            for (const Clip& clip : expected.some) {
                SCOPED_TRACE(clip.name + " at " + std::to_string(clip.start));
                const ClipRecord* record = find(timeline, clip);
                // Leaves the whole test, including the documents still to come, since the checks
                // below dereference the record.
                ASSERT_NE(record, nullptr);
                // A missing value becomes NaN, which is near nothing, so it fails the check
                // without an optional being dereferenced.
                EXPECT_NEAR(record->sourceIn.value_or(NAN), clip.in, kTolerance);
                EXPECT_NEAR(record->sourceDuration.value_or(NAN), clip.duration, kTolerance);
                EXPECT_EQ(record->lane, clip.lane);
                // Both sides become an optional name, so a clip wrongly placed in a container
                // fails just as one missing from it does.
                EXPECT_EQ(record->container ? std::optional(record->container->name) : std::nullopt, clip.container);
                EXPECT_TRUE(record->path && !record->path->empty());
            }
        }
    }
}

TEST(FinalCutTimelineCorpus, DecodesMediaPathsAndRetimes)
{
    const auto collins = readCorpus("80_collins_commercial.v1.6.fcpxml");
    // The full path is compared here, spaces included, whereas the table above only asks that a
    // path is present.
    EXPECT_EQ(collins.at(0).clips.at(0).path,
              "/Volumes/LNF-H10146/Jared Editing/LNF-J10271 - 80 Collins/01 - Rushes/20170718 - Day 01/Card 002/"
              "A002R2IQ/A002C012_170718_R2IQ.mov");
    const auto bundle = readCorpus("2997fps-rubric-clips.fcpxmld");
    EXPECT_EQ(bundle.at(0).clips.at(0).path,
              "/Users/efortis/work/final-cut-pro-scene-detect/tests/fixtures/2997 fps.mp4");

    // Clip 4 of 25i runs through a map from (0, 0) to (4436211/90000, 9168210/90000) s.
    const auto interlaced = readCorpus("25i.fcpxml");
    // find looks at name and start only, so the two zeros are fillers. The start, 52600/5000 =
    // 10.52 s, is where the clip before it ends.
    const ClipRecord* retimed = find(interlaced.at(0), {"Clip 4", 52600.0 / 5000, 0, 0});
    ASSERT_NE(retimed, nullptr);
    ASSERT_TRUE(retimed->retime);
    // The clip lies wholly between the two points of the map, so only its own ends become retime
    // points.
    ASSERT_EQ(retimed->retime->size(), 2u);
    // Both map values have the denominator 90000, which cancels and leaves a slope of about
    // 2.0667.
    const double slope = 9168210.0 / 4436211.0;
    // The clip enters the map at 71238/5000 = 14.2476 s, which gives about 29.445 s in the file.
    EXPECT_NEAR(retimed->retime->front()[1], 71238.0 / 5000 * slope, kTolerance);
    // Retime points count from the start of the clip, so the last one is at its duration, 3.36 s.
    EXPECT_NEAR(retimed->retime->back()[0], 16800.0 / 5000, kTolerance);
    EXPECT_NEAR(retimed->retime->back()[1], (71238.0 + 16800.0) / 5000 * slope, kTolerance);
}

TEST(FinalCutTimelineCorpus, ListsMulticamAnglesWithTheirCuts)
{
    // Seven uses of one multicam switch between the video angles A (from 260260/24000 s of the
    // multicam) and B (from 304304/24000 s); angle C is never shown and the first angle is sound.
    const auto timelines = readCorpus("MulticamSampleWithCuts.fcpxml");
    ASSERT_EQ(timelines.size(), 1u);
    const Timeline& timeline = timelines[0];
    EXPECT_EQ(timeline.name, "Multicam Sample With Cuts");
    EXPECT_EQ(timeline.skipped, 0);
    ASSERT_EQ(timeline.clips.size(), 3u);
    // The time at which each angle's media begins, about 10.84 s for A and 12.68 s for B.
    // Subtracting it from a cut's start gives the position in the file, so the first cut of A is
    // at 0.
    const double a = 260260.0 / 24000;
    const double b = 304304.0 / 24000;
    // The cuts of A and B together fill the timeline without gaps. B's first cut, for example,
    // starts at 1138137/24000 s and ends 810810/24000 s later, at 1948947/24000 s, where its
    // second begins. Adjoining cuts of one angle stay separate.
    const struct {
        const char* angle;
        std::vector<ClipCut> cuts;
    } expected[] = {
        {"Day2_InterviewOwners_02_A",
         {{a, 1138137.0 / 24000 - a, 0, std::nullopt},
          {2805803.0 / 24000, 829829.0 / 24000, 2805803.0 / 24000 - a, std::nullopt},
          {3635632.0 / 24000, 1409408.0 / 24000, 3635632.0 / 24000 - a, std::nullopt},
          {5779774.0 / 24000, a + 12532520.0 / 48000 - 5779774.0 / 24000, 5779774.0 / 24000 - a, std::nullopt}}},
        {"Day2_InterviewOwners_02_B",
         {{1138137.0 / 24000, 810810.0 / 24000, 1138137.0 / 24000 - b, std::nullopt},
          {1948947.0 / 24000, 856856.0 / 24000, 1948947.0 / 24000 - b, std::nullopt},
          {5045040.0 / 24000, 734734.0 / 24000, 5045040.0 / 24000 - b, std::nullopt}}},
        {"Day2_InterviewOwners_02_C", {}},
    };
    // The clips follow the order of the angles, not of their starts: C comes last although its
    // start is 0.
    for (size_t i = 0; i < 3; ++i) {
        const ClipRecord& clip = timeline.clips[i];
        SCOPED_TRACE(expected[i].angle);
        EXPECT_EQ(clip.name, expected[i].angle);
        EXPECT_EQ(clip.container,
                  (ClipContainer{ClipContainer::Kind::multicam, "Chocolate Interview", expected[i].angle}));
        // An angle that is never shown has an engaged but empty list, so C passes here and has no
        // cuts to compare.
        ASSERT_TRUE(clip.cuts);
        ASSERT_EQ(clip.cuts->size(), expected[i].cuts.size());
        for (size_t c = 0; c < clip.cuts->size(); ++c) {
            EXPECT_NEAR((*clip.cuts)[c].start, expected[i].cuts[c].start, kTolerance);
            EXPECT_NEAR((*clip.cuts)[c].duration, expected[i].cuts[c].duration, kTolerance);
            EXPECT_NEAR((*clip.cuts)[c].file, expected[i].cuts[c].file, kTolerance);
            EXPECT_FALSE((*clip.cuts)[c].lane);
        }
        // A multicam clip starts where its first cut does, and at 0 when it has none.
        EXPECT_NEAR(*clip.timelineStart, expected[i].cuts.empty() ? 0.0 : expected[i].cuts[0].start, kTolerance);
    }

    // Video and sound from different angles: only the video angle's clip gets the cut.
    const auto markers = readCorpus("MulticamMarkers2.fcpxml");
    ASSERT_EQ(markers.at(0).clips.size(), 4u);
    const ClipRecord& cam2 = markers[0].clips[1];
    EXPECT_EQ(cam2.name, "Cam 2");
    ASSERT_TRUE(cam2.cuts);
    ASSERT_EQ(cam2.cuts->size(), 1u);
    EXPECT_NEAR(cam2.cuts->front().start, 0, kTolerance);
    EXPECT_NEAR(cam2.cuts->front().duration, 19219200.0 / 1920000, kTolerance);
    // The position in the file is 13.0547 - 5.2135, about 7.8412 s.
    EXPECT_NEAR(cam2.cuts->front().file, 25065040.0 / 1920000 - 125125.0 / 24000, kTolerance);
    // Compared with an empty list and not with nullopt: the angles that are not shown are still
    // multicam clips, only without cuts.
    for (const size_t i : {0, 2, 3})
        EXPECT_EQ(markers[0].clips[i].cuts, std::vector<ClipCut>{}) << markers[0].clips[i].name;
}

TEST(FinalCutTimelineCorpus, BrowserClipsWithoutAProjectAreRefused)
{
    // Caught by hand because the kind of the error matters as well as its type. FAIL returns from
    // the test, so the handler is reached only through a thrown ImportError.
    try {
        readCorpus("fcpx_clips.fcpxml");
        FAIL() << "no error";
    } catch (const ImportError& error) {
        EXPECT_EQ(error.kind(), ImportError::Case::noProject);
    }
}
