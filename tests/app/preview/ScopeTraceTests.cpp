// Scope grids, recording, merging and density images.

#include <cmath>

#include <gtest/gtest.h>

#include "app/preview/ScopeMaths.hpp"
#include "app/preview/ScopeTrace.hpp"

namespace {

using namespace preview;

// Adds up the cells of all planes. Comparing the sum with single cells shows that nothing was
// recorded elsewhere.
std::uint32_t total(const ScopeTrace& t)
{
    std::uint32_t n = 0;
    for (std::uint32_t c : t.counts)
        n += c;
    return n;
}

TEST(VideoScope, TitlesRawValuesAndChroma)
{
    EXPECT_EQ(title(VideoScope::parade), "RGB Parade");
    EXPECT_EQ(scopeFromRaw(2), VideoScope::vectorscope);
    // Raw values outside the four scopes, at either end, give an empty result instead of an
    // invalid enum value.
    EXPECT_FALSE(scopeFromRaw(4));
    EXPECT_FALSE(scopeFromRaw(-1));
    // Red has luma 0.2126, so Cb is (0 - 0.2126) / 1.8556, about -0.115, and Cr is (1 - 0.2126) /
    // 1.5748 = 0.5, the edge of the range.
    const auto [cb, cr] = chroma(1.0, 0.0, 0.0);
    EXPECT_NEAR(cb, -0.2126 / 1.8556, 1e-12);
    EXPECT_NEAR(cr, 0.7874 / 1.5748, 1e-12);
    EXPECT_EQ((ScopeStyle{false, false, true}.chromaScale()), 2.0);
}

TEST(ScopeTrace, GridsBySopeAndFrameWidth)
{
    EXPECT_EQ(ScopeTrace(VideoScope::waveform, 300, {}).columns, 300);
    // A waveform has one column for each picture column until 512; wider frames share columns.
    EXPECT_EQ(ScopeTrace(VideoScope::waveform, 2000, {}).columns, 512);
    const ScopeTrace colored(VideoScope::waveform, 2000, {true, false, false});
    EXPECT_EQ(colored.planes(), 3);
    // Three planes of 513 levels and 512 columns. The odd number of levels gives 0.5 a cell of its
    // own, 256, and lets 1.0 land on 512.
    EXPECT_EQ(colored.counts.size(), 3u * 513u * 512u);
    // The colour style matters only to the waveform. The parade keeps its channels apart by
    // column, 3 * 256 = 768, and needs one plane.
    EXPECT_EQ(ScopeTrace(VideoScope::parade, 10, {true, false, false}).planes(), 1);
    EXPECT_EQ(ScopeTrace(VideoScope::parade, 10, {}).columns, 768);
    EXPECT_EQ(ScopeTrace(VideoScope::vectorscope, 10, {}).columns, 513);
    EXPECT_EQ(ScopeTrace(VideoScope::vectorscope, 10, {false, false, true}).chromaScale, 2.0);
    // A width of zero is raised to one.
    EXPECT_EQ(ScopeTrace(VideoScope::waveform, 0, {}).frameWidth, 1);
}

TEST(ScopeTrace, AnEmptyTraceHasNoImagesAndNoRange)
{
    const ScopeTrace t(VideoScope::waveform, 100, {});
    EXPECT_TRUE(t.densityImages(1.0).empty());
    // The bounds start crossed, minimum above maximum, so the first recorded value sets both and
    // an unused trace can be recognised.
    EXPECT_EQ(t.minimum(), 100);
    EXPECT_EQ(t.maximum(), -1);
}

TEST(ScopeTrace, RecordsEachScopeAtItsCells)
{
    ScopeTrace vector(VideoScope::vectorscope, 10, {});
    // Equal channels have no chroma, and the middle of 513 cells is 256 in both directions.
    vector.record({0.4, 0.4, 0.4}, 0, 10);
    EXPECT_EQ(vector.at(0, 256, 256), 1u);

    ScopeTrace zoomed(VideoScope::vectorscope, 10, {false, false, true});
    // Cb 0.3 (blue above luma) doubles to 0.6: beyond the edge.
    const double y = 0.5;
    // Works back from the wanted Cb: blue lies 0.3 * 1.8556 above luma, about 1.057.
    const double b = y + 0.3 * 1.8556;
    // Solves the luma sum for green with red equal to luma, which gives about 0.444. Cr is then 0
    // and only Cb can leave the grid.
    const double g = (y - 0.2126 * y - 0.0722 * b) / 0.7152;
    zoomed.record({y, g, b}, 0, 10);
    // A point beyond the edge is dropped and not moved to the border, where it would look like
    // real chroma. The bounds stay untouched too.
    EXPECT_EQ(total(zoomed), 0u);
    EXPECT_EQ(zoomed.highBin, -1);

    ScopeTrace wave(VideoScope::waveform, 300, {});
    wave.record({1.0, 1.0, 1.0}, 299, 300);
    // The waveform, unlike the vectorscope, clamps: a level below black is counted at level 0.
    wave.record({-0.5, -0.5, -0.5}, 0, 300);
    EXPECT_EQ(wave.at(0, 512, 299), 1u);
    EXPECT_EQ(wave.at(0, 0, 0), 1u);
    EXPECT_EQ(wave.lowBin, 0);
    EXPECT_EQ(wave.highBin, 512);
    EXPECT_EQ(wave.maximum(), 100);

    ScopeTrace coloured(VideoScope::waveform, 4, {true, false, false});
    // NaN has no level, so green is skipped alone while red and blue of the same pixel are still
    // counted in their planes.
    coloured.record({0.5, NAN, 1.0}, 2, 4);
    EXPECT_EQ(coloured.at(0, 256, 2), 1u);
    EXPECT_EQ(coloured.at(2, 512, 2), 1u);
    EXPECT_EQ(total(coloured), 2u);

    ScopeTrace parade(VideoScope::parade, 1000, {});
    // 999 * 256 / 1000 is 255.7 and falls in column 255. Green and blue use the same column moved
    // on by 256 and 512.
    parade.record({0.0, 0.5, 1.0}, 999, 1000);
    EXPECT_EQ(parade.at(0, 0, 255), 1u);
    EXPECT_EQ(parade.at(0, 256, 256 + 255), 1u);
    EXPECT_EQ(parade.at(0, 512, 512 + 255), 1u);

    ScopeTrace histogram(VideoScope::histogram, 10, {});
    histogram.record({0.5, 0.5, 0.5}, 0, 10);
    // The histogram is counted elsewhere, so recording it here has no effect.
    EXPECT_EQ(total(histogram), 0u);
}

TEST(ScopeTrace, MergesCountsAndBounds)
{
    ScopeTrace a(VideoScope::waveform, 8, {});
    a.record({0.5, 0.5, 0.5}, 1, 8);
    const ScopeTrace before = a;
    // The crossed bounds of an unused trace must not pull the range of this one.
    a.merge(ScopeTrace(VideoScope::waveform, 8, {}));
    EXPECT_EQ(a, before);
    ScopeTrace b(VideoScope::waveform, 8, {});
    b.record({0.5, 0.5, 0.5}, 1, 8);
    b.record({0.1, 0.1, 0.1}, 3, 8);
    a.merge(b);
    EXPECT_EQ(a.at(0, 256, 1), 2u);
    // Cells are added one by one, while the bounds take the lower minimum and the higher maximum;
    // level 0.1 occurs in b alone.
    EXPECT_EQ(a.lowBin, b.bin(0.1));
    EXPECT_EQ(a.highBin, 256);
    // Another scope's grid is not added.
    ScopeTrace parade(VideoScope::parade, 8, {});
    parade.record({0.5, 0.5, 0.5}, 1, 8);
    const ScopeTrace kept = a;
    a.merge(parade);
    // Neither counts nor bounds change, since a cell index means another place in the other grid.
    EXPECT_EQ(a, kept);
}

TEST(ScopeTrace, OpacityAndVectorColours)
{
    EXPECT_EQ(ScopeTrace::traceOpacity(0.0, 1.0), 0.0);
    // The exponent is 0.45 * 0.25 * 2 = 0.225, so the opacity is about 0.143. The factor 0.99
    // keeps even the densest cell just short of opaque.
    EXPECT_NEAR(ScopeTrace::traceOpacity(0.5, 2.0), 0.99 * (1 - std::exp2(-0.45 * 0.25 * 2.0)), 1e-12);
    EXPECT_NEAR(ScopeTrace::traceOpacity(4.0, 1.0), 0.99 * (1 - std::exp2(-(0.45 + 0.72 * 2.0))), 1e-12);
    // Without chroma there is no hue to show, so the centre is a fixed light grey.
    EXPECT_EQ(ScopeTrace::vectorColor(0, 0), (std::array<float, 3>{0.9f, 0.9f, 0.9f}));
    // Pure red difference: saturated, red highest.
    const auto red = ScopeTrace::vectorColor(-0.1146, 0.5);
    EXPECT_GT(red[0], red[1]);
    EXPECT_GT(red[0], red[2]);
    // The strongest channel is brought up to full, so the hue stays readable at any luma.
    EXPECT_NEAR(red[0], 1.0f, 1e-6);
}

TEST(ScopeTrace, DensityImagesOfEachScope)
{
    ScopeTrace vector(VideoScope::vectorscope, 10, {});
    for (int i = 0; i < 12; ++i)
        vector.record({0.4, 0.4, 0.4}, 0, 10);
    const auto v = vector.densityImages(3.0);
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0].width, 513);
    EXPECT_EQ(v[0].height, 513);
    // n = 12: opacity 0.48 of light grey; brightness does not apply.
    const std::uint8_t* centre = v[0].pixel(256, 256);
    // 122 / 255 is 0.478, the opacity of twelve hits in one cell.
    EXPECT_EQ(centre[3], 122);
    // The colour is premultiplied: 0.9 * 122 = 109.8, rounded to 110. Cells without hits stay
    // fully transparent.
    EXPECT_EQ(centre[0], 110);
    EXPECT_EQ(v[0].pixel(0, 0)[3], 0);

    ScopeTrace parade(VideoScope::parade, 256, {});
    for (int x = 0; x < 256; ++x)
        parade.record({0.5, 0.5, 0.5}, x, 256);
    const auto p = parade.densityImages(1.0);
    // The parade's 768 columns are cut into one image of 256 columns for each channel.
    ASSERT_EQ(p.size(), 3u);
    EXPECT_EQ(p[0].width, 256);
    EXPECT_EQ(p[0].height, 513);
    // The count lands at level 256 (row 256) and is smoothed over the neighbouring levels; the
    // faint outer taps stay below the visible opacity, nothing reaches three levels away.
    EXPECT_GT(p[1].pixel(100, 256)[3], p[1].pixel(100, 255)[3]);
    EXPECT_GT(p[1].pixel(100, 255)[3], 0);
    // Level 256 is the middle of 513, so it is row 256 whichever way up the image is. Smoothing
    // spreads evenly to both sides of it.
    EXPECT_EQ(p[1].pixel(100, 255)[3], p[1].pixel(100, 257)[3]);
    EXPECT_EQ(p[1].pixel(100, 253)[3], 0);
    // Green band in image 1 is green.
    EXPECT_GT(p[1].pixel(100, 256)[1], p[1].pixel(100, 256)[0]);

    ScopeTrace coloured(VideoScope::waveform, 64, {true, false, false});
    for (int x = 0; x < 64; ++x)
        coloured.record({0.5, 0.5, 0.5}, x, 64);
    const auto c = coloured.densityImages(1.0);
    // The coloured waveform lays its three planes over one another in a single image, while the
    // parade gives three.
    ASSERT_EQ(c.size(), 1u);
    const std::uint8_t* grey = c[0].pixel(30, 256);
    // Neutral reads white: all three channels equal the alpha.
    EXPECT_EQ(grey[0], grey[3]);
    EXPECT_EQ(grey[1], grey[3]);
}

} // namespace
