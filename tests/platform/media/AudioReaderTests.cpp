/*
 * Decodes test clips with AudioReader and checks the sample rate, length, loudness and start time
 * of the sound. decodeAll drains a reader block by block into a Decoded summary, which the tests
 * compare with what the clip should hold. A reader cannot be drained twice for the same figures,
 * so each case opens its own.
 */
#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "platform/media/AudioReader.hpp"
#include "platform/media/MediaError.hpp"
#include "tests/support/TestMedia.hpp"

namespace {

using platform::media::AudioReader;
using namespace testing_support;

struct Decoded {
    std::size_t frames = 0;
    float peak = 0.0f;
    // Negative means that no block has arrived yet; a reader that yields nothing leaves it at -1.
    double firstTime = -1.0;
};

Decoded decodeAll(AudioReader& reader)
{
    Decoded result;
    while (auto block = reader.next()) {
        if (result.firstTime < 0)
            result.firstTime = block->time;
        EXPECT_EQ(block->samples.size() % reader.channels(), 0u);
        result.frames += block->samples.size() / reader.channels();
        for (float s : block->samples)
            result.peak = std::max(result.peak, std::abs(s));
    }
    return result;
}

TEST(AudioReader, DecodesTheWholeTrackAsFloat)
{
    for (auto clip : {TestClip::audioOnly, TestClip::prores}) {
        AudioReader reader(testClip(clip));
        EXPECT_EQ(reader.sampleRate(), 48000);
        EXPECT_EQ(reader.channels(), 2);
        const Decoded decoded = decodeAll(reader);
        const double seconds = clip == TestClip::audioOnly ? 1.0 : 0.5;
        // The bound is 48000 frames for audioOnly and 24000 for prores, give or take 2048, about
        // 43 ms.
        EXPECT_NEAR(static_cast<double>(decoded.frames), seconds * 48000, 2048) << static_cast<int>(clip);
        // The sine source plays at an eighth of full scale, spread over two channels at -3 dB.
        EXPECT_NEAR(decoded.peak, 0.125f / std::numbers::sqrt2_v<float>, 0.01f);
    }
}

TEST(AudioReader, StartsAtTheAskedTime)
{
    AudioReader reader(testClip(TestClip::prores), 0.25);
    const Decoded decoded = decodeAll(reader);
    EXPECT_NEAR(decoded.firstTime, 0.25, 1e-3);
    // Half a second of sound entered at 0.25 s leaves 12000 frames, here within 1 ms.
    EXPECT_NEAR(static_cast<double>(decoded.frames), 0.25 * 48000, 48);
}

TEST(AudioReader, NeedsAnAudioTrack)
{
    try {
        AudioReader reader(testClip(TestClip::h264));
        // Without this line a constructor that does not throw would let the test pass.
        ADD_FAILURE() << "opened without sound";
    } catch (const platform::media::MediaError& error) {
        EXPECT_EQ(error.code(), platform::media::MediaError::Code::noAudioTrack);
    }
}

} // namespace
