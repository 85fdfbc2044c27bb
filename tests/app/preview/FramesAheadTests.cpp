// Frames decoded ahead for playback: all of them in order, then none; none once stopped.

#include <QThreadPool>
#include <vector>

#include <gtest/gtest.h>

#include "app/preview/FramesAhead.hpp"
#include "tests/support/TestMedia.hpp"

namespace {

using namespace testing_support;

std::unique_ptr<platform::media::SequentialReader> readerOf(TestClip clip, double start)
{
    platform::media::SequentialReader::Options options;
    options.start = start;
    return std::make_unique<platform::media::SequentialReader>(testClip(clip), options);
}

TEST(FramesAhead, HandsOutEveryFrameOfTheRangeInOrderThenNone)
{
    const auto frames = preview::FramesAhead::start(readerOf(TestClip::h264, 1.0), 3);
    std::vector<int> numbers;
    while (const std::shared_ptr<platform::media::Frame> frame = frames->next())
        numbers.push_back(h264FrameNumber(frame->image.pixel(4, 4)[0]));
    std::vector<int> expected;
    for (int n = 25; n < kH264Frames; ++n)
        expected.push_back(n);
    EXPECT_EQ(numbers, expected);
    EXPECT_EQ(frames->next(), nullptr) << "still none";
}

TEST(FramesAhead, StoppingEndsTheFramesAndTheDecoding)
{
    const auto frames = preview::FramesAhead::start(readerOf(TestClip::h264, 0.0), 2);
    ASSERT_NE(frames->next(), nullptr);
    frames->stop();
    EXPECT_EQ(frames->next(), nullptr);
    EXPECT_TRUE(QThreadPool::globalInstance()->waitForDone(10000)) << "the decoding thread ended";
}

} // namespace
