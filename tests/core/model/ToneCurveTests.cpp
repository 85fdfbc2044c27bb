/*
 * Exercises tone curves in two forms: fixed knots, evenly spaced over 0 to 1, and free knots,
 * whose positions and values are stored in a warped scale that Spline::unbend turns back into code
 * values. Evaluation shapes the input and then mixes it with the identity by intensity. The same
 * result can come directly, through a prepared spline, or from a sampled table with slopes. The
 * remaining tests cover validity, application to RGB and JSON.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "core/model/ToneCurve.hpp"

namespace {

using Spline = ToneCurve::Spline;

// Takes positions before points, the reverse of ToneCurve's own member order, so the arguments are
// swapped back here.
ToneCurve freeCurve(std::vector<double> positions, std::vector<double> points, std::optional<double> intensity = {})
{
    return ToneCurve{std::move(points), std::move(positions), intensity};
}

TEST(ToneCurve, IdentityCurvesReturnTheirInput)
{
    for (const ToneCurve& curve : {ToneCurve(), ToneCurve::neutral()}) {
        EXPECT_TRUE(curve.isIdentity());
        EXPECT_TRUE(curve.valid());
        for (const double x : {-0.5, 0.0, 0.1, 0.33, 0.5, 0.875, 1.0, 1.7})
            EXPECT_NEAR(curve.apply(x), x, 1e-9) << x;
    }
}

TEST(ToneCurve, FixedKnotsInterpolateAndContinueBeyondTheEnds)
{
    // The five points lie on 0.1 + 0.8x, so x = 0.375 gives 0.4. Outside 0 to 1 the slope becomes
    // 1, not 0.8: x = 1.3 gives 0.9 + 0.3 = 1.2.
    const ToneCurve curve{{0.1, 0.3, 0.5, 0.7, 0.9}, std::nullopt, std::nullopt};
    EXPECT_FALSE(curve.isIdentity());
    struct Case {
        double x;
        double expected;
    } const cases[] = {
        {-0.2, -0.1}, {0.0, 0.1}, {0.25, 0.3}, {0.375, 0.4}, {0.99, 0.1 + 0.99 * 0.8}, {1.0, 0.9}, {1.3, 1.2},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(curve.apply(c.x), c.expected, 1e-12) << c.x;
}

TEST(ToneCurve, FreeKnotsPassThroughTheirKnotsInTheWarp)
{
    const std::vector<double> X{0.1, 0.35, 0.6, 0.9};
    const std::vector<double> Y{0.2, 0.3, 0.7, 0.8};
    const ToneCurve curve = freeCurve(X, Y);
    ASSERT_TRUE(curve.valid());
    const std::optional<Spline> prepared = curve.spline();
    ASSERT_TRUE(prepared);
    for (size_t i = 0; i < X.size(); ++i) {
        EXPECT_NEAR(curve.apply(Spline::unbend(X[i])), Spline::unbend(Y[i]), 1e-9) << i;
        // A spline prepared once must give exactly the result of building it on each call, hence
        // no tolerance.
        EXPECT_EQ(curve.apply(Spline::unbend(X[i]), prepared), curve.apply(Spline::unbend(X[i]))) << i;
    }
    // Inner end knots hold their values flat.
    for (const double x : {-1.0, 0.0, 0.05})
        EXPECT_DOUBLE_EQ(curve.apply(x), Spline::unbend(0.2)) << x;
    for (const double x : {0.95, 1.0, 3.0})
        EXPECT_DOUBLE_EQ(curve.apply(x), Spline::unbend(0.8)) << x;
    // The curve rises between its knots (x stays monotone inside each segment).
    double previous = curve.apply(Spline::unbend(0.1));
    // The steps are in code values, not warped positions, so samples fall at varying places within
    // the segments.
    for (double x = 0.1; x <= 0.9; x += 0.01) {
        const double y = curve.apply(x);
        EXPECT_GE(y, previous - 1e-12) << x;
        previous = y;
    }
}

TEST(ToneCurve, EndKnotsOnTheBoundsContinueWithSlopeOne)
{
    const ToneCurve curve = freeCurve({0.0, 0.5, 1.0}, {0.1, 0.5, 0.9});
    const double low = Spline::unbend(0.1);
    const double high = Spline::unbend(0.9);
    EXPECT_NEAR(curve.apply(-0.5), low - 0.5, 1e-12);
    // Knots are stored in the warp: the knot 1 sits at code value unbend(1), a little above 1.
    EXPECT_NEAR(curve.apply(1.25), high + (1.25 - Spline::unbend(1.0)), 1e-12);
}

TEST(ToneCurve, IntensityMixesWithTheIdentity)
{
    // The knot at 0.25 has value 0.5, so half intensity gives 0.375 there. Zero intensity makes
    // even this bent curve an identity.
    const ToneCurve full{{0.0, 0.5, 0.75, 1.0, 1.0}, std::nullopt, std::nullopt};
    ToneCurve off = full;
    off.intensity = 0.0;
    ToneCurve half = full;
    half.intensity = 0.5;
    EXPECT_TRUE(off.isIdentity());
    EXPECT_DOUBLE_EQ(off.apply(0.3), 0.3);
    EXPECT_NEAR(half.apply(0.25), 0.25 + 0.5 * (0.5 - 0.25), 1e-12);

    struct Case {
        std::optional<double> intensity;
        double strength;
    } const cases[] = {{std::nullopt, 1.0}, {0.0, 0.0}, {0.3, 0.3}, {1.0, 1.0}, {2.0, 1.0}, {-1.0, 0.0}, {NAN, 0.0}};
    // Strength is intensity clamped to 0 to 1; an absent intensity counts as full and NaN as none.
    for (const Case& c : cases) {
        ToneCurve curve;
        curve.intensity = c.intensity;
        EXPECT_EQ(curve.strength(), c.strength);
    }
}

TEST(ToneCurve, NonFiniteInputsPassThrough)
{
    const ToneCurve fixed{{0.1, 0.3, 0.5, 0.7, 0.9}, std::nullopt, std::nullopt};
    const ToneCurve free = freeCurve({0.0, 0.4, 1.0}, {0.0, 0.6, 1.0});
    // Both knot forms are tried, since each has its own handling beyond the ends; a flat end must
    // not turn an infinity into a finite value.
    for (const ToneCurve& curve : {fixed, free}) {
        EXPECT_TRUE(std::isnan(curve.shape(NAN)));
        EXPECT_EQ(curve.shape(INFINITY), INFINITY);
        EXPECT_EQ(curve.shape(-INFINITY), -INFINITY);
    }
}

TEST(ToneCurve, KnotsWithoutValuesAreLeftOut)
{
    // A stored curve whose lists differ in length fails valid(), yet evaluating it must pair knots
    // and values only as far as both lists go.
    const Spline longer({0.0, 0.5, 0.8}, {0.0, 0.7});
    // The reference curve is the longer one without its unpaired knot at 0.8.
    const Spline cut({0.0, 0.5}, {0.0, 0.7});
    for (const double x : {0.1, 0.25, 0.4})
        EXPECT_EQ(longer(x), cut(x)) << x;
    EXPECT_EQ(freeCurve({0.0, 0.5, 0.8}, {0.0, 0.7}).apply(0.3), freeCurve({0.0, 0.5}, {0.0, 0.7}).apply(0.3));
}

TEST(ToneCurve, ValidityRules)
{
    std::vector<double> ramp33;
    // Dropping the last entry leaves 32 knots ending at 31/32, which shows that 32 is the limit
    // and that the last knot need not reach 1.
    for (int i = 0; i < 33; ++i)
        ramp33.push_back(i / 32.0);
    struct Case {
        const char* what;
        ToneCurve curve;
        bool valid;
    } const cases[] = {
        {"five fixed knots", ToneCurve(), true},
        {"two free knots", ToneCurve::neutral(), true},
        {"one knot", freeCurve({0.5}, {0.5}), false},
        {"33 knots", freeCurve(ramp33, ramp33), false},
        {"32 knots", freeCurve({ramp33.begin(), ramp33.end() - 1}, {ramp33.begin(), ramp33.end() - 1}), true},
        {"repeated knot", freeCurve({0.0, 0.5, 0.5, 1.0}, {0.0, 0.4, 0.6, 1.0}), false},
        {"first knot below 0", freeCurve({-0.01, 1.0}, {0.0, 1.0}), false},
        {"last knot above 1", freeCurve({0.0, 1.01}, {0.0, 1.0}), false},
        {"point above 1", freeCurve({0.0, 1.0}, {0.0, 1.0001}), false},
        {"counts differ", freeCurve({0.0, 0.5, 1.0}, {0.0, 1.0}), false},
        {"fixed knots with four points", ToneCurve{{0.0, 0.3, 0.6, 1.0}, std::nullopt, std::nullopt}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.curve.valid(), c.valid) << c.what;
}

TEST(ToneCurve, TableSamplesTheCurveWithSlopes)
{
    // A table needs free knots, at least two of them, with as many points as positions.
    EXPECT_FALSE(ToneCurve().table());
    EXPECT_FALSE(freeCurve({0.0, 1.0}, {0.0, 0.5, 1.0}).table());
    EXPECT_FALSE(freeCurve({0.5}, {0.5}).table());

    const auto neutral = ToneCurve::neutral().table();
    ASSERT_TRUE(neutral);
    // 129 samples make 128 equal steps from start to end, both ends included.
    ASSERT_EQ(neutral->values.size(), 129u);
    ASSERT_EQ(neutral->slopes.size(), 129u);
    EXPECT_DOUBLE_EQ(neutral->start, 0.0);
    EXPECT_DOUBLE_EQ(neutral->end, Spline::unbend(1.0));
    for (size_t i = 0; i < 129; ++i) {
        EXPECT_NEAR(neutral->values[i], neutral->end * double(i) / 128.0, 1e-9) << i;
        EXPECT_NEAR(neutral->slopes[i], 1.0, 1e-5) << i;
    }
    EXPECT_EQ(neutral->outside, (std::array<double, 2>{1.0, 1.0}));

    // Inner ends are held flat: the outside slopes keep only the identity's share.
    const ToneCurve inner = freeCurve({0.2, 0.5, 0.8}, {0.3, 0.6, 0.7}, 0.25);
    const auto table = inner.table();
    ASSERT_TRUE(table);
    // A flat end has slope 0, so at intensity 0.25 the mix is 0.25 * 0 + 0.75 * 1 = 0.75.
    EXPECT_EQ(table->outside, (std::array<double, 2>{0.75, 0.75}));
    const double h = (table->end - table->start) / 128.0;
    for (const size_t i : {size_t(0), size_t(40), size_t(128)})
        EXPECT_NEAR(table->values[i], inner.apply(table->start + double(i) * h), 1e-12) << i;
}

TEST(ToneCurve, ColourCurvesKeepLumaAndTheMasterActsOnLuma)
{
    const ToneCurve lift{{0.2, 0.4, 0.6, 0.8, 1.0}, std::nullopt, std::nullopt};
    const RGB rgb{0.6, 0.3, 0.1};
    // The second argument shapes x alone, lifting 0.6 to 0.68; luma is then restored, yet x still
    // gains on y.
    const RGB coloured = ToneCurve::applyYRGB(rgb, nullptr, &lift, nullptr, nullptr);
    EXPECT_NEAR(luma(coloured), luma(rgb), 1e-12);
    EXPECT_GT(coloured.x - coloured.y, rgb.x - rgb.y);

    const RGB mastered = ToneCurve::applyYRGB(rgb, &lift, nullptr, nullptr, nullptr);
    const double y = luma(rgb);
    // The master curve's change in luma is added equally to the three channels, so their
    // differences are kept.
    const double shift = lift.apply(y) - y;
    EXPECT_NEAR(mastered.x, rgb.x + shift, 1e-12);
    EXPECT_NEAR(mastered.y, rgb.y + shift, 1e-12);
    EXPECT_NEAR(mastered.z, rgb.z + shift, 1e-12);
    EXPECT_EQ(ToneCurve::applyYRGB(rgb, nullptr, nullptr, nullptr, nullptr), rgb);
}

TEST(ToneCurve, JsonRoundTripsWithAndWithoutOptionals)
{
    for (const ToneCurve& curve : {ToneCurve(), freeCurve({0.0, 0.5, 1.0}, {0.0, 0.7, 1.0}, 0.4)}) {
        const json::Value encoded = json::encode(curve);
        EXPECT_EQ(encoded.contains("positions"), curve.positions.has_value());
        EXPECT_EQ(encoded.contains("intensity"), curve.intensity.has_value());
        EXPECT_EQ(json::decode<ToneCurve>(json::parse(json::compact(encoded))), curve);
    }
    // An explicit null reads as an absent optional, whereas points is required.
    EXPECT_EQ(json::decode<ToneCurve>(json::parse(R"({"points":[0,1],"positions":null})")).positions, std::nullopt);
    EXPECT_THROW(json::decode<ToneCurve>(json::parse(R"({"positions":[0,1]})")), json::DecodingError);
    EXPECT_THROW(json::encode(ToneCurve{{0.0, NAN}, std::nullopt, std::nullopt}), json::EncodingError);
    // A map keyed by channel is stored as a flat array of alternating keys and values, so four
    // elements give two entries.
    EXPECT_EQ((json::decode<std::map<CurveChannel, ToneCurve>>(
                   json::parse(R"(["Azul",{"points":[0,1]},"Master",{"points":[0,1]}])"))
                   .size()),
              2u);
    EXPECT_THROW(json::decode<CurveChannel>(json::Value("Red")), json::DecodingError);
}

} // namespace
