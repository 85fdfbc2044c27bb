#include <gtest/gtest.h>

#include "core/link/GradeMatch.hpp"

namespace {

ClipRecord clip(std::optional<std::string> path, std::optional<double> in, std::optional<double> duration,
                std::optional<double> start, double exposure = 0.0)
{
    ClipRecord c;
    c.id = Uuid::random();
    c.path = std::move(path);
    c.sourceIn = in;
    c.sourceDuration = duration;
    c.timelineStart = start;
    c.grade.exposure = exposure;
    return c;
}

TEST(GradeMatch, UnchangedTimelineKeepsEveryIdGradeAndGroup)
{
    std::vector<ClipRecord> old = {clip("a.mov", 0, 5, 0, 1), clip("b.mov", 2, 3, 5, 2)};
    old[1].group = Uuid::random();
    std::vector<ClipRecord> fresh = {clip("a.mov", 0, 5, 0), clip("b.mov", 2, 3, 5)};
    const auto result = GradeMatch::apply(fresh, old);
    ASSERT_EQ(result.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(result[i].id, old[i].id);
        EXPECT_EQ(result[i].grade, old[i].grade);
        EXPECT_EQ(result[i].group, old[i].group);
    }
}

TEST(GradeMatch, ExactMatchTakesTheNearestStartAndEachOldClipOnce)
{
    const std::vector<ClipRecord> old = {clip("a.mov", 1, 4, 10, 1), clip("a.mov", 1, 4, 20, 2)};
    auto result = GradeMatch::apply({clip("a.mov", 1, 4, 18)}, old);
    EXPECT_EQ(result[0].id, old[1].id);
    // Two new clips at the same distance: the earlier pool clip goes to the first.
    result = GradeMatch::apply({clip("a.mov", 1, 4, 15), clip("a.mov", 1, 4, 15)}, old);
    EXPECT_EQ(result[0].id, old[0].id);
    EXPECT_EQ(result[1].id, old[1].id);
}

TEST(GradeMatch, SplitClipShareTheGradeButOnlyOneTakesTheId)
{
    ClipRecord whole = clip("a.mov", 10, 10, 0, 0.7);
    whole.group = Uuid::random();
    ClipRecord first = clip("a.mov", 10, 4, 0);
    ClipRecord second = clip("a.mov", 16, 4, 6);
    const Uuid secondId = second.id;
    const auto result = GradeMatch::apply({first, second}, {whole});
    EXPECT_EQ(result[0].id, whole.id);
    EXPECT_EQ(result[1].id, secondId);
    EXPECT_EQ(result[1].grade, whole.grade);
    EXPECT_EQ(result[1].group, whole.group);
}

TEST(GradeMatch, OverlapPrefersTheLargestThenTheNearest)
{
    const std::vector<ClipRecord> old = {clip("a.mov", 0, 3, 0, 1), clip("a.mov", 4, 6, 50, 2),
                                         clip("a.mov", 4, 6, 8, 3)};
    const auto result = GradeMatch::apply({clip("a.mov", 2, 6, 9)}, old);
    // Overlaps are 1, 4 and 4: the nearer of the two largest wins.
    EXPECT_EQ(result[0].id, old[2].id);
    EXPECT_DOUBLE_EQ(result[0].grade.exposure, 3);
}

TEST(GradeMatch, UnmatchedClipsAreResetToTheWideGamutWithNoNodes)
{
    const std::vector<ClipRecord> old = {clip("a.mov", 0, 3, 0, 1), clip(std::nullopt, std::nullopt, 2, 0, 4)};
    const struct {
        ClipRecord fresh;
        bool matches;
    } cases[] = {
        {clip("a.mov", 5, 3, 0), false},                // no overlap
        {clip("b.mov", 0, 3, 0), false},                // another file
        {clip("a.mov", 1, 0, 0), false},                // no length: pass 1 only
        {clip(std::nullopt, std::nullopt, 2, 9), true}, // absent path and source in match in pass 1
        {clip("a.mov", std::nullopt, 3, 0), false},     // no source in: pass 1 only
    };
    for (const auto& c : cases) {
        const ClipRecord result = GradeMatch::apply({c.fresh}, old)[0];
        if (c.matches) {
            EXPECT_EQ(result.id, old[1].id);
            continue;
        }
        EXPECT_EQ(result.id, c.fresh.id);
        EXPECT_EQ(result.grade.flows, std::vector<Flow>{});
        EXPECT_EQ(result.grade.workingSpace, WorkingSpace::davinci);
        EXPECT_DOUBLE_EQ(result.grade.exposure, 0);
    }
}

} // namespace
