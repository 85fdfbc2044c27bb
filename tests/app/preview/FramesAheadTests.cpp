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

// Frames are decoded into the pool's frames, again and again once let go; a frame still held
// keeps its picture while the rest are decoded.
TEST(FramesAhead, HandsOutEveryFrameOfTheRangeInOrderThenNone)
{
    const platform::media::FramePool pool(2);
    const auto frames = preview::FramesAhead::start(readerOf(TestClip::h264, 1.0), 3, pool);
    const std::shared_ptr<platform::media::Frame> first = frames->next();
    ASSERT_NE(first, nullptr);
    std::vector<int> numbers{h264FrameNumber(first->image.pixel(4, 4)[0])};
    while (const std::shared_ptr<platform::media::Frame> frame = frames->next())
        numbers.push_back(h264FrameNumber(frame->image.pixel(4, 4)[0]));
    std::vector<int> expected;
    for (int n = 25; n < kH264Frames; ++n)
        expected.push_back(n);
    EXPECT_EQ(numbers, expected);
    EXPECT_EQ(frames->next(), nullptr) << "still none";
    EXPECT_EQ(h264FrameNumber(first->image.pixel(4, 4)[0]), 25) << "the frame held was left alone";
    EXPECT_EQ(pool.waiting(), 2u) << "the frames let go came back";
}

TEST(FramesAhead, StoppingEndsTheFramesAndTheDecoding)
{
    const auto frames = preview::FramesAhead::start(readerOf(TestClip::h264, 0.0), 2, platform::media::FramePool());
    ASSERT_NE(frames->next(), nullptr);
    frames->stop();
    EXPECT_EQ(frames->next(), nullptr);
    EXPECT_TRUE(QThreadPool::globalInstance()->waitForDone(10000)) << "the decoding thread ended";
}

} // namespace
