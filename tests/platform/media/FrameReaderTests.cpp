#include <cmath>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/media/FrameReader.hpp"
#include "platform/media/MediaError.hpp"
#include "tests/support/TempDir.hpp"
#include "tests/support/TestMedia.hpp"

namespace {

using platform::media::FrameReader;
using platform::media::FrameRequest;
using platform::media::MediaError;
using namespace testing_support;

FrameRequest at(double seconds, double tolerance = 0.0)
{
    FrameRequest request;
    request.seconds = seconds;
    request.tolerance = tolerance;
    return request;
}

int h264FrameAt(FrameReader& reader, double seconds)
{
    const auto frame = reader.frame(at(seconds));
    return h264FrameNumber(frame.image.pixel(frame.image.width / 2, frame.image.height / 2)[0]);
}

TEST(FrameReader, FrameOnScreenAtATime)
{
    FrameReader reader(testClip(TestClip::h264));
    const double d = 1.0 / kH264Rate;
    const struct {
        double seconds;
        int frame;
    } cases[] = {
        {0.0, 0},           {d * 0.5, 0},         {d, 1},       {d * 1.99, 1}, {10 * d, 10},
        {10 * d - 1e-4, 9}, {23 * d + 0.001, 23}, {49 * d, 49}, {100.0, 49},   {-5.0, 0},
        {std::nan(""), 0},
    };
    for (const auto& c : cases) {
        FrameReader fresh(testClip(TestClip::h264));
        EXPECT_EQ(h264FrameAt(fresh, c.seconds), c.frame) << "at " << c.seconds;
    }
    const auto frame = reader.frame(at(17 * d + 0.01));
    EXPECT_NEAR(frame.time, 17 * d, 1e-6);
    EXPECT_EQ(frame.image.width, 160);
    EXPECT_EQ(frame.image.height, 90);
    EXPECT_EQ(frame.image.rgba.size(), 160u * 90u * 4u);
    EXPECT_FLOAT_EQ(frame.image.pixel(0, 0)[3], 1.0f);
}

TEST(FrameReader, SeeksBackwardsAndForwardsOnOneReader)
{
    FrameReader reader(testClip(TestClip::h264));
    const double d = 1.0 / kH264Rate;
    // Forward within a group, across groups, back into the same group, back across groups,
    // the same frame twice, and the last frame.
    const std::vector<int> order = {3, 4, 5, 14, 31, 30, 29, 12, 0, 0, 49, 48, 20, 21, 40, 9, 10};
    for (int expected : order)
        EXPECT_EQ(h264FrameAt(reader, expected * d + d / 3), expected);
}

// Open groups of pictures (HEVC with leading pictures shown before their key frame) and H.264
// B-frames: every frame, asked for alone on a fresh reader and in reverse order on one reader.
TEST(FrameReader, EveryFrameOfReorderedStreams)
{
    const TempDir dir;
    const auto openGop = dir / "open-gop.mp4";
    ffmpeg({"-f", "lavfi", "-i", "nullsrc=s=160x90:r=25,format=yuv420p,geq=lum='16+N*4':cb=128:cr=128", "-frames:v",
            "40", "-c:v", "libx265", "-x265-params", "keyint=8:min-keyint=8:open-gop=1:bframes=4:log-level=error",
            openGop.string()});
    for (const auto& file : {openGop, testClip(TestClip::h264)}) {
        const int frames = file == openGop ? 40 : kH264Frames;
        FrameReader backwards(file);
        for (int n = frames - 1; n >= 0; --n) {
            FrameReader fresh(file);
            EXPECT_EQ(h264FrameAt(fresh, n / kH264Rate), n) << file.filename();
            EXPECT_EQ(h264FrameAt(backwards, n / kH264Rate + 0.01), n) << file.filename();
        }
    }
}

TEST(FrameReader, ToleranceAllowsANearbyFrame)
{
    FrameReader reader(testClip(TestClip::h264));
    const double d = 1.0 / kH264Rate;
    const auto frame = reader.frame(at(13 * d, 0.25));
    const int number = h264FrameNumber(frame.image.pixel(0, 0)[0]);
    EXPECT_LE(std::abs(number - 13), 6);
    EXPECT_NEAR(frame.time, number * d, 1e-6);
}

TEST(FrameReader, TenBitFramesAtTenBitPrecision)
{
    FrameReader reader(testClip(TestClip::prores));
    for (int n : {0, 7, 3, 11}) {
        const auto frame = reader.frame(at(n * 1001.0 / 24000.0));
        EXPECT_EQ(frame.image.width, 1920);
        EXPECT_EQ(proresFrameNumber(frame.image.pixel(960, 540)[0]), n);
        const float expected = static_cast<float>(n * 64) / 876.0f;
        EXPECT_NEAR(frame.image.pixel(100, 100)[0], expected, 0.5f / 876.0f);
        EXPECT_NEAR(frame.image.pixel(100, 100)[2], expected, 0.5f / 876.0f);
    }

    // Neighbouring 10-bit codes stay apart: one code is 1/876, a quarter of an 8-bit step.
    FrameReader hevc(testClip(TestClip::hevc10));
    const auto frame = hevc.frame(at(0.0));
    const float left = frame.image.pixel(10, 36)[1];
    const float right = frame.image.pixel(110, 36)[1];
    EXPECT_NEAR(left, (400.0f - 64.0f) / 876.0f, 1e-5f);
    EXPECT_NEAR(right - left, 1.0f / 876.0f, 1e-5f);
}

TEST(FrameReader, ReusedFramesHoldWhatFreshOnesDo)
{
    for (const TestClip clip : {TestClip::h264, TestClip::prores}) {
        FrameReader fresh(testClip(clip));
        FrameReader reusing(testClip(clip));
        platform::media::Frame frame;
        frame.image.rgba.assign(7, -1.0f); // a wrong size to begin with
        const float* storage = nullptr;
        // Forwards, backwards and shrunk in between: the shrunk picture is a new one.
        const struct {
            int frame;
            int maxSize;
        } cases[] = {{3, 0}, {4, 0}, {1, 0}, {6, 400}, {2, 0}, {5, 0}};
        for (const auto& c : cases) {
            FrameRequest request = at(c.frame * 1001.0 / 24000.0);
            request.maxSize = c.maxSize;
            const auto expected = fresh.frame(request);
            reusing.frame(request, frame);
            EXPECT_EQ(frame.time, expected.time) << c.frame;
            ASSERT_TRUE(frame.image == expected.image) << "frame " << c.frame;
            if (c.maxSize == 0 && storage) { // converted into the storage of the last full-size frame
                EXPECT_EQ(frame.image.rgba.data(), storage) << c.frame;
            }
            storage = c.maxSize == 0 ? frame.image.rgba.data() : nullptr;
        }
    }
}

TEST(FrameReader, SizesAndThumbnails)
{
    FrameReader reader(testClip(TestClip::prores));
    const struct {
        int maxSize;
        int width;
        int height;
    } cases[] = {{0, 1920, 1080}, {4000, 1920, 1080}, {400, 400, 225}, {1280, 1280, 720}, {1, 1, 1}};
    for (const auto& c : cases) {
        FrameRequest request = at(5 * 1001.0 / 24000.0);
        request.maxSize = c.maxSize;
        const auto image = reader.frame(request).image;
        EXPECT_EQ(image.width, c.width) << c.maxSize;
        EXPECT_EQ(image.height, c.height) << c.maxSize;
        EXPECT_EQ(proresFrameNumber(image.pixel(image.width / 2, image.height / 2)[0]), 5) << c.maxSize;
    }
    const auto thumbnail = reader.thumbnail(2 * 1001.0 / 24000.0, 160);
    EXPECT_EQ(thumbnail.width, 160);
    EXPECT_EQ(thumbnail.height, 90);
    EXPECT_EQ(proresFrameNumber(thumbnail.pixel(80, 45)[0]), 2);
}

TEST(FrameReader, UprightFramesFollowTheDisplayMatrix)
{
    const auto path = testClip(TestClip::rotated);
    FrameReader reader(path);
    FrameRequest request = at(0.0);
    const auto stored = reader.frame(request).image;
    EXPECT_EQ(stored.width, 32);
    EXPECT_EQ(stored.height, 16);
    request.upright = true;
    const auto upright = reader.frame(request).image;
    ASSERT_EQ(upright.width, 16);
    ASSERT_EQ(upright.height, 32);

    // The ffmpeg program's own rotation is the reference.
    const TempDir dir;
    const auto reference = dir / "upright.gray";
    ffmpeg({"-i", path.string(), "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "gray", reference.string()});
    const std::string bytes = readFile(reference);
    ASSERT_EQ(bytes.size(), 16u * 32u);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 16; ++x) {
            const bool white = static_cast<unsigned char>(bytes[y * 16 + x]) > 128;
            EXPECT_EQ(upright.pixel(x, y)[0] > 0.5f, white) << x << "," << y;
        }
}

// Pictures with exact code values (lossless H.264 4:4:4) of a 75% bar in each matrix and range.
TEST(FrameReader, YuvBecomesRgbWithTheDeclaredMatrixAndRange)
{
    const TempDir dir;
    const struct {
        const char* name;
        const char* size;
        int y, cb, cr;
        std::vector<std::string> tags;
        float r, g, b;
    } cases[] = {
        // BT.709 75% yellow and cyan, video range.
        {"709-yellow", "64x64", 168, 44, 136, {"-colorspace", "bt709", "-color_range", "tv"}, 0.75f, 0.75f, 0.0f},
        {"709-cyan", "64x64", 145, 147, 44, {"-colorspace", "bt709", "-color_range", "tv"}, 0.0f, 0.75f, 0.75f},
        // BT.601 75% yellow.
        {"601-yellow", "64x64", 162, 44, 142, {"-colorspace", "smpte170m", "-color_range", "tv"}, 0.75f, 0.75f, 0.0f},
        // BT.709 75% yellow in full range: Y = 0.69585 * 255, Cb = 128 - 0.375 * 255, Cr = 128 + 0.0344 * 255.
        {"709-full", "64x64", 177, 32, 137, {"-colorspace", "bt709", "-color_range", "pc"}, 0.75f, 0.75f, 0.0f},
        // BT.2020 75% red: Y = 0.197, Cb = -0.105, Cr = 0.375.
        {"2020-red", "64x64", 59, 105, 212, {"-colorspace", "bt2020nc", "-color_range", "tv"}, 0.75f, 0.0f, 0.0f},
        // Untagged: BT.709 for HD, BT.601 below.
        {"hd-untagged", "1280x720", 168, 44, 136, {}, 0.75f, 0.75f, 0.0f},
        {"sd-untagged", "640x480", 162, 44, 142, {}, 0.75f, 0.75f, 0.0f},
    };
    for (const auto& c : cases) {
        const auto file = dir / (std::string(c.name) + ".mp4");
        std::vector<std::string> arguments = {"-f",
                                              "lavfi",
                                              "-i",
                                              std::string("nullsrc=s=") + c.size +
                                                  ",format=yuv444p,geq=lum=" + std::to_string(c.y) +
                                                  ":cb=" + std::to_string(c.cb) + ":cr=" + std::to_string(c.cr),
                                              "-frames:v",
                                              "1",
                                              "-c:v",
                                              "libx264",
                                              "-qp",
                                              "0",
                                              "-preset",
                                              "ultrafast"};
        arguments.insert(arguments.end(), c.tags.begin(), c.tags.end());
        arguments.push_back(file.string());
        ffmpeg(arguments);
        FrameReader reader(file);
        const auto image = reader.frame(at(0.0)).image;
        const float* p = image.pixel(image.width / 2, image.height / 2);
        constexpr float kTolerance = 0.006f; // code rounding of the bar values
        EXPECT_NEAR(p[0], c.r, kTolerance) << c.name;
        EXPECT_NEAR(p[1], c.g, kTolerance) << c.name;
        EXPECT_NEAR(p[2], c.b, kTolerance) << c.name;
        EXPECT_EQ(p[3], 1.0f) << c.name;
    }
}

TEST(FrameReader, DamagedFilesGiveErrorsOrFramesButNeverCrash)
{
    const TempDir dir;
    // A busy picture, so that the pictures' data fill most of the file.
    const auto source = dir / "busy.mp4";
    ffmpeg({"-f", "lavfi", "-i", "testsrc2=s=320x180:r=25", "-frames:v", "50", "-c:v", "libx264", "-g", "10",
            "-movflags", "+faststart", source.string()});
    const std::string whole = readFile(source);
    const auto write = [&](const std::string& name, const std::string& bytes) {
        std::ofstream(dir / name, std::ios::binary) << bytes;
        return dir / name;
    };
    // Cut in the middle of the pictures (the index is at the front), cut inside the index, and
    // scribbled over.
    std::string scribbled = whole;
    for (std::size_t i = whole.size() / 3; i < scribbled.size(); i += 97)
        scribbled[i] = static_cast<char>(scribbled[i] ^ 0x5A);
    const std::filesystem::path files[] = {
        write("truncated.mp4", whole.substr(0, whole.size() / 2)),
        write("header-only.mp4", whole.substr(0, 600)),
        write("scribbled.mp4", scribbled),
    };
    for (const auto& file : files) {
        try {
            FrameReader reader(file);
            for (double t : {0.0, 1.9, 0.7, 1.2, 0.04}) {
                try {
                    const auto frame = reader.frame(at(t));
                    EXPECT_FALSE(frame.image.empty()) << file;
                    EXPECT_EQ(frame.image.rgba.size(), std::size_t(frame.image.width) * frame.image.height * 4);
                } catch (const MediaError& error) {
                    EXPECT_EQ(error.code(), MediaError::Code::decodeFailed) << file;
                }
            }
        } catch (const MediaError& error) {
            EXPECT_NE(error.code(), MediaError::Code::noSuchFile) << file;
        }
    }

    // A truncated file still gives its first frames exactly.
    FrameReader truncated(files[0]);
    EXPECT_NEAR(truncated.frame(at(2.0 / kH264Rate)).time, 2.0 / kH264Rate, 1e-6);
}

TEST(FrameReader, ManyReadersAtOnce)
{
    std::vector<std::thread> threads;
    std::vector<int> found(6, -1);
    for (int i = 0; i < 6; ++i)
        threads.emplace_back([&found, i] {
            FrameReader reader(testClip(TestClip::h264));
            found[i] = h264FrameAt(reader, (i * 7) / kH264Rate);
        });
    for (auto& thread : threads)
        thread.join();
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(found[i], i * 7);
}

} // namespace

namespace {

// Uncompressed pictures keep the decoder's pixel layout, so every way of reading components is
// reached: planar, semi-planar and packed YUV, 8 to 16 bits, RGB with shifts and padding, palettes.
// The ffmpeg program's own decoding of each file into 16-bit RGBA is the reference; it widens
// 5- and 6-bit codes by shifting where we scale them to the full range, hence the wider tolerance.
TEST(FrameReader, EveryPixelLayoutGivesTheSameColour)
{
    const TempDir dir;
    const char* layouts[] = {"yuv420p", "nv12",     "yuyv422",  "uyvy422", "yuv444p16le", "yuv420p12le",
                             "rgb24",   "rgba64le", "gbrp10le", "bgr0",    "rgb565le",    "pal8"};
    constexpr int kX = 5, kY = 9, kSide = 16;
    for (const char* layout : layouts) {
        const auto file = dir / (std::string(layout) + ".nut");
        // 75% yellow; untagged and small, so read as BT.601 video range.
        ffmpeg({"-f", "lavfi", "-i", "color=c=0xBFBF00:s=16x16", "-frames:v", "1", "-vf",
                std::string("scale=out_color_matrix=bt601:out_range=tv,format=") + layout, "-c:v", "rawvideo",
                file.string()});
        const auto reference = dir / (std::string(layout) + ".rgba64");
        ffmpeg({"-i", file.string(), "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "rgba64le", reference.string()});
        const std::string bytes = readFile(reference);
        ASSERT_EQ(bytes.size(), std::size_t(kSide) * kSide * 8) << layout;

        FrameReader reader(file);
        const auto image = reader.frame(at(0.0)).image;
        ASSERT_EQ(image.width, kSide) << layout;
        const float* p = image.pixel(kX, kY);
        for (int c = 0; c < 4; ++c) {
            const std::size_t at = (std::size_t(kY) * kSide + kX) * 8 + c * 2;
            const float expected = float(std::uint8_t(bytes[at]) | (std::uint8_t(bytes[at + 1]) << 8)) / 65535.0f;
            const float tolerance = std::string(layout) == "rgb565le" ? 1.0f / 31.0f : 0.01f;
            EXPECT_NEAR(p[c], expected, tolerance) << layout << " component " << c;
        }
    }
}

// Chroma between its samples is interpolated from their sites: co-sited on the left horizontally
// and centred between rows vertically, the usual video siting.
TEST(FrameReader, ChromaIsInterpolatedBetweenItsSamples)
{
    const TempDir dir;
    const auto make = [&](const char* name, const char* format, const char* size, const char* cb) {
        const auto file = dir / name;
        ffmpeg({"-f", "lavfi", "-i",
                std::string("nullsrc=s=") + size + ",format=" + format + ",geq=lum=128:cr=128:cb='" + cb + "'",
                "-frames:v", "1", "-c:v", "rawvideo", file.string()});
        return file;
    };
    // Chroma samples 0-3 hold 128, 4-7 hold 240 (columns in one, rows in the other).
    const auto columns = make("columns.nut", "yuv422p", "16x2", "if(lt(X,4),128,240)");
    const auto rows = make("rows.nut", "yuv420p", "4x16", "if(lt(Y,4),128,240)");
    const struct {
        std::filesystem::path file;
        int x, y;
        double cb;
    } cases[] = {
        {columns, 6, 0, 128}, {columns, 7, 0, 184}, {columns, 8, 0, 240}, {columns, 15, 1, 240}, {columns, 0, 0, 128},
        {rows, 1, 0, 128},    {rows, 1, 7, 156},    {rows, 1, 8, 212},    {rows, 1, 15, 240},
    };
    const double luma = (128.0 - 16.0) / 219.0;
    for (const auto& c : cases) {
        FrameReader reader(c.file);
        const auto image = reader.frame(at(0.0)).image;
        // Small and untagged: BT.601, where blue = Y + 1.772 Cb.
        const double expected = luma + 1.772 * (c.cb - 128.0) / 224.0;
        EXPECT_NEAR(image.pixel(c.x, c.y)[2], expected, 1e-4) << c.file.filename() << " " << c.x << "," << c.y;
    }
}

// Every column of a picture whose width is no multiple of four follows the scalar formulas, at 8
// and 10 bits, co-sited chroma interpolated between its samples and the last one repeated.
TEST(FrameReader, EveryColumnFollowsTheMatrix)
{
    const TempDir dir;
    constexpr int kWidth = 38, kHeight = 2;
    for (const int bits : {8, 10}) {
        const double unit = bits == 8 ? 1.0 : 4.0;
        const auto file = dir / ("ramp" + std::to_string(bits) + ".nut");
        const std::string scale = std::to_string(static_cast<int>(unit));
        ffmpeg({"-f", "lavfi", "-i",
                "nullsrc=s=" + std::to_string(kWidth) + "x" + std::to_string(kHeight) +
                    ",format=" + (bits == 8 ? "yuv422p" : "yuv422p10le") + ",geq=lum='(30+5*X)*" + scale +
                    "':cb='(40+9*X)*" + scale + "':cr='(220-8*X)*" + scale + "'",
                "-frames:v", "1", "-c:v", "rawvideo", file.string()});
        FrameReader reader(file);
        const auto image = reader.frame(at(0.0)).image;
        ASSERT_EQ(image.width, kWidth);
        const auto chroma = [](double first, double step, int x) {
            const int i = x / 2, last = kWidth / 2 - 1;
            const double near = first + step * i, far = first + step * std::min(i + 1, last);
            return x % 2 == 0 ? near : (near + far) / 2.0;
        };
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                // Small and untagged: BT.601 video range.
                const double luma = (30.0 + 5.0 * x - 16.0) / 219.0;
                const double cb = (chroma(40.0, 9.0, x) - 128.0) / 224.0;
                const double cr = (chroma(220.0, -8.0, x) - 128.0) / 224.0;
                const double expected[] = {luma + 1.402 * cr, luma - 0.344136 * cb - 0.714136 * cr, luma + 1.772 * cb,
                                           1.0};
                for (int c = 0; c < 4; ++c)
                    EXPECT_NEAR(image.pixel(x, y)[c], expected[c], 1e-4)
                        << bits << " bits, " << x << "," << y << " component " << c;
            }
    }
}

// A picture stored in YUV planes but tagged with the identity matrix holds green, blue and red
// in its three planes, in that order.
TEST(FrameReader, IdentityMatrixPlanesAreGreenBlueRed)
{
    const TempDir dir;
    const struct {
        const char* name;
        int g, b, r; // the three planes' codes
    } cases[] = {{"red", 0, 0, 255}, {"green", 255, 0, 0}, {"blue", 0, 255, 0}};
    for (const auto& c : cases) {
        const auto file = dir / (std::string(c.name) + ".mkv");
        ffmpeg({"-f", "lavfi", "-i",
                "nullsrc=s=16x8,format=yuv444p,geq=lum=" + std::to_string(c.g) + ":cb=" + std::to_string(c.b) +
                    ":cr=" + std::to_string(c.r),
                "-frames:v", "1", "-c:v", "ffv1", "-colorspace", "rgb", "-color_range", "pc", file.string()});
        FrameReader reader(file);
        const auto image = reader.frame(at(0.0)).image;
        const float* p = image.pixel(3, 3);
        EXPECT_NEAR(p[0], c.r / 255.0f, 1e-5f) << c.name;
        EXPECT_NEAR(p[1], c.g / 255.0f, 1e-5f) << c.name;
        EXPECT_NEAR(p[2], c.b / 255.0f, 1e-5f) << c.name;
    }
    // Subsampled planes cannot hold G, B and R at every pixel: the tag is wrong, the planes YUV.
    const auto subsampled = dir / "subsampled.mkv";
    ffmpeg({"-f", "lavfi", "-i", "nullsrc=s=16x8,format=yuv420p,geq=lum=200:cb=128:cr=128", "-frames:v", "1", "-c:v",
            "ffv1", "-colorspace", "rgb", "-color_range", "pc", subsampled.string()});
    FrameReader reader(subsampled);
    const auto image = reader.frame(at(0.0)).image;
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(image.pixel(3, 3)[c], 200.0f / 255.0f, 1e-5f) << c;
}

// A movie whose edit list starts with an empty edit shows its first frame that much later: times
// are the movie's, not the first frame's.
TEST(FrameReader, EmptyEditDelaysTheFirstFrame)
{
    const TempDir dir;
    const auto file = dir / "delayed.mp4";
    ffmpeg({"-itsoffset", "0.5", "-i", testClip(TestClip::h264).string(), "-c", "copy", file.string()});
    const double d = 1.0 / kH264Rate;
    const struct {
        double seconds;
        int frame;
        double time;
    } cases[] = {{0.2, 0, 0.5}, {0.5, 0, 0.5}, {1.0, 12, 0.5 + 12 * d}, {0.5 + 49 * d, 49, 0.5 + 49 * d}};
    for (const auto& c : cases) {
        FrameReader reader(file);
        const auto frame = reader.frame(at(c.seconds));
        EXPECT_EQ(h264FrameNumber(frame.image.pixel(80, 45)[0]), c.frame) << "at " << c.seconds;
        EXPECT_NEAR(frame.time, c.time, 1e-3) << "at " << c.seconds;
    }
}

// Floating-point pictures (OpenEXR) keep their values: above 1, below 0 and at full precision.
TEST(FrameReader, FloatPicturesKeepTheirValues)
{
    const TempDir dir;
    const auto planes = [](std::initializer_list<float> values) {
        std::string bytes;
        for (const float value : values)
            for (int i = 0; i < 16; ++i)
                bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
        return bytes;
    };
    const struct {
        const char* layout;
        std::string planes; // in the layout's plane order: G, B, R, A or grey
        float r, g, b, a;
    } cases[] = {
        {"gbrpf32le", planes({0.25f, 0.123456f, 2.5f}), 2.5f, 0.25f, 0.123456f, 1.0f},
        {"gbrapf32le", planes({0.25f, -0.125f, 3.0f, 0.5f}), 1.5f, 0.125f, -0.0625f, 0.5f},
        {"grayf32le", planes({4.0f}), 4.0f, 4.0f, 4.0f, 1.0f},
    };
    for (const auto& c : cases) {
        const auto raw = dir / (std::string(c.layout) + ".raw");
        std::ofstream(raw, std::ios::binary) << c.planes;
        const auto file = dir / (std::string(c.layout) + ".exr");
        ffmpeg({"-f", "rawvideo", "-pix_fmt", c.layout, "-s", "4x4", "-i", raw.string(), "-frames:v", "1", "-c:v",
                "exr", file.string()});
        FrameReader reader(file);
        const auto image = reader.frame(at(0.0)).image;
        const float* p = image.pixel(2, 1);
        EXPECT_FLOAT_EQ(p[0], c.r) << c.layout;
        EXPECT_FLOAT_EQ(p[1], c.g) << c.layout;
        EXPECT_FLOAT_EQ(p[2], c.b) << c.layout;
        EXPECT_FLOAT_EQ(p[3], c.a) << c.layout;
    }
}

// Still pictures hold full-range code values, grey ones included, unless they say otherwise.
TEST(FrameReader, GreyStillsAreFullRange)
{
    const TempDir dir;
    const struct {
        const char* name;
        const char* layout;
    } cases[] = {{"grey.tiff", "gray"},
                 {"grey16.tiff", "gray16le"},
                 {"grey.dpx", "gray"},
                 {"grey.png", "gray"},
                 {"rgb.tiff", "rgb24"}};
    for (const auto& c : cases) {
        const auto file = dir / c.name;
        ffmpeg({"-f", "lavfi", "-i", "color=c=0x808080:s=4x4", "-vf", std::string("format=") + c.layout, "-frames:v",
                "1", file.string()});
        FrameReader reader(file);
        const auto image = reader.frame(at(0.0)).image;
        const float* p = image.pixel(1, 1);
        for (int channel = 0; channel < 3; ++channel)
            // The ffmpeg program widens grey 128 to 16 bits as 32788; video range would read 0.511.
            EXPECT_NEAR(p[channel], 128.0f / 255.0f, 2e-3f) << c.name << " channel " << channel;
    }
}

TEST(FrameReader, AlphaIsPremultiplied)
{
    // ProRes 4444 with a half-transparent picture, decoded at 12 bits.
    const TempDir dir;
    const auto file = dir / "alpha.mov";
    ffmpeg({"-f", "lavfi", "-i", "nullsrc=s=64x64:r=25,format=yuva444p10le,geq=lum=600:cb=512:cr=512:a=512",
            "-frames:v", "1", "-c:v", "prores_ks", "-profile:v", "4", file.string()});
    FrameReader reader(file);
    EXPECT_EQ(reader.track().bitDepth, 12);
    EXPECT_EQ(reader.track().chroma, "4:4:4");
    const auto image = reader.frame(at(0.0)).image;
    const float* p = image.pixel(20, 20);
    const float alpha = 2050.0f / 4095.0f; // the decoder's 12-bit alpha for 10-bit 512
    const float luma = (2400.0f - 256.0f) / 3504.0f;
    EXPECT_NEAR(p[3], alpha, 1e-3f);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(p[c], luma * p[3], 1e-4f) << c;
}

} // namespace
