/*
 * Tests the CPU evaluation of a prepared grade against formulas written out by hand. The helpers
 * build small grades, Prepared turns them into steps, and the results of outputRGB are compared
 * with closures based on the ref functions; curve heights are the exception and come from
 * ToneCurve::apply. Grades made of flows and single-chain grades without flows are both covered.
 * curveInput and outputFromCurves split the evaluation at a chosen stage, and several tests check
 * that the halves fit together. previewRGB is tested separately, as it takes a colour that is
 * already encoded for output. The last tests cover evaluation from many threads, the DaVinci
 * working space and the blending of the wheel zones.
 */
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/engine/Prepared.hpp"
#include "tests/core/engine/ColourFormulas.hpp"
#include "tests/core/engine/LutLibrary.hpp"
#include "tests/support/GradeBuilders.hpp"

using ColorEngine::Prepared;
using namespace builders;
namespace ref = reference;

namespace {

const std::string curves = stage(CorrectionStage::curves);
const std::string wheels = stage(CorrectionStage::wheels);
const std::string exposure = stage(CorrectionStage::exposure);

// The tolerance is absolute and the same for all channels. A tolerance of 0 demands exact
// equality, which the comparison with apply() relies on.
void expectNear(const RGB& actual, const RGB& expected, double tolerance)
{
    for (size_t c = 0; c < 3; ++c)
        EXPECT_NEAR(actual[c], expected[c], tolerance)
            << "channel " << c << " of (" << actual.x << ", " << actual.y << ", " << actual.z << ")";
}

// A prepared grade, a colour and the formula its output must follow; without a bracket across the
// curves point the two halves compose to the whole.
struct PreparedCase {
    const char* name;
    Prepared prepared;
    RGB input;
    std::function<RGB(const RGB&)> expected;
};

// The formula is allowed 1e-9, but the split evaluation 1e-12, because there the engine is
// compared with itself and only rounding can differ.
void expectCases(const std::vector<PreparedCase>& cases)
{
    for (const PreparedCase& c : cases) {
        SCOPED_TRACE(c.name);
        expectNear(c.prepared.outputRGB(c.input), c.expected(c.input), 1e-9);
        expectNear(c.prepared.outputFromCurves(c.prepared.curveInput(c.input)), c.prepared.outputRGB(c.input), 1e-12);
    }
}

// By default the colour ends in linear Rec.709, so the output is the decoded light itself and can
// be compared without undoing an encoding.
Grade inputFrom(Gamut g, Transfer t, Gamut to = Gamut::rec709, Transfer coded = Transfer::linear)
{
    return graded({flow({Flow::input}, withTransform(transform(g, t, to, coded)))});
}

// Takes linear Rec.709 to Gamma 2.4 in the same gamut, so the tone mapping is the only thing that
// varies.
Grade outputWith(ToneMapping tone)
{
    return graded(
        {flow({Flow::output},
              withTransform(transform(Gamut::rec709, Transfer::linear, Gamut::rec709, Transfer::gamma24, tone)))});
}

// The soft shoulder written out: the largest channel above 0.35 is pressed towards 1.
RGB shoulder(const RGB& c)
{
    const double m = std::max({c.x, c.y, c.z});
    // Returning early for dark colours also keeps m = 0 and negative maxima away from the division
    // below.
    if (m <= 0.35)
        return c;
    // One factor scales all three channels, so their ratios survive. A largest channel of 1.3 is
    // pressed to 0.35 + 0.65 x 0.95 / 1.6, about 0.736, so s is about 0.566.
    const double s = (0.35 + 0.65 * (m - 0.35) / ((m - 0.35) + 0.65)) / m;
    return c * s;
}

// The tone curve's table at DaVinci Intermediate code x 256, around linear 0.18 (entries 86 and 87).
double toneMappedGrey()
{
    // The code of 0.18 is about 0.33604, so a is about 86.027 and the result lies 2.7 % of the way
    // from entry 86 to entry 87, about 0.16524.
    const double a = ref::encodeDI(0.18) * 256;
    return 0.1650983 + (a - 86) * (0.1704759 - 0.1650983);
}

// All other primaries keep their defaults. The gain holds four values with red first: {2, 1, 1, 1}
// doubles red alone.
Grade withPrimaryGain(std::vector<double> gain)
{
    Grade s;
    s.primaries = ResolvePrimaries();
    s.primaries->gain = std::move(gain);
    return s;
}

// Gives only heights, so the curve uses its fixed knots. The same curve goes into the grade and
// into the expected values, which tests how its result is applied and not its interpolation.
ToneCurve raisedCurve()
{
    ToneCurve c;
    c.points = {0.0, 0.32, 0.6, 0.82, 1.0};
    return c;
}

Grade withCurve(CurveChannel channel)
{
    Grade s;
    s.curves = std::map<CurveChannel, ToneCurve>{{channel, raisedCurve()}};
    return s;
}

// One stop of exposure doubles the light, so a key of k multiplies the colour by 1 + k: the
// factors 1, 1.5 and 2 in the cases stand for keys of 0, 0.5 and 1.
Grade keyed(const QualifierSettings& q)
{
    Grade s = withExposure(1.0);
    s.qualifier = q;
    return s;
}

// Uses a default window with the same one stop of exposure, so the window's key can be read from
// the output in the same way.
Grade windowed()
{
    Grade s = withExposure(1.0);
    s.windows = WindowSettings{{PowerWindow()}, std::nullopt};
    return s;
}

// A grade without flows that neither decodes nor encodes, so the single chain's maths shows alone.
struct Chain {
    Grade grade;
    // No flow is inspected and the split point is the curves stage. With both flags set, colours
    // enter and leave in the working space, which is what the formulas assume.
    Prepared prepared() const { return Prepared(grade, std::nullopt, CorrectionStage::curves, true, true); }
};

// The wheels are in the order shadow, mid, highlight, global, and a shorter list fills them from
// the front. The third value of a wheel is its level in stops, so 1 doubles the light.
Grade wheelsGrade(std::vector<Wheel> w)
{
    Grade g;
    g.wheels = std::move(w);
    return g;
}

} // namespace

TEST(PreparedEvaluation, GradesAgainstTheirFormulas)
{
    const RGB code{0.41, 0.39, 0.6};
    // Read from right to left: camera RGB to XYZ, then XYZ to linear Rec.709.
    const Mat3 fromSony = ref::rec709.inverse() * ref::sgamut3cine;
    QualifierSettings finesse = luminanceKey(0, 60, 10);
    // Stretches the key between 20 and 80 %. The grey of 0.4 lies on the middle of the soft edge
    // with a key of 0.5, and (50 - 20) / (80 - 20) is 0.5 again, hence the expected factor of 1.5.
    finesse.finesse = MatteFinesse{0, 0, 0, 20, 80};

    // place comes last and defaults to empty, so rows without a window can leave it out and are
    // evaluated without a position.
    struct Case {
        const char* name;
        Grade grade;
        RGB input;
        std::function<RGB(const RGB&)> expected;
        std::optional<PicturePlace> place{};
    };
    // The luminance keys measure a grey v as 25v + 50: 0.2 gives 55, below the limit of 60, and
    // 1.0 gives 75, above it. With softness 10 the edge runs from 65 down to 55, so 0.24 gives 56
    // and smoothstep(0.9), a key of 0.972. For the window, a height of 0.3 lies halfway through
    // the soft edge and 0.25 is already outside.
    const std::vector<Case> cases{
        {"S-Log3 / S-Gamut3.Cine in", inputFrom(Gamut::sgamut3cine, Transfer::slog3), code,
         [&](const RGB& c) { return fromSony * ref::each(c, ref::slog3); }},
        {"Apple Log in", inputFrom(Gamut::appleWide, Transfer::apple), code,
         [](const RGB& c) { return ref::rec709.inverse() * ref::appleWide * ref::each(c, ref::appleLog); }},
        {"ARRI LogC3 in Rec.2020", inputFrom(Gamut::rec2020, Transfer::arri3), code,
         [](const RGB& c) { return ref::rec709.inverse() * ref::rec2020 * ref::each(c, ref::logC3); }},
        {"V-Log to DaVinci Intermediate",
         inputFrom(Gamut::davinci, Transfer::vlog, Gamut::davinci, Transfer::intermediate), code,
         [](const RGB& c) { return ref::each(ref::each(c, ref::vlog), ref::encodeDI); }},
        {"exposure works on linear light in the DaVinci space",
         graded({flow({exposure}, withExposure(1.0))}, WorkingSpace::davinci),
         {0.3, 0.4, 0.02},
         [](const RGB& c) { return ref::each(c, [](double v) { return ref::encodeDI(2 * ref::decodeDI(v)); }); }},
        {"primaries gain on red keeps the master's luma",
         graded({flow({wheels}, withPrimaryGain({2, 1, 1, 1}))}),
         {0.2, 0.3, 0.4},
         [](const RGB& c) {
             // After the gain, the same amount is added to every channel to restore the old luma.
             // With red at 0.2 the luma rises by about 0.0425, so the result is near (0.357,
             // 0.257, 0.357).
             const RGB v{2 * c.x, c.y, c.z};
             return v + (ref::luma(c) - ref::luma(v));
         }},
        {"red curve changes chroma, not luma",
         graded({flow({curves}, withCurve(CurveChannel::red))}),
         {0.3, 0.5, 0.2},
         [](const RGB& c) {
             // Only red goes through the curve; the shift that restores the luma then moves all
             // three channels, so green and blue change as well.
             const RGB curved{raisedCurve().apply(c.x), c.y, c.z};
             return curved + (ref::luma(c) - ref::luma(curved));
         }},
        {"master curve on luma",
         graded({flow({curves}, withCurve(CurveChannel::master))}),
         {0.3, 0.5, 0.2},
         [](const RGB& c) { return c + (raisedCurve().apply(ref::luma(c)) - ref::luma(c)); }},
        {"qualifier key 1",
         graded({flow({Flow::qualifier, exposure}, keyed(luminanceKey(0, 60)))}),
         {0.2, 0.2, 0.2},
         [](const RGB& c) { return c * 2.0; }},
        {"qualifier key 0",
         graded({flow({Flow::qualifier, exposure}, keyed(luminanceKey(0, 60)))}),
         {1.0, 1.0, 1.0},
         [](const RGB& c) { return c; }},
        {"qualifier soft edge",
         graded({flow({Flow::qualifier, exposure}, keyed(luminanceKey(0, 60, 10)))}),
         {0.24, 0.24, 0.24},
         [](const RGB& c) { return c + c * ref::smoothstep((60 + 5 - (25 * 0.24 + 50)) / 10); }},
        {"matte finesse clips the key",
         graded({flow({Flow::qualifier, exposure}, keyed(finesse))}),
         {0.4, 0.4, 0.4},
         [](const RGB& c) { return c * 1.5; }},
        {"window without a place applies fully",
         graded({flow({Flow::window, exposure}, windowed())}),
         {0.1, 0.2, 0.3},
         [](const RGB& c) { return c * 2.0; }},
        {"window inside",
         graded({flow({Flow::window, exposure}, windowed())}),
         {0.1, 0.2, 0.3},
         [](const RGB& c) { return c * 2.0; },
         PicturePlace{0.5, 0.5, 16.0 / 9.0}},
        {"window soft edge",
         graded({flow({Flow::window, exposure}, windowed())}),
         {0.1, 0.2, 0.3},
         [](const RGB& c) { return c * 1.5; },
         PicturePlace{0.5, 0.3, 16.0 / 9.0}},
        {"window outside",
         graded({flow({Flow::window, exposure}, windowed())}),
         {0.1, 0.2, 0.3},
         [](const RGB& c) { return c; },
         PicturePlace{0.5, 0.25, 16.0 / 9.0}},
        {"output without tone mapping clamps",
         outputWith(ToneMapping::none),
         {0.5, 1.3, -0.1},
         [](const RGB& c) { return ref::each(ref::each(c, ref::clamp01), ref::gamma24); }},
        {"output with the soft shoulder",
         outputWith(ToneMapping::soft),
         {0.5, 1.3, 0.2},
         [](const RGB& c) { return ref::each(ref::each(shoulder(c), ref::clamp01), ref::gamma24); }},
        {"output with the tone curve",
         outputWith(ToneMapping::davinci),
         {0.18, 0.18, 0.18},
         [](const RGB&) { return RGB::splat(ref::gamma24(toneMappedGrey())); }},
        {"typical: S-Log3 in, exposure, Gamma 2.4 out",
         graded({flow({Flow::input},
                      withTransform(transform(Gamut::sgamut3cine, Transfer::slog3, Gamut::rec709, Transfer::linear))),
                 flow({exposure}, withExposure(0.5)),
                 flow({Flow::output},
                      withTransform(transform(Gamut::rec709, Transfer::linear, Gamut::rec709, Transfer::gamma24)))}),
         code,
         [&](const RGB& c) {
             // The order matters: decode, change gamut, multiply by the half stop of exposure,
             // clamp, and only then encode. Clamping before the exposure would lose values that
             // the encoding should still see.
             return ref::each(ref::each(fromSony * ref::each(c, ref::slog3) * std::exp2(0.5), ref::clamp01),
                              ref::gamma24);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Prepared p(c.grade);
        const RGB actual = c.place ? p.outputRGB(c.input, *c.place) : p.outputRGB(c.input);
        // The tolerance is wider than in expectCases, since toneMappedGrey works from table
        // entries given to only seven decimals.
        expectNear(actual, c.expected(c.input), 1e-6);
    }
}

TEST(PreparedEvaluation, SingleChainAgainstItsFormulas)
{
    // No flows are added, so the transfer, gamut and exposure of the grade itself form the chain.
    // An exposure of 1.0 is the factor 2.0 in the formulas.
    Grade camera;
    camera.transfer = Transfer::slog3;
    camera.gamut = Gamut::sgamut3cine;
    camera.workingSpace = WorkingSpace::rec709;
    camera.exposure = 1.0;
    camera.outputTransfer = Transfer::gamma24;
    Grade soft = camera;
    soft.highlightMapping = HighlightMapping::soft;
    const Mat3 fromSony = ref::rec709.inverse() * ref::sgamut3cine;

    Grade contrast;
    contrast.contrast = 1.5;
    Grade saturation;
    saturation.saturation = 0.5;

    // The wheel cases pick greys well inside one zone: 1.44 is 0.18 x 8, three stops over middle
    // grey, and 0.0001 lies more than ten stops under it. Zones that blend are left to
    // WheelZonesBetweenTheirStops.
    const std::vector<PreparedCase> cases{
        {"camera in, display out, clamped",
         Prepared(camera),
         {0.61, 0.45, 0.3},
         [&](const RGB& c) {
             return ref::each(ref::each(fromSony * ref::each(c, ref::slog3) * 2.0, ref::clamp01), ref::gamma24);
         }},
        {"soft highlights before the clamp",
         Prepared(soft),
         {0.61, 0.45, 0.3},
         [&](const RGB& c) {
             return ref::each(ref::each(shoulder(fromSony * ref::each(c, ref::slog3) * 2.0), ref::clamp01),
                              ref::gamma24);
         }},
        {"legacy contrast keeps the sign",
         Chain{contrast}.prepared(),
         {-0.1, 0.18, 0.5},
         [](const RGB& c) {
             // Works on the magnitude and puts the sign back, because a fractional power of a
             // negative number is NaN. An input of -0.1 becomes about -0.0745.
             return ref::each(c, [](double x) { return std::copysign(0.18 * std::pow(std::fabs(x) / 0.18, 1.5), x); });
         }},
        {"legacy saturation",
         Chain{saturation}.prepared(),
         {0.1, 0.5, 0.2},
         [](const RGB& c) { return RGB::splat(ref::luma(c)) + (c - ref::luma(c)) * 0.5; }},
        {"mid wheel at 18% grey", Chain{wheelsGrade({{}, {0, 0, 1}, {}, {}})}.prepared(), RGB::splat(0.18),
         [](const RGB& c) { return c * 2.0; }},
        {"highlight wheel three stops up", Chain{wheelsGrade({{}, {}, {0, 0, 1}, {}})}.prepared(), RGB::splat(1.44),
         [](const RGB& c) { return c * 2.0; }},
        {"mid wheel leaves three stops up alone", Chain{wheelsGrade({{}, {0, 0, 1}, {}, {}})}.prepared(),
         RGB::splat(1.44), [](const RGB& c) { return c; }},
        {"global wheel tint", Chain{wheelsGrade({{}, {}, {}, {0.1, 0, 0}})}.prepared(), RGB::splat(0.3),
         [](const RGB& c) {
             // The tint acts in stops: 0.1 gives red 0.15 and takes 0.075 from each of green and
             // blue, so the three shifts add up to zero.
             return RGB{c.x * std::exp2(0.15), c.y * std::exp2(-0.075), c.z * std::exp2(-0.075)};
         }},
        {"a single wheel is the shadow wheel", Chain{wheelsGrade({{0, 0, 1}})}.prepared(), RGB::splat(0.0001),
         [](const RGB& c) { return c * 2.0; }},
        {"contrast 1 and saturation 1 change nothing",
         Chain{Grade()}.prepared(),
         {-0.2, 0.4, 1.7},
         [](const RGB& c) { return c; }},
    };
    expectCases(cases);
}

TEST(PreparedEvaluation, LutStepMixesByIntensity)
{
    const LutLibrary library;
    Grade s;
    // Mixing a colour half and half with its inverse gives 0.5x + 0.5(1 - x), which is 0.5 for
    // every input, so all three channels must meet at the same grey.
    s.lut = library.install(LutLibrary::inverse, 0.5);
    const Prepared half(graded({flow({Flow::lut}, s)}));
    expectNear(half.outputRGB({0.2, 0.6, 0.9}), RGB::splat(0.5), 1e-6);
    // At full intensity the inverse itself has to come out, now through tetrahedral interpolation.
    // The table is linear, so the exact answer is 1 - x for either method.
    s.lut->intensity = 1.0;
    s.lut->tetrahedral = true;
    expectNear(Prepared(graded({flow({Flow::lut}, s)})).outputRGB({0.2, 0.6, 0.9}), {0.8, 0.4, 0.1}, 1e-6);
}

TEST(PreparedEvaluation, HueVsSatAtZeroRemovesColour)
{
    Grade s;
    // Zero at all three knots makes the curve zero at every hue, so the test does not depend on
    // the hue of the input.
    s.hueCurves = std::map<HueCurveKind, HueCurve>{{HueCurveKind::hueSat, HueCurve{{0, 120, 240}, {0, 0, 0}}}};
    const RGB out = Prepared(graded({flow({stage(CorrectionStage::hueCurves)}, s)})).outputRGB({0.5, 0.2, 0.1});
    // Only the channels are compared with each other: the test asks for a grey but leaves open how
    // bright it is.
    EXPECT_NEAR(out.x, out.y, 1e-9);
    EXPECT_NEAR(out.y, out.z, 1e-9);
}

TEST(PreparedEvaluation, EmptyStepListChangesNothing)
{
    const Prepared p(graded({}));
    // The negative and the overbright channel would show up a hidden clamp, and the comparison is
    // exact because no arithmetic should touch the colour.
    const RGB c{0.3, -0.2, 4.0};
    EXPECT_EQ(p.outputRGB(c), c);
    EXPECT_EQ(p.previewRGB(c), c);
    EXPECT_EQ(p.curveInput(c), c);
}

TEST(PreparedEvaluation, StageSwitchesAndTheInspectedFlowProbe)
{
    Grade off = withExposure(1.0);
    // The flow still lists the exposure tool; the switch alone must be enough to take its effect
    // away.
    off.disabledStages = std::set<CorrectionStage>{CorrectionStage::exposure};
    const RGB c{0.1, 0.2, 0.3};
    EXPECT_EQ(Prepared(graded({flow({exposure}, off)})).outputRGB(c), c);

    Grade curved = withExposure(1.0);
    curved.curves = std::map<CurveChannel, ToneCurve>{{CurveChannel::master, raisedCurve()}};
    // Both flows double the light, so the gain measured at the split tells how many exposures ran
    // before it: 2 means one and 4 means both.
    const Grade g = graded({flow({exposure}, withExposure(1.0)), flow({exposure, curves}, curved)});
    struct Case {
        std::optional<int> inspecting;
        CorrectionStage stage;
        double gain;
    };
    // Flow 0 has no curves stage, so inspecting it splits after its exposure, at gain 2. With no
    // flow inspected the later flow is used: its exposure stage has one doubling before it,
    // whereas the first flow's would give 1.
    for (const Case& k : std::vector<Case>{{1, CorrectionStage::curves, 4.0},
                                           {0, CorrectionStage::curves, 2.0},
                                           {1, CorrectionStage::exposure, 2.0},
                                           {std::nullopt, CorrectionStage::exposure, 2.0},
                                           {std::nullopt, CorrectionStage::curves, 4.0}}) {
        SCOPED_TRACE(testing::Message() << "inspecting " << k.inspecting.value_or(-1) << " " << stage(k.stage));
        const Prepared p(g, k.inspecting, k.stage);
        expectNear(p.curveInput(c), c * k.gain, 1e-12);
        expectNear(p.outputFromCurves(p.curveInput(c)), p.outputRGB(c), 1e-12);
    }
    // The inspected stage is the very first step, so nothing runs before the split and the input
    // comes back unchanged.
    const Prepared atStart(g, 0, CorrectionStage::exposure);
    EXPECT_EQ(atStart.curveIndex(), 0);
    EXPECT_EQ(atStart.curveInput(c), c);
}

TEST(PreparedEvaluation, RangesSplitInsideABracketBlendNothing)
{
    // The key is 0 for this bright grey, so the whole grade leaves it alone; split at the curves
    // the first half is still inside the open bracket and the second meets a closer without opener.
    Grade s = keyed(luminanceKey(0, 60));
    s.curves = std::map<CurveChannel, ToneCurve>{{CurveChannel::master, raisedCurve()}};
    const Prepared p(graded({flow({Flow::qualifier, exposure, curves}, s)}), 0, CorrectionStage::curves);
    const RGB c = RGB::splat(1.0);
    // The bracket's opener is step 0 and the exposure step 1, so the first half takes in both and
    // ends before the closer.
    ASSERT_EQ(p.curveIndex(), 2);
    EXPECT_EQ(p.outputRGB(c), c);
    // Without the closer the key of 0 is never blended in, so the exposure shows in full, although
    // the complete grade leaves this colour as it was.
    expectNear(p.curveInput(c), c * 2.0, 1e-12);
    // The second half starts at the curve and finds no saved colour to blend with, so the curve
    // applies fully. For a grey the luma is the value itself, which is why 0.4 can be passed
    // straight to apply.
    const RGB mid = RGB::splat(0.4);
    expectNear(p.outputFromCurves(mid), mid + (raisedCurve().apply(0.4) - 0.4), 1e-12);
}

TEST(PreparedEvaluation, PreviewConvertsOtherDisplayEncodings)
{
    const RGB c{0.2, 0.5, 0.9};
    // previewRGB gets a colour in the output's encoding, so only the target gamut and transfer of
    // the last flow matter here, not the source side.
    const auto lastTo = [](Gamut g, Transfer t) {
        return Prepared(
            graded({flow({Flow::output}, withTransform(transform(Gamut::rec709, Transfer::linear, g, t)))}));
    };
    expectNear(lastTo(Gamut::rec709, Transfer::gamma24).previewRGB(c),
               ref::each(c, [](double v) { return ref::srgb(std::pow(v, 2.4)); }), 1e-12);
    // The screen's own encoding must come back bit for bit, with no round trip through linear
    // light. S-Log3 is not a display encoding, so it is shown as it is.
    EXPECT_EQ(lastTo(Gamut::rec709, Transfer::srgb).previewRGB(c), c);
    EXPECT_EQ(lastTo(Gamut::rec709, Transfer::slog3).previewRGB(c), c);
    const Mat3 toRec709 = ref::rec709.inverse() * ref::rec2020;
    // The decoding uses only the power part of the sRGB curve, which is enough because 0.2, 0.5
    // and 0.9 all lie above its linear segment near black.
    expectNear(
        lastTo(Gamut::rec2020, Transfer::srgb).previewRGB(c),
        ref::each(toRec709 * ref::each(c, [](double v) { return std::pow((v + 0.055) / 1.055, 2.4); }), ref::srgb),
        1e-9);

    Grade single;
    single.outputTransfer = Transfer::gamma22;
    expectNear(Prepared(single).previewRGB(c), ref::each(c, [](double v) { return ref::srgb(std::pow(v, 2.2)); }),
               1e-12);
    // Without an output transfer there is nothing to convert. The next check keeps the transfer
    // but sets the last flag, which also leaves the colour unchanged.
    EXPECT_EQ(Prepared(Grade()).previewRGB(c), c);
    EXPECT_EQ(Prepared(single, std::nullopt, CorrectionStage::curves, false, true).previewRGB(c), c);
    // apply() has to be exactly outputRGB followed by previewRGB, hence the tolerance of 0.
    expectNear(Prepared(single).apply(c), Prepared(single).previewRGB(Prepared(single).outputRGB(c)), 0.0);
}

TEST(PreparedEvaluation, OnePreparedGradeOnManyThreads)
{
    // Brings together a window, a qualifier, primaries, a curve and the tone curve, so the threads
    // pass through many parts of the prepared grade at once.
    Grade s = windowed();
    s.primaries = ResolvePrimaries();
    s.primaries->gain = {1.2, 1.0, 0.9, 1.1};
    s.curves = std::map<CurveChannel, ToneCurve>{{CurveChannel::master, raisedCurve()}};
    s.qualifier = luminanceKey(0, 70, 5);
    const Grade g =
        graded({flow({Flow::input},
                     withTransform(transform(Gamut::sgamut3cine, Transfer::slog3, Gamut::rec709, Transfer::linear))),
                flow({Flow::qualifier, Flow::window, wheels, curves, exposure}, s),
                flow({Flow::output},
                     withTransform(transform(Gamut::rec709, Transfer::linear, Gamut::rec709, Transfer::gamma24,
                                             ToneMapping::davinci)))});
    const Prepared p(g);
    constexpr int count = 2048;
    const auto colour = [](int i) { return RGB{i / double(count), 1.0 - i / double(count), (i % 97) / 97.0}; };
    // The 2048 places form 64 columns by 32 rows; dividing by 63 and 31 makes them reach both
    // borders of the picture. i / 64 is an integer division and gives the row.
    const auto place = [](int i) { return PicturePlace{(i % 64) / 63.0, (i / 64) / 31.0, 16.0 / 9.0}; };
    // The reference is computed on one thread before the others start, and afterwards it is only
    // read.
    std::vector<RGB> expected(count);
    for (int i = 0; i < count; ++i)
        expected[size_t(i)] = p.outputRGB(colour(i), place(i));

    // Each thread counts in an element of its own, so no lock is needed, and the vector never
    // grows while they run.
    std::vector<int> mismatches(8, 0);
    std::vector<std::thread> threads;
    // t is captured by value because the loop changes it while earlier threads are still running.
    // Results are compared exactly, as the same calculation on the same input has to give the same
    // bits.
    for (size_t t = 0; t < mismatches.size(); ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 4; ++round)
                for (int i = 0; i < count; ++i)
                    if (!(p.outputRGB(colour(i), place(i)) == expected[size_t(i)]))
                        ++mismatches[t];
        });
    // All threads must be joined before the counters are read, and before the prepared grade they
    // refer to goes out of scope.
    for (std::thread& t : threads)
        t.join();
    for (const int m : mismatches)
        EXPECT_EQ(m, 0);
}

TEST(PreparedEvaluation, DaVinciWorkingSpaceCodesTheSignal)
{
    const std::string contrastTool = stage(CorrectionStage::contrast);
    Grade contrast;
    contrast.contrast = 1.5;
    Grade saturation;
    saturation.saturation = 0.0;
    // The Y weights of DaVinci Wide Gamut, not Rec.709's.
    const Vec3 dwgLuma = ref::davinci.row(1);
    // This is the DaVinci Intermediate code of linear 0.18, the same number that ref::encodeDI
    // gives in toneMappedGrey.
    constexpr double pivot = 0.33604327238485526;

    const std::vector<PreparedCase> cases{
        {"contrast pivots on the code of 18% grey",
         Prepared(graded({flow({contrastTool}, contrast)}, WorkingSpace::davinci)),
         {0.5, 0.2, -0.1},
         [](const RGB& c) {
             // Contrast bends the code values around the pivot without decoding them. An input of
             // 0.2 is 0.595 of the pivot, and 0.595 to the power 1.5 times the pivot is about
             // 0.154.
             return ref::each(c,
                              [](double x) { return std::copysign(pivot * std::pow(std::fabs(x) / pivot, 1.5), x); });
         }},
        {"saturation takes the working gamut's luma",
         Prepared(graded({flow({contrastTool}, saturation)}, WorkingSpace::davinci)),
         {0.5, 0.3, 0.2},
         [&](const RGB& c) { return RGB::splat(dot(dwgLuma, c)); }},
        {"single chain handed working-space colours decodes and encodes them",
         Prepared(
             [] {
                 // In contrast to the contrast tool, exposure needs linear light, so the chain has
                 // to decode, double and encode again even though it is handed working-space
                 // colours.
                 Grade g = withExposure(1.0);
                 g.workingSpace = WorkingSpace::davinci;
                 return g;
             }(),
             std::nullopt, CorrectionStage::curves, true, true),
         {0.45, 0.3, 0.01},
         [](const RGB& c) { return ref::each(c, [](double v) { return ref::encodeDI(2 * ref::decodeDI(v)); }); }},
        {"single chain contrast works on code values",
         Prepared(
             [&] {
                 Grade g = contrast;
                 g.workingSpace = WorkingSpace::davinci;
                 return g;
             }(),
             std::nullopt, CorrectionStage::curves, true, true),
         {0.45, 0.3, 0.2},
         [](const RGB& c) { return ref::each(c, [](double x) { return pivot * std::pow(x / pivot, 1.5); }); }},
    };
    expectCases(cases);
}

TEST(PreparedEvaluation, WheelZonesBetweenTheirStops)
{
    // One stop under 18% grey: z = -1, shadow weight 1 - smoothstep(2/3) = 7/27, mid weight 20/27.
    const Chain shadowAndMid{wheelsGrade({{0, 0, 1}, {0, 0, -1}, {}, {}})};
    // The shadow wheel adds a stop and the mid wheel takes one away, so the weights leave 7/27 -
    // 20/27 = -13/27 of a stop, a factor of about 0.716.
    expectNear(shadowAndMid.prepared().outputRGB(RGB::splat(0.09)), RGB::splat(0.09 * std::exp2(7.0 / 27 - 20.0 / 27)),
               1e-12);
    // A stop and a half over: z = 1.5, highlight weight smoothstep(0.5) = 0.5, the rest mid.
    const Chain midAndHighlight{wheelsGrade({{}, {0, 0, 1}, {0, 0, 3}, {}})};
    // Half of one stop from the mid wheel and half of three from the highlight wheel make two
    // stops, so the grey comes out four times as bright.
    expectNear(midAndHighlight.prepared().outputRGB(RGB::splat(0.18 * std::exp2(1.5))),
               RGB::splat(0.18 * std::exp2(1.5) * std::exp2(0.5 + 1.5)), 1e-12);
    // A negative luma counts as the darkest zone: all shadow.
    const Chain shadowOnly{wheelsGrade({{0, 0, 1}, {0, 0, 5}, {}, {}})};
    // Its luma is about 0.106 - 0.143, which is below zero and has no logarithm. The factor 2
    // shows that only the shadow wheel acts; its neighbour would have added five stops.
    const RGB negative{0.5, -0.2, 0.0};
    expectNear(shadowOnly.prepared().outputRGB(negative), negative * 2.0, 1e-12);
    // Tints use 0.8660254 for the green and blue axes.
    const Chain tinted{wheelsGrade({{}, {}, {}, {0, 0.2, 0}})};
    const Prepared p = tinted.prepared();
    ASSERT_EQ(p.wheelTints().size(), 4u);
    // Index 3 is the global wheel. Its second axis leaves red alone and moves green and blue by
    // about 0.173 in opposite directions.
    EXPECT_EQ(p.wheelTints()[3], (RGB{0, 0.8660254 * 0.2, -0.8660254 * 0.2}));
}
