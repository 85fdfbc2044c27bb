// The GPU preview on both backends: the same picture as the CPU renderer for whole grades and each
// monitoring aid, scope and histogram counts against the scope maths, the table cache, the trace
// images and the refusals.

#include <algorithm>
#include <cmath>
#include <functional>

#include <gtest/gtest.h>

#include "app/preview/GPUPreview.hpp"
#include "app/preview/Preview.hpp"
#include "app/preview/PreviewKernels.hpp"
#include "tests/app/preview/PreviewTestPictures.hpp"
#include "tests/core/engine/SpatialKernelHarness.hpp"
#include "tests/support/GpuBackends.hpp"
#include "tests/support/TempDir.hpp"

namespace {

using namespace preview;
using platform::gpu::Backend;
using preview_test::everything;
using preview_test::picture;
using preview_test::scene;
using testing_support::backendName;

// Runs each test once per backend. GoogleTest builds a new fixture for every test, so m_gpu and
// its table cache start afresh; the cache test counts on that.
class GPUPreviewOnEachBackend : public testing_support::BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        // A skip or fatal failure in the base's SetUp only returns from that function, so it has
        // to be checked here before the device is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        std::string error;
        m_gpu = GPUPreview::make(device(), error);
        // A fatal failure in SetUp keeps the test body from running, so gpu() can dereference the
        // pointer unchecked.
        ASSERT_TRUE(m_gpu) << error;
    }

    GPUPreview& gpu() { return *m_gpu; }

    std::shared_ptr<GPUPreview> m_gpu;
};

// Bytes equal within `tolerance`; the message names the worst pixel.
::testing::AssertionResult nearBytes(const Bitmap& actual, const Bitmap& expected, int tolerance)
{
    // Sizes first, since the loop reads both buffers by the same index. A refused frame arrives
    // here as an empty bitmap and fails with its size.
    if (actual.width != expected.width || actual.height != expected.height)
        return ::testing::AssertionFailure() << "size " << actual.width << "x" << actual.height;
    int worst = 0;
    std::size_t where = 0;
    for (std::size_t i = 0; i < expected.bytes.size(); ++i) {
        const int d = std::abs(int(actual.bytes[i]) - int(expected.bytes[i]));
        if (d > worst) {
            worst = d;
            where = i;
        }
    }
    if (worst <= tolerance)
        return ::testing::AssertionSuccess();
    // Four bytes make a pixel: with a width of 40, byte 1766 is channel 2 of pixel 441, which is
    // (1, 11).
    const std::size_t pixel = where / 4;
    return ::testing::AssertionFailure() << "worst byte difference " << worst << " (tolerance " << tolerance
                                         << ") at pixel (" << pixel % std::size_t(expected.width) << ", "
                                         << pixel / std::size_t(expected.width) << ") channel " << where % 4 << ": "
                                         << int(actual.bytes[where]) << " vs " << int(expected.bytes[where]);
}

// Renders the grade alone, with no scopes and no histogram. The height is not passed; frame gets
// the floats and the width. A refusal is recorded as a failure and gives an empty bitmap, because
// ASSERT cannot be used in a function that returns a value.
Bitmap gpuPicture(GPUPreview& gpu, const SourcePicture& source, const Grade& grade)
{
    const std::optional<GPUPreview::Frame> frame =
        gpu.frame(source->rgba, source->width, grade, std::nullopt, CorrectionStage::curves, {}, {}, false);
    EXPECT_TRUE(frame);
    return frame ? Preview::make(frame->bytes, source->width, source->height) : Bitmap{};
}

Bitmap cpuPicture(const SourcePicture& source, const Grade& grade)
{
    RenderOptions options;
    options.grade = grade;
    std::vector<ScopeTrace> traces;
    std::optional<CurveHistogram> histogram;
    return Preview::renderOnCpu(source, options, traces, histogram);
}

// Puts the tool in a node of its own between two transforms, so the aid works on linear light and
// the picture comes out in sRGB again. With another tool and empty settings the same chain gives
// the unmarked picture to compare with.
Grade withAid(const char* tool, Grade settings)
{
    Grade input =
        builders::withTransform(builders::transform(Gamut::rec709, Transfer::srgb, Gamut::rec709, Transfer::linear));
    Grade output =
        builders::withTransform(builders::transform(Gamut::rec709, Transfer::linear, Gamut::rec709, Transfer::srgb));
    return builders::graded({builders::flow({Flow::input}, input), builders::flow({tool}, settings),
                             builders::flow({Flow::output}, output)});
}

struct AidCase {
    const char* name;
    Grade grade;
};

std::vector<AidCase> aidCases()
{
    std::vector<AidCase> cases;
    Grade mid;
    mid.midGray = MidGraySettings{};
    cases.push_back({"mid gray bar", withAid(Flow::midGray, mid)});
    // The settings are changed in place between cases. withAid takes its Grade by value, so the
    // case already stored keeps the earlier settings, and this one builds on them.
    mid.midGray->ramp = MidGraySettings::Ramp::stops;
    mid.midGray->height = 0.5;
    mid.midGray->position = 0.5;
    mid.midGray->blackBackground = true;
    cases.push_back({"mid gray bar, ramp in stops, black background", withAid(Flow::midGray, mid)});
    Grade skin;
    skin.skinFalseColor = SkinFalseColorSettings{};
    cases.push_back({"skin false color", withAid(Flow::skinFalseColor, skin)});
    Grade falseColor;
    falseColor.falseColor = FalseColorSettings{};
    cases.push_back({"false color, scene", withAid(Flow::falseColor, falseColor)});
    falseColor.falseColor->mode = FalseColorSettings::Mode::extended;
    falseColor.falseColor->grayBackground = true;
    cases.push_back({"false color, extended, grey background", withAid(Flow::falseColor, falseColor)});
    Grade key;
    key.qualifier = builders::orangeKey();
    key.qualifier->highlight = true;
    key.exposure = 0.5;
    cases.push_back({"qualifier highlight", withAid(Flow::qualifier, key)});
    Grade window;
    PowerWindow shape;
    shape.highlight = true;
    window.windows = WindowSettings{{shape}, 0};
    window.exposure = -0.5;
    cases.push_back({"window highlight", withAid(Flow::window, window)});
    return cases;
}

// One step of 255 is allowed, as the two renderers round their float arithmetic separately.
TEST_P(GPUPreviewOnEachBackend, GivesTheCpuRenderersPictureForAWholeGrade)
{
    const SourcePicture source = scene(96, 54);
    EXPECT_TRUE(nearBytes(gpuPicture(gpu(), source, everything()), cpuPicture(source, everything()), 1));
}

// Premultiplied edges are graded un-premultiplied; rows that do not fill the width still count. A
// display colour above 1 is clamped before the alpha multiplies, so no colour byte exceeds alpha.
TEST_P(GPUPreviewOnEachBackend, GivesTheCpuRenderersPictureForSemiTransparentPixels)
{
    // Three bands: clear in columns 0 to 9, half clear from 10 to 19 with alpha rising by 0.02 a
    // row, opaque after that. The colours are already multiplied by alpha.
    const SourcePicture source = picture(40, 23, [](int x, int y) -> std::array<float, 4> {
        const float a = x < 10 ? 0.0f : x < 20 ? 0.25f + 0.02f * float(y) : 1.0f;
        return {0.6f * a, (0.2f + 0.01f * float(x)) * a, 0.3f * a, a};
    });
    Grade brighter;
    // Two stops multiply by 4, so red of 0.6 becomes 2.4, well above what the display can show.
    brighter.exposure = 2;
    const std::string exposure = builders::stage(CorrectionStage::exposure);
    const struct {
        const char* name;
        Grade grade;
        bool beyondDisplay;
    } cases[] = {{"typical grade", builders::typicalGrade(), false},
                 {"two stops brighter, red beyond the display's 1",
                  builders::graded({builders::flow({exposure}, brighter)}), true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bitmap cpu = cpuPicture(source, c.grade);
        EXPECT_TRUE(nearBytes(gpuPicture(gpu(), source, c.grade), cpu, 1));
        if (c.beyondDisplay) {
            // Column 15 of row 11 has alpha 0.25 + 0.02 x 11 = 0.47. Clamped red times alpha
            // equals alpha, so both bytes must match. This checks the reference picture itself, to
            // be sure the case reaches the clamp.
            const std::uint8_t* edge = cpu.pixel(15, 11);
            EXPECT_TRUE(edge[3] < 255 && edge[0] == edge[3])
                << "red reaches the display's 1 at the half-clear edge: " << int(edge[0]) << " of " << int(edge[3]);
        }
    }
}

TEST_P(GPUPreviewOnEachBackend, GivesTheCpuRenderersPictureWithEachMonitoringAid)
{
    const SourcePicture source = scene(64, 36);
    for (const AidCase& c : aidCases()) {
        SCOPED_TRACE(c.name);
        // The same chain of transforms with no aid in it. If the marked picture equalled it, the
        // comparison below could pass with both renderers ignoring the aid.
        const Bitmap plain = cpuPicture(source, withAid(Flow::sharpen, Grade{}));
        const Bitmap marked = cpuPicture(source, c.grade);
        EXPECT_NE(marked, plain) << "the aid marks nothing";
        EXPECT_TRUE(nearBytes(gpuPicture(gpu(), source, c.grade), marked, 1));
    }
}

TEST_P(GPUPreviewOnEachBackend, SkinFalseColorWinsOverFalseColor)
{
    const SourcePicture source = scene(32, 18);
    Grade skin;
    skin.skinFalseColor = SkinFalseColorSettings{};
    Grade both = skin;
    both.falseColor = FalseColorSettings{};
    Grade input =
        builders::withTransform(builders::transform(Gamut::rec709, Transfer::srgb, Gamut::rec709, Transfer::linear));
    // The settings and the list of tools are given apart, so a setting can be present while its
    // tool is not in the node.
    const auto graded = [&](Grade settings, std::vector<std::string> tools) {
        return builders::graded({builders::flow({Flow::input}, input), builders::flow(std::move(tools), settings)});
    };
    const Bitmap skinOnly = gpuPicture(gpu(), source, graded(skin, {Flow::skinFalseColor}));
    // With both tools in the node the result is the skin picture to the last byte. With false
    // color as the only tool it differs, though the skin settings are still there: the tools
    // listed decide, not the settings.
    EXPECT_EQ(gpuPicture(gpu(), source, graded(both, {Flow::skinFalseColor, Flow::falseColor})), skinOnly);
    EXPECT_NE(gpuPicture(gpu(), source, graded(both, {Flow::falseColor})), skinOnly);
}

TEST_P(GPUPreviewOnEachBackend, MidGrayBarWithALinearRampShowsTheRampAboveAndTheFlatValueBelow)
{
    const SourcePicture source = scene(100, 100);
    Grade mid;
    mid.midGray = MidGraySettings{};
    mid.midGray->ramp = MidGraySettings::Ramp::linear;
    mid.midGray->height = 0.5;
    mid.midGray->position = 0.5;
    // Linear light at the aid, sRGB out: the bar's code t shows as sRGB(t).
    const Grade grade = withAid(Flow::midGray, mid);
    // The standard sRGB encoding, scaled to a byte: 0.18 becomes 0.461 and then 118.
    const auto srgbByte = [](double x) {
        return int(std::lround((x <= 0.0031308 ? 12.92 * x : 1.055 * std::pow(x, 1 / 2.4) - 0.055) * 255));
    };
    for (const Bitmap& picture : {gpuPicture(gpu(), source, grade), cpuPicture(source, grade)}) {
        ASSERT_EQ(picture.width, 100);
        // The ramp's value is taken at the pixel centre: (50 + 0.5) / 100 = 0.505 and (10 + 0.5) /
        // 100 = 0.105.
        EXPECT_NEAR(picture.pixel(50, 30)[1], srgbByte(0.505), 1) << "ramp above the middle";
        EXPECT_NEAR(picture.pixel(10, 30)[1], srgbByte(0.105), 1);
        EXPECT_NEAR(picture.pixel(50, 70)[1], srgbByte(0.18), 1) << "flat 18 % grey below";
        EXPECT_NEAR(picture.pixel(10, 70)[1], srgbByte(0.18), 1);
    }
}

// A picture with values at, between and beyond the levels, transparent and not-a-number pixels.
SourcePicture scopeProbe()
{
    return picture(37, 5, [](int x, int y) -> std::array<float, 4> {
        if (x == 3 && y == 1)
            return {0.5f, 0.5f, 0.5f, 0.0f};
        if (x == 5 && y == 2)
            return {NAN, 0.4f, 0.2f, 1.0f};
        // t rises down each column and then across, from 0 to 184 / 180. Red therefore runs from
        // -0.1 to about 1.23, which covers values below the lowest and above the highest level.
        const float t = float(x * 5 + y) / 180.0f;
        return {1.3f * t - 0.1f, 0.9f - 0.8f * t, 0.5f + 0.4f * float(y % 2) - 0.2f * t, 1.0f};
    });
}

TEST_P(GPUPreviewOnEachBackend, ScopeCountsEqualTheScopeMaths)
{
    const SourcePicture source = scopeProbe();
    // A node without tools changes nothing, so the expected counts can be worked out from the
    // source itself.
    const Grade identity = builders::graded({builders::flow({})});
    const std::vector<VideoScope> scopes{VideoScope::waveform, VideoScope::parade, VideoScope::vectorscope};
    for (const ScopeStyle style : {ScopeStyle{false, false, false}, ScopeStyle{true, false, true}}) {
        const auto frame = gpu().frame(source->rgba, source->width, identity, std::nullopt, CorrectionStage::curves,
                                       scopes, style, true);
        ASSERT_TRUE(frame);
        ASSERT_EQ(frame->traces.size(), scopes.size());
        for (std::size_t s = 0; s < scopes.size(); ++s) {
            ScopeTrace expected(scopes[s], source->width, style);
            for (int y = 0; y < source->height; ++y)
                for (int x = 0; x < source->width; ++x) {
                    const float* p = source->pixel(x, y);
                    // Transparent pixels are skipped, which also keeps the division by alpha from
                    // being by zero. The rest are un-premultiplied before they are recorded, as
                    // the scopes count colours without their alpha.
                    if (p[3] > 0.0f)
                        expected.record({p[0] / p[3], p[1] / p[3], p[2] / p[3]}, x, source->width);
                }
            EXPECT_EQ(frame->traces[s], expected) << title(scopes[s]) << " coloured " << style.coloredWaveform;
        }
        CurveHistogram expected;
        // The step of 7 runs through the picture as one long row: after index 35 comes 42, which
        // is column 5 of row 1 in a picture 37 wide.
        for (std::size_t i = 0; i < source->rgba.size() / 4; i += 7) {
            const float* p = source->rgba.data() + i * 4;
            if (p[3] > 0.0f)
                expected.record({p[0] / p[3], p[1] / p[3], p[2] / p[3]});
        }
        ASSERT_TRUE(frame->histogram);
        EXPECT_EQ(*frame->histogram, expected);
    }
}

TEST_P(GPUPreviewOnEachBackend, HistogramCountsEverySeventhPixelAndHuesOfColoursOnly)
{
    // 14 pixels: red at 0, grey at 7, everything else blue.
    const SourcePicture source = picture(14, 1, [](int x, int) -> std::array<float, 4> {
        if (x == 0)
            return {1.0f, 0.0f, 0.0f, 1.0f};
        if (x == 7)
            return {0.5f, 0.5f, 0.5f, 1.0f};
        return {0.0f, 0.0f, 1.0f, 1.0f};
    });
    const auto frame = gpu().frame(source->rgba, 14, builders::graded({builders::flow({})}), std::nullopt,
                                   CorrectionStage::curves, {}, {}, true);
    ASSERT_TRUE(frame && frame->histogram);
    const CurveHistogram& h = *frame->histogram;
    // The two samples are at 0 and 7, and the blue pixels fall between or after them. Red's blue
    // channel gives the single count in bins[2][0]; a sampled blue pixel would add to bins[2][255]
    // and to the hues.
    EXPECT_EQ(h.bins[0][255], 1);
    EXPECT_EQ(h.bins[0][127], 1);
    EXPECT_EQ(h.bins[2][0], 1);
    EXPECT_EQ(h.hue[0], 1);
    int hues = 0;
    for (int v : h.hue)
        hues += v;
    EXPECT_EQ(hues, 1) << "the grey pixel has no hue";
    EXPECT_EQ(h.luma[54], 1); // red: 0.2126 x 255
    EXPECT_EQ(h.luma[127], 1);
}

// The samples' positions: every 7th pixel of a picture `width` wide, whether `inside` holds at it.
int samplesWhere(int width, int height, const std::function<bool(int, int)>& inside)
{
    int n = 0;
    // Walks the samples as the histogram does, across row ends: with a width of 30, index 35 is
    // column 5 of row 1.
    for (int i = 0; i < width * height; i += 7)
        n += inside(i % width, i / width) ? 1 : 0;
    return n;
}

TEST_P(GPUPreviewOnEachBackend, HistogramCountsTheMidGrayBarThroughTheGradeAfterTheAid)
{
    // A flat 0.7 in sRGB into linear light (0.448, level 114), the aid before the curves: the
    // default bar covers the rows from 85 % down, where a sample counts the bar's 18 % grey
    // (level 45) instead.
    const int width = 30;
    // 600 pixels give 86 samples. Rows from 85 % of 20, that is 17, hold indices 510 to 599 with
    // 13 samples among them, which leaves 73 at level 114.
    const int height = 20;
    const SourcePicture source = picture(width, height, [](int, int) -> std::array<float, 4> {
        return {0.7f, 0.7f, 0.7f, 1.0f};
    });
    Grade settings;
    settings.midGray = MidGraySettings{};
    ToneCurve curve;
    // The levels expected are those entering the curve: 0.448 x 255 is 114 and 0.18 x 255 is 45.
    // The histogram is taken at the curves stage, so the curve itself must not shift them.
    curve.points = {0.0, 0.3, 0.55, 0.8, 1.0};
    settings.curves = std::map<CurveChannel, ToneCurve>{{CurveChannel::master, curve}};
    const Grade input =
        builders::withTransform(builders::transform(Gamut::rec709, Transfer::srgb, Gamut::rec709, Transfer::linear));
    const Grade grade =
        builders::graded({builders::flow({Flow::input}, input),
                          builders::flow({Flow::midGray, builders::stage(CorrectionStage::curves)}, settings)});
    const auto frame = gpu().frame(source->rgba, width, grade, std::nullopt, CorrectionStage::curves, {}, {}, true);
    ASSERT_TRUE(frame && frame->histogram);
    const int onBar = samplesWhere(width, height, [](int, int y) { return y >= 17; });
    const int samples = samplesWhere(width, height, [](int, int) { return true; });
    ASSERT_GT(onBar, 0);
    for (std::size_t c = 0; c < 3; ++c) {
        EXPECT_EQ(frame->histogram->bins[c][45], onBar) << "channel " << c;
        EXPECT_EQ(frame->histogram->bins[c][114], samples - onBar) << "channel " << c;
    }
}

TEST_P(GPUPreviewOnEachBackend, HistogramCountsAWindowBeforeTheCurvesAtEachSamplesPlace)
{
    // Flat 0.5 grey, half as bright inside a hard-edged window of a node before the curves' one: a
    // sample counts at level 63 where the picture shows the window and at 127 elsewhere.
    const int width = 41;
    // 41 is no multiple of 7, so the samples shift from row to row, with column 1 in row 1 and
    // column 2 in row 2, and meet the window at varied places.
    const int height = 23;
    const SourcePicture source = picture(width, height, [](int, int) -> std::array<float, 4> {
        return {0.5f, 0.5f, 0.5f, 1.0f};
    });
    Grade windowed;
    PowerWindow shape;
    // No softness means no values in between: a sample is either 0.25, level 63, or 0.5, level
    // 127.
    shape.soft = {0.0, 0.0, 0.0, 0.0};
    shape.pan = 30.0;
    windowed.windows = WindowSettings{{shape}, 0};
    windowed.exposure = -1.0;
    Grade curved;
    ToneCurve curve;
    curve.points = {0.0, 0.3, 0.55, 0.8, 1.0};
    curved.curves = std::map<CurveChannel, ToneCurve>{{CurveChannel::master, curve}};
    const Grade grade =
        builders::graded({builders::flow({Flow::window, builders::stage(CorrectionStage::exposure)}, windowed),
                          builders::flow({builders::stage(CorrectionStage::curves)}, curved)});
    const auto frame = gpu().frame(source->rgba, width, grade, std::nullopt, CorrectionStage::curves, {}, {}, true);
    ASSERT_TRUE(frame && frame->histogram);
    const Bitmap shown = Preview::make(frame->bytes, width, height);
    // The expected count is read from the finished picture instead of worked out from the window's
    // shape. The threshold of 100 lies between the two greys the curve leaves.
    const int darker = samplesWhere(width, height, [&](int x, int y) { return shown.pixel(x, y)[1] < 100; });
    const int samples = samplesWhere(width, height, [](int, int) { return true; });
    // Both kinds of sample are needed, or one of the counts would prove nothing.
    ASSERT_GT(darker, 0);
    ASSERT_LT(darker, samples);
    EXPECT_EQ(frame->histogram->bins[1][63], darker);
    EXPECT_EQ(frame->histogram->bins[1][127], samples - darker);
}

TEST_P(GPUPreviewOnEachBackend, ATransparentFrameGivesNothingButZeros)
{
    const SourcePicture source = picture(16, 4, [](int, int) -> std::array<float, 4> {
        return {0.3f, 0.6f, 0.2f, 0.0f};
    });
    const auto frame = gpu().frame(source->rgba, 16, everything(), std::nullopt, CorrectionStage::curves,
                                   {VideoScope::waveform, VideoScope::vectorscope}, {}, true);
    ASSERT_TRUE(frame);
    // The source colours are not zero but their alpha is, and the whole output, alpha included,
    // must be zero.
    EXPECT_EQ(frame->bytes, std::vector<std::uint8_t>(16 * 4 * 4, 0));
    for (const ScopeTrace& t : frame->traces) {
        EXPECT_EQ(t.lowBin, t.levels);
        EXPECT_EQ(t.highBin, -1);
    }
    // Compared with the optional itself: an absent histogram would fail, and only an empty one
    // passes.
    EXPECT_EQ(frame->histogram, CurveHistogram());
}

TEST_P(GPUPreviewOnEachBackend, RefusesFramesOfThreeFloatsOrFewer)
{
    // A pixel takes four floats. Three cannot fill one, while exactly four, a single pixel, is
    // accepted.
    EXPECT_FALSE(
        gpu().frame({0.5f, 0.5f, 0.5f}, 1, everything(), std::nullopt, CorrectionStage::curves, {}, {}, false));
    EXPECT_TRUE(
        gpu().frame({0.5f, 0.5f, 0.5f, 1.0f}, 1, everything(), std::nullopt, CorrectionStage::curves, {}, {}, false));
}

TEST_P(GPUPreviewOnEachBackend, TableCacheKeepsAtMostSeventeenEntries)
{
    ASSERT_TRUE(
        gpu().frame({0.5f, 0.5f, 0.5f, 1.0f}, 1, everything(), std::nullopt, CorrectionStage::curves, {}, {}, false));
    EXPECT_EQ(gpu().cachedTableCount(), 1u) << "a frame keeps its tables";
    // The frame left one entry and each new key adds one, so the sixteenth key brings the count to
    // 17.
    for (int i = 1; i <= 16; ++i) {
        gpu().transferTables({i});
        EXPECT_EQ(gpu().cachedTableCount(), std::size_t(i) + 1);
    }
    // Key 1 is already stored, yet the full cache is cleared all the same, so its table is made
    // anew and stands alone. The request after it must give the same table again.
    const auto again = gpu().transferTables({1});
    EXPECT_EQ(gpu().cachedTableCount(), 1u) << "a cache of 17 entries is emptied first";
    EXPECT_EQ(again->size(), 4097u);
    EXPECT_EQ(gpu().transferTables({1}), again);
}

TEST_P(GPUPreviewOnEachBackend, TraceImagesAtPanelSizesCapped)
{
    const SourcePicture source = scene(48, 12);
    const TraceSizes sizes{
        {VideoScope::waveform, {3000, 2000}}, {VideoScope::parade, {200, 7}}, {VideoScope::vectorscope, {300, 300}}};
    const auto frame =
        gpu().frame(source->rgba, 48, everything(), std::nullopt, CorrectionStage::curves,
                    {VideoScope::waveform, VideoScope::parade, VideoScope::vectorscope}, {}, false, sizes, 1.0f);
    ASSERT_TRUE(frame);
    ASSERT_EQ(frame->traceImages.count(VideoScope::waveform), 1u);
    const auto& waveform = frame->traceImages.at(VideoScope::waveform);
    ASSERT_EQ(waveform.size(), 1u);
    // 3000 x 2000 comes down to 2400 wide by the factor 0.8, and the height by the same, so the
    // shape of the panel is kept.
    EXPECT_EQ(waveform[0].width, 2400);
    EXPECT_EQ(waveform[0].height, 1600);
    EXPECT_EQ(frame->traceImages.count(VideoScope::parade), 0u) << "7 pixels high";
    EXPECT_EQ(frame->traceImages.count(VideoScope::vectorscope), 0u);

    const auto parade = gpu().frame(source->rgba, 48, everything(), std::nullopt, CorrectionStage::curves,
                                    {VideoScope::parade}, {}, false, {{VideoScope::parade, {120, 60}}}, 1.0f);
    ASSERT_TRUE(parade);
    ASSERT_EQ(parade->traceImages.at(VideoScope::parade).size(), 3u);
}

TEST_P(GPUPreviewOnEachBackend, TraceLinesOfAFlatPictureLieOnItsLevel)
{
    // Every pixel at luma 0.5: each row's line runs along the middle row of the image.
    const SourcePicture source = picture(40, 3, [](int, int) -> std::array<float, 4> {
        return {0.5f, 0.5f, 0.5f, 1.0f};
    });
    const auto frame =
        gpu().frame(source->rgba, 40, builders::graded({builders::flow({})}), std::nullopt, CorrectionStage::curves,
                    {VideoScope::waveform}, {}, false, {{VideoScope::waveform, {40, 20}}}, 1.0f);
    ASSERT_TRUE(frame);
    const Bitmap& image = frame->traceImages.at(VideoScope::waveform).at(0);
    // On 20 rows a level of 0.5 lies at 0.5 x 19 + 0.5 = 10. The outer columns are left out, as
    // lines run from the centre of the first pixel to that of the last.
    for (int y = 0; y < image.height; ++y)
        for (int x = 1; x < image.width - 1; ++x)
            EXPECT_EQ(image.pixel(x, y)[3] != 0, y == 10) << x << ", " << y;
}

TEST_P(GPUPreviewOnEachBackend, TraceDensityOfAFlatPictureDoesNotDependOnItsHeight)
{
    // A trace texel as wide as a pixel counts one plot a row, and the density is normalised by the
    // rows: every height gives density 1 on the line, however the rows are spread over the counters.
    const int expected = int(std::lround(ScopeTrace::traceOpacity(1.0, 1.0) * 255.0));
    // With n rows the line's texel counts n plots, which are scaled by 20 / n and by 0.05: that
    // makes 1 for every n.
    for (int rows : {1, 3, 16, 45}) {
        const SourcePicture source = picture(40, rows, [](int, int) -> std::array<float, 4> {
            return {0.5f, 0.5f, 0.5f, 1.0f};
        });
        const auto frame =
            gpu().frame(source->rgba, 40, builders::graded({builders::flow({})}), std::nullopt, CorrectionStage::curves,
                        {VideoScope::waveform}, {}, false, {{VideoScope::waveform, {40, 20}}}, 1.0f);
        ASSERT_TRUE(frame);
        const Bitmap& image = frame->traceImages.at(VideoScope::waveform).at(0);
        for (int x = 1; x < image.width - 1; ++x)
            EXPECT_NEAR(image.pixel(x, 10)[3], expected, 1) << rows << " rows, column " << x;
    }
}

// The white waveform's trace counts drawn segment by segment on the host: from each pixel's centre
// to the next one's (level 1 and 0 at the centres of the top and bottom rows), one texel per step
// along the longer axis, the end texel left to the next; a segment that steps over no texel centre
// plots its start's texel.
std::vector<int> referenceTraceCounts(const platform::media::Image& image, int tw, int th)
{
    std::vector<int> counts(std::size_t(tw) * std::size_t(th), 0);
    // Gives the height in texels. With 40 rows, luma 1 is at 0.5, luma 0.5 at 20 and luma 0 at
    // 39.5. Luma is held between -0.02 and 1.02, so values out of range gather near the ends
    // instead of far off, and plot drops those that leave the image.
    const auto height = [&](int row, int v) {
        const float* p = image.pixel(v, row);
        const float luma = (0.2126f * p[0] + 0.7152f * p[1] + 0.0722f * p[2]) / p[3];
        return (1.0f - std::clamp(luma, -0.02f, 1.02f)) * float(th - 1) + 0.5f;
    };
    const auto plot = [&](int x, int y) {
        if (x >= 0 && x < tw && y >= 0 && y < th)
            ++counts[std::size_t(y) * std::size_t(tw) + std::size_t(x)];
    };
    for (int row = 0; row < image.height; ++row)
        for (int v = 0; v + 1 < image.width; ++v) {
            const float x0 = (float(v) + 0.5f) / float(image.width) * float(tw);
            const float x1 = (float(v) + 1.5f) / float(image.width) * float(tw);
            const float y0 = height(row, v);
            const float y1 = height(row, v + 1);
            const float dx = x1 - x0;
            const float dy = y1 - y0;
            // dx is tw / width and so above zero. When the steep branch is taken, dy is larger
            // still in size, so neither division below is by zero.
            const bool across = std::fabs(dx) >= std::fabs(dy);
            const bool up = dy < 0.0f;
            // The first texel whose centre lies at or past the start, in the direction of travel.
            // From 1.016 to 3.047 across, first is 1 and end is 3: texels 1 and 2 are plotted, and
            // the next segment begins at 3, so a joint is not counted twice.
            const int first = across ? int(std::ceil(x0 - 0.5f))
                                     : (up ? int(std::floor(y0 - 0.5f)) : int(std::ceil(y0 - 0.5f)));
            const int end = across ? int(std::ceil(x1 - 0.5f))
                                   : (up ? int(std::floor(y1 - 0.5f)) : int(std::ceil(y1 - 0.5f)));
            // Happens when the image is narrower than the picture: at 24 texels for 64 pixels a
            // flat step is 0.375 wide and may miss the centres. Without this plot such a step
            // would leave no count.
            if (first == end) {
                plot(int(std::floor(x0)), int(std::floor(y0)));
                continue;
            }
            if (across) {
                for (int x = first; x < end; ++x)
                    plot(x, int(std::floor(y0 + (float(x) + 0.5f - x0) / dx * dy)));
                continue;
            }
            for (int y = first; y != end; y += up ? -1 : 1)
                plot(int(std::floor(x0 + (float(y) + 0.5f - y0) / dy * dx)), y);
        }
    return counts;
}

TEST_P(GPUPreviewOnEachBackend, TraceImagesEqualLinesDrawnOnTheHost)
{
    // Narrower and wider than the picture, and short enough that lines run steeply; images of
    // several strips of texel columns, narrower and wider than a wide picture.
    struct Case {
        SourcePicture source;
        PixelSize size;
    };
    const SourcePicture small = scene(64, 24);
    const SourcePicture wide = scene(300, 11);
    for (const auto& [source, size] : {Case{small, {50, 40}}, Case{small, {130, 40}}, Case{small, {24, 200}},
                                       Case{wide, {150, 40}}, Case{wide, {700, 30}}}) {
        const auto frame = gpu().frame(source->rgba, source->width, builders::graded({builders::flow({})}),
                                       std::nullopt, CorrectionStage::curves, {VideoScope::waveform}, {}, false,
                                       {{VideoScope::waveform, size}}, 1.0f);
        ASSERT_TRUE(frame);
        const Bitmap& image = frame->traceImages.at(VideoScope::waveform).at(0);
        ASSERT_EQ(image.width, size.width);
        const std::vector<int> counts = referenceTraceCounts(*source, size.width, size.height);
        // Undoes the effect of size on the counts, so that they become densities: for 50 x 40 over
        // 64 x 24 it is 40 / 24 x 50 / 64 x 0.05, about 0.065 for each plot.
        const double norm = double(size.height) / source->height * (double(size.width) / source->width) * 0.05;
        // Counts texels more than one step of alpha off; one in a thousand may be, which is 2 of
        // the 2000 texels at 50 x 40.
        int off = 0;
        for (int y = 0; y < size.height; ++y)
            for (int x = 0; x < size.width; ++x) {
                const double density = counts[std::size_t(y) * std::size_t(size.width) + std::size_t(x)] * norm;
                const int expected = int(std::lround(ScopeTrace::traceOpacity(density, 1.0) * 255.0));
                off += std::abs(int(image.pixel(x, y)[3]) - expected) > 1;
            }
        // Float rounding may move a texel of a steep line to its neighbour.
        EXPECT_LE(off, size.width * size.height / 1000) << size.width << " x " << size.height;
    }
}

// Flat bars at black, at the chart's luma levels and at white. Each row draws every bar as a flat
// run through the same texels, so at every panel size, narrower or wider than the picture, each
// bar's level is lit across the bar, at least as brightly as the jumps between bars, and no more
// faintly than in an image as wide as the picture.
TEST_P(GPUPreviewOnEachBackend, EachFlatBarIsLitAcrossItsWidthNarrowOrWide)
{
    constexpr int kWidth = 480;
    constexpr int kHeight = 120;
    constexpr std::array<float, 8> kLevels{0.0f, 0.21f, 0.72f, 0.07f, 0.93f, 0.28f, 0.79f, 1.0f};
    constexpr int kBars = int(kLevels.size());
    const SourcePicture source = picture(kWidth, 30, [&](int x, int) -> std::array<float, 4> {
        const float v = kLevels[std::size_t(x * kBars / kWidth)];
        return {v, v, v, 1.0f};
    });
    struct Case {
        VideoScope scope;
        int width;
    };
    // Filled by the first case, whose image is as wide as the picture, so that case has to stay
    // first.
    std::optional<int> asWide;
    for (const auto& [scope, width] : {Case{VideoScope::waveform, kWidth}, Case{VideoScope::waveform, 160},
                                       Case{VideoScope::waveform, 96}, Case{VideoScope::waveform, 900},
                                       Case{VideoScope::parade, 160}}) {
        SCOPED_TRACE(title(scope) + " " + std::to_string(width));
        const auto frame = gpu().frame(source->rgba, kWidth, builders::graded({builders::flow({})}), std::nullopt,
                                       CorrectionStage::curves, {scope}, {}, false, {{scope, {width, kHeight}}}, 1.0f);
        ASSERT_TRUE(frame);
        for (const Bitmap& image : frame->traceImages.at(scope)) {
            std::vector<int> levelRows;
            for (const float v : kLevels)
                levelRows.push_back(int(std::lround((1.0f - v) * float(kHeight - 1))));
            int faintestBar = 255;
            // One texel at either side of a bar is left out, where the jump to the next one is
            // drawn. At a width of 160, bar 0 is checked from 1 to 18.
            for (int bar = 0; bar < kBars; ++bar)
                for (int x = bar * width / kBars + 1; x < (bar + 1) * width / kBars - 1; ++x)
                    faintestBar = std::min(faintestBar, int(image.pixel(x, levelRows[std::size_t(bar)])[3]));
            // Rows that hold a bar's level are left out, so what remains was lit by jumps alone.
            int brightestJump = 0;
            for (int y = 0; y < image.height; ++y)
                if (std::find(levelRows.begin(), levelRows.end(), y) == levelRows.end())
                    for (int x = 0; x < image.width; ++x)
                        brightestJump = std::max(brightestJump, int(image.pixel(x, y)[3]));
            EXPECT_GT(brightestJump, 0) << "the jumps are drawn";
            EXPECT_GE(faintestBar, brightestJump);
            if (!asWide)
                asWide = faintestBar;
            EXPECT_GE(faintestBar, *asWide - 1) << "as bright as in an image as wide as the picture";
        }
    }
}

TEST_P(GPUPreviewOnEachBackend, RecordLayoutsMatchTheHostMirrors)
{
    std::string error;
    // The kernel writes eight numbers about its own records, which are compared with the numbers
    // fixed here. A record changed in the kernels needs the same change in its host mirror and in
    // this list.
    const auto source = preview::previewKernelSource(error);
    ASSERT_TRUE(source) << error;
    auto device = gpu().device();
    auto library = device->makeLibrary(*source, error);
    ASSERT_TRUE(library) << error;
    auto function = library->makeFunction("previewRecordLayout");
    ASSERT_TRUE(function);
    auto pipeline = device->makeComputePipelineState(*function, error);
    ASSERT_TRUE(pipeline) << error;
    auto out = device->makeBuffer(8 * sizeof(int));
    auto commands = device->makeCommandQueue()->makeCommandBuffer();
    auto encoder = commands->makeComputeCommandEncoder();
    encoder->setComputePipelineState(pipeline);
    encoder->setBuffer(out, 0, 0);
    encoder->dispatchThreads({1, 1, 1}, {1, 1, 1});
    encoder->endEncoding();
    commands->commit();
    // The buffer is sure to hold the kernel's numbers once the commands are done, so the wait has
    // to come before the read.
    commands->waitUntilCompleted();
    std::array<int, 8> layout{};
    ASSERT_TRUE(out->read(0, layout.data(), sizeof layout));
    EXPECT_EQ(layout, (std::array<int, 8>{16, 32, 24, 32, 48, 32, 20, 12}));
}

// Without this line the TEST_P bodies above would never run; it gives them each backend in turn,
// named by backendName.
INSTANTIATE_TEST_SUITE_P(Backends, GPUPreviewOnEachBackend, testing_support::allBackends(), backendName);

} // namespace

namespace {

TEST(GPUPreview, AMissingKernelResourceIsReportedAndTheCpuRendererStillRenders)
{
    const testing_support::TempDir empty;
    // Points the resources at an empty folder for the rest of the test, so the kernels cannot be
    // found. It covers the render below as well.
    const testing_support::ScopedEnv resources("QUORIN_RESOURCES", empty.path().string());
    std::string error;
    EXPECT_FALSE(preview::GPUPreview::make(platform::gpu::cpuDevice(), error));
    // rfind from position 0 finds the text only at the very start, so this checks the beginning of
    // the message; the file's name may stand anywhere in it.
    EXPECT_EQ(error.rfind("the preview kernels could not be read (", 0), 0u) << error;
    EXPECT_NE(error.find("QuorinPro.cl"), std::string::npos) << error;
    std::vector<preview::ScopeTrace> traces;
    std::optional<preview::CurveHistogram> histogram;
    preview::TraceImages images;
    preview::RenderOptions options;
    options.grade = preview_test::everything();
    const preview::Bitmap picture =
        preview::Preview::render(preview_test::scene(16, 9), options, nullptr, traces, histogram, images);
    EXPECT_EQ(picture.width, 16);
}

} // namespace
