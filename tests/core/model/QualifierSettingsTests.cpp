/*
 * Checks a colour key built from hue, saturation and luminance, along with the MatteFinesse step
 * that cleans up the resulting matte. A colour is first measured, each enabled range then turns
 * its measurement into a factor between 0 and 1, and the inversion comes last. Most tests feed in
 * colours made by colourFrom, which runs the measurement backwards, so that expected keys can be
 * stated directly in measured units. Further tests cover deriving the ranges from picked colours,
 * the packing for the shader, and how stored settings with differing units are read.
 */
#include <cmath>
#include <limits>
#include <numbers>

#include <gtest/gtest.h>

#include "core/model/QualifierSettings.hpp"

namespace {

// The colour that measures (hue, saturation, luminance).
RGB colourFrom(double hue, double saturation, double luminance)
{
    // Luminance 50 is y = 0 and 75 is y = 1, so values beyond both black and white can be
    // expressed.
    const double y = (luminance - 50.0) / 25.0;
    const double chroma = saturation * QualifierSettings::satUnit;
    // Hue runs from 0 to 100 around the circle, so one unit is 3.6 degrees, measured from the
    // positive Cb axis.
    const double angle = hue * 3.6 * std::numbers::pi / 180.0;
    const double cb = chroma * std::cos(angle);
    const double cr = chroma * std::sin(angle);
    const double r = y + 1.402 * cr;
    const double b = y + 1.772 * cb;
    // Green follows from solving y = 0.299 r + 0.587 g + 0.114 b, which makes the result measure
    // back to exactly the requested luminance.
    return {r, (y - 0.299 * r - 0.114 * b) / 0.587, b};
}

TEST(QualifierSettings, MeasuresHueSaturationAndLuminance)
{
    const auto grey = QualifierSettings::measure({0.5, 0.5, 0.5});
    // Grey has no chroma and therefore no angle; its hue is defined as 0. Luminance is 50 + 25 *
    // 0.5 = 62.5.
    EXPECT_EQ(grey.hue, 0.0);
    EXPECT_EQ(grey.saturation, 0.0);
    EXPECT_DOUBLE_EQ(grey.luminance, 62.5);
    // Hue 0 lies on the positive Cb axis.
    const auto blue = QualifierSettings::measure({0.0, 0.0, 1.0});
    EXPECT_GT(blue.hue, 80.0);
    const auto m = QualifierSettings::measure(colourFrom(37.0, 42.0, 70.0));
    EXPECT_NEAR(m.hue, 37.0, 1e-9);
    EXPECT_NEAR(m.saturation, 42.0, 1e-9);
    EXPECT_NEAR(m.luminance, 70.0, 1e-9);
}

TEST(QualifierSettings, DefaultKeyFollowsTheLuminanceAndSaturationEdges)
{
    // The default luminance softness of 2.5 is centred on each bound, so the key falls from 1 at
    // 98.75 through 0.5 at 100 to 0 at 101.25. Saturation has hard bounds instead: 99.99 is in and
    // 100.5 is out.
    const QualifierSettings q;
    struct Case {
        double saturation;
        double luminance;
        double key;
    } const cases[] = {
        {0.0, 1.25, 1.0}, {50.0, 50.0, 1.0},  {99.99, 98.75, 1.0}, {0.0, 100.0, 0.5},
        {0.0, 0.0, 0.5},  {0.0, 101.25, 0.0}, {0.0, -1.25, 0.0},   {100.5, 50.0, 0.0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(q.matte(colourFrom(20.0, c.saturation, c.luminance)), c.key, 1e-9)
            << "s " << c.saturation << " l " << c.luminance;
}

TEST(QualifierSettings, HueWindowWrapsAroundTheCircle)
{
    QualifierSettings q;
    // The window reaches 5 units to either side, from 93 across zero to 3. Hue 2 is 4 units from
    // the centre when measured the short way round, but 96 by plain subtraction.
    q.hueCenter = 98.0;
    q.hueWidth = 10.0;
    q.hueSoft = 0.0;
    EXPECT_EQ(q.matte(colourFrom(2.0, 30.0, 60.0)), 1.0);
    EXPECT_EQ(q.matte(colourFrom(10.0, 30.0, 60.0)), 0.0);
    EXPECT_EQ(q.matte(colourFrom(94.0, 30.0, 60.0)), 1.0);
    q.hueSoft = 4.0;
    // The soft band spans 2 units either side of the boundary at distance 5.
    EXPECT_NEAR(q.matte(colourFrom(3.0, 30.0, 60.0)), 0.5, 1e-6);
    // Hue 4 is 6 units from the centre and the band ends at 7, so t = (7 - 6) / 4 = 0.25 and the
    // key is 0.0625 * 2.5 = 0.15625.
    EXPECT_NEAR(q.matte(colourFrom(4.0, 30.0, 60.0)), 0.15625, 1e-6);
    EXPECT_NEAR(q.matte(colourFrom(5.0, 30.0, 60.0)), 0.0, 1e-6);
    EXPECT_NEAR(q.matte(colourFrom(1.0, 30.0, 60.0)), 1.0, 1e-6);
}

TEST(QualifierSettings, RangeEdgesAreSmoothOrHardAndInclusive)
{
    struct Case {
        const char* what;
        double value, low, high, lowSoft, highSoft;
        double factor;
    } const cases[] = {
        {"hard low bound is inclusive", 20.0, 20.0, 80.0, 0.0, 0.0, 1.0},
        {"just below a hard low bound", 19.999, 20.0, 80.0, 0.0, 0.0, 0.0},
        {"hard high bound is inclusive", 80.0, 20.0, 80.0, 0.0, 0.0, 1.0},
        {"soft 0.000001 is still hard", 20.0, 20.0, 80.0, 0.000001, 0.000001, 1.0},
        {"soft 0.000001 below the bound", 19.9999999, 20.0, 80.0, 0.000001, 0.0, 0.0},
        {"smallest soft edge, centred", 20.0, 20.0, 80.0, 0.000002, 0.0, 0.5},
        {"centre of a soft low edge", 20.0, 20.0, 80.0, 4.0, 0.0, 0.5},
        {"quarter into a soft low edge", 19.0, 20.0, 80.0, 4.0, 0.0, 0.15625},
        {"inside both soft edges", 50.0, 20.0, 80.0, 4.0, 4.0, 1.0},
        {"centre of a soft high edge", 80.0, 20.0, 80.0, 0.0, 6.0, 0.5},
        {"beyond a soft high edge", 83.0, 20.0, 80.0, 0.0, 6.0, 0.0},
        {"not a number", NAN, 20.0, 80.0, 0.0, 0.0, 0.0},
        {"not a number on soft edges", NAN, 20.0, 80.0, 4.0, 4.0, 0.0},
    };
    // Softness up to 0.000001 counts as hard, so the smoothing never divides by a width near zero;
    // 0.000002 is the first soft value in the table. Hard bounds include their end values. A
    // measurement that is not a number gives 0, so such a pixel is not selected by the range.
    for (const Case& c : cases)
        EXPECT_NEAR(QualifierSettings::range(c.value, c.low, c.high, c.lowSoft, c.highSoft), c.factor, 1e-9) << c.what;
    // The argument is held to 0..1 first. Unclamped, x * x * (3 - 2x) would give 5 at -1 and -4 at
    // 2.
    EXPECT_EQ(QualifierSettings::smooth(-1.0), 0.0);
    EXPECT_EQ(QualifierSettings::smooth(2.0), 1.0);
}

TEST(QualifierSettings, UpperSoftWidthsFallBackToTheLowerOnes)
{
    QualifierSettings q;
    q.satSoft = 3.0;
    // An upper softness that is not set follows the lower one; once set it stands by itself. The
    // accessor gives the effective value, while the field shows whether there is one of its own.
    EXPECT_EQ(q.satHighSoftValue(), 3.0);
    q.setSatHighSoftValue(1.0);
    EXPECT_EQ(q.satHighSoft, 1.0);
    q.lumHighSoft.reset();
    q.lumSoft = 7.0;
    EXPECT_EQ(q.lumHighSoftValue(), 7.0);
}

TEST(QualifierSettings, WindowsOffAndInvert)
{
    QualifierSettings q;
    // With every range off no factor applies and each colour is fully selected, even one far
    // outside the usual values. The inversion then turns that into nothing selected.
    q.useHue = q.useSaturation = q.useLuminance = false;
    const RGB far{9.0, -3.0, 0.5};
    EXPECT_EQ(q.matte(far), 1.0);
    q.invert = true;
    EXPECT_EQ(q.matte(far), 0.0);
    EXPECT_EQ(q.shaderParameters()[0], 8.0);
}

TEST(QualifierSettings, ShaderParametersInOrder)
{
    QualifierSettings q;
    q.useSaturation = false;
    q.invert = true;
    q.satSoft = 3.0;
    // The first entry is a sum of flags: 1 for hue, 4 for luminance and 8 for invert give 13, with
    // the 2 of saturation absent. Three values for hue follow, then four each for saturation and
    // luminance. A range that is switched off still writes its numbers, and the upper saturation
    // softness repeats the lower one.
    const std::array<double, 12> expected{13.0, 50.0, 100.0, 5.0, 0.0, 100.0, 3.0, 3.0, 0.0, 100.0, 2.5, 2.5};
    EXPECT_EQ(q.shaderParameters(), expected);
}

TEST(QualifierSettings, PickedReplacesRangesAroundOneColour)
{
    QualifierSettings start;
    start.invert = true;
    start.finesse = MatteFinesse{2.0, 0.0, 0.0, 0.0, 100.0};
    // One colour gives fixed margins: hue 37 +- 3, luminance 70 +- 5, and saturation from 0 up to
    // 42 * 1.25 + 1 = 53.5. The softnesses are replaced as well, but invert and finesse are kept,
    // and picking no colours changes nothing.
    const QualifierSettings q = start.picked({colourFrom(37.0, 42.0, 70.0)});
    EXPECT_NEAR(q.hueCenter, 37.0, 1e-9);
    EXPECT_NEAR(q.hueWidth, 6.0, 1e-9);
    EXPECT_EQ(q.hueSoft, 5.0);
    EXPECT_EQ(q.satLow, 0.0);
    EXPECT_NEAR(q.satHigh, 53.5, 1e-9);
    EXPECT_EQ(q.satHighSoft, 0.0);
    EXPECT_NEAR(q.lumLow, 65.0, 1e-9);
    EXPECT_NEAR(q.lumHigh, 75.0, 1e-9);
    EXPECT_EQ(q.lumHighSoft, 2.5);
    EXPECT_TRUE(q.invert);
    EXPECT_EQ(q.finesse, start.finesse);
    EXPECT_EQ(start.picked({}), start);
}

TEST(QualifierSettings, PickedAcrossZeroUsesTheCircularMean)
{
    // An ordinary mean of 98 and 4 would be 51, on the opposite side of the circle. The circular
    // mean is 1, and each pick lies 3 away from it, so with the margin of 3 the width is 2 * (3 +
    // 3) = 12. The picks differ in saturation, yet the centre is exactly halfway: saturation does
    // not weight the mean.
    const QualifierSettings q = QualifierSettings().picked({colourFrom(98.0, 30.0, 50.0), colourFrom(4.0, 20.0, 40.0)});
    EXPECT_NEAR(q.hueCenter, 1.0, 1e-9);
    EXPECT_NEAR(q.hueWidth, 12.0, 1e-9);
    EXPECT_NEAR(q.lumLow, 35.0, 1e-9);
    EXPECT_NEAR(q.satHigh, 38.5, 1e-9);
}

TEST(QualifierSettings, PickedAddingKeepsTheCentreAndNeverNarrows)
{
    const QualifierSettings first = QualifierSettings().picked({colourFrom(37.0, 42.0, 70.0)});
    // Adding keeps the old centre, so the hue window has to grow far enough on both sides to reach
    // the new pick 8 units away. The softnesses also stay as they were, unlike when the ranges are
    // replaced.
    const QualifierSettings wider = first.picked({colourFrom(45.0, 10.0, 80.0), colourFrom(40.0, 60.0, 68.0)}, true);
    EXPECT_EQ(wider.hueCenter, first.hueCenter);
    EXPECT_GE(wider.hueWidth, first.hueWidth);
    EXPECT_LE(wider.satLow, first.satLow);
    EXPECT_GE(wider.satHigh, 60.0);
    EXPECT_LE(wider.lumLow, first.lumLow);
    EXPECT_GE(wider.lumHigh, 80.0);
    EXPECT_EQ(wider.hueSoft, first.hueSoft);
    EXPECT_EQ(wider.lumHighSoft, first.lumHighSoft);
    // A pick inside the ranges changes nothing.
    EXPECT_EQ(first.picked({colourFrom(37.0, 42.0, 70.0)}, true), first);
}

TEST(QualifierSettings, JsonReadsOlderUnitsAsDefaults)
{
    QualifierSettings only;
    only.useHue = false;
    // Without units the ranges take their defaults, and the switches are still read.
    EXPECT_EQ(json::decode<QualifierSettings>(json::parse(R"({"useHue":false})")), only);

    const auto older = json::decode<QualifierSettings>(json::parse(
        R"({"units":1,"invert":true,"highlight":true,"hueCenter":12,"lumSoft":9,
            "finesse":{"blurRadius":3,"cleanBlack":0,"cleanWhite":0,"blackClip":0,"whiteClip":100}})"));
    QualifierSettings expected;
    expected.invert = true;
    expected.highlight = true;
    expected.finesse = MatteFinesse{3.0, 0.0, 0.0, 0.0, 100.0};
    // Ranges in units 1 are not converted: hueCenter 12 and lumSoft 9 are discarded in favour of
    // the defaults, while invert, highlight and finesse mean the same in both units and are kept.
    // The result carries units 2, so saving it writes the current form.
    EXPECT_EQ(older, expected);
    EXPECT_EQ(older.units, 2);

    // With units 2 the ranges are required; hueCenter is the one left out here.
    EXPECT_THROW(json::decode<QualifierSettings>(json::parse(
                     R"({"units":2,"hueWidth":1,"hueSoft":1,"satLow":1,"satHigh":1,"satSoft":1,
                         "lumLow":1,"lumHigh":1,"lumSoft":1})")),
                 json::DecodingError);
    EXPECT_THROW(json::decode<QualifierSettings>(json::parse(R"({"useHue":1})")), json::DecodingError);
}

TEST(QualifierSettings, FractionalUnitsAreRefusedRatherThanResettingTheRanges)
{
    const std::string ranges = R"("hueCenter":12,"hueWidth":1,"hueSoft":1,"satLow":1,"satHigh":1,"satSoft":1,
                                  "lumLow":1,"lumHigh":1,"lumSoft":1)";
    // Shows that the ranges alone are complete, so the refusals below can only come from the
    // units.
    EXPECT_EQ(json::decode<QualifierSettings>(json::parse("{\"units\":2," + ranges + "}")).hueCenter, 12.0);
    // Truncating 1.5 to 1 would read as the older units and quietly replace the ranges with
    // defaults. Even 2.0 is refused: the number has to be written as an integer.
    for (const char* units : {"2.5", "2.0", "1.5", "\"2\""})
        EXPECT_THROW(
            json::decode<QualifierSettings>(json::parse("{\"units\":" + std::string(units) + "," + ranges + "}")),
            json::DecodingError)
            << units;
}

TEST(QualifierSettings, JsonRoundTripsWithAndWithoutOptionals)
{
    QualifierSettings bare;
    bare.satHighSoft.reset();
    bare.lumHighSoft.reset();
    const json::Value bareJson = json::encode(bare);
    EXPECT_FALSE(bareJson.contains("satHighSoft"));
    EXPECT_FALSE(bareJson.contains("lumHighSoft"));
    EXPECT_FALSE(bareJson.contains("finesse"));

    QualifierSettings full = QualifierSettings().picked({colourFrom(12.0, 30.0, 55.0)});
    full.finesse = MatteFinesse{1.0, 2.0, 3.0, 4.0, 90.0};
    full.highlight = true;
    // Absent optionals must come back absent rather than filled with the fallback value, otherwise
    // the comparison fails.
    for (const QualifierSettings& q : {bare, full, QualifierSettings()})
        EXPECT_EQ(json::decode<QualifierSettings>(json::parse(json::compact(json::encode(q)))), q);
}

TEST(MatteFinesse, LevelsClipAndClean)
{
    const MatteFinesse neutral;
    EXPECT_FALSE(neutral.isActive());
    EXPECT_EQ(neutral.level(0.4), 0.4);
    // Even neutral settings hold the level to 0..1.
    EXPECT_EQ(neutral.level(-0.2), 0.0);
    EXPECT_EQ(neutral.level(1.3), 1.0);
    for (const MatteFinesse& active : {MatteFinesse{0.5, 0, 0, 0, 100}, MatteFinesse{0, 0, 0, 0, 99.9}})
        EXPECT_TRUE(active.isActive());

    struct Case {
        const char* what;
        MatteFinesse finesse;
        double key;
        double level;
    } const cases[] = {
        {"black clip", {0, 0, 0, 20, 100}, 0.2, 0.0},
        {"clip band stretched", {0, 0, 0, 20, 60}, 0.4, 0.5},
        {"white clip", {0, 0, 0, 20, 60}, 0.6, 1.0},
        {"white below black: a band 0.001 wide", {0, 0, 0, 50, 10}, 0.5005, 0.5},
        {"clean black", {0, 40, 0, 0, 100}, 0.1, 0.0},
        {"clean black stretches the rest", {0, 40, 0, 0, 100}, 0.6, 0.5},
        {"clean white", {0, 0, 40, 0, 100}, 0.85, 1.0},
        {"cleans meeting hold the divisor at 0.001", {0, 100, 100, 0, 100}, 0.5, 0.0},
        {"cleans meeting, just above the middle", {0, 100, 100, 0, 100}, 0.5004, 0.4},
    };
    // The clip band is stretched to 0..1 first, then the cleans cut into its ends. Clean values
    // count half: clean black 40 sets the lower end at 0.2, so 0.6 becomes (0.6 - 0.2) / 0.8 =
    // 0.5. Both divisors are at least 0.001, which covers crossed clips and meeting cleans:
    // (0.5004 - 0.5) / 0.001 = 0.4.
    for (const Case& c : cases)
        EXPECT_NEAR(c.finesse.level(c.key), c.level, 1e-9) << c.what;

    // The white clip of 10 lies below the black clip of 50 and is raised to 0.501 before packing,
    // so the shader gets a band it can divide by. The cleans are packed already halved, 10 as 0.05
    // and 20 as 0.1.
    const MatteFinesse inverted{0, 10, 20, 50, 10};
    const std::array<float, 4> expected{0.5f, 0.501f, 0.05f, 0.1f};
    EXPECT_EQ(inverted.shaderParameters(), expected);
}

TEST(MatteFinesse, BlurScalesWithThePictureWidth)
{
    const MatteFinesse f{10.0, 0, 0, 0, 100};
    // Sigma is 0.4 per unit of radius at a width of 1920 and grows in proportion, so the blur
    // looks the same at any resolution. The margin is three sigma plus one pixel: 3 * 4 + 1 = 13
    // and 3 * 8 + 1 = 25.
    EXPECT_DOUBLE_EQ(f.sigma(1920), 4.0);
    EXPECT_EQ(f.margin(1920), 13);
    EXPECT_DOUBLE_EQ(f.sigma(3840), 8.0);
    EXPECT_EQ(f.margin(3840), 25);
    EXPECT_EQ(MatteFinesse().margin(1920), 1);
    const MatteFinesse huge{1e300, 0, 0, 0, 100};
    // The margin stops at the largest int, since converting an out-of-range double to int is
    // undefined.
    EXPECT_EQ(huge.margin(1920), std::numeric_limits<int>::max());
}

TEST(MatteFinesse, JsonRequiresAllFive)
{
    const MatteFinesse f{1.0, 2.0, 3.0, 4.0, 90.0};
    EXPECT_EQ(json::decode<MatteFinesse>(json::encode(f)), f);
    EXPECT_THROW(
        json::decode<MatteFinesse>(json::parse(R"({"blurRadius":0,"cleanBlack":0,"cleanWhite":0,"blackClip":0})")),
        json::DecodingError);
}

} // namespace
