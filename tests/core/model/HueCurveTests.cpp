/*
 * Tests hue curves in two layers. The first is a single curve: which points are valid, how it
 * interpolates between them, how it wraps or ends, and how it is stored. The second is the set
 * built from several curves, which samples each effective one into a table and applies them to
 * colours. The colour tests rely on rules that need no reference image: grey stays grey, luma is
 * kept by a hue shift, and saturation scales around luma.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "core/model/HueCurve.hpp"
#include "core/model/HueCurveSet.hpp"

namespace {

using Kind = HueCurveKind;

TEST(HueCurve, KindProperties)
{
    // Hue vs Hue values are shifts in degrees, so 0 is neutral; the other kinds hold factors,
    // where 1 is neutral.
    EXPECT_EQ(hueCurveKind::neutral(Kind::hueHue), 0.0);
    EXPECT_EQ(hueCurveKind::neutral(Kind::lumSat), 1.0);
    EXPECT_EQ(hueCurveKind::range(Kind::hueHue).lower, -180.0);
    EXPECT_EQ(hueCurveKind::range(Kind::hueSat).upper, 2.0);
    EXPECT_TRUE(hueCurveKind::periodic(Kind::hueLum));
    EXPECT_FALSE(hueCurveKind::periodic(Kind::lumSat));
    EXPECT_EQ(hueCurveKind::span(Kind::hueSat), 360.0);
    EXPECT_EQ(hueCurveKind::span(Kind::lumSat), 1.0);
    EXPECT_EQ(hueCurveKind::allCases(), (std::vector<Kind>{Kind::hueHue, Kind::hueSat, Kind::hueLum, Kind::lumSat}));
}

TEST(HueCurve, ValidityRules)
{
    // Ascending inputs from 0 to 320, valid in all but their number, so the case below tests the
    // point limit alone.
    std::vector<double> inputs33;
    for (int i = 0; i < 33; ++i)
        inputs33.push_back(i * 10.0);
    // Each curve lists its inputs first, then its values. Refused cases break one rule each, with
    // a near neighbour that passes where a limit is involved: 360 is the same hue as 0 and is
    // excluded, while luma input 1 is a true end and is allowed.
    struct Case {
        const char* what;
        HueCurve curve;
        Kind kind;
        bool valid;
    } const cases[] = {
        {"empty", {}, Kind::hueHue, true},
        {"two points", {{10.0, 200.0}, {1.5, 0.5}}, Kind::hueSat, true},
        {"33 points", {inputs33, std::vector<double>(33, 1.0)}, Kind::hueSat, false},
        {"input 360 on a hue kind", {{360.0}, {1.0}}, Kind::hueSat, false},
        {"input 359.9 on a hue kind", {{359.9}, {1.0}}, Kind::hueSat, true},
        {"input 1.01 on Lum vs Sat", {{1.01}, {1.0}}, Kind::lumSat, false},
        {"input 1 on Lum vs Sat", {{1.0}, {1.0}}, Kind::lumSat, true},
        {"negative input", {{-1.0}, {1.0}}, Kind::hueSat, false},
        {"equal inputs", {{20.0, 20.0}, {1.0, 1.2}}, Kind::hueSat, false},
        {"Hue vs Hue value 181", {{20.0}, {181.0}}, Kind::hueHue, false},
        {"Hue vs Hue value -180", {{20.0}, {-180.0}}, Kind::hueHue, true},
        {"factor above 2", {{20.0}, {2.1}}, Kind::hueLum, false},
        {"counts differ", {{20.0, 30.0}, {1.0}}, Kind::hueSat, false},
        {"nan value", {{20.0}, {NAN}}, Kind::hueSat, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.curve.valid(c.kind), c.valid) << c.what;
}

TEST(HueCurve, FewerThanTwoPointsAreConstant)
{
    const HueCurve single{{120.0}, {1.5}};
    // With one point there is nothing to interpolate, so even NaN and hues off the circle give its
    // value. With no point at all, the kind's neutral value is returned.
    for (const double hue : {0.0, 90.0, 120.0, 359.0, -40.0, double(NAN)})
        EXPECT_EQ(single.value(hue, Kind::hueSat), 1.5) << hue;
    EXPECT_EQ(HueCurve().value(50.0, Kind::hueHue), 0.0);
    EXPECT_EQ(HueCurve().value(0.5, Kind::lumSat), 1.0);
}

TEST(HueCurve, LumVsSatIsPinnedToOneAtItsEnds)
{
    const HueCurve curve{{0.5}, {0.2}};
    const auto points = curve.points(Kind::lumSat);
    // One stored point becomes three, with factor 1 added at luma 0 and 1, so the correction fades
    // out towards black and white.
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[0].x, 0.0);
    EXPECT_EQ(points[0].y, 1.0);
    EXPECT_EQ(points[2].x, 1.0);
    EXPECT_EQ(points[2].y, 1.0);
    EXPECT_NEAR(curve.value(0.5, Kind::lumSat), 0.2, 1e-9);
    // Luma outside 0 to 1 is held at the nearer end.
    EXPECT_NEAR(curve.value(-3.0, Kind::lumSat), 1.0, 1e-9);
    EXPECT_NEAR(curve.value(1.5, Kind::lumSat), 1.0, 1e-9);
    // Hue kinds are not pinned.
    EXPECT_EQ(curve.points(Kind::hueSat).size(), 1u);
}

TEST(HueCurve, HueCurvesWrapAroundTheCircle)
{
    // The short way between the two points leads through 0: from 350 to 370, which is 10 again,
    // the value climbs from 0.5 to 1.5.
    const HueCurve curve{{10.0, 350.0}, {1.5, 0.5}};
    EXPECT_NEAR(curve.value(10.0, Kind::hueSat), 1.5, 1e-9);
    EXPECT_NEAR(curve.value(350.0, Kind::hueSat), 0.5, 1e-9);
    // Both knots are extremes with flat tangents, so 0 degrees lies halfway across the wrap.
    EXPECT_NEAR(curve.value(0.0, Kind::hueSat), 1.0, 1e-9);
    const double before = curve.value(355.0, Kind::hueSat);
    const double after = curve.value(5.0, Kind::hueSat);
    EXPECT_GT(before, 0.5);
    EXPECT_LT(before, 1.0);
    EXPECT_GT(after, 1.0);
    EXPECT_LT(after, 1.5);
    // Hues are reduced to one turn before the lookup: -20 + 360 and 700 - 360 are both 340.
    EXPECT_DOUBLE_EQ(curve.value(-20.0, Kind::hueSat), curve.value(340.0, Kind::hueSat));
    EXPECT_DOUBLE_EQ(curve.value(700.0, Kind::hueSat), curve.value(340.0, Kind::hueSat));
    // NaN and infinity have no place on the circle, so they give the neutral value of the kind.
    EXPECT_EQ(curve.value(NAN, Kind::hueSat), 1.0);
    EXPECT_EQ(curve.value(INFINITY, Kind::hueHue), 0.0);
}

TEST(HueCurve, SplineDoesNotOvershootBetweenPoints)
{
    // The steep rise to 1.9 followed by the small step to 2.0 is where an ordinary cubic spline
    // would swing above 2. The curve has to stay within its lowest and highest point, or factors
    // could leave the valid range.
    const HueCurve curve{{0.0, 0.2, 0.4, 1.0}, {0.0, 1.9, 2.0, 0.5}};
    ASSERT_TRUE(curve.valid(Kind::lumSat));
    for (double x = 0.0; x <= 1.0; x += 0.005) {
        const double y = curve.value(x, Kind::lumSat);
        EXPECT_GE(y, -1e-12) << x;
        EXPECT_LE(y, 2.0 + 1e-12) << x;
    }
}

TEST(HueCurve, JsonRequiresBothLists)
{
    const HueCurve curve{{10.0, 200.0}, {1.5, 0.5}};
    EXPECT_EQ(json::decode<HueCurve>(json::encode(curve)), curve);
    EXPECT_THROW(json::decode<HueCurve>(json::parse(R"({"inputs":[1]})")), json::DecodingError);
    EXPECT_THROW(json::decode<HueCurveKind>(json::Value("Hue vs Luma")), json::DecodingError);
    EXPECT_EQ(json::decode<HueCurveKind>(json::Value("Lum vs Sat")), Kind::lumSat);
}

HueCurveSet setOf(std::map<Kind, HueCurve> curves)
{
    // The helper returns a value, so it cannot use ASSERT; on failure it reports and hands back an
    // empty set.
    const auto set = HueCurveSet::make(curves);
    EXPECT_TRUE(set);
    return set.value_or(HueCurveSet{});
}

TEST(HueCurveSet, ExistsOnlyForCurvesThatChangeColours)
{
    EXPECT_FALSE(HueCurveSet::make(std::nullopt));
    EXPECT_FALSE(HueCurveSet::make(std::map<Kind, HueCurve>{}));
    // Nothing here changes a colour: zero shifts, no points, a factor of 1 equal to the added
    // ends, and a factor of 5 that is out of range. An invalid curve is dropped without an error.
    EXPECT_FALSE(HueCurveSet::make(std::map<Kind, HueCurve>{
        {Kind::hueHue, {{10.0, 20.0}, {0.0, 0.0}}},
        {Kind::hueSat, {}},
        {Kind::lumSat, {{0.5}, {1.0}}},
        {Kind::hueLum, {{10.0}, {5.0}}}, // invalid
    }));
    const HueCurveSet set = setOf({{Kind::hueSat, {{10.0}, {1.5}}}, {Kind::hueHue, {{10.0}, {0.0}}}});
    // The constant shift of 0 gets no table, even though another curve makes the set exist.
    EXPECT_FALSE(set.table(Kind::hueHue));
    ASSERT_TRUE(set.table(Kind::hueSat));
    EXPECT_EQ(set.table(Kind::hueSat)->size(), size_t(HueCurveSet::samples));
}

TEST(HueCurveSet, LookupAndIndex)
{
    const std::vector<double> table{0.0, 10.0, 30.0};
    // Three entries span two intervals: 0.25 * 2 = 0.5 lies halfway from 0 to 10, and 0.75 * 2 =
    // 1.5 halfway from 10 to 30. Positions outside 0 to 1 are clamped.
    EXPECT_DOUBLE_EQ(HueCurveSet::lookup(table, 0.25), 5.0);
    EXPECT_DOUBLE_EQ(HueCurveSet::lookup(table, 0.75), 20.0);
    EXPECT_DOUBLE_EQ(HueCurveSet::lookup(table, 1.0), 30.0);
    EXPECT_DOUBLE_EQ(HueCurveSet::lookup(table, -1.0), 0.0);
    EXPECT_DOUBLE_EQ(HueCurveSet::lookup(table, 7.0), 30.0);
    // A NaN pixel must not turn into an index: it reads the start of the table.
    EXPECT_DOUBLE_EQ(HueCurveSet::lookup(table, std::nan("")), 0.0);
    // In 1024ths, the two ends land half a step below 0 and below 1023.
    EXPECT_DOUBLE_EQ(HueCurveSet::resolveIndex(0.0), -0.5 / 1024.0);
    EXPECT_DOUBLE_EQ(HueCurveSet::resolveIndex(1.0), 1022.5 / 1024.0);
}

TEST(HueCurveSet, GreyIsUnchanged)
{
    const HueCurveSet set = setOf({
        {Kind::hueHue, {{0.0, 120.0}, {40.0, -60.0}}},
        {Kind::hueSat, {{0.0, 200.0}, {0.2, 1.8}}},
        {Kind::hueLum, {{30.0, 250.0}, {0.3, 1.9}}},
    });
    // Grey has no hue of its own, so even strong curves must not tint or brighten it, whatever hue
    // a zero chroma might be read as. Level 4 covers values above 1.
    for (const double level : {0.0, 0.18, 0.5, 1.0, 4.0}) {
        const RGB grey = Vec3::splat(level);
        const RGB out = set.apply(grey);
        EXPECT_NEAR(out.x, level, 1e-12) << level;
        EXPECT_NEAR(out.y, level, 1e-12) << level;
        EXPECT_NEAR(out.z, level, 1e-12) << level;
    }
}

TEST(HueCurveSet, SaturationFactorsScaleAroundLuma)
{
    const RGB colour{0.8, 0.3, 0.2};
    const double y = luma(colour);
    // A constant factor of 0 turns every hue grey at its luma.
    const RGB grey = setOf({{Kind::hueSat, {{100.0}, {0.0}}}}).apply(colour);
    EXPECT_NEAR(grey.x, y, 1e-12);
    EXPECT_NEAR(grey.y, y, 1e-12);
    EXPECT_NEAR(grey.z, y, 1e-12);
    // Lum vs Sat reads its factor at the colour's luma.
    const RGB doubled = setOf({{Kind::lumSat, {{0.0, 1.0}, {2.0, 2.0}}}}).apply(colour);
    // Each channel's distance from luma doubles. The curve has its own points at 0 and 1, and
    // these take the place of the added factor of 1.
    EXPECT_NEAR(doubled.x, y + 2.0 * (colour.x - y), 1e-9);
    EXPECT_NEAR(doubled.z, y + 2.0 * (colour.z - y), 1e-9);
}

TEST(HueCurveSet, HueShiftKeepsLumaAndTurnsBackwards)
{
    const RGB red{0.8, 0.2, 0.2};
    const RGB turned = setOf({{Kind::hueHue, {{0.0}, {60.0}}}}).apply(red);
    EXPECT_NEAR(luma(turned), luma(red), 1e-12);
    // Red turned backwards by 60 degrees heads towards magenta: blue rises above green.
    EXPECT_GT(turned.z, turned.y + 0.1);
    // Chroma is the length of the vector formed by the u and v parts. A hue shift turns this
    // vector, so its length must stay the same.
    const double chromaBefore = std::hypot(dot(HueCurveSet::u, red), dot(HueCurveSet::v, red));
    const double chromaAfter = std::hypot(dot(HueCurveSet::u, turned), dot(HueCurveSet::v, turned));
    EXPECT_NEAR(chromaAfter, chromaBefore, 1e-9);
}

} // namespace
