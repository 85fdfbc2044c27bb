/*
 * Checks the tile renderer by running a small test effect through it and comparing the pixels with
 * the same arithmetic done directly in the test. Each rendering test makes its own effect
 * instance, sets parameters by text assignments, and passes a generated ramp frame with a tile
 * size, thread count and pixel format to the renderer. Failures come back in the result rather
 * than as exceptions, so tests look at its status before its pixels. The last test covers the
 * packing of frame rectangles into surfaces and back.
 */
#include <gtest/gtest.h>

#include "tests/tools/fxhost/TestEffectFixture.hpp"
#include "tools/fxhost/ParameterInput.hpp"
#include "tools/fxhost/TileRender.hpp"

using namespace fxhost;
using namespace test_effect;
using namespace platform::fxplug;

namespace {

// What the test effect computes at one pixel: a horizontal box of the radius, gain, invert.
Pixel expected(const Frame& in, int32_t x, int32_t y, int radius, float gain, bool invert)
{
    // The window is cut off at the frame's edges and the sum is divided by the columns really
    // read. With radius 3 at x = 0 it covers columns 0 to 3, so taps is 4, not 7.
    Pixel sum{0, 0, 0, 0};
    int taps = 0;
    for (int32_t sx = std::max(0, x - radius); sx <= std::min(in.width - 1, x + radius); ++sx, ++taps) {
        sum.r += in.at(sx, y).r, sum.g += in.at(sx, y).g, sum.b += in.at(sx, y).b, sum.a += in.at(sx, y).a;
    }
    // Gain and invert apply to the colour channels only; alpha is just averaged, so it stays 1 for
    // an opaque input.
    const auto f = [&](float v) { return invert ? 1.0f - v / float(taps) * gain : v / float(taps) * gain; };
    return {f(sum.r), f(sum.g), f(sum.b), sum.a / float(taps)};
}

RenderOptions optionsOf(int32_t tile, unsigned threads, uint32_t format)
{
    RenderOptions options;
    options.tileSize = tile;
    options.threads = threads;
    options.pixelFormat = format;
    return options;
}

// Returns a fresh result on each call. A test that needs to render into an existing result calls
// renderFrame directly.
RenderResult render(EffectInstance& instance, const Frame& input, int32_t tile, unsigned threads,
                    uint32_t format = kFxPixelFormat_RGBAf)
{
    return renderFrame(instance.effect(), input, optionsOf(tile, threads, format));
}

} // namespace

// Tiles on several threads, each with a source tile grown by the blur's radius, give exactly the
// picture of one whole-frame tile.
TEST(TileRender, TilesOnSeveralThreadsMatchOneTile)
{
    const auto instance = makeInstance();
    applyAssignment(instance->parameters(), "Radius=3");
    applyAssignment(instance->parameters(), "Gain=0.5");
    const Frame input = ramp(97, 61);

    const RenderResult tiled = render(*instance, input, 16, 4);
    ASSERT_TRUE(tiled.ok()) << tiled.failure;
    // Partial tiles count: 97 / 16 rounds up to 7 columns and 61 / 16 to 4 rows, 28 tiles in all.
    EXPECT_EQ(tiled.tiles, 7u * 4u);
    EXPECT_GT(tiled.threadsUsed, 1u);
    EXPECT_GT(mostConcurrentRenders(), 1) << "renders overlapped";

    // A tile size beyond both dimensions leaves one tile and so no seams. The outputs are then
    // compared exactly, without a tolerance, since tiling must not change a single bit.
    const RenderResult whole = render(*instance, input, 4096, 1);
    ASSERT_TRUE(whole.ok()) << whole.failure;
    EXPECT_EQ(whole.tiles, 1u);
    EXPECT_EQ(tiled.output, whole.output);

    // Two opposite corners test the cut-off window. The points (15, 16) and (16, 15) lie on either
    // side of the seams at 16, and x = 50 reads back to column 47, which belongs to the tile
    // before the one starting at 48.
    for (const auto& [x, y] : {std::pair{0, 0}, {96, 60}, {15, 16}, {16, 15}, {50, 30}}) {
        const Pixel want = expected(input, x, y, 3, 0.5f, false);
        const Pixel got = tiled.output.at(x, y);
        EXPECT_NEAR(got.r, want.r, 1e-6) << x << ", " << y;
        EXPECT_NEAR(got.g, want.g, 1e-6) << x << ", " << y;
        EXPECT_FLOAT_EQ(got.a, 1.0f);
    }
}

TEST(TileRender, EveryPixelFormat)
{
    const auto instance = makeInstance();
    applyAssignment(instance->parameters(), "Invert=on");
    const Frame input = ramp(40, 30);
    for (const uint32_t format : {kFxPixelFormat_RGBAh, kFxPixelFormat_RGBAf, kFxPixelFormat_BGRA8}) {
        const RenderResult result = render(*instance, input, 8, 3, format);
        ASSERT_TRUE(result.ok()) << result.failure;
        // The tolerance follows each format's precision: one 8-bit step, about one half-float step
        // just below 1, and nearly exact for 32-bit floats.
        const double tolerance = format == kFxPixelFormat_BGRA8 ? 1.0 / 255
            : format == kFxPixelFormat_RGBAh                    ? 1e-3
                                                                : 1e-7;
        for (const auto& [x, y] : {std::pair{0, 0}, {39, 29}, {20, 10}}) {
            // Only Invert is set, so the expected values rely on the effect's defaults being
            // radius 0 and gain 1.
            const Pixel want = expected(input, x, y, 0, 1.0f, true);
            EXPECT_NEAR(result.output.at(x, y).r, want.r, tolerance) << format;
            EXPECT_NEAR(result.output.at(x, y).g, want.g, tolerance) << format;
        }
    }
}

// An effect's error reaches the caller with its domain, code and text.
TEST(TileRender, TheEffectsErrorIsSurfaced)
{
    const auto instance = makeInstance();
    applyAssignment(instance->parameters(), "Fail=on");
    const RenderResult result = render(*instance, ramp(8, 8), 4, 2);
    EXPECT_FALSE(result.ok());
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->domain, "FxPlugErrorDomain");
    EXPECT_EQ(result.error->code, kToldToFail);
    // The text joins the stage that failed, the effect's own message, and the domain with the
    // code.
    EXPECT_EQ(result.failure, "pluginState failed: Test effect: told to fail (FxPlugErrorDomain 100001)");

    // With retrieval switched off in the host, the effect fails with a different code of its own,
    // which must come through unchanged too.
    HostOptions options;
    options.retrieval = false;
    const auto blind = makeInstance(options);
    const RenderResult missing = render(*blind, ramp(8, 8), 4, 2);
    ASSERT_TRUE(missing.error);
    EXPECT_EQ(missing.error->code, kNoRetrieval);
}

TEST(TileRender, NothingToRender)
{
    const auto instance = makeInstance();
    // An empty frame, a tile size of zero and an unsupported pixel format must each give a failed
    // result, not a crash or an empty success.
    EXPECT_FALSE(render(*instance, Frame(), 16, 2).ok());
    EXPECT_FALSE(render(*instance, ramp(4, 4), 0, 2).ok());
    EXPECT_FALSE(render(*instance, ramp(4, 4), 2, 2, 0x1234).ok());
}

// Rendering into the last frame's output gives what a fresh output gets.
TEST(TileRender, AReusedOutputHoldsOnlyTheNewFrame)
{
    const auto instance = makeInstance();
    applyAssignment(instance->parameters(), "Radius=2");
    const Frame input = ramp(53, 37);
    // The first result has another size and pixel format, so the first pass of the loop must
    // replace both. The second pass keeps them and changes only the gain, so any pixel left over
    // would show.
    RenderResult reused = render(*instance, ramp(20, 10), 8, 3);
    for (const char* gain : {"Gain=0.25", "Gain=1.5"}) {
        applyAssignment(instance->parameters(), gain);
        renderFrame(instance->effect(), input, optionsOf(8, 3, kFxPixelFormat_RGBAh), reused);
        ASSERT_TRUE(reused.ok()) << reused.failure;
        EXPECT_EQ(reused.output, render(*instance, input, 8, 3, kFxPixelFormat_RGBAh).output) << gain;
    }
}

TEST(Frame, PacksRowsFromTheBottom)
{
    const Frame frame = ramp(4, 3);
    // The rectangle's upper bounds are exclusive: 1 to 3 on both axes gives a 2 by 2 surface.
    const SurfaceBuffer packed = pack(frame, {1, 1, 3, 3}, kFxPixelFormat_RGBAf);
    ASSERT_EQ(packed.surface.width, 2);
    ASSERT_EQ(packed.surface.height, 2);
    Pixel first;
    std::memcpy(&first, packed.surface.row(0), sizeof first);
    EXPECT_EQ(first, frame.at(1, 1));
    // Pixels are stored from the top row down, so y = 0 of a 4 by 3 frame starts at index (3 - 1)
    // * 4 = 8.
    EXPECT_EQ(frame.at(0, 0), frame.pixels[8]) << "host y 0 is the bottom row";
    Frame back(4, 3);
    unpack(packed.surface, {1, 1, 3, 3}, back);
    EXPECT_EQ(back.at(2, 2), frame.at(2, 2));
    // Unpacking writes inside the rectangle only; a pixel outside it keeps its initial value.
    EXPECT_EQ(back.at(0, 0), Pixel{});
}
