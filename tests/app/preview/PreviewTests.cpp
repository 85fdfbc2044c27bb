// The CPU renderer, the render size, the test charts, the eyedropper's sample and refusals.

#include <cmath>

#include <gtest/gtest.h>

#include "app/preview/Preview.hpp"
#include "platform/media/FramePool.hpp"
#include "tests/app/preview/PreviewTestPictures.hpp"

namespace {

using namespace preview;
using preview_test::picture;

// The expected values are worked out here in double from linear light, apart from the code under
// test. Up to 0.0031308 the curve is a straight line, above it a power; 1.0 gives 1.055 - 0.055 =
// 1 and so byte 255.
double srgb(double x) { return x <= 0.0031308 ? 12.92 * x : 1.055 * std::pow(x, 1 / 2.4) - 0.055; }
int byteOf(double v) { return std::clamp(int(std::lround(v * 255.0)), 0, 255); }

TEST(Preview, RenderSizeNeverEnlarges)
{
    // The longer side is brought to the limit and the other follows the ratio: 2000 * 1280 / 4000
    // = 640. A picture already within the limit keeps its size.
    EXPECT_EQ(Preview::renderSize(4000, 2000, 1280), (PixelSize{1280, 640}));
    EXPECT_EQ(Preview::renderSize(640, 360, 1280), (PixelSize{640, 360}));
    // 1 * 1280 / 5000 is 0.256, which would round to nothing; a side is kept at one pixel or more.
    // The next case, 3 * 1280 / 7000 = 0.55, also ends at 1.
    EXPECT_EQ(Preview::renderSize(1, 5000, 1280), (PixelSize{1, 1280}));
    EXPECT_EQ(Preview::renderSize(3, 7000, 1280), (PixelSize{1, 1280}));
}

TEST(Preview, WaveformMaxSizeStaysInItsRange)
{
    // Sizes outside 1280..3840 are moved to the nearer end, not refused.
    Preview::setWaveformMaxSize(100);
    EXPECT_EQ(Preview::waveformMaxSize(), 1280);
    Preview::setWaveformMaxSize(5000);
    EXPECT_EQ(Preview::waveformMaxSize(), 3840);
    // The size is static and outlives the test, so the default is put back for tests that run
    // later in the same process.
    Preview::setWaveformMaxSize(Preview::defaultWaveformMaxSize);
}

TEST(Preview, SrgbChartValues)
{
    // The checks follow three bands of 180 rows each: a grey ramp in rows 0 to 179, colour patches
    // in 180 to 359 and a warm ramp down to 539.
    const Bitmap chart = Preview::demo(0);
    ASSERT_EQ(chart.width, 960);
    ASSERT_EQ(chart.height, 540);
    EXPECT_EQ(chart.pixel(0, 0)[0], 0);
    EXPECT_EQ(chart.pixel(959, 179)[1], 255);
    EXPECT_EQ(chart.pixel(500, 10)[3], 255);
    // Dividing by 959, the last column, lets the ramp reach exactly 0 and 1. Column 500 gives
    // 0.521, to the power 2.2 about 0.239 in linear light, and after the sRGB curve byte 134.
    const double x = 500 / 959.0;
    EXPECT_EQ(chart.pixel(500, 10)[2], byteOf(srgb(std::pow(x, 2.2))));
    // The patch band's top row has brightness 0.25: the red patch.
    EXPECT_EQ(chart.pixel(10, 180)[0], byteOf(srgb(0.65 * 0.25)));
    EXPECT_EQ(chart.pixel(10, 180)[1], byteOf(srgb(0.10 * 0.25)));
    // The cyan patch, last row of the band.
    EXPECT_EQ(chart.pixel(959, 359)[2], byteOf(srgb(0.58 * (0.25 + 0.75 * 179 / 180.0))));
    // The warm ramp's end.
    EXPECT_EQ(chart.pixel(959, 539)[0], byteOf(srgb(0.58)));
    // The ramp's end has its own linear value for each channel, 0.58 in red and 0.22 in blue, so a
    // swap of the two channels would show here.
    EXPECT_EQ(chart.pixel(959, 539)[2], byteOf(srgb(0.22)));
}

TEST(Preview, SLog3ChartValues)
{
    const Bitmap chart = Preview::demo(1);
    // S-Log3 of linear 0: 95 / 1023.
    EXPECT_EQ(chart.pixel(0, 0)[0], 24);
    // 95 / 1023 * 255 is 23.7 and rounds to 24: black in this encoding is not byte 0, unlike the
    // sRGB chart's first pixel.
    EXPECT_EQ(chart.pixel(0, 0)[2], 24);
    // Grey stays grey through the gamut matrix (both D65): S-Log3 of linear 1.0.
    const double top = (420 + 261.5 * std::log10((1.0 + 0.01) / 0.19)) / 1023;
    // log10(1.01 / 0.19) is about 0.726, which gives code 609.7 of 1023 and byte 152. Linear white
    // therefore stays well below 255.
    EXPECT_NEAR(chart.pixel(959, 0)[1], byteOf(top), 1);
    EXPECT_EQ(chart.pixel(959, 0)[1], byteOf(top));
    // The same patch pixel differs between the two charts, so the index changes the encoding of
    // the patches too and not just of the ramp.
    EXPECT_NE(chart.pixel(10, 200)[0], Preview::demo(0).pixel(10, 200)[0]);
}

TEST(Preview, MakeChecksTheByteCount)
{
    // Four bytes a pixel: 2 * 3 * 4 = 24 fit, and 23, one short, are refused.
    EXPECT_EQ(Preview::make(std::vector<std::uint8_t>(2 * 3 * 4), 2, 3).width, 2);
    EXPECT_THROW(Preview::make(std::vector<std::uint8_t>(23), 2, 3), std::invalid_argument);
    // Zero bytes do match a 0 by 0 picture, so this case needs a refusal of its own besides the
    // byte count.
    EXPECT_THROW(Preview::make({}, 0, 0), std::invalid_argument);
}

TEST(Preview, SampleAveragesTheThreeByThreeBlockInsideThePicture)
{
    // Premultiplied: red is the column index, green the row, alpha 0.5.
    const platform::media::Image image = *picture(10, 8, [](int x, int y) -> std::array<float, 4> {
        // picture() multiplies the colour by alpha, so column 4 is stored with red 2.0. The sample
        // has to divide by alpha again to give 4.0.
        return {float(x), float(y), 1.0f, 0.5f};
    });
    // The position is a fraction of the picture: 0.45 * 10 falls in column 4 and 0.5 * 8 in row 4.
    // The block covers 3 to 5 both ways and its mean is 4.
    const auto inside = Preview::sample(image, 0.45, 0.5);
    ASSERT_TRUE(inside);
    EXPECT_NEAR((*inside)[0], 4.0, 1e-6);
    EXPECT_NEAR((*inside)[1], 4.0, 1e-6);
    EXPECT_NEAR((*inside)[2], 1.0, 1e-6);
    // At the top left corner only pixels (0..1, 0..1) lie inside.
    const auto corner = Preview::sample(image, 0.0, 0.0);
    ASSERT_TRUE(corner);
    // The mean of columns 0 and 1 is 0.5. Positions outside the picture must be left out of the
    // divisor as well, or the edges would come out darker.
    EXPECT_NEAR((*corner)[0], 0.5, 1e-6);
    EXPECT_NEAR((*corner)[1], 0.5, 1e-6);
    // Right edge: columns 8 and 9 of rows 3..5.
    const auto edge = Preview::sample(image, 0.99, 0.5);
    ASSERT_TRUE(edge);
    EXPECT_NEAR((*edge)[0], 8.5, 1e-6);
    const platform::media::Image clear = *picture(4, 4, [](int, int) -> std::array<float, 4> { return {1, 1, 1, 0}; });
    // With alpha 0 there is no colour to recover by division, so the result is empty instead of
    // black. A picture without pixels gives the same answer.
    EXPECT_FALSE(Preview::sample(clear, 0.5, 0.5));
    EXPECT_FALSE(Preview::sample(platform::media::Image{}, 0.5, 0.5));
}

TEST(Preview, BypassShowsTheClampedCodeValuesWithoutTraces)
{
    // Column 0 has red above 1, column 2 is transparent and green is negative throughout, so one
    // small picture covers both clamps and the alpha case.
    const SourcePicture source = picture(3, 2, [](int x, int) -> std::array<float, 4> {
        return {x == 0 ? 1.5f : 0.5f, -0.2f, 0.25f, x == 2 ? 0.0f : 1.0f};
    });
    RenderOptions options;
    options.bypass = true;
    options.scopeModes = {VideoScope::waveform};
    std::vector<ScopeTrace> traces;
    // An engaged optional asks for a histogram. It has to come back equal to a new one, which
    // shows that bypass counted nothing.
    std::optional<CurveHistogram> histogram = CurveHistogram();
    const Bitmap out = Preview::renderOnCpu(source, options, traces, histogram);
    EXPECT_TRUE(traces.empty());
    EXPECT_EQ(histogram, CurveHistogram());
    EXPECT_EQ(out.pixel(0, 0)[0], 255);
    // 0.5 * 255 = 127.5 rounds to 128: the code value goes straight to the byte. Had it been taken
    // as linear light and encoded as sRGB, it would be 188.
    EXPECT_EQ(out.pixel(1, 0)[0], 128);
    EXPECT_EQ(out.pixel(1, 0)[1], 0);
    EXPECT_EQ(out.pixel(1, 0)[2], 64);
    EXPECT_EQ(out.pixel(2, 1)[3], 0) << "a transparent pixel stays zero";
}

TEST(Preview, CpuTracesMeasureTheGradedSignalBeforeTheDisplayConversion)
{
    // A grade whose output is Gamma 2.4: traces see the gamma 2.4 code, the picture is sRGB.
    const Grade g =
        builders::graded({builders::flow({Flow::output},
                                         builders::withTransform(builders::transform(
                                             Gamut::rec709, Transfer::linear, Gamut::rec709, Transfer::gamma24)))});
    const SourcePicture source = picture(20, 4, [](int, int) -> std::array<float, 4> {
        return {0.18f, 0.18f, 0.18f, 1.0f};
    });
    RenderOptions options;
    options.grade = g;
    options.scopeModes = {VideoScope::waveform, VideoScope::vectorscope};
    std::vector<ScopeTrace> traces;
    std::optional<CurveHistogram> histogram = CurveHistogram();
    const Bitmap out = Preview::renderOnCpu(source, options, traces, histogram);
    ASSERT_EQ(traces.size(), 2u);
    // 0.18 to the power 1 / 2.4 is about 0.489, which lies near level 251 of 0 to 512.
    const int level = traces[0].bin(std::pow(0.18, 1 / 2.4));
    // A frame 20 pixels wide has one trace column for each picture column, so cell 10 collects the
    // four rows of that column.
    EXPECT_EQ(traces[0].at(0, level, 10), 4u);
    // Grey has no chroma, so all 20 * 4 = 80 pixels land in the centre cell.
    EXPECT_EQ(traces[1].at(0, 256, 256), 80u);
    // sRGB encoding of 0.18 gives byte 118, the gamma 2.4 code would give 125. The picture and the
    // trace thus cannot come from the same encoded values.
    EXPECT_EQ(out.pixel(5, 1)[0], byteOf(srgb(0.18)));
    // Every 7th pixel of 80 enters the histogram: 0, 7, ..., 77.
    int counted = 0;
    for (int v : histogram->bins[0])
        counted += v;
    EXPECT_EQ(counted, 12);
}

// A playback frame is decoded again into the same storage once the preview let it go: each render
// shows the picture it is given, at its own size and scaled to the render size.
TEST(Preview, EachPictureOfAReusedFrameIsShownAsItIs)
{
    // With a single frame in the pool, every take() after the first relies on the previous round
    // having dropped its references.
    const platform::media::FramePool pool(1);
    RenderOptions options;
    options.bypass = true;
    // The narrow picture is drawn at its own size, the wide one has to be scaled down, so both
    // ways are tried with reused storage.
    for (const int width : {40, Preview::defaultWaveformMaxSize + 320}) {
        // Red, black and red again: a result remembered by the picture's address would show the
        // previous colour in the second or third round.
        for (const float red : {1.0f, 0.0f, 1.0f}) {
            const std::shared_ptr<platform::media::Frame> frame = pool.take();
            frame->image = *picture(width, 4, [red](int, int) -> std::array<float, 4> { return {red, 0, 0, 1}; });
            std::vector<ScopeTrace> traces;
            std::optional<CurveHistogram> histogram;
            // This pointer shares ownership of the frame but points at the image inside it.
            // Holding the picture therefore holds the pooled frame until the render lets it go.
            const Bitmap out = Preview::renderOnCpu(SourcePicture(frame, &frame->image), options, traces, histogram);
            EXPECT_EQ(out.width, std::min(width, Preview::defaultWaveformMaxSize));
            EXPECT_EQ(out.pixel(out.width / 2, 1)[0], byteOf(red)) << width;
        }
    }
}

TEST(Preview, RefusesBadInputWithAReadableError)
{
    std::vector<ScopeTrace> traces;
    std::optional<CurveHistogram> histogram;
    TraceImages images;
    RenderOptions options;
    // No picture at all and a picture of size zero, in the next check, both end in RenderError
    // before any drawing.
    EXPECT_THROW(Preview::render(nullptr, options, nullptr, traces, histogram, images), RenderError);
    EXPECT_THROW(
        Preview::render(std::make_shared<platform::media::Image>(), options, nullptr, traces, histogram, images),
        RenderError);
    // NaN stands for any grade that fails validation. The source below is a good one, so the
    // refusal can come only from the grade, and the message has to say so.
    options.grade.exposure = NAN;
    try {
        Preview::render(preview_test::scene(8, 8), options, nullptr, traces, histogram, images);
        FAIL() << "an invalid grade rendered";
    } catch (const RenderError& e) {
        EXPECT_NE(std::string(e.what()).find("grade"), std::string::npos);
    }
}

TEST(Preview, BandsOfAFewRowsMergeToTheWholeTrace)
{
    // 3 rows: at most three bands, and the merged trace counts every pixel once.
    const SourcePicture source = picture(50, 3, [](int x, int y) -> std::array<float, 4> {
        // The values rise from 0 to 149 / 150 across the rows, so each band sees its own range of
        // levels and the merge has different bounds to join.
        const float v = float(x + 50 * y) / 150.0f;
        return {v, v, v, 1.0f};
    });
    RenderOptions options;
    options.grade = builders::graded({builders::flow({})});
    options.scopeModes = {VideoScope::parade};
    std::vector<ScopeTrace> traces;
    std::optional<CurveHistogram> histogram;
    Preview::renderOnCpu(source, options, traces, histogram);
    ASSERT_EQ(traces.size(), 1u);
    std::uint32_t n = 0;
    for (std::uint32_t c : traces[0].counts)
        n += c;
    // Each of the 150 pixels is recorded once in red, green and blue, 450 counts in all. A row
    // lost or done twice between bands would change the sum by 150.
    EXPECT_EQ(n, 150u * 3u);
    // Only the very first pixel is 0, so the lowest level comes from the first band and must
    // survive the merge with the others.
    EXPECT_EQ(traces[0].lowBin, 0);
}

} // namespace
