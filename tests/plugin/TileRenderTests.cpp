// The tile render through the test host on both devices: the filter's controls against a double
// reference, a grade against the application's preview, the queue pool, the refusals and the
// frame handed to the application.

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "app/preview/GPUPreview.hpp"
#include "core/engine/GPUProgramKernels.hpp"
#include "core/engine/KernelParameters.hpp"
#include "core/link/AppRunning.hpp"
#include "core/link/FrameFile.hpp"
#include "core/link/LinkFolder.hpp"
#include "plugin/FrameHandOff.hpp"
#include "plugin/LinkedEffects.hpp"
#include "plugin/MetalDeviceCache.hpp"
#include "plugin/MirandelBridge.hpp"
#include "plugin/MirandelState.hpp"
#include "plugin/MirandelStateTail.hpp"
#include "plugin/TileGeometry.hpp"
#include "plugin/TileRender.hpp"
#include "plugin/TileTextures.hpp"
#include "tests/plugin/ServiceTestSupport.hpp"
#include "tests/support/GpuBackends.hpp"
#include "tests/support/GradeBuilders.hpp"
#include "tests/support/QtApplication.hpp"
#include "tools/fxhost/TileRender.hpp"

namespace {

using namespace service_tests;
using namespace platform::fxplug;
using fxhost::Frame;
using fxhost::Pixel;

// ---- a double reference of the filter's controls, from the state it renders with

struct Colour {
    double r = 0.0, g = 0.0, b = 0.0;
};

// Reads the curve at v by linear interpolation between its 4097 samples, and continues it in a
// straight line beyond both ends with the slope of the end segment. For v = 0.5 the position is
// 0.5 * 4096 = 2048, which is sample 2048 itself.
double decoded(double v, const float* curve)
{
    constexpr int last = MirandelCatalog::kCurveSamples - 1;
    if (v <= 0.0)
        return v * (double(curve[1]) - curve[0]) * last + curve[0];
    if (v >= 1.0)
        return (v - 1.0) * (double(curve[last]) - curve[last - 1]) * last + curve[last];
    const double a = v * last;
    // The sample after i is read too, so i may be 4095 at most.
    const int i = std::min(int(a), last - 1);
    return curve[i] + (a - i) * (double(curve[i + 1]) - curve[i]);
}

// The matrix is stored by columns, four floats apart, and the fourth of each is padding: m[3],
// m[7] and m[11] are skipped.
Colour columns(const float* m, Colour c)
{
    return {m[0] * c.r + m[4] * c.g + m[8] * c.b, m[1] * c.r + m[5] * c.g + m[9] * c.b,
            m[2] * c.r + m[6] * c.g + m[10] * c.b};
}

// Rises from 0 to 1 with no slope at either end, so the zones of the wheels join without a visible
// edge. 0.25 gives 0.0625 * 2.5 = 0.15625, and 0.5 gives 0.5.
double smoothZone(double t)
{
    t = std::clamp(t, 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

// Gives each colour an exposure per channel, mixed from three zones by brightness and a fourth
// wheel that acts everywhere. All exponents are summed first and applied as one power of two, so
// the order of the wheels does not matter.
Colour wheels(const MirandelCatalog::MirandelUniforms& u, Colour c)
{
    const double y = u.lumaWeights[0] * c.r + u.lumaWeights[1] * c.g + u.lumaWeights[2] * c.b;
    // Brightness in stops from 0.18. The floor of 1e-6 keeps the logarithm finite for black and
    // for negative luminance.
    const double s = std::log2(std::max(y, 1e-6) / 0.18);
    // Shadows weigh 1 from three stops below grey and reach 0 at grey; highlights mirror that
    // upwards. At s = -1.5 the shadow weight is 0.5 and the middle zone takes the other 0.5.
    const double shadow = 1.0 - smoothZone((s + 3.0) / 3.0), highlight = smoothZone(s / 3.0);
    const double weight[4] = {shadow, std::max(1.0 - shadow - highlight, 0.0), highlight, 1.0};
    double e[3] = {0.0, 0.0, 0.0};
    for (int k = 0; k < 4; ++k) {
        const double x = u.wheels[2 * k], p = u.wheels[2 * k + 1], ev = u.wheelExposure[k];
        // The three channels lie 120 degrees apart on the wheel, with 0.8660254 as the sine of
        // that angle. The colour part adds up to zero over the channels: x = 0.2 gives red +0.3
        // stops and green and blue -0.15 each. The wheel's own exposure ev moves all three alike.
        e[0] += weight[k] * (ev + 1.5 * x);
        e[1] += weight[k] * (ev + 1.5 * (-0.5 * x + 0.8660254 * p));
        e[2] += weight[k] * (ev + 1.5 * (-0.5 * x - 0.8660254 * p));
    }
    return {c.r * std::exp2(e[0]), c.g * std::exp2(e[1]), c.b * std::exp2(e[2])};
}

// 2 is the sRGB curve with its linear piece near black, 1 is a power of 1/2.2 and anything else a
// power of 1/2.4. Negative light is encoded by its magnitude and gets its sign back, since a
// fractional power of a negative number is not a number.
double encoded(double x, uint32_t encoding)
{
    if (encoding == 2) {
        const double a = std::fabs(x);
        return std::copysign(a <= 0.0031308 ? 12.92 * a : 1.055 * std::pow(a, 1.0 / 2.4) - 0.055, x);
    }
    return std::copysign(std::pow(std::fabs(x), encoding == 1 ? 1.0 / 2.2 : 1.0 / 2.4), x);
}

// Repeats in double what the tile pass does for a state made from the controls. The steps do not
// commute, so a change to the order in the kernel has to be made here as well. It does not look at
// the mode word; the caller must pass a parameter state.
Colour controls(std::span<const std::byte> state, Colour in)
{
    const auto u = *MirandelCatalog::MirandelReadUniforms(state);
    // The curve lies directly behind the uniforms, and the pointer stays valid only as long as the
    // state does.
    const auto* curve = reinterpret_cast<const float*>(state.data() + MirandelCatalog::kUniformBytes);
    Colour c{decoded(in.r, curve), decoded(in.g, curve), decoded(in.b, curve)};
    // The inner call runs first: into the working space, then the balance, which is expressed in
    // that space.
    c = columns(u.balance, columns(u.inputToWorking, c));
    const double gain = std::exp2(u.exposure);
    c = {c.r * gain, c.g * gain, c.b * gain};
    if (u.adjusted) {
        c = wheels(u, c);
        const auto contrast = [&](double v) {
            // Contrast turns about 0.18, which it leaves alone. With a contrast of 1.2, 0.36
            // becomes 0.18 * 2^1.2, about 0.414. Negative values keep their sign.
            return std::copysign(0.18 * std::pow(std::fabs(v) / 0.18, u.contrast), v);
        };
        c = {contrast(c.r), contrast(c.g), contrast(c.b)};
        // The luminance is taken anew because contrast has just changed it. Saturation then moves
        // the channels towards or away from it.
        const double y = u.lumaWeights[0] * c.r + u.lumaWeights[1] * c.g + u.lumaWeights[2] * c.b;
        c = {y + (c.r - y) * u.saturation, y + (c.g - y) * u.saturation, y + (c.b - y) * u.saturation};
    }
    c = columns(u.workingToRec709, c);
    // Values are compressed once the largest channel passes 0.35 and approach 1 without reaching
    // it: 1.0 comes out at 0.35 + 0.65 * 0.65 / 1.3 = 0.675. At 0.35 itself the factor is 1, so
    // there is no step. One factor for all three channels keeps their ratios.
    if (u.soften) {
        const double m = std::max({c.r, c.g, c.b});
        if (m > 0.35) {
            const double k = (0.35 + 0.65 * (m - 0.35) / (m - 0.35 + 0.65)) / m;
            c = {c.r * k, c.g * k, c.b * k};
        }
    }
    return {encoded(c.r, u.outputGamma), encoded(c.g, u.outputGamma), encoded(c.b, u.outputGamma)};
}

// ---- host helpers

// The output encodings' slope is unbounded at black, where float rounding of the linear light
// (1e-8) comes out near 3e-4: a quarter of an 8-bit step is the bound of the float formats.
constexpr float kNearBlack = 1e-3f;

// Any backend other than the CPU is addressed through the OpenCL device id.
uint64_t registryOf(platform::gpu::Backend backend)
{
    return backend == platform::gpu::Backend::cpu ? kFxDevice_CPU : kFxDevice_OpenCL;
}

FxPluginState stateOf(fxhost::EffectInstance& effect, double seconds = 0.0)
{
    const fxhost::HostCallScope call;
    FxPluginState state;
    FxError error;
    EXPECT_TRUE(effect.effect().pluginState(state, FxTime::fromSeconds(seconds), FxQuality::high, &error))
        << error.localizedDescription;
    return state;
}

// A picture with values from below black to above white in every channel.
Frame wideRamp(int32_t width, int32_t height)
{
    // Red runs from -0.1 to 1.2, which takes the decoding through both of its straight extensions.
    // Width and height must be at least 2, as the steps divide by one less.
    Frame frame(width, height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            frame.at(x, y) = {-0.1f + 1.3f * float(x) / float(width - 1), float(y) / float(height - 1),
                              0.1f + 0.5f * float((x + y) % 7) / 6.0f, 1.0f};
    return frame;
}

// NaN counts as the worst.
float worstDifference(const Frame& a, const Frame& b)
{
    // Frames of different size have no pixels to pair, so the result is one that no tolerance
    // accepts.
    if (a.pixels.size() != b.pixels.size())
        return INFINITY;
    float worst = 0.0f;
    for (size_t i = 0; i < a.pixels.size(); ++i)
        worst = std::max({worst, std::fabs(a.pixels[i].r - b.pixels[i].r), std::fabs(a.pixels[i].g - b.pixels[i].g),
                          std::fabs(a.pixels[i].b - b.pixels[i].b), std::fabs(a.pixels[i].a - b.pixels[i].a)});
    // A second pass is needed because std::max drops a NaN difference: the comparison is false and
    // the old maximum stays. Only the first frame is searched, so the rendered one belongs there.
    for (const Pixel& p : a.pixels)
        if (!std::isfinite(p.r) || !std::isfinite(p.g) || !std::isfinite(p.b) || !std::isfinite(p.a))
            return INFINITY;
    return worst;
}

class TileRenderBackends : public testing_support::BackendTest {
protected:
    // Small tiles and four threads by default, so that a frame is normally put together from
    // several tiles. The device follows the backend under test.
    fxhost::RenderOptions options(uint32_t format = kFxPixelFormat_RGBAf, int32_t tile = 64) const
    {
        fxhost::RenderOptions o;
        o.tileSize = tile;
        o.threads = 4;
        o.pixelFormat = format;
        o.deviceRegistryID = registryOf(GetParam());
        return o;
    }
};

} // namespace

TEST_P(TileRenderBackends, TheHostsInputIsLeftAsItIsInEveryPixelFormat)
{
    const auto filter = makeEffect("MirandelPlugIn");
    // 96 by 80 in tiles of 64 gives four tiles, three of them partial.
    const Frame input = fxhost::ramp(96, 80);
    struct Case {
        uint32_t format;
        float tolerance;
    };
    for (const Case c : {Case{kFxPixelFormat_RGBAf, kNearBlack}, Case{kFxPixelFormat_RGBAh, 2e-3f},
                         Case{kFxPixelFormat_BGRA8, 0.5f / 255.0f + 1e-4f}}) {
        // What the host itself makes of the picture in that format.
        Frame stored(input.width, input.height);
        // Packing and unpacking puts the format's own rounding into the expected picture, so the
        // tolerance only has to cover the effect. For bytes that is half a step and a little more.
        fxhost::unpack(fxhost::pack(input, input.bounds(), c.format).surface, input.bounds(), stored);
        const fxhost::RenderResult result = fxhost::renderFrame(filter->effect(), input, options(c.format));
        ASSERT_TRUE(result.ok()) << result.failure;
        EXPECT_EQ(result.stateBytes, MirandelCatalog::kStateBytes) << "a state without a tail";
        EXPECT_GT(result.tiles, 1u);
        EXPECT_LE(worstDifference(result.output, stored), c.tolerance) << "format " << c.format;
    }
}

TEST_P(TileRenderBackends, OneEVDoublesTheLightOfTheHostsPicture)
{
    const auto filter = makeEffect("MirandelPlugIn");
    set(*filter, 1, 1.0);
    const Frame input = fxhost::ramp(64, 48);
    const fxhost::RenderResult result = fxhost::renderFrame(filter->effect(), input, options());
    ASSERT_TRUE(result.ok()) << result.failure;
    // The exposure acts on linear light, the picture is encoded with gamma 2.2, so twice the light
    // is a factor of 2^(1/2.2), about 1.37, in the stored value. The output is float and is not
    // cut off at 1.
    const float factor = std::pow(2.0f, 1.0f / 2.2f);
    for (int32_t y = 0; y < input.height; y += 7)
        for (int32_t x = 0; x < input.width; x += 5) {
            EXPECT_NEAR(result.output.at(x, y).r, input.at(x, y).r * factor, kNearBlack) << x << "," << y;
            EXPECT_NEAR(result.output.at(x, y).b, input.at(x, y).b * factor, kNearBlack) << x << "," << y;
            EXPECT_EQ(result.output.at(x, y).a, 1.0f);
        }
}

TEST_P(TileRenderBackends, TheControlsMatchTheDoubleReference)
{
    // The clip effect without a grade renders with its controls, more of them than the filter has.
    const auto filter = makeEffect("MirandelEditorPlugIn");
    // A camera input (not the host's) turns on the decoding curve, soft highlights and the output encoding.
    for (const auto& [id, value] :
         std::vector<std::pair<uint32_t, fxhost::ParameterValue>>{{20, int32_t(3)},
                                                                  {21, int32_t(2)},
                                                                  {22, int32_t(2)},
                                                                  {1, 0.4},
                                                                  {23, 0.3},
                                                                  {24, -0.2},
                                                                  {25, 1.2},
                                                                  {26, 0.8},
                                                                  {10, fxhost::Point{0.6, 0.45}},
                                                                  {12, fxhost::Point{0.45, 0.65}},
                                                                  {31, 0.25}})
        set(*filter, id, value);
    // Taken after the last control is set, so the reference reads the same block that the render
    // will be given.
    const FxPluginState state = stateOf(*filter);
    const auto uniforms = MirandelCatalog::MirandelReadUniforms(state);
    ASSERT_TRUE(uniforms);
    // The reference covers only the path of the controls, and without the adjusted flag it would
    // skip the wheels, contrast and saturation. Both are checked so that the test cannot pass with
    // less than it means to compare.
    ASSERT_EQ(uniforms->mode, 0u);
    ASSERT_EQ(uniforms->adjusted, 1u);
    const Frame input = wideRamp(90, 70);
    const fxhost::RenderResult result = fxhost::renderFrame(filter->effect(), input, options());
    ASSERT_TRUE(result.ok()) << result.failure;
    double worst = 0.0;
    for (size_t i = 0; i < input.pixels.size(); ++i) {
        const Pixel& p = input.pixels[i];
        const Colour expected = controls(state, {p.r, p.g, p.b});
        const Pixel& out = result.output.pixels[i];
        for (const auto& [got, want] : {std::pair{out.r, expected.r}, {out.g, expected.g}, {out.b, expected.b}}) {
            // Checked before the maximum below, which would lose a NaN.
            ASSERT_TRUE(std::isfinite(got)) << "pixel " << i;
            // The error is absolute up to 1 and relative above it, so bright values are not held
            // to a finer bound than float can keep.
            worst = std::max(worst, std::fabs(got - want) / std::max(1.0, std::fabs(want)));
        }
    }
    EXPECT_LT(worst, kNearBlack);
}

TEST_P(TileRenderBackends, GradesRenderAsTheApplicationsPreviewInTilesWithMargins)
{
    Grade spatial = spatialGrade();
    spatial.wheels[1] = Wheel{0.15, -0.1, 0.2};
    spatial.saturation = 1.2;
    // Out to sRGB, which the preview shows as it is (any other display encoding it converts).
    Grade typical = builders::typicalGrade();
    typical.flows->back().settings.cst->outputTransfer = Transfer::srgb;
    std::string why;
    const auto preview = preview::GPUPreview::make(device(), why);
    ASSERT_TRUE(preview) << why;
    const Frame input = fxhost::ramp(160, 120);
    std::vector<float> rgba;
    for (const Pixel& p : input.pixels)
        rgba.insert(rgba.end(), {p.r, p.g, p.b, p.a});
    for (const auto& [name, grade] : {std::pair{"typical", typical}, {"spatial", spatial}}) {
        SCOPED_TRACE(name);
        const auto clip = makeEffect("MirandelEditorPlugIn");
        set(*clip, 40, text(grade));
        ASSERT_EQ(MirandelCatalog::MirandelReadUniforms(stateOf(*clip))->mode, 4u);
        const fxhost::RenderResult result =
            fxhost::renderFrame(clip->effect(), input, options(kFxPixelFormat_RGBAf, 48));
        ASSERT_TRUE(result.ok()) << result.failure;
        // 160 by 120 in tiles of 48 makes four columns and three rows.
        EXPECT_EQ(result.tiles, 12u);
        const auto shown =
            preview->frame(rgba, input.width, grade, std::nullopt, CorrectionStage::curves, {}, {}, false);
        ASSERT_TRUE(shown);
        ASSERT_EQ(shown->bytes.size(), input.pixels.size() * 4);
        int worst = 0;
        for (size_t i = 0; i < input.pixels.size(); ++i) {
            const Pixel& p = result.output.pixels[i];
            for (const auto& [value, byte] : {std::pair{p.r, shown->bytes[4 * i]},
                                              {p.g, shown->bytes[4 * i + 1]},
                                              {p.b, shown->bytes[4 * i + 2]}}) {
                ASSERT_TRUE(std::isfinite(value)) << "pixel " << i;
                // The preview delivers bytes, so the render is clamped and rounded the same way
                // first. One step of difference is left for values that lie on a rounding
                // boundary.
                worst = std::max(worst, std::abs(int(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f)) - int(byte)));
            }
        }
        EXPECT_LE(worst, 1);
        if (std::string_view(name) != "spatial")
            continue; // the camera curve of the typical grade magnifies the input's rounding
        // Half floats and bytes go through the same passes (bytes from a picture of bytes).
        Frame clipped = result.output;
        // Bytes cannot hold values outside 0 to 1, so the float picture is cut to that range
        // before it serves as their reference.
        for (Pixel& p : clipped.pixels)
            p = {std::clamp(p.r, 0.0f, 1.0f), std::clamp(p.g, 0.0f, 1.0f), std::clamp(p.b, 0.0f, 1.0f), p.a};
        const fxhost::RenderResult half = fxhost::renderFrame(clip->effect(), input, options(kFxPixelFormat_RGBAh, 48));
        ASSERT_TRUE(half.ok()) << half.failure;
        EXPECT_LE(worstDifference(half.output, result.output), 2e-3f);
        const fxhost::RenderResult bytes =
            fxhost::renderFrame(clip->effect(), input, options(kFxPixelFormat_BGRA8, 48));
        ASSERT_TRUE(bytes.ok()) << bytes.failure;
        // Wider than for the plain filter, since here the input is rounded to bytes as well and
        // the grade, with its sharpening, works on those rounded values.
        EXPECT_LE(worstDifference(bytes.output, clipped), 2.5f / 255.0f);
    }
    // Makes sure the spatial grade really asks for a margin; without one the tiles would not have
    // tested their seams.
    EXPECT_GT(MirandelBridge::spatialMargin(text(spatial), input.width), 0);
}

// The tiles' textures are not cleared: what their memory held before must not reach the output,
// whether the op list writes the output itself or a texture that the tile pass then places.
TEST_P(TileRenderBackends, WhatReusedMemoryHeldDoesNotReachTheTiles)
{
    const Frame input = fxhost::ramp(512, 512);
    const Grade spatial = spatialGrade();
    const int margin = MirandelBridge::spatialMargin(text(spatial), input.width);
    ASSERT_GT(margin, 0);
    fxhost::RenderOptions wholeRows = options(kFxPixelFormat_RGBAf, 256);
    // Full rows of 256 lines make two tiles, each touching the top or bottom of the picture. A
    // margin therefore adds lines on one side only, which gives the heights 256 and 256 + margin
    // used for the buffers below.
    wholeRows.tileWidth = input.width;
    for (const auto& [name, grade] : {std::pair{"typical", builders::typicalGrade()}, {"spatial", spatial}}) {
        SCOPED_TRACE(name);
        const auto clip = makeEffect("MirandelEditorPlugIn");
        set(*clip, 40, text(grade));
        // The reference is rendered before any memory is filled with NaN.
        const fxhost::RenderResult fresh = fxhost::renderFrame(clip->effect(), input, wholeRows);
        ASSERT_TRUE(fresh.ok()) << fresh.failure;
        {
            // Memory of the sizes the tiles take, alone and with their margin, full of NaN.
            std::vector<std::shared_ptr<platform::gpu::Buffer>> released;
            for (const int rows : {256, 256 + margin}) {
                const std::vector<float> nan(size_t(input.width) * size_t(rows) * 4,
                                             std::numeric_limits<float>::quiet_NaN());
                // The buffers are kept together until the block ends, so they are separate pieces
                // of memory that are all released at once, just before the second render.
                for (int i = 0; i < 8; ++i)
                    released.push_back(device()->makeBuffer(nan.data(), nan.size() * sizeof(float),
                                                            platform::gpu::StorageMode::privateStorage));
            }
        }
        const fxhost::RenderResult reused = fxhost::renderFrame(clip->effect(), input, wholeRows);
        ASSERT_TRUE(reused.ok()) << reused.failure;
        // The same input through the same passes must match exactly. A NaN that came through would
        // make the difference infinite.
        EXPECT_EQ(worstDifference(reused.output, fresh.output), 0.0f);
    }
}

TEST_P(TileRenderBackends, AGradeWithoutFlowsRendersItsSampledCube)
{
    // Darker and less saturated: nothing clips, so the cube's interpolation meets no kink.
    Grade grade;
    grade.exposure = -0.5;
    grade.saturation = 0.8;
    const auto clip = makeEffect("MirandelEditorPlugIn");
    set(*clip, 40, text(grade));
    // No flows means mode 2, the sampled cube. The mode is checked first because a program would
    // meet the bound without testing the cube.
    ASSERT_EQ(MirandelCatalog::MirandelReadUniforms(stateOf(*clip))->mode, 2u);
    const Frame input = fxhost::ramp(70, 50);
    const fxhost::RenderResult result = fxhost::renderFrame(clip->effect(), input, options());
    ASSERT_TRUE(result.ok()) << result.failure;
    // The expected colour is computed directly by the engine for each pixel, so the difference is
    // mostly what the cube's sampling costs.
    const ColorEngine::Prepared prepared(grade);
    double worst = 0.0;
    for (size_t i = 0; i < input.pixels.size(); ++i) {
        const Pixel& in = input.pixels[i];
        const RGB expected = prepared.outputRGB(RGB(in.r, in.g, in.b));
        const Pixel& out = result.output.pixels[i];
        ASSERT_TRUE(std::isfinite(out.r) && std::isfinite(out.g) && std::isfinite(out.b)) << "pixel " << i;
        worst = std::max(
            {worst, std::fabs(out.r - expected.x), std::fabs(out.g - expected.y), std::fabs(out.b - expected.z)});
        // Alpha does not go through the cube and must come back unchanged.
        EXPECT_EQ(out.a, in.a);
    }
    // A 65-point cube between its samples.
    EXPECT_LT(worst, 4e-3);
}

TEST_P(TileRenderBackends, ASixthRenderGetsNoQueueWhileFiveAreLent)
{
    const auto filter = makeEffect("MirandelPlugIn");
    MetalDeviceCache& cache = MetalDeviceCache::deviceCache();
    std::vector<std::shared_ptr<platform::gpu::CommandQueue>> lent;
    // The cache is shared by the process and lends queues by device and pixel format. Borrowing
    // the full number here leaves none for a render in half floats, whose Metal format this is.
    for (size_t i = 0; i < MetalDeviceCacheItem::kMaxCommandQueues; ++i)
        lent.push_back(cache.commandQueueWithRegistryID(registryOf(GetParam()), kMetalPixelFormat_RGBA16Float));
    ASSERT_TRUE(std::all_of(lent.begin(), lent.end(), [](const auto& q) { return q != nullptr; }));
    const Frame input = fxhost::ramp(32, 32);
    const fxhost::RenderResult refused = fxhost::renderFrame(filter->effect(), input, options(kFxPixelFormat_RGBAh));
    // A 32 by 32 picture is a single tile, so this render needs one queue and fails for want of
    // it.
    EXPECT_FALSE(refused.ok());
    EXPECT_FALSE(refused.error) << "no error with a refusal for want of a queue";
    // Another pixel format has queues of its own.
    EXPECT_TRUE(fxhost::renderFrame(filter->effect(), input, options(kFxPixelFormat_RGBAf)).ok());
    cache.returnCommandQueueToCache(lent.back().get());
    // The one queue given back is enough, and the render returns it when done.
    EXPECT_TRUE(fxhost::renderFrame(filter->effect(), input, options(kFxPixelFormat_RGBAh)).ok());
    // That queue has been handed back already, so it leaves the list before the rest are returned.
    lent.pop_back();
    for (const auto& queue : lent)
        cache.returnCommandQueueToCache(queue.get());
}

TEST_P(TileRenderBackends, RefusalsNameTheirCauseAndGiveTheQueueBack)
{
    struct Tile final : FxImageTile {
        // Sixteen pixels, 4 by 4. A pixel of 16 bytes means 32-bit floats, any other size half
        // floats. The surface points into the vector of this object, so a Tile must not be copied.
        Tile(uint64_t device, size_t pixelBytes) : device(device), bytes(16 * pixelBytes)
        {
            surface = {pixelBytes == 16 ? uint32_t(kFxPixelFormat_RGBAf) : uint32_t(kFxPixelFormat_RGBAh), 4, 4,
                       4 * pixelBytes, bytes.data()};
        }
        uint64_t device;
        std::vector<std::byte> bytes;
        FxSurface surface;
        FxRect rect{0, 0, 4, 4};
        FxRect imagePixelBounds() const override { return {0, 0, 4, 4}; }
        FxRect tilePixelBounds() const override { return rect; }
        uint64_t deviceRegistryID() const override { return device; }
        const FxSurface* ioSurface() const override { return &surface; }
    };
    const uint64_t id = registryOf(GetParam());
    const uint64_t other = id == kFxDevice_CPU ? kFxDevice_OpenCL : kFxDevice_CPU;
    // The block itself is a valid one for a program and only the grade text in the tail is broken,
    // so the render gets as far as reading the grade.
    const auto unreadable = MirandelCatalog::MirandelAppendTail(*MirandelCatalog::MirandelMakeLUTState(4),
                                                                {"{not a grade", "", std::nan("")});
    const auto parameters = *MirandelCatalog::MirandelMakeState(MirandelCatalog::MirandelDefaultSettings());
    struct Case {
        const char* what;
        uint64_t destinationDevice;
        int32_t destinationWidth;
        const MirandelCatalog::MirandelState* state;
        int code;
    };
    // Each case spoils one thing and leaves the rest usable, so the code it gets can only come
    // from that one.
    const Case cases[] = {
        {"a grade that cannot be read", id, 4, &unreadable, TileRender::kGradeUnreadable},
        {"an output on another device", other, 4, &parameters, TileRender::kResourcesUnavailable},
        {"an output surface smaller than its tile", id, 3, &parameters, kFxError_InvalidParameter},
    };
    for (const Case& c : cases) {
        Tile source(id, 16), destination(c.destinationDevice, 16);
        // Only the surface shrinks. The tile still claims to be four pixels wide, which would run
        // past the end of a three-pixel row.
        destination.surface.width = c.destinationWidth;
        const FxImageTile* sources[] = {&source};
        FxError error;
        EXPECT_FALSE(TileRender::renderDestinationImage(destination, sources, *c.state, FxTime::zero(), &error))
            << c.what;
        EXPECT_EQ(error.code, c.code) << c.what;
    }
    // Every queue is back: five can be borrowed again.
    MetalDeviceCache& cache = MetalDeviceCache::deviceCache();
    std::vector<std::shared_ptr<platform::gpu::CommandQueue>> lent;
    // Had any of the refusals kept its queue, one of these would be null. The format is the one
    // that belongs to the 16-byte pixels used above.
    for (size_t i = 0; i < MetalDeviceCacheItem::kMaxCommandQueues; ++i)
        lent.push_back(cache.commandQueueWithRegistryID(id, kMetalPixelFormat_RGBA32Float));
    EXPECT_TRUE(std::all_of(lent.begin(), lent.end(), [](const auto& q) { return q != nullptr; }));
    for (const auto& queue : lent)
        cache.returnCommandQueueToCache(queue.get());
}

TEST_P(TileRenderBackends, AWholeFrameOfAnOpenedLinkGoesToTheApplicationReduced)
{
    testing_support::qtApplication();
    FinalCutLink::markAppRunning(true);
    struct Case {
        int32_t width, height, tile;
        bool handedOver;
        int64_t frameWidth, frameHeight;
    };
    // A frame is handed over only when one tile covers it whole. 3840 by 2160 is divided by 3 to
    // bring the longer side to 1280, 1000 by 500 is small enough to stay, and in tiles of 512 no
    // single render sees the complete picture.
    for (const Case c : {Case{3840, 2160, 4096, true, 1280, 720}, Case{1000, 500, 1000, true, 1000, 500},
                         Case{1000, 500, 512, false, 0, 0}}) {
        const auto clip = makeEffect("MirandelEditorPlugIn");
        // Each case has an instance of its own, so neither the throttle nor a file from the case
        // before can affect it.
        const std::string id = newInstance();
        set(*clip, 41, id);
        // An instance that was never opened is not admitted, so this has to come before the
        // render.
        LinkedEffects::markOpened(id);
        const Frame input = fxhost::ramp(c.width, c.height);
        const fxhost::RenderResult result =
            fxhost::renderFrame(clip->effect(), input, options(kFxPixelFormat_RGBAh, c.tile));
        ASSERT_TRUE(result.ok()) << result.failure;
        // Waits before looking for the file; otherwise a frame still being written would pass for
        // one that was not handed over.
        MirandelBridge::waitForFrames();
        const auto file = FinalCutLink::frameURL(*Uuid::parse(id));
        ASSERT_EQ(std::filesystem::exists(file), c.handedOver) << c.width << "x" << c.height << " in " << c.tile;
        if (!c.handedOver)
            continue;
        const auto frame = FinalCutLink::readTimedFrame(id);
        EXPECT_EQ(frame.image.width, uint64_t(c.frameWidth));
        EXPECT_EQ(frame.image.height, uint64_t(c.frameHeight));
        // The file's first row is the picture's top: green near 1 at the left edge, red near 0.
        ASSERT_FALSE(frame.image.pixels.empty());
        // The tolerance leaves room for the reduction, where one stored pixel stands for 3 by 3 of
        // the picture.
        EXPECT_NEAR(float(frame.image.pixels[0]), input.pixels[0].r, 0.01);
        EXPECT_NEAR(float(frame.image.pixels[1]), input.pixels[0].g, 0.01);
    }
}

// The kernel source declares its argument structs separately from the host's. The kernel run here
// writes its own sizes and offsets into a buffer, and a field added on one side only shows up as a
// difference before it can shift the values in a render.
TEST_P(TileRenderBackends, TheTileArgumentsHaveTheHostLayout)
{
    std::string error;
    const auto library = device()->makeLibrary(GPUProgram::kernelSource(), error);
    ASSERT_TRUE(library) << error;
    const auto function = library->makeFunction("mirandelTileLayout");
    ASSERT_TRUE(function);
    const auto pipeline = device()->makeComputePipelineState(*function, error);
    ASSERT_TRUE(pipeline) << error;
    const auto out = device()->makeBuffer(6 * sizeof(int));
    const auto commands = device()->makeCommandQueue()->makeCommandBuffer();
    const auto encoder = commands->makeComputeCommandEncoder();
    encoder->setComputePipelineState(pipeline);
    encoder->setBuffer(out, 0, 0);
    // One thread writes all six numbers.
    encoder->dispatchThreads({1, 1, 1}, {1, 1, 1});
    encoder->endEncoding();
    commands->commit();
    // The buffer holds nothing useful until the commands have finished.
    commands->waitUntilCompleted();
    std::array<int, 6> layout{};
    ASSERT_TRUE(out->read(0, layout.data(), sizeof layout));
    EXPECT_EQ(layout,
              (std::array<int, 6>{int(sizeof(kernel::MirandelTile)), int(offsetof(kernel::MirandelTile, outputFormat)),
                                  int(offsetof(kernel::MirandelTile, lutSize)), int(sizeof(kernel::MirandelScale)),
                                  int(offsetof(kernel::MirandelScale, height)),
                                  int(offsetof(kernel::MirandelScale, inputFormat))}));
}

INSTANTIATE_TEST_SUITE_P(Backends, TileRenderBackends, testing_support::allBackends(), testing_support::backendName);

TEST(TileGeometry, ProgramWordsAfterTheResumeWord)
{
    using Kind = TileGeometry::ProgramBinding::Kind;
    // The resume position counts 4-byte words and the result bytes: 64 words into 8192 bytes is
    // offset 256 with 7936 left. What remains is passed inline up to 4096 bytes, so 4100 bytes are
    // too many from the start but fit after one word.
    struct Case {
        size_t bytes, resume;
        TileGeometry::ProgramBinding expected;
    };
    // A position at or beyond the end gives the end word at the program's full length. The largest
    // size_t is among them because four times that wraps around, and the result must still count
    // as past the end.
    for (const Case& c : {
             Case{4096, 0, {Kind::inlineWords, 0, 4096}},
             Case{4100, 0, {Kind::wholeProgram, 0, 4100}},
             Case{4100, 1, {Kind::inlineWords, 4, 4096}},
             Case{8192, 64, {Kind::wholeProgram, 256, 7936}},
             Case{256, 64, {Kind::endWord, 256, 0}},
             Case{256, 1000, {Kind::endWord, 256, 0}},
             Case{0, 0, {Kind::endWord, 0, 0}},
             Case{256, size_t(-1), {Kind::endWord, 256, 0}},
         })
        EXPECT_EQ(TileGeometry::programBinding(c.bytes, c.resume), c.expected) << c.bytes << " from " << c.resume;
}

TEST(TileGeometry, PlacementOfTheInputTileInThePicture)
{
    // Rows count downwards from the upper edge, hence 308 with a step of -1, while x starts at 92
    // and steps by 1. The last two numbers are the size of the whole picture.
    EXPECT_EQ(TileGeometry::placement({92, 192, 208, 308}, {0, 0, 1000, 500}),
              (std::array<float, 6>{92, 308, 1, -1, 1000, 500}));
    // An empty picture is given the size 1 by 1, so a division by it stays defined.
    EXPECT_EQ(TileGeometry::placement({0, 0, 0, 0}, {0, 0, 0, 0}), (std::array<float, 6>{0, 0, 1, -1, 1, 1}));
}

TEST(FrameHandOff, ReducedToTwelveHundredAndEightyOnTheLongerSide)
{
    struct Case {
        int64_t width, height;
        FrameHandOff::Size expected;
    };
    // The longer side decides and the other follows, rounded: 720 * 1280 / 5000 = 184.32 gives
    // 184. A side never falls to 0, so 100000 by 1 keeps a height of 1.
    for (const Case& c : {Case{3840, 2160, {1280, 720}}, Case{1000, 500, {1000, 500}}, Case{1280, 1280, {1280, 1280}},
                          Case{720, 5000, {184, 1280}}, Case{100000, 1, {1280, 1}}})
        EXPECT_EQ(FrameHandOff::reducedSize(c.width, c.height), c.expected) << c.width << "x" << c.height;
}

// The clock is an argument, so the test needs no waiting. The steps build on each other and must
// stay in this order.
TEST(FrameHandOff, TheThrottleOfAnInstance)
{
    const std::string opened = newInstance();
    LinkedEffects::markOpened(opened);
    EXPECT_FALSE(FrameHandOff::admit(newInstance(), 1.0, 100.0)) << "an instance never opened";
    struct Step {
        double frameTime, now;
        bool admitted;
    };
    // Only an admitted frame restarts the interval. The one at 101.26 comes 0.06 s after a refusal
    // but 0.16 s after the last admission at 101.1, and passes. The final step repeats frame 3.0
    // more than 2 s after it was admitted.
    for (const Step& s : {Step{1.0, 100.0, true}, Step{1.0, 101.0, false}, // the same frame within 2 s
                          Step{2.0, 101.1, true}, Step{3.0, 101.2, false}, // 0.1 s after the last
                          Step{3.0, 101.26, true}, Step{3.0, 103.3, true}})
        EXPECT_EQ(FrameHandOff::admit(opened, s.frameTime, s.now), s.admitted) << s.frameTime << " at " << s.now;
}

TEST(TileTextures, KeptPerDeviceAndTheCubesOfTheLastEightGrades)
{
    const auto cpu = platform::gpu::cpuDevice();
    const auto gamut = TileTextures::gamutLUT(kFxDevice_CPU, *cpu);
    ASSERT_TRUE(gamut);
    // The same object comes back for the same device, so the table is built once and not for each
    // tile.
    EXPECT_EQ(TileTextures::gamutLUT(kFxDevice_CPU, *cpu), gamut);
    const auto placeholder = TileTextures::placeholderLUT(kFxDevice_CPU, *cpu);
    ASSERT_TRUE(placeholder);
    EXPECT_EQ(placeholder->width(), TileTextures::kPlaceholderEdge);
    EXPECT_EQ(placeholder->depth(), TileTextures::kPlaceholderEdge);
    EXPECT_EQ(TileTextures::placeholderLUT(kFxDevice_CPU, *cpu), placeholder);

    EXPECT_FALSE(TileTextures::lutTexture(kFxDevice_CPU, *cpu, text(programGrade()))) << "a program has no cube";
    std::vector<std::string> grades;
    // Exposures from 0 to 0.8 make nine different texts, one more than the cache keeps.
    for (int i = 0; i < 9; ++i) {
        Grade grade;
        grade.exposure = 0.1 * i;
        grades.push_back(text(grade));
    }
    // Held to the end of the test, so that a cube made later cannot get the same address and look
    // like a hit.
    const auto first = TileTextures::lutTexture(kFxDevice_CPU, *cpu, grades[0]);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->width(), size_t(MirandelBridge::lutSize));
    EXPECT_EQ(first->depth(), size_t(MirandelBridge::lutSize));
    EXPECT_EQ(TileTextures::lutTexture(kFxDevice_CPU, *cpu, grades[0]), first);
    for (size_t i = 1; i < grades.size(); ++i)
        ASSERT_TRUE(TileTextures::lutTexture(kFxDevice_CPU, *cpu, grades[i]));
    EXPECT_EQ(TileTextures::lutTextureCount(), TileTextures::kLUTTextureLimit);
    // The oldest went first: the first grade's cube is made anew.
    EXPECT_NE(TileTextures::lutTexture(kFxDevice_CPU, *cpu, grades[0]), first);
    // Making the first cube again pushes out the next oldest, so the count does not grow.
    EXPECT_EQ(TileTextures::lutTextureCount(), TileTextures::kLUTTextureLimit);
}
