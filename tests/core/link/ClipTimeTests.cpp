/*
 * Pins down how a clip converts between offsets, timeline seconds and seconds in its source file.
 * Without a usable retime map the conversion is a shift by sourceIn; with one it follows straight
 * segments between the points, in both directions. Placement on the timeline comes from the clip's
 * own start and duration until a list of cuts is set, which then takes over.
 */
#include <gtest/gtest.h>

#include "core/link/ClipRecord.hpp"

namespace {

// Points are plain vectors, so a test can also build a point with too few numbers.
ClipRecord retimed(std::vector<std::vector<double>> points)
{
    ClipRecord clip;
    clip.retime = std::move(points);
    return clip;
}

TEST(ClipTime, WithoutRetimeOffsetsShiftBySourceIn)
{
    ClipRecord clip;
    clip.sourceIn = 10;
    EXPECT_DOUBLE_EQ(clip.fileSeconds(2), 12);
    EXPECT_DOUBLE_EQ(clip.offset(12), 2);
    clip.retime = {{0, 0}}; // a single point is no retime map
    EXPECT_DOUBLE_EQ(clip.fileSeconds(2), 12);
}

TEST(ClipTime, RetimeSegmentsExtendPastTheEnds)
{
    const ClipRecord clip = retimed({{0, 0}, {2, 1}, {4, 5}});
    // Each pair is an offset and its file second. The first segment has slope 0.5 and the last
    // slope 2, and both run on past their ends: -2 gives -1, and 6 gives 5 + 2 * 2 = 9.
    const std::vector<std::pair<double, double>> cases = {{1, 0.5}, {3, 3}, {-2, -1}, {6, 9}, {2, 1}};
    for (const auto& [offset, file] : cases)
        EXPECT_DOUBLE_EQ(clip.fileSeconds(offset), file) << offset;
    // The inverse: file second 3 lies in the segment from 1 to 5, so the offset is 2 + (3 - 1) / 2
    // = 3.
    EXPECT_DOUBLE_EQ(clip.offset(3), 3);
    EXPECT_DOUBLE_EQ(retimed({{1, 0}, {1, 4}}).fileSeconds(3), 2); // equal offsets: slope 1
    EXPECT_DOUBLE_EQ(retimed({{0, 3}, {2, 3}}).offset(3), 0);      // a freeze frame
}

TEST(ClipTime, MalformedRetimeMapsActAsNone)
{
    // One short point discards the whole map, so sourceIn applies again: 2 + 1 = 3. A NaN does the
    // same below, where 3 - 1 = 2.
    ClipRecord clip = retimed({{0, 0}, {2}});
    clip.sourceIn = 1;
    EXPECT_DOUBLE_EQ(clip.fileSeconds(2), 3);
    clip.retime = {{0, 0}, {2, std::nan("")}};
    EXPECT_DOUBLE_EQ(clip.offset(3), 2);
}

TEST(ClipTime, TimelineStretchesAreHalfOpen)
{
    ClipRecord clip;
    clip.timelineStart = 10;
    clip.sourceDuration = 5;
    clip.sourceIn = 100;
    EXPECT_TRUE(clip.contains(10));
    EXPECT_FALSE(clip.contains(15));
    ASSERT_TRUE(clip.cut(12));
    EXPECT_EQ(*clip.cut(12), (ClipCut{10, 5, 100, std::nullopt}));
    EXPECT_FALSE(clip.cut(15));
    EXPECT_DOUBLE_EQ(*clip.fileSecondsAtTimeline(12), 102);
    // Plain arithmetic would give 10 + (50 - 100) = -40, which is held at the start.
    EXPECT_DOUBLE_EQ(*clip.timelineSecondsAtFile(50), 10); // never before the clip's start
    EXPECT_EQ(clip.fileRange(), (std::pair<double, double>{100, 105}));

    // The cuts replace the single stretch: 12 was inside before, but is now the excluded end of
    // the first cut. File second 101 maps to 10 + 1 = 11, while 150 lies in neither cut and has no
    // timeline position.
    clip.cuts = std::vector<ClipCut>{{10, 2, 100, 1}, {20, 3, 200, std::nullopt}};
    EXPECT_TRUE(clip.contains(21));
    EXPECT_FALSE(clip.contains(12));
    EXPECT_DOUBLE_EQ(*clip.fileSecondsAtTimeline(21), 201);
    EXPECT_DOUBLE_EQ(*clip.timelineSecondsAtFile(101), 11);
    EXPECT_FALSE(clip.timelineSecondsAtFile(150));

    const std::vector<ClipRecord> pieces = clip.timelinePieces();
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0].timelineStart, 10);
    EXPECT_EQ(pieces[0].lane, 1);
    EXPECT_EQ(pieces[1].seconds, 200);
    EXPECT_FALSE(pieces[1].cuts);
    // An empty list differs from an absent one: the clip then has no place on the timeline at all.
    clip.cuts = std::vector<ClipCut>{};
    EXPECT_TRUE(clip.timelinePieces().empty());
    EXPECT_FALSE(clip.contains(10));
}

} // namespace
