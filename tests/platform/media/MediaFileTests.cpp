/*
 * Checks what readInfo reports for a set of prepared clips and which MediaError code comes back
 * for paths it refuses, with FrameReader brought in where a missing video track or a decoded pixel
 * decides the matter. The fact tests compare codec, size, timing and colour with fixed values, and
 * assert the number of tracks before indexing into them. Tests that need odd files build them in a
 * TempDir of their own, so the shared clips stay as they are, and errorOpening turns a refusal
 * into a code that can be compared.
 */
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/media/FormatDescription.hpp"
#include "platform/media/FrameReader.hpp"
#include "platform/media/MediaError.hpp"
#include "platform/media/MediaFile.hpp"
#include "tests/support/TempDir.hpp"
#include "tests/support/TestMedia.hpp"

namespace {

using platform::media::MediaError;
using namespace testing_support;

// The stream closes when the function returns, so the bytes have reached the file before a test
// opens it. An empty string still creates the file, with length zero.
void writeFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// Gives the code with which readInfo refused the path. If the path opens, the failure is recorded
// without ending the test, and decodeFailed is returned, a code none of the callers expects, so
// their comparison fails as well. Exceptions of other types pass through to the test framework.
MediaError::Code errorOpening(const std::filesystem::path& path)
{
    try {
        platform::media::readInfo(path);
    } catch (const MediaError& error) {
        EXPECT_FALSE(std::string(error.what()).empty());
        return error.code();
    }
    ADD_FAILURE() << path << " opened";
    return MediaError::Code::decodeFailed;
}

TEST(MediaFile, ProResFacts)
{
    const auto info = platform::media::readInfo(testClip(TestClip::prores));
    ASSERT_EQ(info.video.size(), 1u);
    const auto& video = info.video[0];
    EXPECT_EQ(video.codec, "prores");
    EXPECT_EQ(video.codecTag, platform::media::fourCharCode("apch"));
    EXPECT_EQ(video.profileName, "HQ");
    EXPECT_EQ(video.width, 1920);
    EXPECT_EQ(video.height, 1080);
    EXPECT_DOUBLE_EQ(video.pixelAspect, 1.0);
    EXPECT_TRUE(video.transform.isIdentity());
    // The rate is the fraction 24000/1001, about 23.976, which a double cannot hold exactly, hence
    // the tolerance.
    EXPECT_NEAR(video.frameRate, 24000.0 / 1001.0, 1e-9);
    EXPECT_EQ(video.bitDepth, 10);
    EXPECT_EQ(video.chroma, "4:2:2");
    EXPECT_GT(video.dataRate, 0.0);
    ASSERT_TRUE(info.duration);
    // Twelve frames of 1001/24000 s each make 0.5005 s.
    EXPECT_NEAR(*info.duration, 12 * 1001.0 / 24000.0, 0.01);
    ASSERT_EQ(info.audio.size(), 1u);
    EXPECT_EQ(info.audio[0].codec, "pcm_s16le");
    EXPECT_EQ(info.audio[0].sampleRate, 48000);
    EXPECT_EQ(info.audio[0].channels, 2);
    EXPECT_EQ(info.audio[0].bitsPerSample, 16);
}

TEST(MediaFile, H264Facts)
{
    const auto info = platform::media::readInfo(testClip(TestClip::h264));
    ASSERT_EQ(info.video.size(), 1u);
    const auto& video = info.video[0];
    EXPECT_EQ(video.codec, "h264");
    EXPECT_EQ(video.codecTag, platform::media::fourCharCode("avc1"));
    EXPECT_EQ(video.profile, 100);
    EXPECT_EQ(video.profileName, "High");
    EXPECT_EQ(video.width, 160);
    EXPECT_EQ(video.height, 90);
    EXPECT_DOUBLE_EQ(video.frameRate, 25.0);
    EXPECT_EQ(video.bitDepth, 8);
    EXPECT_EQ(video.chroma, "4:2:0");
    // An assertion rather than an expectation, because the next check indexes into the bytes.
    ASSERT_GT(video.extradata.size(), 6u);
    EXPECT_EQ(video.extradata[0], 1) << "an avcC record";
    EXPECT_EQ(video.color, platform::media::ColorTags{});
    ASSERT_TRUE(info.duration);
    EXPECT_NEAR(*info.duration, 2.0, 0.05);
    EXPECT_TRUE(info.audio.empty());
}

TEST(MediaFile, Hevc10Facts)
{
    const auto info = platform::media::readInfo(testClip(TestClip::hevc10));
    ASSERT_EQ(info.video.size(), 1u);
    const auto& video = info.video[0];
    EXPECT_EQ(video.codec, "hevc");
    EXPECT_EQ(video.codecTag, platform::media::fourCharCode("hvc1"));
    EXPECT_EQ(video.profileName, "Main 10");
    EXPECT_EQ(video.bitDepth, 10);
    EXPECT_EQ(video.chroma, "4:2:0");
    EXPECT_EQ(video.color.primaries, platform::media::ColorPrimaries::bt2020);
    EXPECT_EQ(video.color.transfer, platform::media::TransferCharacteristic::aribStdB67);
    EXPECT_EQ(video.color.matrix, platform::media::MatrixCoefficients::bt2020ncl);
    EXPECT_EQ(video.color.fullRange, false);
    ASSERT_GT(video.extradata.size(), 22u);
    EXPECT_EQ(video.extradata[0], 1) << "an hvcC record";
}

TEST(MediaFile, AudioOnlyFacts)
{
    const auto info = platform::media::readInfo(testClip(TestClip::audioOnly));
    EXPECT_TRUE(info.video.empty());
    ASSERT_EQ(info.audio.size(), 1u);
    EXPECT_EQ(info.audio[0].codec, "aac");
    EXPECT_EQ(info.audio[0].sampleRate, 48000);
    EXPECT_EQ(info.audio[0].channels, 2);
    ASSERT_TRUE(info.duration);
    EXPECT_NEAR(*info.duration, 1.0, 0.05);
    // This line is what fails if the reader opens the clip: the try block below checks only the
    // code and would pass silently if nothing were thrown.
    EXPECT_THROW(platform::media::FrameReader{testClip(TestClip::audioOnly)}, MediaError);
    try {
        platform::media::FrameReader reader(testClip(TestClip::audioOnly));
    } catch (const MediaError& error) {
        EXPECT_EQ(error.code(), MediaError::Code::noVideoTrack);
    }
}

TEST(MediaFile, RotatedTrackHasQuarterTurn)
{
    const auto info = platform::media::readInfo(testClip(TestClip::rotated));
    ASSERT_EQ(info.video.size(), 1u);
    const auto& t = info.video[0].transform;
    EXPECT_EQ(t.a, 0.0);
    EXPECT_EQ(t.d, 0.0);
    // The direction of the turn is left open: b = 1 with c = -1 passes, and so does b = -1 with c
    // = 1.
    EXPECT_EQ(std::abs(t.b), 1.0);
    EXPECT_EQ(t.c, -t.b);
}

TEST(MediaFile, RefusesWhatIsNotALocalMediaFile)
{
    const TempDir dir;
    writeFile(dir / "empty.mov", "");
    writeFile(dir / "garbage.mp4", std::string(4096, '\x5a'));
    // Both lists name a clip the tests can open, so the refusal expected below concerns the list
    // itself and not a bad target.
    writeFile(dir / "list.ffconcat", "ffconcat version 1.0\nfile '" + testClip(TestClip::h264).string() + "'\n");
    writeFile(dir / "list.m3u8",
              "#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXTINF:2.0,\n" + testClip(TestClip::h264).string() +
                  "\n#EXT-X-ENDLIST\n");
    // An image-sequence pattern names no file of its own, though files matching it exist.
    ffmpeg({"-f", "lavfi", "-i", "color=c=red:s=16x16", "-frames:v", "2", (dir / "frame%03d.png").string()});
    // Without matching files on disk, noSuchFile for the pattern below would prove nothing about
    // whether patterns are expanded.
    ASSERT_TRUE(std::filesystem::exists(dir / "frame001.png"));

    // Each row pairs a path with the code it must give. The two URLs count as not local, even the
    // one that leads to an existing clip, while "concat:" before a path is taken as an ordinary
    // file name, which does not exist here.
    const struct {
        std::filesystem::path path;
        MediaError::Code code;
    } cases[] = {
        {dir / "missing.mov", MediaError::Code::noSuchFile},
        {dir.path(), MediaError::Code::unsupportedFormat},
        {dir / "empty.mov", MediaError::Code::unsupportedFormat},
        {dir / "garbage.mp4", MediaError::Code::unsupportedFormat},
        {dir / "list.ffconcat", MediaError::Code::unsupportedFormat},
        {dir / "list.m3u8", MediaError::Code::unsupportedFormat},
        {dir / "frame%03d.png", MediaError::Code::noSuchFile},
        {"http://example.com/clip.mov", MediaError::Code::notLocalFile},
        {"file://" + testClip(TestClip::h264).string(), MediaError::Code::notLocalFile},
        {"concat:" + testClip(TestClip::h264).string(), MediaError::Code::noSuchFile},
    };
    for (const auto& c : cases)
        EXPECT_EQ(errorOpening(c.path), c.code) << c.path;
}

TEST(MediaFile, OpensNamesThatLookLikeProtocolsOrPatterns)
{
    // A local name with a colon or a percent sign is a file name, nothing else.
    const TempDir dir;
    // The counterpart to the refusals above: here a file with such a name does exist, and the
    // width of 160 is that of the copied clip.
    const auto odd = dir / "concat:take%d.mp4";
    std::filesystem::copy_file(testClip(TestClip::h264), odd);
    const auto info = platform::media::readInfo(odd);
    ASSERT_EQ(info.video.size(), 1u);
    EXPECT_EQ(info.video[0].width, 160);
}

TEST(MediaFile, APatternNameIsOnlyThatOneFile)
{
    // frame001.png and frame002.png are red; the file literally named "frame%03d.png" is blue.
    const TempDir dir;
    ffmpeg({"-f", "lavfi", "-i", "color=c=red:s=16x16", "-frames:v", "2", (dir / "frame%03d.png").string()});
    // ffmpeg would expand the pattern in an output name, so the blue picture is written under a
    // plain name and then renamed.
    ffmpeg({"-f", "lavfi", "-i", "color=c=blue:s=16x16", "-frames:v", "1", "-update", "1",
            (dir / "literal.png").string()});
    std::filesystem::rename(dir / "literal.png", dir / "frame%03d.png");
    platform::media::FrameReader reader(dir / "frame%03d.png");
    const auto image = reader.frame({}).image;
    // The centre of the 16x16 picture must be blue. Had the name been expanded to frame001.png,
    // red would be near 1 and blue near 0.
    EXPECT_LT(image.pixel(8, 8)[0], 0.1f);
    EXPECT_GT(image.pixel(8, 8)[2], 0.9f);
}

TEST(MediaFile, UnreadableFile)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the superuser";
    const TempDir dir;
    const auto locked = dir / "locked.mp4";
    // Works on a copy, since taking the permissions from the shared clip would break the other
    // tests.
    std::filesystem::copy_file(testClip(TestClip::h264), locked);
    std::filesystem::permissions(locked, std::filesystem::perms::none);
    EXPECT_EQ(errorOpening(locked), MediaError::Code::notReadable);
}

TEST(MediaFile, ErrorTextsNameTheFile)
{
    const MediaError missing(MediaError::Code::noSuchFile, "/x/clip one.mov");
    // The opening quotation mark directly before the name shows that the folder /x/ is not part of
    // the quoted text. No such file is needed, as the error is built by hand.
    EXPECT_NE(std::string(missing.what()).find("\u201Cclip one.mov\u201D"), std::string::npos);
}

} // namespace
