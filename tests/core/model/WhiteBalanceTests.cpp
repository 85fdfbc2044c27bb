/*
 * Checks the colour arithmetic from the bottom up: chromaticity conversions, then the white point
 * a balance selects, then the matrix that carries D65 to that white. The later white balance tests
 * lean on the conversions proved in the first one. The advanced balance is tested apart, as
 * per-channel gains in stops with a master, an intensity and a two-coordinate wheel. Both kinds of
 * balance are also taken through JSON.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "core/model/AdvancedWhiteBalance.hpp"
#include "core/model/WhiteBalance.hpp"

namespace {

// The tolerance is absolute and applies to each element; a failure names its row and column.
void expectIdentity(const Mat3& m, double tolerance)
{
    for (size_t r = 0; r < 3; ++r)
        for (size_t c = 0; c < 3; ++c)
            EXPECT_NEAR(m(r, c), r == c ? 1.0 : 0.0, tolerance) << r << ", " << c;
}

// The colour temperature whose locus point, moved as the balance moves it, is the balance's white.
ColorEngine::UV shiftedLocus(double kelvin)
{
    // The locus does not pass through D65, so the difference between D65 and the locus at 6504 K
    // is added to each point. At 6504 K the result is therefore D65 itself.
    const ColorEngine::UV d65 = ColorEngine::uv(ColorEngine::d65);
    const ColorEngine::UV at6504 = ColorEngine::planckianUV(6504);
    const ColorEngine::UV p = ColorEngine::planckianUV(kelvin);
    return {p.u + d65.u - at6504.u, p.v + d65.v - at6504.v};
}

TEST(Chromaticity, ConversionsInvertEachOther)
{
    for (const ColorEngine::Chromaticity c :
         {ColorEngine::d65, ColorEngine::Chromaticity{0.64, 0.33}, ColorEngine::Chromaticity{0.15, 0.06}}) {
        const ColorEngine::Chromaticity back = ColorEngine::xy(ColorEngine::uv(c));
        EXPECT_NEAR(back.x, c.x, 1e-15);
        EXPECT_NEAR(back.y, c.y, 1e-15);
    }
    const ColorEngine::UV d65 = ColorEngine::uv(ColorEngine::d65);
    // With x = 0.3127 and y = 0.329 the divisor -2x + 12y + 3 is 6.3226, so u = 4x / 6.3226 =
    // 0.19783 and v = 6y / 6.3226 = 0.31221.
    EXPECT_NEAR(d65.u, 0.19783, 1e-5);
    EXPECT_NEAR(d65.v, 0.31221, 1e-5);
    const Vec3 white = ColorEngine::xyz(ColorEngine::d65);
    // With Y fixed at 1, X is x / y = 0.3127 / 0.329 and Z is (1 - x - y) / y = 0.3583 / 0.329.
    EXPECT_NEAR(white.x, 0.9504559270516716, 1e-15);
    EXPECT_EQ(white.y, 1.0);
    EXPECT_NEAR(white.z, 1.0890577507598784, 1e-15);
}

TEST(WhiteBalance, LocusAndWhitePoint)
{
    const ColorEngine::UV at6504 = ColorEngine::planckianUV(6504);
    EXPECT_NEAR(at6504.u, 0.2004740390198106, 1e-15);
    EXPECT_NEAR(at6504.v, 0.31029562474071304, 1e-15);

    const ColorEngine::Chromaticity neutral = ColorEngine::balanceWhite({0, 0});
    EXPECT_NEAR(neutral.x, 0.3127, 1e-12);
    EXPECT_NEAR(neutral.y, 0.329, 1e-12);

    struct Case {
        double temperature;
        double kelvin;
    };
    // One unit of temperature is 100 mired, counted from 1e6 / 6504 = 153.75. So 1 gives 253.75
    // and -1 gives 53.75. At -1.3375 the sum is about 20.0015, just above the floor, while -5
    // would go below zero and is held at 20 mired, which is 50,000 K.
    const Case cases[] = {
        {1, 1e6 / 253.75153751537516}, // about 3,941 K
        {-1, 1e6 / 53.75153751537516}, // about 18,604 K
        {-1.3375, 50'000},             // the 20-mired floor
        {-5, 50'000},
    };
    for (const Case& c : cases) {
        const ColorEngine::UV expected = shiftedLocus(c.kelvin);
        const ColorEngine::UV actual = ColorEngine::uv(ColorEngine::balanceWhite({c.temperature, 0}));
        EXPECT_NEAR(actual.u, expected.u, 1e-6) << c.temperature;
        EXPECT_NEAR(actual.v, expected.v, 1e-6) << c.temperature;
    }
    EXPECT_NEAR(1e6 / 253.75153751537516, 3941, 1);
    EXPECT_NEAR(1e6 / 53.75153751537516, 18604, 1);

    // Tint moves across the locus by 0.02 uv per unit; positive towards magenta (lower v).
    const ColorEngine::UV base = ColorEngine::uv(ColorEngine::balanceWhite({0.3, 0}));
    const ColorEngine::UV tinted = ColorEngine::uv(ColorEngine::balanceWhite({0.3, 1}));
    EXPECT_NEAR(std::hypot(tinted.u - base.u, tinted.v - base.v), 0.02, 1e-9);
    EXPECT_LT(tinted.v, base.v);
}

TEST(WhiteBalance, Matrices)
{
    expectIdentity(ColorEngine::balanceMatrix({0, 0}, ColorEngine::rec709), 1e-12);
    expectIdentity(ColorEngine::balanceMatrix({0, 0}, ColorEngine::davinci), 1e-12);

    struct Case {
        WhiteBalance balance;
        const char* what;
        // A plain function pointer is enough because the lambdas below capture nothing.
        bool (*holds)(const RGB&);
    };
    const Case cases[] = {
        {{0.5, 0}, "positive temperature warms", [](const RGB& w) { return w.x > w.y && w.y > w.z; }},
        {{-0.5, 0}, "negative temperature cools", [](const RGB& w) { return w.z > w.y && w.y > w.x; }},
        {{0, 0.5}, "positive tint is magenta", [](const RGB& w) { return w.y < w.x && w.y < w.z; }},
        {{0, -0.5}, "negative tint is green", [](const RGB& w) { return w.y > w.x && w.y > w.z; }},
    };
    for (const Case& c : cases) {
        const RGB white = ColorEngine::balanceMatrix(c.balance, ColorEngine::rec709) * RGB::splat(1.0);
        EXPECT_TRUE(c.holds(white)) << c.what << ": " << white.x << ", " << white.y << ", " << white.z;
    }

    // D65 is carried to the selected white.
    const WhiteBalance warm{0.7, -0.2};
    // The balanced white is taken to XYZ and divided by the sum of its components, which leaves a
    // chromaticity to compare with the one the balance selects.
    const Vec3 xyz = ColorEngine::rec709 * (ColorEngine::balanceMatrix(warm, ColorEngine::rec709) * RGB::splat(1.0));
    const ColorEngine::Chromaticity target = ColorEngine::balanceWhite(warm);
    const double sum = xyz.x + xyz.y + xyz.z;
    EXPECT_NEAR(xyz.x / sum, target.x, 1e-4);
    EXPECT_NEAR(xyz.y / sum, target.y, 1e-4);
}

TEST(WhiteBalance, Json)
{
    const WhiteBalance b{0.25, -1.5};
    EXPECT_EQ(json::compact(json::encode(b)), R"({"temperature":0.25,"tint":-1.5})");
    EXPECT_EQ(json::decode<WhiteBalance>(json::encode(b)), b);
    // An unknown key is ignored, but a missing key or a number given as a string is refused.
    EXPECT_EQ(json::decode<WhiteBalance>(json::parse(R"({"temperature":1,"tint":0,"other":true})")),
              (WhiteBalance{1, 0}));
    EXPECT_THROW(json::decode<WhiteBalance>(json::parse(R"({"temperature":1})")), json::DecodingError);
    EXPECT_THROW(json::decode<WhiteBalance>(json::parse(R"({"temperature":"1","tint":0})")), json::DecodingError);
}

TEST(AdvancedWhiteBalance, NeutralityAndWheel)
{
    EXPECT_TRUE(AdvancedWhiteBalance().isNeutral());
    EXPECT_FALSE(AdvancedWhiteBalance().matrix(ColorEngine::rec709, kRec709Luma));
    // Intensity only scales the channel offsets, so with zero offsets it changes nothing and no
    // matrix is returned.
    AdvancedWhiteBalance intensityOnly;
    intensityOnly.intensity = 0.3;
    EXPECT_TRUE(intensityOnly.isNeutral());
    EXPECT_FALSE(intensityOnly.matrix(ColorEngine::rec709, kRec709Luma));

    AdvancedWhiteBalance b;
    b.master = 0.5;
    b.intensity = 0.7;
    // The wheel sets the three channel offsets and leaves master and intensity alone. The offsets
    // sum to zero, as in 1 - 0.5 - 0.5, so two coordinates are enough to recover them.
    b.setWheel(1, 0);
    EXPECT_EQ(b.red, 1);
    EXPECT_EQ(b.green, -0.5);
    EXPECT_EQ(b.blue, -0.5);
    EXPECT_EQ(b.master, 0.5);
    EXPECT_EQ(b.intensity, 0.7);
    const auto wheel = b.wheel();
    EXPECT_NEAR(wheel.x, 1, 1e-12);
    EXPECT_NEAR(wheel.y, 0, 1e-12);

    b.setWheel(-0.3, 0.6);
    EXPECT_NEAR(b.red + b.green + b.blue, 0, 1e-12);
    EXPECT_NEAR(b.wheel().x, -0.3, 1e-7);
    EXPECT_NEAR(b.wheel().y, 0.6, 1e-7);
}

TEST(AdvancedWhiteBalance, Matrix)
{
    AdvancedWhiteBalance master;
    // Master is in stops: 1 gives a gain of 2 to the power 1 on each channel.
    master.master = 1;
    const auto doubled = master.matrix(ColorEngine::rec709, kRec709Luma);
    ASSERT_TRUE(doubled);
    EXPECT_EQ(*doubled, Mat3::diagonal(RGB::splat(2.0)));

    // Channel offsets keep a neutral input's luminance, scaled by intensity; master is not.
    AdvancedWhiteBalance b;
    b.setWheel(0.8, -0.4);
    b.intensity = 0.5;
    for (const Vec3 weights : {kRec709Luma, Vec3{0.3, 0.6, 0.1}}) {
        const auto m = b.matrix(ColorEngine::rec709, weights);
        ASSERT_TRUE(m);
        EXPECT_NEAR(dot(weights, *m * RGB::splat(1.0)), 1.0, 1e-12);
        // The luminance divisor is common to the channels and cancels in this ratio, leaving only
        // the offsets halved by the intensity of 0.5.
        EXPECT_NEAR((*m)(0, 0) / (*m)(1, 1), std::exp2(0.5 * (b.red - b.green)), 1e-12);
        EXPECT_EQ((*m)(0, 1), 0.0);
    }

    // A luminance of the gains below 1e-6 is taken as 1e-6.
    AdvancedWhiteBalance dark;
    // The weights count only red, whose gain of 2^-100 is about 7.9e-31. Divided by the floor of
    // 1e-6 it becomes about 7.9e-25, and green's gain of 1 becomes 1e6. Without the floor green
    // would reach 2^100.
    dark.red = -100;
    const auto m = dark.matrix(ColorEngine::rec709, Vec3{1, 0, 0});
    ASSERT_TRUE(m);
    EXPECT_NEAR((*m)(0, 0), std::exp2(-100.0) / 1e-6, 1e-30);
    EXPECT_NEAR((*m)(1, 1), 1 / 1e-6, 1e-3);
}

TEST(AdvancedWhiteBalance, Json)
{
    AdvancedWhiteBalance b;
    b.setWheel(0.5, 0.5);
    b.master = -1;
    b.intensity = 0.25;
    EXPECT_EQ(json::decode<AdvancedWhiteBalance>(json::encode(b)), b);
    EXPECT_EQ(json::encode(AdvancedWhiteBalance()).size(), 5u);
    // Removing one of the five keys from a good encoding shows that decoding does not fill in a
    // default.
    json::Value missing = json::encode(b);
    missing.erase("intensity");
    EXPECT_THROW(json::decode<AdvancedWhiteBalance>(missing), json::DecodingError);
}

} // namespace
