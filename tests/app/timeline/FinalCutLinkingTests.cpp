/*
 * Checks how a project is tied to Final Cut: linking a clip by instance id, naming the effect
 * after the timeline clip under a frame, spotting adjustment layers in XML text and building a
 * project from a linked timeline. Tests that read or write link files use the LinkHome fixture,
 * the others work on values alone. Ids are passed in both letter cases, and those stored in a
 * project are expected in upper case.
 */
#include <gtest/gtest.h>

#include "app/timeline/FinalCutLinking.hpp"
#include "core/link/FrameFile.hpp"
#include "tests/app/timeline/LinkHome.hpp"

namespace {

using link_fixtures::clip;
using link_fixtures::project;

class FinalCutLinkingTest : public LinkHome { };

TEST_F(FinalCutLinkingTest, NewClipIsNamedByCountWithoutAFrame)
{
    Project p = project({clip("A", 0.0), clip("B", 10.0)});
    // Neither clip has an instance yet, so the name carries no number. Once both have one, the
    // clip added below becomes Clip 3.
    EXPECT_EQ(FinalCutLinking::newClipName(p), "Clip");
    p.clips[0].finalCutInstance = "11111111-1111-1111-1111-111111111111";
    p.clips[1].finalCutInstance = "22222222-2222-2222-2222-222222222222";
    EXPECT_FALSE(FinalCutLinking::clipEffectName(p, std::string_view(kUpperId))); // no frame file
    // The lower-case id is stored in upper case, which lets the second call find the same clip by
    // the other spelling.
    const auto link = FinalCutLinking::linkClip(p, kLowerId, std::nullopt, std::nullopt);
    EXPECT_TRUE(link.added);
    ASSERT_EQ(p.clips.size(), 3u);
    EXPECT_EQ(p.clips[2].name, "Clip 3");
    EXPECT_EQ(p.clips[2].finalCutInstance, kUpperId);
    EXPECT_EQ(p.clips[2].grade, FinalCutLinking::newClipGrade());
    EXPECT_FALSE(p.clips[2].path);
    // Linking again finds the clip and refreshes its grade.
    Grade graded;
    graded.exposure = 1;
    // The name passed here must not rename the existing clip; only the grade is replaced.
    const auto again = FinalCutLinking::linkClip(p, kUpperId, graded, "ignored");
    EXPECT_FALSE(again.added);
    EXPECT_EQ(again.index, 2u);
    EXPECT_EQ(p.clips.size(), 3u);
    EXPECT_EQ(p.clips[2].grade, graded);
}

TEST_F(FinalCutLinkingTest, NameComesFromTheConnectedClipUnderTheFrame)
{
    // B-roll covers 5 to 10 s on lane 1, above Primary, which covers 0 to 20 s. At 7 s both match
    // and the connected clip wins; at 12 s only Primary is left, and at 30 s there is none.
    const Project p = project({clip("Primary", 0.0, 20.0), clip("B-roll", 5.0, 5.0, 1)});
    EXPECT_EQ(FinalCutLinking::clipEffectName(p, 7.0), "B-roll (Clip)");
    EXPECT_EQ(FinalCutLinking::clipEffectName(p, 12.0), "Primary (Clip)");
    EXPECT_FALSE(FinalCutLinking::clipEffectName(p, 30.0));
    EXPECT_FALSE(FinalCutLinking::clipEffectName(p, std::nan("")));
    EXPECT_FALSE(FinalCutLinking::clipEffectName(p, std::nullopt));
    // From the frame file's time.
    const std::vector<std::uint8_t> pixel(8, 0);
    FinalCutLink::writeFrame(pixel, 1, 1, kUpperId, 7.0);
    EXPECT_EQ(FinalCutLinking::clipEffectName(p, std::string_view(kLowerId)), "B-roll (Clip)");
    // Writing the frame again without a time takes the name away, so no earlier time is
    // remembered.
    FinalCutLink::writeFrame(pixel, 1, 1, kUpperId, std::nullopt);
    EXPECT_FALSE(FinalCutLinking::clipEffectName(p, std::string_view(kUpperId)));
}

TEST(FinalCutLinking, OnlyNamesAsMadeTakeTheTimelineName)
{
    EXPECT_TRUE(FinalCutLinking::takesTimelineName("Clip 2"));
    EXPECT_TRUE(FinalCutLinking::takesTimelineName("Clip"));
    EXPECT_FALSE(FinalCutLinking::takesTimelineName("B-roll (Clip)"));
    EXPECT_FALSE(FinalCutLinking::takesTimelineName("Interview"));
}

TEST(FinalCutLinking, AdjustmentLayerIsFoundInTheVideoTagAroundTheId)
{
    const std::string id = kUpperId;
    // The id must lie inside a video element that is still open and has an adjustments role or the
    // name Adjustment Layer. A video closed before the next adjustments tag does not count, nor
    // does an asset-clip. The fragments have no closing tags, so the search has to cope with XML
    // that is not well formed.
    const struct {
        std::string xml;
        bool warns;
    } cases[] = {
        {"<video ref=\"r2\" role=\"adjustments\" name=\"L\"><filter-video><param value=\"" + id + "\"/>", true},
        {"<video ref=\"r2\" role=\"adjustments.custom\"><x v=\"" + id + "\"/>", true},
        {"<video name=\"Adjustment Layer\" ref=\"r2\"><x v=\"" + id + "\"/>", true},
        {"<video ref=\"r2\" role=\"video\"><x v=\"" + id + "\"/></video><video role=\"adjustments\">", false},
        {"<asset-clip role=\"adjustments\"><x v=\"" + id + "\"/>", false},
        {"<video role=\"adjustments\"><x v=\"" + std::string(kLowerId) + "\"/>", false},
        {"<video role=\"adjustments\"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FinalCutLinking::onAdjustmentLayer(c.xml, id), c.warns) << c.xml;
    // An empty string is found in every text, so an empty id needs its own refusal.
    EXPECT_FALSE(FinalCutLinking::onAdjustmentLayer("<video role=\"adjustments\">", ""));
}

TEST(FinalCutLinking, TimelineProjectKeepsTheStoredSelectionWhenItsClipRemains)
{
    FinalCutLink::LinkedTimeline timeline;
    timeline.name = "Edit";
    timeline.clips = {clip("A", 0.0), clip("B", 10.0)};
    timeline.groups = std::vector<ClipGroup>{};
    Project stored = project(timeline.clips);
    stored.selected = timeline.clips[1].id;
    Project p = FinalCutLinking::timelineProject(timeline, kLowerId, stored);
    EXPECT_EQ(p.selected, timeline.clips[1].id);
    EXPECT_EQ(p.finalCutTimeline, kUpperId);
    EXPECT_EQ(p.timelineName, "Edit");
    EXPECT_EQ(p.groups, timeline.groups);
    // A selection that names no clip of the timeline falls back to the first clip.
    stored.selected = Uuid::random();
    EXPECT_EQ(FinalCutLinking::timelineProject(timeline, kUpperId, stored).selected, timeline.clips[0].id);
    // With cuts the clips come from the sources.
    timeline.sources = std::vector<ClipRecord>{clip("S", 0.0)};
    p = FinalCutLinking::timelineProject(timeline, kUpperId, std::nullopt);
    ASSERT_EQ(p.clips.size(), 1u);
    EXPECT_EQ(p.clips[0].name, "S");
}

} // namespace
