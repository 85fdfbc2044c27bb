/*
 * Plays clips through SequentialReader from start to end and checks which frames come out, at what
 * time, at what size and in which storage. The clips carry their frame number in the brightness of
 * the picture, so h264FrameNumber and proresFrameNumber can recover it from one red value. A
 * reader is used up by calling next until it yields nothing, so each case opens its own.
 */
#include <vector>

#include <gtest/gtest.h>

#include "platform/media/MediaError.hpp"
#include "platform/media/SequentialReader.hpp"
#include "tests/support/TestMedia.hpp"

namespace {

using platform::media::SequentialReader;
using namespace testing_support;

// Drains the reader and lists the frame numbers read from the top left pixel, checking on the way
// that each time is the number divided by the rate.
std::vector<int> framesOf(SequentialReader& reader)
{
    std::vector<int> numbers;
    while (auto frame = reader.next()) {
        const int number = h264FrameNumber(frame->image.pixel(0, 0)[0]);
        EXPECT_NEAR(frame->time, number / kH264Rate, 1e-6);
        numbers.push_back(number);
    }
    return numbers;
}

// Both ends are included: range(21, 21) holds one number.
std::vector<int> range(int first, int last)
{
    std::vector<int> numbers;
    for (int n = first; n <= last; ++n)
        numbers.push_back(n);
    return numbers;
}

TEST(SequentialReader, PlaysARangeInOrder)
{
    const double d = 1.0 / kH264Rate;
    // The end is inclusive: a frame that begins exactly there is still delivered. At 25 frames a
    // second, the second row runs from 0.54 s to 0.8 s and gives frames 13 to 20. An end beyond
    // the clip, as in the last row, stops at frame 49.
    const struct {
        double start;
        std::optional<double> end;
        std::vector<int> frames;
    } cases[] = {
        {0.0, std::nullopt, range(0, 49)},
        {13 * d + d / 2, 20 * d, range(13, 20)}, // starts with the frame on screen at the start
        {21 * d, 21 * d + d / 2, range(21, 21)},
        {47 * d, 99.0, range(47, 49)},
    };
    for (const auto& c : cases) {
        SequentialReader reader(testClip(TestClip::h264), {c.start, c.end, 0, 0});
        EXPECT_EQ(framesOf(reader), c.frames) << c.start;
    }
}

TEST(SequentialReader, ScalesToTheAskedSize)
{
    SequentialReader reader(testClip(TestClip::prores), {0.0, std::nullopt, 480, 270});
    int count = 0;
    while (auto frame = reader.next()) {
        EXPECT_EQ(frame->image.width, 480);
        EXPECT_EQ(frame->image.height, 270);
        // The middle of the scaled picture must still give the right number, so scaling may
        // neither reorder nor drop frames.
        EXPECT_EQ(proresFrameNumber(frame->image.pixel(240, 135)[0]), count);
        ++count;
    }
    // Catches a reader that stops early or yields nothing, which the loop alone would let pass.
    EXPECT_EQ(count, kProResFrames);
}

TEST(SequentialReader, ReusedFramesHoldWhatFreshOnesDo)
{
    const struct {
        TestClip clip;
        int width = 0;
        int height = 0;
    } cases[] = {{TestClip::h264}, {TestClip::prores}, {TestClip::prores, 480, 270}};
    for (const auto& [clip, width, height] : cases) {
        SCOPED_TRACE(width);
        // Two readers go through the same range in step, one returning new frames and the other
        // filling the same frame again, so the results can be compared exactly.
        SequentialReader fresh(testClip(clip), {0.0, std::nullopt, width, height});
        SequentialReader reusing(testClip(clip), {0.0, std::nullopt, width, height});
        platform::media::Frame frame;
        frame.image.rgba.assign(7, -1.0f); // a wrong size to begin with
        const float* storage = nullptr;
        int count = 0;
        while (auto expected = fresh.next()) {
            ASSERT_TRUE(reusing.next(frame));
            EXPECT_EQ(frame.time, expected->time);
            ASSERT_TRUE(frame.image == expected->image) << "frame " << count;
            // The first round has to resize the seven floats, so the address is compared from the
            // second round on.
            if (storage) { // the picture was converted into the same storage
                EXPECT_EQ(frame.image.rgba.data(), storage);
            }
            storage = frame.image.rgba.data();
            ++count;
        }
        EXPECT_FALSE(reusing.next(frame));
        // At least two frames are needed for the storage check to have run.
        EXPECT_GT(count, 1);
    }
}

TEST(SequentialReader, NeedsAVideoTrack)
{
    try {
        SequentialReader reader(testClip(TestClip::audioOnly), {});
        ADD_FAILURE() << "opened without video";
    } catch (const platform::media::MediaError& error) {
        EXPECT_EQ(error.code(), platform::media::MediaError::Code::noVideoTrack);
    }
}

} // namespace
