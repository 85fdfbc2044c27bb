/*
 * Tests how a LinkedTimeline is made from project clips, searched by time and stored as JSON. make
 * replaces a clip that has cuts with one piece per cut and then keeps the untouched clips as
 * sources; without cuts the sources stay absent. editable picks the list that holds the originals,
 * and clip finds what lies under a given second.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/link/LinkedTimeline.hpp"

using FinalCutLink::LinkedTimeline;

namespace {

// An absent lane puts the clip on the primary storyline; a number places it above or below. The
// source starts at 0, so only the position and length on the timeline matter to the tests.
ClipRecord placed(std::string name, double start, double duration, std::optional<int> lane = std::nullopt)
{
    ClipRecord clip;
    clip.id = Uuid::random();
    clip.name = std::move(name);
    clip.timelineStart = start;
    clip.sourceDuration = duration;
    clip.sourceIn = 0;
    clip.lane = lane;
    return clip;
}

std::vector<std::string> names(const std::vector<ClipRecord>& clips)
{
    std::vector<std::string> result;
    for (const ClipRecord& clip : clips)
        result.push_back(clip.name);
    return result;
}

} // namespace

TEST(LinkedTimeline, MadeFromClipsWithoutCutsKeepsThemAndHasNoSources)
{
    const std::vector<ClipRecord> clips{placed("A", 0, 2), placed("B", 2, 3)};
    ClipGroup group;
    group.id = Uuid::random();
    group.name = "Day";
    const LinkedTimeline timeline = LinkedTimeline::make("Reel 1", clips, std::vector<ClipGroup>{group});

    EXPECT_EQ(timeline.name, "Reel 1");
    ASSERT_TRUE(timeline.groups);
    EXPECT_EQ(*timeline.groups, std::vector<ClipGroup>{group});
    EXPECT_EQ(names(timeline.clips), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(timeline.clips[1].id, clips[1].id);
    EXPECT_FALSE(timeline.sources);
    // Comparing addresses shows that editable hands out the list itself and not a copy.
    EXPECT_EQ(&timeline.editable(), &timeline.clips);
}

TEST(LinkedTimeline, AClipWithCutsGivesOnePiecePerCutAndKeepsTheSources)
{
    ClipRecord angle = placed("Angle", 2, 6);
    // The angle covers 2 to 8, but its cuts fill only 2 to 3 and, in lane 1, 5 to 7.
    angle.cuts = std::vector<ClipCut>{{2, 1, 10, std::nullopt}, {5, 2, 13, 1}};
    const std::vector<ClipRecord> clips{placed("A", 0, 2), angle, placed("C", 8, 1)};

    const LinkedTimeline timeline = LinkedTimeline::make(std::nullopt, clips, std::nullopt);

    EXPECT_EQ(names(timeline.clips), (std::vector<std::string>{"A", "Angle", "Angle", "C"}));
    // Pieces take the place of their clip in the list, so index 2 is the second piece, with the
    // start and lane of its cut. It carries no cuts itself and cannot be split a second time.
    EXPECT_EQ(timeline.clips[2].timelineStart, 5.0);
    EXPECT_EQ(timeline.clips[2].lane, 1);
    EXPECT_FALSE(timeline.clips[2].cuts);
    ASSERT_TRUE(timeline.sources);
    EXPECT_EQ(names(*timeline.sources), (std::vector<std::string>{"A", "Angle", "C"}));
    EXPECT_TRUE((*timeline.sources)[1].cuts);
    EXPECT_EQ(&timeline.editable(), &*timeline.sources);
}

TEST(LinkedTimeline, TheClipUnderATimePrefersThePrimaryStoryline)
{
    // Title covers 1 to 3 in lane 1, Main 0 to 4 on the storyline and Tail 6 to 8 in lane -1. At
    // 1.5 both Title and Main match, and Main wins although it is listed later. Ends are
    // exclusive, so 4 and 8 find nothing, and Tail is found because no storyline clip covers 6.5.
    const std::vector<ClipRecord> clips{placed("Title", 1, 2, 1), placed("Main", 0, 4), placed("Tail", 6, 2, -1)};
    struct Case {
        double seconds;
        std::optional<std::string> name;
    };
    for (const Case& c : {Case{1.5, "Main"}, Case{0, "Main"}, Case{4, std::nullopt}, Case{5, std::nullopt},
                          Case{6.5, "Tail"}, Case{8, std::nullopt}}) {
        const auto found = FinalCutLink::clip(c.seconds, clips);
        EXPECT_EQ(found ? std::optional<std::string>(found->name) : std::nullopt, c.name) << c.seconds;
    }
}

TEST(LinkedTimeline, JsonLeavesOutAbsentFieldsAndRequiresClips)
{
    const LinkedTimeline bare = LinkedTimeline::make(std::nullopt, {placed("A", 0, 1)}, std::nullopt);
    const json::Value encoded = json::encode(bare);
    EXPECT_FALSE(encoded.contains("name"));
    EXPECT_FALSE(encoded.contains("groups"));
    EXPECT_FALSE(encoded.contains("sources"));

    // An unknown key is ignored and an empty list of clips is enough here, unlike in a project.
    const LinkedTimeline read = json::decode<LinkedTimeline>(json::parse(R"({"clips":[],"extra":1})"));
    EXPECT_TRUE(read.clips.empty());
    EXPECT_FALSE(read.name || read.groups || read.sources);

    for (const char* text : {R"({"name":"Reel"})", R"({"clips":{}})", R"({"clips":[1]})", R"([])"})
        EXPECT_THROW(json::decode<LinkedTimeline>(json::parse(text)), json::DecodingError) << text;

    ClipRecord angle = placed("Angle", 0, 4);
    angle.cuts = std::vector<ClipCut>{{0, 4, 1, std::nullopt}};
    // The groups are present but empty, which is not the same as absent. Comparing the text after
    // a second trip would show if that difference were lost.
    const LinkedTimeline full = LinkedTimeline::make("Reel", {angle}, std::vector<ClipGroup>{});
    const std::string text = json::compact(json::encode(full));
    EXPECT_EQ(json::compact(json::encode(json::decode<LinkedTimeline>(json::parse(text)))), text);
}
