// How the curve and hue-curve palettes write a grade, and the fields they show.

#include <gtest/gtest.h>

#include "app/inspector/CurveStorage.hpp"
#include "app/inspector/HueCurveStorage.hpp"

namespace {

// The outer four points lie on the diagonal, so the middle alone decides the shape: 0.6 lifts the
// curve, while 0.5 gives the plain diagonal that counts as no curve.
ToneCurve bent(double middle)
{
    ToneCurve curve;
    curve.points = {0, 0.25, middle, 0.75, 1};
    return curve;
}

// Linking has to be switched off explicitly, because a new Grade reads as linked.
Grade unlinked()
{
    Grade grade;
    grade.curvesLinked = false;
    return grade;
}

// While the channels are linked, a store through one channel writes the same curve to all four, so
// the choice of red does not matter.
TEST(CurveStorage, LinkedCurvesWriteAllFourChannels)
{
    Grade grade;
    ASSERT_TRUE(grade.curvesAreLinked());
    curve_storage::store(grade, CurveChannel::red, bent(0.6));
    ASSERT_TRUE(grade.curves);
    ASSERT_EQ(grade.curves->size(), 4u);
    for (const auto& [channel, curve] : *grade.curves)
        EXPECT_EQ(curve, bent(0.6)) << json::storedName(channel);
}

TEST(CurveStorage, UnlinkedCurvesWriteOnlyTheirChannel)
{
    Grade grade = unlinked();
    curve_storage::store(grade, CurveChannel::red, bent(0.6));
    curve_storage::store(grade, CurveChannel::green, bent(0.4));
    ASSERT_TRUE(grade.curves);
    // Master and blue stay absent; no neutral placeholders are written for them.
    EXPECT_EQ(grade.curves->size(), 2u);
    EXPECT_EQ(grade.curves->at(CurveChannel::red), bent(0.6));
    EXPECT_EQ(grade.curves->at(CurveChannel::green), bent(0.4));
}

// Storing a diagonal means removing: bent(0.5) takes out only the red entry while blue keeps the
// map alive. When the last entry goes, the optional itself is unset, so no empty map stays in the
// grade.
TEST(CurveStorage, ADiagonalCurveRemovesItsEntryAndTheLastOneUnsetsTheCurves)
{
    Grade grade = unlinked();
    curve_storage::store(grade, CurveChannel::red, bent(0.6));
    curve_storage::store(grade, CurveChannel::blue, bent(0.6));
    curve_storage::store(grade, CurveChannel::red, bent(0.5));
    ASSERT_TRUE(grade.curves);
    EXPECT_EQ(grade.curves->count(CurveChannel::red), 0u);
    curve_storage::store(grade, CurveChannel::blue, ToneCurve::neutral());
    EXPECT_FALSE(grade.curves);
}

// At intensity 0 the curve has no effect and isIdentity is true, yet its points are bent. Removal
// must therefore go by the points and not by isIdentity, or turning the intensity down would lose
// the drawn curve.
TEST(CurveStorage, ACurveAtIntensityZeroIsKept)
{
    ToneCurve silent = bent(0.6);
    silent.intensity = 0;
    ASSERT_TRUE(silent.isIdentity());
    Grade grade = unlinked();
    curve_storage::store(grade, CurveChannel::master, silent);
    ASSERT_TRUE(grade.curves);
    EXPECT_EQ(grade.curves->at(CurveChannel::master), silent);
}

// The link works for removal as well: one neutral green curve clears the four copies written
// before it.
TEST(CurveStorage, ResettingLinkedCurvesRemovesAllFour)
{
    Grade grade;
    curve_storage::store(grade, CurveChannel::green, bent(0.7));
    curve_storage::store(grade, CurveChannel::green, ToneCurve::neutral());
    EXPECT_FALSE(grade.curves);
}

TEST(CurveStorage, TheLinkBecomesDefiniteAndCopiesNothing)
{
    Grade grade;
    grade.curves = std::map<CurveChannel, ToneCurve>{{CurveChannel::master, bent(0.6)}, {CurveChannel::red, bent(0.6)}};
    // This tests that the optional is unset, not that it holds false. The grade still reads as
    // linked, and toggleLink starts from that reading: the first toggle stores false, the second
    // true.
    ASSERT_FALSE(grade.curvesLinked);
    ASSERT_TRUE(grade.curvesAreLinked());
    curve_storage::toggleLink(grade);
    EXPECT_EQ(grade.curvesLinked, false);
    // Unlinking leaves the two entries alone; the channels without a curve are not filled in.
    EXPECT_EQ(grade.curves->size(), 2u);
    curve_storage::toggleLink(grade);
    EXPECT_EQ(grade.curvesLinked, true);
}

// The slider is rounded to a whole percent before it is stored, so 37.6 gives 0.38. Full intensity
// is stored as unset, and 99.6 counts as full because it rounds to 100. Zero is a real value and
// stays 0.0.
TEST(CurveStorage, IntensitySliderInWholePercents)
{
    const struct {
        double slider;
        std::optional<double> intensity;
    } cases[] = {{100, std::nullopt}, {99.6, std::nullopt}, {0, 0.0}, {37.6, 0.38}, {37.4, 0.37}};
    for (const auto& c : cases) {
        const std::optional<double> got = curve_storage::intensityOf(c.slider);
        // Both sides have to agree on being empty before either is dereferenced.
        ASSERT_EQ(got.has_value(), c.intensity.has_value()) << c.slider;
        if (got) {
            EXPECT_DOUBLE_EQ(*got, *c.intensity) << c.slider;
        }
    }
    ToneCurve half = bent(0.6);
    half.intensity = 0.5;
    EXPECT_DOUBLE_EQ(curve_storage::sliderValue(&half), 50);
    // A missing curve shows 100, the position that an unset intensity stands for.
    EXPECT_DOUBLE_EQ(curve_storage::sliderValue(nullptr), 100);
}

// An empty curve is removed in both groups of kinds. A flat one depends on the kind: for lumSat
// the line from 0 to 1 at value 1 is the neutral curve and goes, while the same two points under
// hueSat are kept as points the user has placed.
TEST(HueCurveStorage, RemovalByKind)
{
    const HueCurve empty;
    const HueCurve flatLumSat{{0, 1}, {1, 1}};
    const HueCurve bentLumSat{{0, 0.5, 1}, {1, 0.6, 1}};
    const HueCurve flatHueSat{{0, 120, 240}, {1, 1, 1}};
    const struct {
        HueCurveKind kind;
        HueCurve curve;
        bool removed;
    } cases[] = {
        {HueCurveKind::hueHue, empty, true},       {HueCurveKind::lumSat, empty, true},
        {HueCurveKind::lumSat, flatLumSat, true},  {HueCurveKind::lumSat, bentLumSat, false},
        {HueCurveKind::hueSat, flatHueSat, false}, {HueCurveKind::hueSat, HueCurve{{0, 1}, {1, 1}}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hue_storage::removes(c.kind, c.curve), c.removed)
            << json::storedName(c.kind) << " with " << c.curve.inputs.size() << " points";
}

TEST(HueCurveStorage, StoringAndRemovingEntries)
{
    Grade grade;
    const HueCurve flatHueSat{{0, 120}, {1, 1}};
    hue_storage::store(grade, HueCurveKind::hueSat, flatHueSat);
    hue_storage::store(grade, HueCurveKind::lumSat, HueCurve{{0, 0.5, 1}, {1, 0.5, 1}});
    ASSERT_TRUE(grade.hueCurves);
    EXPECT_EQ(hue_storage::used(grade), (std::set<HueCurveKind>{HueCurveKind::hueSat, HueCurveKind::lumSat}))
        << "a flat stored curve counts as used";
    // The flat line replaces a bent curve, so storing it has to delete the existing entry and not
    // merely skip the write.
    hue_storage::store(grade, HueCurveKind::lumSat, HueCurve{{0, 1}, {1, 1}});
    EXPECT_EQ(grade.hueCurves->count(HueCurveKind::lumSat), 0u);
    // Only the empty curve removes a hueSat entry. It was the last one, so the whole map is unset
    // with it.
    hue_storage::store(grade, HueCurveKind::hueSat, HueCurve());
    EXPECT_FALSE(grade.hueCurves);
}

// Without an entry a hue kind shows a curve with no points, while lumSat shows its two end points
// at 1, the same line that store treats as removal.
TEST(HueCurveStorage, ACurvelessKindShowsItsNeutralCurve)
{
    const Grade grade;
    EXPECT_EQ(hue_storage::shown(grade, HueCurveKind::hueLum), HueCurve());
    EXPECT_EQ(hue_storage::shown(grade, HueCurveKind::lumSat), (HueCurve{{0, 1}, {1, 1}}));
}

// The shown hue is the axis value plus 256, wrapped at 360: 200 becomes 456 and reads 96.00.
// Luminance is not shifted and shows three decimals.
TEST(HueCurveStorage, DisplayedHueIsOffsetBy256)
{
    EXPECT_EQ(hue_storage::inputText(HueCurveKind::hueSat, 0), "256.00");
    EXPECT_EQ(hue_storage::inputText(HueCurveKind::hueHue, 200), "96.00");
    EXPECT_EQ(hue_storage::inputText(HueCurveKind::lumSat, 0.25), "0.250");
    // Typing reverses the shift: 0 - 256 wraps to 104, and -104 - 256 is a full turn back, so it
    // gives 0. A comma works as the decimal sign, and text that is no number gives an empty
    // result.
    const struct {
        HueCurveKind kind;
        const char* typed;
        std::optional<double> axis;
    } cases[] = {
        {HueCurveKind::hueSat, "0", 104},   {HueCurveKind::hueSat, "256", 0},  {HueCurveKind::hueHue, "300,5", 44.5},
        {HueCurveKind::lumSat, "0,4", 0.4}, {HueCurveKind::hueSat, "abc", {}}, {HueCurveKind::lumSat, "", {}},
        {HueCurveKind::hueLum, "-104", 0},
    };
    for (const auto& c : cases) {
        const std::optional<double> got = hue_storage::typedInput(c.kind, QString::fromLatin1(c.typed));
        ASSERT_EQ(got.has_value(), c.axis.has_value()) << c.typed;
        if (got) {
            EXPECT_NEAR(*got, *c.axis, 1e-12) << c.typed;
        }
    }
}

TEST(HueCurveStorage, FieldFormatsByKind)
{
    const hue_storage::FieldFormat lumSat = hue_storage::fieldFormat(HueCurveKind::lumSat);
    EXPECT_EQ(lumSat.inputCaption, "Input Lum");
    EXPECT_EQ(lumSat.valueCaption, "Saturation");
    EXPECT_DOUBLE_EQ(lumSat.inputStep, 0.002);
    EXPECT_EQ(lumSat.inputDecimals, 3);
    EXPECT_DOUBLE_EQ(lumSat.inputRange.upper, 1);

    const hue_storage::FieldFormat hueHue = hue_storage::fieldFormat(HueCurveKind::hueHue);
    EXPECT_EQ(hueHue.inputCaption, "Input Hue");
    EXPECT_EQ(hueHue.valueCaption, "Hue Rotate");
    // The field accepts hues well below zero, which fits typedInput, where such values wrap round
    // the circle.
    EXPECT_DOUBLE_EQ(hueHue.inputRange.lower, -720);
    EXPECT_DOUBLE_EQ(hueHue.valueStep, 0.5);
    EXPECT_DOUBLE_EQ(hueHue.valueRange.lower, -180);
    EXPECT_DOUBLE_EQ(hueHue.valueRange.upper, 180);

    const hue_storage::FieldFormat hueLum = hue_storage::fieldFormat(HueCurveKind::hueLum);
    EXPECT_EQ(hueLum.valueCaption, "Lum Gain");
    EXPECT_DOUBLE_EQ(hueLum.valueStep, 0.005);
    // A gain runs from 0 to 2, with the unchanged 1 in the middle, whereas the rotation above runs
    // equally far to both sides of 0.
    EXPECT_DOUBLE_EQ(hueLum.valueRange.lower, 0);
    EXPECT_DOUBLE_EQ(hueLum.valueRange.upper, 2);
}

// For the hue kinds the position is the colour's hue in degrees. For lumSat it is the luma with
// the Rec.709 weights, here 0.1063 + 0.14304 + 0.00722 = 0.25656.
TEST(HueCurveStorage, AxisPositionOfAColour)
{
    EXPECT_NEAR(hue_storage::axisPosition(HueCurveKind::hueSat, RGB{1, 0, 0}), 0, 1e-9) << "pure red";
    EXPECT_NEAR(hue_storage::axisPosition(HueCurveKind::hueHue, RGB{0, 1, 0}), 120, 1e-9);
    EXPECT_NEAR(hue_storage::axisPosition(HueCurveKind::hueLum, RGB{0, 0, 1}), 240, 1e-9);
    EXPECT_NEAR(hue_storage::axisPosition(HueCurveKind::lumSat, RGB{0.5, 0.2, 0.1}),
                0.2126 * 0.5 + 0.7152 * 0.2 + 0.0722 * 0.1, 1e-12);
}

} // namespace
