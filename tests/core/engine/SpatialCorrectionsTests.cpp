/*
 * Checks blurring, sharpening, local contrast and noise reduction on small pictures built in
 * memory. The helpers make flat, edged and noisy pictures and measure a result by its largest
 * difference, its variance or its untouched alpha. Some tests pin the sizes and parameters that
 * follow from settings and picture width, others run a whole filter, and two recompute a single
 * step with formulas of their own. The tests share no state and can run in any order. A deliberate
 * change to a filter's constants has to be made in these expectations too.
 */
#include <cmath>
#include <functional>
#include <limits>
#include <numeric>
#include <random>

#include <gtest/gtest.h>

#include "core/engine/GaussianBlur.hpp"
#include "core/engine/LocalContrast.hpp"
#include "core/engine/NoiseReduction.hpp"
#include "core/engine/Sharpen.hpp"

using namespace ColorEngine;

namespace {

// Calls colour row by row from the top, left to right in each row. That order matters to noisy,
// whose callback draws from a random generator, so another loop order would make another picture.
Picture filled(int width, int height, const std::function<std::array<float, 4>(int, int)>& colour)
{
    Picture p(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const auto c = colour(x, y);
            std::copy(c.begin(), c.end(), p.pixel(x, y));
        }
    return p;
}

// Alpha is 0.7 rather than 0 or 1, so a filter that clears alpha or sets it to opaque is caught by
// alphaKept.
Picture flat(float r, float g, float b, int width = 24, int height = 16)
{
    return filled(width, height, [&](int, int) { return std::array<float, 4>{r, g, b, 0.7f}; });
}

// A vertical edge: dark on the left half, bright on the right.
Picture edge(int width = 40, int height = 8)
{
    return filled(width, height, [&](int x, int) {
        // The halving is in integers: at width 40, columns 0 to 19 are dark and column 20 is the
        // first bright one. Tests rely on width / 2 being the bright side of the step and width /
        // 2 - 1 the dark side.
        const float v = x < width / 2 ? 0.2f : 0.8f;
        return std::array<float, 4>{v, v, v, 1.0f};
    });
}

Picture noisy(float level, float amplitude, int width = 48, int height = 32)
{
    // The fixed seed gives the same picture on each run, so a variance limit cannot pass once and
    // fail the next time.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> spread(-amplitude, amplitude);
    return filled(width, height, [&](int, int) {
        // A braced list is evaluated from left to right, so the three draws go to red, green and
        // blue in that order. Each channel has its own noise, which leaves noise in the chroma as
        // well as in the luma.
        return std::array<float, 4>{level + spread(random), level + spread(random), level + spread(random), 1.0f};
    });
}

// The loop runs over the floats of a, alpha included, so b must hold at least as many.
float maxDifference(const Picture& a, const Picture& b)
{
    float worst = 0;
    for (size_t i = 0; i < a.rgba.size(); ++i)
        worst = std::max(worst, std::fabs(a.rgba[i] - b.rgba[i]));
    return worst;
}

// Takes the mean of the squares less the square of the mean. For the values 0.4 and 0.6 that is
// 0.26 - 0.25 = 0.01. The picture needs at least one pixel, as both sums are divided by the pixel
// count.
double variance(const Picture& p, int channel)
{
    const size_t n = size_t(p.width) * size_t(p.height);
    double sum = 0, squares = 0;
    for (size_t i = 0; i < n; ++i) {
        sum += p.rgba[i * 4 + size_t(channel)];
        // The cast makes the product a double. The final subtraction takes two nearly equal
        // numbers from each other, so float rounding here would swamp a variance of about 1e-5.
        squares += double(p.rgba[i * 4 + size_t(channel)]) * p.rgba[i * 4 + size_t(channel)];
    }
    const double mean = sum / double(n);
    return squares / double(n) - mean * mean;
}

// Compares exactly, without a tolerance: alpha is to be copied, not computed. The index starts at
// 3 and steps by 4 to visit alpha alone.
bool alphaKept(const Picture& before, const Picture& after)
{
    for (size_t i = 3; i < before.rgba.size(); i += 4)
        if (before.rgba[i] != after.rgba[i])
            return false;
    return true;
}

} // namespace

TEST(GaussianBlur, WeightsAreNormalisedWithTheirMirrorTaps)
{
    struct Case {
        double sigma;
        size_t entries;
    };
    // The counts agree with a radius of three sigmas rounded up, at least 1, plus the centre:
    // sigma 2.5 gives 7.5, so radius 8 and 9 entries, and sigma 0 still gives 2.
    for (const Case c : {Case{0.1, 2}, Case{1.0, 4}, Case{2.5, 9}, Case{0.0, 2}}) {
        SCOPED_TRACE(c.sigma);
        const std::vector<float> w = gaussianWeights(c.sigma);
        ASSERT_EQ(w.size(), c.entries);
        // The list holds the centre and one side of the kernel. Each weight after the first serves
        // two taps, hence the factor 2.
        const float mirrored = w[0] + 2 * std::accumulate(w.begin() + 1, w.end(), 0.0f);
        EXPECT_NEAR(mirrored, 1.0f, 1e-6f);
        // Sorted when read backwards means that the weights do not rise from the centre outwards.
        EXPECT_TRUE(std::is_sorted(w.rbegin(), w.rend()));
    }
    // Out-of-domain sigmas neither crash nor make a weight that is not finite.
    EXPECT_EQ(gaussianWeights(std::numeric_limits<double>::quiet_NaN()), (std::vector<float>{1.0f, 0.0f}));
    const std::vector<float> wide = gaussianWeights(std::numeric_limits<double>::infinity());
    // An infinite sigma is held to the largest radius, so the list stays bounded.
    EXPECT_EQ(wide.size(), size_t(kMaxBlurRadius) + 1);
    EXPECT_TRUE(std::all_of(wide.begin(), wide.end(), [](float v) { return std::isfinite(v); }));
}

TEST(GaussianBlur, ClampsAtTheEdgesAndKeepsFlatPictures)
{
    const Picture p = flat(0.3f, 0.6f, 0.9f, 5, 3);
    // By the counts above, sigma 4 reaches 12 pixels, far beyond a 5 x 3 picture. Most taps fall
    // outside it, and the colour holds only if they repeat the edge pixel.
    EXPECT_LT(maxDifference(blur(p, gaussianWeights(4.0)), p), 1e-6f);
    // One bright pixel in a row of three spreads symmetrically and keeps its total.
    Picture dot(3, 1);
    dot.pixel(1, 0)[0] = 1.0f;
    const std::vector<float> w = gaussianWeights(0.5);
    const Picture b = blur(dot, w);
    // From pixel 0 the bright pixel lies one tap to the right, and the other taps meet dark
    // pixels, so w[1] remains. The vertical taps all clamp to the single row, and since their
    // weights sum to 1 they change nothing.
    EXPECT_FLOAT_EQ(b.pixel(0, 0)[0], w[1]);
    EXPECT_FLOAT_EQ(b.pixel(1, 0)[0], w[0]);
    EXPECT_FLOAT_EQ(b.pixel(2, 0)[0], w[1]);
    EXPECT_EQ(blur(Picture(), w), Picture());
}

TEST(Sharpen, SizesFollowThePictureWidth)
{
    SharpenSettings s;
    EXPECT_EQ(sharpen::sigmas(s, 1920), (std::array<double, 3>{1, 2, 4}));
    // Three times the largest sigma plus one: 3 x 4 + 1 = 13.
    EXPECT_EQ(sharpen::margin(s, 1920), 13);
    EXPECT_EQ(sharpen::sigmas(s, 3840)[0], 2.0);
    s.size = 0;
    // A size of 0 still gives a positive sigma, which keeps the blur's division by sigma defined.
    EXPECT_DOUBLE_EQ(sharpen::sigmas(s, 1920)[0], 0.05);
    s.size = std::numeric_limits<double>::infinity();
    EXPECT_EQ(sharpen::margin(s, 1920), kMaxBlurRadius + 1);
    s = SharpenSettings();
    s.amount = 0.5;
    s.blend = 0.5;
    // The first value is the product of amount and blend, 0.5 x 0.5 = 0.25.
    EXPECT_EQ(kernel::floatsOf(sharpen::shaderParameters(s)), (std::array<float, 8>{0.25f, 1, 1, 0, 1, 0, 0, 0}));
}

TEST(Sharpen, FlatStaysFlatAndEdgesGainContrast)
{
    const SharpenSettings s;
    const Picture f = flat(0.4f, 0.5f, 0.6f);
    const Picture sharpenedFlat = sharpen::apply(s, f);
    EXPECT_LT(maxDifference(sharpenedFlat, f), 1e-6f);
    EXPECT_TRUE(alphaKept(f, sharpenedFlat));

    // Radii follow the picture's width: at 960 pixels size 2 gives sigmas 1, 2 and 4.
    SharpenSettings wide = s;
    wide.size = 2;
    const Picture e = edge(960, 4);
    const Picture out = sharpen::apply(wide, e);
    // Column 480 is the first bright one, so mid and mid - 1 are the two pixels that touch the
    // step.
    const int mid = e.width / 2;
    EXPECT_GT(out.pixel(mid, 2)[0], 0.85f);     // overshoot on the bright side
    EXPECT_LT(out.pixel(mid - 1, 2)[0], 0.15f); // undershoot on the dark side
    // This pixel and the one at mid + 40 are farther from the step than the 12 pixels the widest
    // blur reaches, so they keep their values.
    EXPECT_NEAR(out.pixel(0, 2)[0], 0.2f, 1e-5f);
    EXPECT_NEAR(out.pixel(mid + 40, 2)[0], 0.8f, 1e-5f);
}

TEST(Sharpen, CoringRemovesSmallDetail)
{
    SharpenSettings s;
    const FloatRGB p{0.5f, 0.5f, 0.5f};
    const FloatRGB b{0.49f, 0.49f, 0.49f};
    const FloatRGB plain = sharpen::combine(s, p, b, b, b);
    // With three equal blurs the detail is 0.5 - 0.49 = 0.01, and the default settings add half of
    // it: 0.505.
    EXPECT_NEAR(plain[0], 0.5f + 0.01f * 0.5f, 1e-6f);
    s.coringLevel = 0.05;
    s.coringSoftness = 0.01;
    // The detail of 0.01 lies well below the coring level of 0.05, so it is removed entirely and
    // the comparison can be exact.
    EXPECT_EQ(sharpen::combine(s, p, b, b, b), p);
    // Luminance-only detail when chroma is 0: every channel moves by the detail's luma.
    s = SharpenSettings();
    s.chroma = 0;
    const FloatRGB c =
        sharpen::combine(s, {0.5f, 0.5f, 0.5f}, {0.4f, 0.5f, 0.5f}, {0.4f, 0.5f, 0.5f}, {0.4f, 0.5f, 0.5f});
    // Only red has detail, 0.1, whose luma is 0.2126 x 0.1 = 0.02126. Half of that, 0.01063, is
    // added to each channel.
    EXPECT_NEAR(c[1] - 0.5f, 0.5f * 0.2126f * 0.1f, 1e-6f);
    EXPECT_NEAR(c[0] - 0.5f, c[1] - 0.5f, 1e-7f);
}

TEST(LocalContrast, CurvesBetweenStrengths)
{
    const auto& table = LocalContrastSettings::shadowTable();
    EXPECT_EQ(localContrast::curve(table, 0), LocalContrastSettings::Curve{});
    // Row 7 answers for strength 150, and a NaN strength falls back to row 0 instead of giving an
    // index out of range.
    EXPECT_EQ(localContrast::curve(table, 150), table[7]);
    EXPECT_EQ(localContrast::curve(table, std::numeric_limits<double>::quiet_NaN()), table[0]);
    const auto half = localContrast::curve(table, 12.5);
    for (size_t i = 0; i < half.size(); ++i)
        EXPECT_NEAR(half[i], 0.5f * table[4][i], 1e-7f) << i;
    // Strength -75 lies midway between the first two rows, so the entry is their mean.
    EXPECT_NEAR(localContrast::curve(table, -75)[8], (table[0][8] + table[1][8]) / 2, 1e-6f);

    // Each entry holds its own index, so a lookup returns the position it read: 0.5 gives 0.5 x 64
    // = 32. Inputs above 1 stop at the last entry, and NaN reads the first.
    LocalContrastSettings::Curve ramp{};
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = float(i);
    EXPECT_FLOAT_EQ(localContrast::lookup(ramp, 0.5f), 32.0f);
    EXPECT_FLOAT_EQ(localContrast::lookup(ramp, 1.0f), 64.0f);
    EXPECT_FLOAT_EQ(localContrast::lookup(ramp, 2.0f), 64.0f);
    EXPECT_FLOAT_EQ(localContrast::lookup(ramp, std::numeric_limits<float>::quiet_NaN()), 0.0f);
}

TEST(LocalContrast, SizesAndParameters)
{
    EXPECT_DOUBLE_EQ(localContrast::sigma(1920), 16.0);
    // Three sigmas plus one again: 3 x 16 + 1 = 49.
    EXPECT_EQ(localContrast::margin(1920), 49);
    LocalContrastSettings s{50, -25, 10, true};
    const auto p = localContrast::shaderParameters(s);
    // The settings are percentages and the parameters fractions, with the sign kept: -25 becomes
    // -0.25.
    EXPECT_FLOAT_EQ(p.shadows, 0.5f);
    EXPECT_FLOAT_EQ(p.highlights, -0.25f);
    EXPECT_FLOAT_EQ(p.midDetail, 0.1f);
    EXPECT_EQ(p.last, 0.0f);
    EXPECT_EQ(p.logEncoded, 1.0f);
    EXPECT_EQ(p.shadowCurve[16], localContrast::shadowCurve(s)[16]);
    EXPECT_EQ(p.highlightCurve[40], localContrast::highlightCurve(s)[40]);
}

TEST(LocalContrast, MidDetailOnUniformPictures)
{
    const LocalContrastSettings midDetail{0, 0, 80, false};
    const Picture grey = flat(0.3f, 0.3f, 0.3f);
    // For grey the two lumas agree, since the luma weights sum to 1. The detail term is then zero
    // even at strength 80.
    const Picture out = localContrast::apply(midDetail, grey, grey.width);
    EXPECT_LT(maxDifference(out, grey), 1e-5f);
    EXPECT_TRUE(alphaKept(grey, out));
    // The luma of the encoded colour differs from the encoded luma, so a coloured picture moves.
    const Picture coloured = flat(0.6f, 0.2f, 0.1f);
    EXPECT_GT(maxDifference(localContrast::apply(midDetail, coloured, coloured.width), coloured), 1e-3f);
}

TEST(LocalContrast, TilesTakeTheFrameWidthForTheirRadius)
{
    const LocalContrastSettings s{0, 0, 100, true};
    const Picture tile = edge(64, 4);
    // At the tile's own width the blur is narrow; at the frame's width it spans the whole tile.
    const Picture asFrame = localContrast::apply(s, tile, 1920);
    const Picture asTile = localContrast::apply(s, tile, tile.width);
    EXPECT_GT(maxDifference(asFrame, asTile), 1e-3f);
    EXPECT_EQ(asFrame, localContrast::apply(s, tile, 1920));
}

TEST(LocalContrast, ShadowsLiftDarkAreas)
{
    const LocalContrastSettings lift{100, 0, 0, true};
    const FloatRGB c{0.2f, 0.2f, 0.2f};
    const FloatRGB out =
        localContrast::combine(lift, c, 0.2f, localContrast::shadowCurve(lift), localContrast::highlightCurve(lift));
    const float k = localContrast::lookup(localContrast::shadowCurve(lift), 0.2f);
    // With a grey of 0.2 the luma, its blur and the channels are all 0.2, so the gain 1 + k / 0.2
    // comes to the same as adding k.
    EXPECT_NEAR(out[0], 0.2f * (1 + k / 0.2f), 1e-6f);
    const LocalContrastSettings deepen{-100, 0, 0, true};
    const FloatRGB down = localContrast::combine(deepen, c, 0.2f, localContrast::shadowCurve(deepen),
                                                 localContrast::highlightCurve(deepen));
    EXPECT_NEAR(down[0], 0.2f + localContrast::lookup(localContrast::shadowCurve(deepen), 0.2f), 1e-6f);
    EXPECT_LT(down[0], 0.2f);
}

TEST(NoiseReduction, SizesAndCuts)
{
    NoiseSettings s;
    EXPECT_EQ(noiseReduction::pixelRadius(1920), 21);
    EXPECT_EQ(noiseReduction::margin(s, 1920), 48);
    s.radius = 0;
    // The patch is at least 1, for a zero radius and for a negative one.
    EXPECT_EQ(noiseReduction::patch(s, 1920), 1);
    s.radius = -3;
    EXPECT_EQ(noiseReduction::patch(s, 1920), 1);
    s.radius = 5;
    EXPECT_EQ(noiseReduction::patch(s, 3840), 8);
    EXPECT_EQ(noiseReduction::cut(0), 0.0);
    EXPECT_EQ(noiseReduction::softness(0), 0.0);
    for (const double x : {1.0, 16.9, 40.0, 1e6})
        EXPECT_LE(noiseReduction::softness(x), 3.0 / 1023.0) << x;
    // At 16.9 the exponent is -1, so the cut reaches about 63% of 26 / 1023, roughly 0.0161.
    EXPECT_NEAR(noiseReduction::cut(16.9), 26.0 / 1023.0 * (1 - std::exp(-1.0)), 1e-15);

    s = NoiseSettings();
    s.blend = 0.25;
    const auto h = noiseReduction::shaderParameters(s, 1920, false, true);
    const auto v = noiseReduction::shaderParameters(s, 1920, true, false);
    // The horizontal pass keeps blend at 1 and the vertical one carries the setting. Applied in
    // both, 0.25 would act twice.
    EXPECT_EQ(h.blend, 1.0f);
    EXPECT_EQ(v.blend, 0.25f);
    EXPECT_EQ(h.vertical, 0.0f);
    EXPECT_EQ(v.vertical, 1.0f);
    EXPECT_EQ(h.last, 1.0f);
    EXPECT_EQ(h.patch, 3.0f);
}

TEST(NoiseReduction, FlatStaysFlatAndNoiseFalls)
{
    const NoiseSettings s;
    const Picture f = flat(0.4f, 0.5f, 0.3f);
    const Picture out = noiseReduction::apply(s, f, 1920);
    EXPECT_LT(maxDifference(out, f), 1e-5f);
    EXPECT_TRUE(alphaKept(f, out));

    const Picture n = noisy(0.5f, 0.01f);
    const Picture cleaned = noiseReduction::apply(s, n, 1920);
    // Uniform noise of amplitude 0.01 has a variance near 0.01 x 0.01 / 3 = 3.3e-5, and less than
    // half may remain in each channel.
    for (int c = 0; c < 3; ++c)
        EXPECT_LT(variance(cleaned, c), 0.5 * variance(n, c)) << c;

    NoiseSettings none = s;
    none.blend = 0;
    EXPECT_LT(maxDifference(noiseReduction::apply(none, n, 1920), n), 1e-6f);
}

TEST(NoiseReduction, EdgesSurviveAndGuideAverages)
{
    const Picture e = edge(48, 8);
    const Picture out = noiseReduction::apply(NoiseSettings(), e, 1920);
    // The step of 0.6 is far larger than a noise threshold such as cut(16.9), so pixels across it
    // get almost no weight and both sides stay near their level.
    EXPECT_NEAR(out.pixel(e.width / 2, 4)[0], 0.8f, 0.01f);
    EXPECT_NEAR(out.pixel(e.width / 2 - 1, 4)[0], 0.2f, 0.01f);

    Picture dot(3, 3);
    dot.pixel(1, 1)[0] = 0.9f;
    const Picture g = noiseReduction::guide(dot, 1);
    const FloatRGB centre = noiseReduction::ycc({0.9f, 0, 0});
    // Patch 1 averages 3 x 3 pixels. At the corner, clamping repeats row 0 and column 0, yet the
    // bright pixel is still met once, which gives a ninth of its value.
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(g.pixel(0, 0)[i], centre[size_t(i)] / 9, 1e-7f);
    EXPECT_EQ(g.pixel(0, 0)[3], 0.0f);
}

TEST(SpatialCorrections, EmptyPicturesStayEmpty)
{
    const Picture empty;
    EXPECT_EQ(sharpen::apply(SharpenSettings(), empty), empty);
    EXPECT_EQ(localContrast::apply(LocalContrastSettings{10, 0, 0, false}, empty, 1920), empty);
    EXPECT_EQ(noiseReduction::apply(NoiseSettings(), empty, 1920), empty);
    // The two pictures differ in width, 2 against 3, and the pass refuses them instead of reading
    // past the smaller one.
    EXPECT_THROW(noiseReduction::pass(flat(0, 0, 0, 2, 2), flat(0, 0, 0, 3, 2),
                                      noiseReduction::shaderParameters(NoiseSettings(), 1920, false, false)),
                 std::invalid_argument);
}

TEST(NoiseReduction, PassFollowsItsWeights)
{
    // A column of three pixels filtered vertically: patch 0 makes the guide the pixels' own Y'CbCr.
    const std::array<FloatRGB, 3> colours{FloatRGB{0.30f, 0.32f, 0.35f}, FloatRGB{0.31f, 0.30f, 0.36f},
                                          FloatRGB{0.60f, 0.2f, 0.1f}};
    Picture p(1, 3);
    Picture u(1, 3);
    for (int y = 0; y < 3; ++y) {
        std::copy(colours[size_t(y)].begin(), colours[size_t(y)].end(), p.pixel(0, y));
        p.pixel(0, y)[3] = 0.25f * float(y);
        // The second picture is plain grey with alpha 1, unlike the first. The result shows which
        // one the blend starts from (this one) and which one gives the alpha (the first).
        u.pixel(0, y)[0] = u.pixel(0, y)[1] = u.pixel(0, y)[2] = 0.5f;
        u.pixel(0, y)[3] = 1.0f;
    }
    // The thresholds separate the cases. Pixels 0 and 1 differ by 0.0115 in luma, under cl, so
    // luma is averaged; their chroma distance of about 0.018 exceeds cc, so chroma is not. Pixel 2
    // is rejected in both.
    const float cl = 0.02f, cc = 0.01f, sl = 0.003f, sc = 0.002f, sigma = 1.3f, blend = 0.75f;
    const noiseReduction::Parameters parameters{1, sigma, cl, cc, blend, 1, 0, sl, sc, 0};
    const Picture out = noiseReduction::pass(p, u, parameters);

    const auto ycc = [](const FloatRGB& c) {
        const float y = 0.2126f * c[0] + 0.7152f * c[1] + 0.0722f * c[2];
        return FloatRGB{y, (c[2] - y) / 1.8556f, (c[0] - y) / 1.5748f};
    };
    for (int q = 0; q < 3; ++q) {
        SCOPED_TRACE(q);
        float lw = 0, cw = 0, ys = 0, cbs = 0, crs = 0;
        const FloatRGB gq = ycc(colours[size_t(q)]);
        for (int k = -1; k <= 1; ++k) {
            // Clamping repeats the end pixels: for q = 0 the tap at -1 is pixel 0 again, with
            // weight exp(-1 / 3.38), about 0.744, added to the centre's 1.
            const FloatRGB gn = ycc(colours[size_t(std::clamp(q + k, 0, 2))]);
            const float ws = std::exp(-float(k * k) / (2 * sigma * sigma));
            const float dy = gn[0] - gq[0], dcb = gn[1] - gq[1], dcr = gn[2] - gq[2];
            // A difference up to the threshold costs nothing, because the maximum with 0 keeps the
            // exponent at 0. Beyond it the weight falls at a rate set by the softness.
            const float wl = ws * std::exp(-std::max(dy * dy - cl * cl, 0.0f) / (sl * sl));
            const float wc = ws * std::exp(-std::max(dcb * dcb + dcr * dcr - cc * cc, 0.0f) / (sc * sc));
            lw += wl;
            cw += wc;
            ys += wl * gn[0];
            cbs += wc * gn[1];
            crs += wc * gn[2];
        }
        // Luma and chroma are divided by their own sums of weights. Neither sum can be zero, as
        // the centre tap has weight 1. For q = 1 the luma is (0.744 x 0.3179 + 0.3065) / 1.744,
        // about 0.3113.
        const float yf = ys / lw, cbf = cbs / cw, crf = crs / cw;
        const float bf = yf + 1.8556f * cbf, rf = yf + 1.5748f * crf;
        // Green has no difference signal of its own, so it is solved from the luma equation once
        // red and blue are known.
        const float gf = (yf - 0.2126f * rf - 0.0722f * bf) / 0.7152f;
        EXPECT_NEAR(out.pixel(0, q)[0], 0.5f + (rf - 0.5f) * blend, 1e-6f);
        EXPECT_NEAR(out.pixel(0, q)[1], 0.5f + (gf - 0.5f) * blend, 1e-6f);
        EXPECT_NEAR(out.pixel(0, q)[2], 0.5f + (bf - 0.5f) * blend, 1e-6f);
        EXPECT_EQ(out.pixel(0, q)[3], p.pixel(0, q)[3]);
    }

    // Without thresholds only the centre counts: the pass gives each pixel back.
    const Picture kept = noiseReduction::pass(p, p, {1, sigma, 0, 0, 1, 1, 0, sl, sc, 0});
    // The neighbours keep a trace of weight: the luma difference of 0.0115 between pixels 0 and 1
    // gives exp(-14.6), about 5e-7, which moves the result by far less than the tolerance.
    for (int q = 0; q < 3; ++q)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(kept.pixel(0, q)[c], p.pixel(0, q)[c], 1e-6f);
}

TEST(LocalContrast, CombineOnGammaEncodedColours)
{
    const LocalContrastSettings s{40, -30, 60, false};
    const auto shadows = localContrast::shadowCurve(s);
    const auto highlights = localContrast::highlightCurve(s);
    const FloatRGB rgb{0.3f, 0.2f, 0.1f};
    const float blurred = 0.15f;

    // The exponent is 1 / 2.4, undone by the power 2.4 in the last comparison. The setting
    // logEncoded is false here, so combine has to encode and decode by itself.
    const auto enc = [](float x) { return std::pow(x, 0.41666666f); };
    FloatRGB c{enc(rgb[0]), enc(rgb[1]), enc(rgb[2])};
    const float v = 0.2126f * c[0] + 0.7152f * c[1] + 0.0722f * c[2];
    const float t = enc(blurred);
    // The curves are read at a mix of the pixel's luma and the blurred one. Here v is about 0.522
    // and t about 0.454, so x is about 0.495.
    const float x = 0.6f * v + 0.4f * t;
    // The floor of 0.005 keeps the gain finite where x is near 0.
    const float lift = 1 + localContrast::lookup(shadows, x) / std::max(x, 0.005f);
    const float offset = localContrast::lookup(highlights, x);
    // The bell around 0.5 fades the detail towards black and white. Here it is nearly 1, so the
    // detail is about 0.0685 x 0.204 = 0.0139.
    const float detail = (v - t) * float(60 * 0.34 / 100) * std::exp(-std::pow((v - 0.5f) / 0.35f, 2.0f));
    const FloatRGB out = localContrast::combine(s, rgb, blurred, shadows, highlights);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(out[i], std::pow(c[i] * lift + offset + detail, 2.4f), 1e-6f) << i;
}
