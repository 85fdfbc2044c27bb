// Playback's arithmetic: the stored quality, the decoded size, frame pacing and the scrubber's steps.

#include <gtest/gtest.h>

#include "app/preview/PlaybackPacing.hpp"

namespace {

using preview::FramePacing;

TEST(PlaybackPacing, TheStoredQualityReadsAsOneTwoOrFour)
{
    // Just 2 and 4 come through as divisors. An absent value and every other row, such as 0, 3, 8
    // or -2, fall back to 1. The -99 only labels an absent value in a failure message.
    const struct {
        std::optional<std::int64_t> stored;
        int divisor;
    } cases[] = {{std::nullopt, 1}, {0, 1}, {1, 1}, {2, 2}, {3, 1}, {4, 4}, {8, 1}, {-2, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(preview::playbackDivisorOf(c.stored), c.divisor) << c.stored.value_or(-99);
}

TEST(PlaybackPacing, PlaybackSizesAreEvenAndAtLeastTwo)
{
    // Each side is divided, then cut down to an even number, but not below 2: 1918 / 4 = 479.5
    // gives 478, and 6 / 4 = 1.5 gives 2. Divisor 1 or a side that isn't positive gives no size.
    const struct {
        double width, height;
        int divisor;
        std::optional<std::pair<int, int>> size;
    } cases[] = {
        {1920, 1080, 4, std::pair{480, 270}},
        {1918, 1080, 4, std::pair{478, 270}},
        {6, 6, 4, std::pair{2, 2}},
        {1920, 1080, 2, std::pair{960, 540}},
        {1921.7, 1081, 2, std::pair{960, 540}},
        {1920, 1080, 1, std::nullopt},
        {0, 1080, 4, std::nullopt},
        {1920, -1, 2, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(preview::playbackSize(c.width, c.height, c.divisor), c.size) << c.width << "x" << c.height;
}

TEST(PlaybackPacing, LateFramesAreSkippedOnlyWhileARenderRuns)
{
    // Times are in one unit, and the tolerance lies between 0.039 and 0.041 late. Beyond it a
    // frame is skipped if a render is running, but with none running even one that is 1.0 late is
    // shown.
    const struct {
        double now, due;
        bool rendering;
        FramePacing::Action action;
        double wait;
    } cases[] = {
        {10.0, 10.0, true, FramePacing::Action::show, 0},    {10.0, 10.5, false, FramePacing::Action::wait, 0.5},
        {10.0, 10.5, true, FramePacing::Action::wait, 0.5},  {10.039, 10.0, true, FramePacing::Action::show, 0},
        {10.041, 10.0, true, FramePacing::Action::skip, 0},  {11.0, 10.0, false, FramePacing::Action::show, 0},
        {10.041, 10.0, false, FramePacing::Action::show, 0},
    };
    for (const auto& c : cases) {
        const FramePacing pacing = preview::paceFrame(c.now, c.due, c.rendering);
        EXPECT_EQ(pacing.action, c.action) << c.now << " " << c.due << " " << c.rendering;
        EXPECT_NEAR(pacing.wait, c.wait, 1e-12);
    }
}

TEST(PlaybackPacing, StepsStayInTheRangeAndPlayRestartsNearTheEnd)
{
    // The sum is clamped to the range: 1.0 + 1.0 = 2.0 stops at 1.5.
    EXPECT_DOUBLE_EQ(preview::steppedTime(1.0, 1.0, 0.5, 1.5), 1.5);
    EXPECT_DOUBLE_EQ(preview::steppedTime(1.0, -1.0, 0.5, 1.5), 0.5);
    EXPECT_DOUBLE_EQ(preview::steppedTime(1.0, 0.1, 0.5, 1.5), 1.1);
    // 0.005 before the end counts as finished and restarts at 0.5, while 0.015 before it plays on
    // from there.
    EXPECT_DOUBLE_EQ(preview::playStart(1.495, 0.5, 1.5), 0.5);
    EXPECT_DOUBLE_EQ(preview::playStart(1.485, 0.5, 1.5), 1.485);
}

} // namespace
