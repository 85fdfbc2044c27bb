/*
 * Builds grades out of flows with the builder helpers, turns each into a Prepared and checks the
 * plan and fields that come out. The step tests go through kinds, which flattens the step variant
 * into short strings so that a whole plan compares as one list; payload checks then read the same
 * steps by position. Tests that need a LUT keep a LutLibrary in scope while Prepared resolves the
 * installed settings. The remaining tests look at fields of a grade without flows, at fallbacks
 * for unusable settings, and at evaluation with lists of the wrong length.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/engine/Prepared.hpp"
#include "tests/core/engine/LutLibrary.hpp"
#include "tests/support/GradeBuilders.hpp"
#include "tests/support/TempDir.hpp"

using ColorEngine::Prepared;
using namespace builders;

namespace {

// The steps as short names; a correction names its stage.
std::vector<std::string> kinds(const Prepared& prepared)
{
    // The names are picked by step.index(), so their order must match the alternatives of
    // Prepared::Step. Reordering the variant would mislabel steps, and a further alternative would
    // read past the end of this array.
    static const char* names[] = {"transform", "correction", "lut",         "sharpen", "local",
                                  "denoise",   "keyBegin",   "windowBegin", "keyEnd",  "windowEnd"};
    std::vector<std::string> result;
    // steps() is dereferenced without a check, so the grade must carry a flow list, even an empty
    // one. A grade with no list at all has no steps to walk.
    for (const Prepared::Step& step : *prepared.steps()) {
        std::string name = names[step.index()];
        if (const auto* c = std::get_if<Prepared::Correction>(&step)) {
            // A correction tells its stage by exclusion: its own grade disables the others. Each
            // stage left enabled adds a suffix, so a correction that let two stages through would
            // show two pairs of parentheses and fail the comparison.
            const auto& disabled = *c->grade->grade().disabledStages;
            for (const CorrectionStage s : correction_stage::allCases())
                if (!disabled.contains(s))
                    name += "(" + stage(s) + ")";
        }
        result.push_back(name);
    }
    return result;
}

// These strings serve both as tool entries in a flow and as the suffixes in expected results, so
// the two sides use the same spelling.
const std::string curves = stage(CorrectionStage::curves);
const std::string wheels = stage(CorrectionStage::wheels);
const std::string exposure = stage(CorrectionStage::exposure);
const std::string hueCurves = stage(CorrectionStage::hueCurves);

// A nonzero shadows value in the primaries is enough to produce a "local" step once the flow lists
// the wheels. The expectations with "local" below depend on it.
Grade localContrastSettings()
{
    Grade s;
    ResolvePrimaries p;
    p.shadows = 20.0;
    s.primaries = p;
    return s;
}

} // namespace

TEST(PreparedSteps, OrderWithinAFlow)
{
    const LutLibrary library;
    Grade qualified = localContrastSettings();
    qualified.qualifier = QualifierSettings();
    qualified.lut = library.install(LutLibrary::identity);
    // Only the qualifier is dropped, so the second and third cases share LUT and primaries and
    // differ just in the bracket.
    Grade plain = qualified;
    plain.qualifier.reset();
    Grade everything = qualified;
    everything.noise = NoiseSettings();
    everything.sharpen = SharpenSettings();
    // A default window is enough to open a window bracket; the empty second member leaves no
    // window selected.
    everything.windows = WindowSettings{{PowerWindow()}, std::nullopt};
    Grade onlyQualifier;
    onlyQualifier.qualifier = QualifierSettings();

    struct Case {
        const char* name;
        Flow flow;
        std::vector<std::string> expected;
    };
    // Corrections, transforms and LUTs keep their listed order, while openers go ahead of the
    // first correction even when their tool is listed last. In the longest case the key opens
    // before the window and closes after it, the second transform stays inside both, and the local
    // step and sharpening follow the closers.
    const std::vector<Case> cases{
        {"input transform only, qualifier settings without the tool",
         flow({Flow::input}, withTransform({})),
         {"transform"}},
        {"bracket closes before the local step",
         flow({Flow::qualifier, curves, wheels, Flow::lut}, qualified),
         {"keyBegin", "correction(" + curves + ")", "correction(" + wheels + ")", "lut", "keyEnd", "local"}},
        {"without a bracket the local step comes before the LUT",
         flow({Flow::qualifier, curves, wheels, Flow::lut}, plain),
         {"correction(" + curves + ")", "correction(" + wheels + ")", "local", "lut"}},
        {"every kind of step",
         flow({Flow::input, Flow::noiseReduction, Flow::qualifier, Flow::window, exposure, Flow::output, wheels,
               Flow::lut, Flow::sharpen},
              everything),
         {"transform", "denoise", "keyBegin", "windowBegin", "correction(" + exposure + ")", "transform",
          "correction(" + wheels + ")", "lut", "windowEnd", "keyEnd", "local", "sharpen"}},
        {"an unknown tool still places the openers",
         flow({Flow::input, "Something", curves, Flow::qualifier}, onlyQualifier),
         {"transform", "keyBegin", "correction(" + curves + ")", "keyEnd"}},
        {"a flow whose only tool is the qualifier", flow({Flow::qualifier}, onlyQualifier), {"keyBegin", "keyEnd"}},
        {"each occurrence of a stage adds a step",
         flow({curves, curves}),
         {"correction(" + curves + ")", "correction(" + curves + ")"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(kinds(Prepared(graded({c.flow}))), c.expected);
    }
}

TEST(PreparedSteps, NeutralOrUnusableSettingsAddNothing)
{
    const LutLibrary library;
    Grade s;
    // Zero intensity makes even a LUT that loads count as neutral.
    s.lut = library.install(LutLibrary::identity, 0.0);
    s.sharpen = SharpenSettings();
    s.sharpen->amount = 0;
    s.noise = NoiseSettings();
    s.noise->luma = 0;
    s.noise->chroma = 0;
    // A radius alone does not call for denoising: with luma and chroma both 0 there is nothing to
    // apply.
    s.noise->radius = 2;
    s.windows = WindowSettings{{PowerWindow()}, std::nullopt};
    s.windows->windows[0].enabled = false;
    // All four tools are listed, so an empty plan can only come from their settings.
    const std::vector<std::string> tools{Flow::lut, Flow::sharpen, Flow::noiseReduction, Flow::window};
    EXPECT_TRUE(kinds(Prepared(graded({flow(tools, s)}))).empty());

    // Default sharpening does add a step, as the full flow above shows, so here the three zero
    // bands alone must cancel it.
    s.sharpen = SharpenSettings();
    s.sharpen->fine = s.sharpen->medium = s.sharpen->large = 0;
    // Intensity is full this time, so the step is dropped because the file cannot be found. Noise
    // and windows keep their neutral values from above.
    s.lut = CustomLUT{"missing.cube", "Missing", 1.0, std::nullopt};
    EXPECT_TRUE(kinds(Prepared(graded({flow(tools, s)}))).empty());
}

TEST(PreparedSteps, LutIntensityAndWindowPayload)
{
    const LutLibrary library;
    Grade s;
    // Intensity above the range is clamped while preparing: 1.7 becomes 1.0 in the step.
    s.lut = library.install(LutLibrary::identity, 1.7);
    s.lut->tetrahedral = true;
    PowerWindow off;
    off.enabled = false;
    // The disabled window is left out of the payload, but the selection is carried over unchanged.
    // It stays 1 although the one remaining window sits at index 0, so it must not be used to
    // index the filtered list.
    s.windows = WindowSettings{{off, PowerWindow(WindowKind::circle)}, 1};
    const Prepared p(graded({flow({Flow::window, Flow::lut}, s)}));
    // The std::get calls below throw on the wrong kind of step, so the test has to stop here if
    // the plan differs.
    ASSERT_EQ(kinds(p), (std::vector<std::string>{"windowBegin", "lut", "windowEnd"}));
    const auto& window = std::get<Prepared::WindowBegin>((*p.steps())[0]);
    ASSERT_EQ(window.windows.windows.size(), 1u);
    EXPECT_EQ(window.windows.windows[0].kind, WindowKind::circle);
    EXPECT_EQ(window.windows.selected, 1);
    const auto& lut = std::get<Prepared::Lut>((*p.steps())[1]);
    EXPECT_EQ(lut.intensity, 1.0);
    EXPECT_TRUE(lut.tetrahedral);
}

TEST(PreparedSteps, BypassedFlowsAreSkippedAndCorrectionsSeeOneStage)
{
    Grade s = withExposure(1.0);
    s.contrast = 1.5;
    // The flow already disables a stage of its own. The exposure correction must still end up with
    // everything but exposure disabled, which the single suffix from kinds confirms.
    s.disabledStages = std::set<CorrectionStage>{CorrectionStage::hueCurves};
    Flow bypassed = flow({curves});
    // This flow lists curves, so a step from it would show up in front of the exposure correction.
    bypassed.bypassed = true;
    const Prepared p(graded({bypassed, flow({exposure}, s)}, WorkingSpace::davinci));
    ASSERT_EQ(kinds(p), (std::vector<std::string>{"correction(" + exposure + ")"}));
    ASSERT_EQ(p.operations().size(), 1u);
    const Prepared& sub = *p.operations()[0];
    // The Prepared behind a correction has no steps of its own, and it takes its working space
    // from the surrounding grade.
    EXPECT_FALSE(sub.steps());
    EXPECT_EQ(sub.grade().workingSpace, WorkingSpace::davinci);
    EXPECT_TRUE(sub.usesIntermediate());
    // One stop of exposure gives a gain of 2 to the power 1, which is exactly 2.0.
    EXPECT_EQ(sub.gain(), 2.0);
    // The contrast belongs to another stage.
    EXPECT_EQ(sub.grade().contrast, 1.0);
}

TEST(PreparedBypass, FlagsFollowTheTransformsOfActiveFlows)
{
    Grade noFlows;
    noFlows.transfer = Transfer::slog3;
    noFlows.gamut = Gamut::sgamut3cine;
    // Without a flow list the bypass flags come from the last two constructor arguments, which
    // default to false.
    const Prepared single(noFlows);
    EXPECT_FALSE(single.steps());
    EXPECT_TRUE(single.operations().empty());
    EXPECT_EQ(single.curveIndex(), 0);
    EXPECT_FALSE(single.midGray() || single.falseColor() || single.skinFalseColor());
    EXPECT_FALSE(single.bypassInput());
    EXPECT_FALSE(single.bypassOutput());
    const Prepared external(noFlows, std::nullopt, CorrectionStage::curves, true, false);
    EXPECT_TRUE(external.bypassInput());
    EXPECT_FALSE(external.bypassOutput());

    Grade empty = noFlows;
    // An empty list differs from no list: steps() now exists but holds nothing, and with no active
    // transform both flags turn true.
    empty.flows = std::vector<Flow>{};
    const Prepared none(empty);
    EXPECT_TRUE(none.steps()->empty());
    EXPECT_TRUE(none.bypassInput());
    EXPECT_TRUE(none.bypassOutput());
    // With the input bypassed, the prepared grade is treated as linear Rec.709, while sourceSpace
    // still reports what the footage was declared as.
    EXPECT_EQ(none.grade().transfer, Transfer::linear);
    EXPECT_EQ(none.grade().gamut, Gamut::rec709);
    EXPECT_EQ(none.sourceSpace(), (Prepared::SourceSpace{Gamut::sgamut3cine, Transfer::slog3}));

    Grade withInput = empty;
    // A bypassed flow does not count as having an output transform, so only the input flag changes
    // and the declared transfer stays in force.
    Flow bypassedOutput = flow({Flow::output});
    bypassedOutput.bypassed = true;
    withInput.flows = std::vector<Flow>{flow({Flow::input}), bypassedOutput};
    const Prepared input(withInput);
    EXPECT_FALSE(input.bypassInput());
    EXPECT_TRUE(input.bypassOutput());
    EXPECT_EQ(input.grade().transfer, Transfer::slog3);
}

TEST(PreparedCurveIndex, PointsAtTheInspectedStage)
{
    Flow bypassed = flow({curves});
    bypassed.bypassed = true;
    // The active flows give four steps: 0 transform, 1 curves, 2 curves, 3 exposure. The bypassed
    // third flow gives none but still takes up flow index 2.
    const Grade g = graded({flow({Flow::input, curves}), flow({curves, exposure}), bypassed});
    struct Case {
        std::optional<int> inspecting;
        CorrectionStage stage;
        int expected;
    };
    // A missing stage is handled in two ways: with an active flow inspected the index lands past
    // that flow's tools, here 4, and without one it falls back to 0.
    const std::vector<Case> cases{
        {std::nullopt, CorrectionStage::curves, 2}, // the last curves step of any flow
        {0, CorrectionStage::curves, 1},
        {1, CorrectionStage::curves, 2},
        {1, CorrectionStage::hueCurves, 4}, // no such stage: after that flow's tool walk
        {2, CorrectionStage::curves, 0},    // bypassed
        {7, CorrectionStage::curves, 0},    // out of range
        {std::nullopt, CorrectionStage::hueCurves, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "inspecting " << c.inspecting.value_or(-1) << " stage " << stage(c.stage));
        EXPECT_EQ(Prepared(g, c.inspecting, c.stage).curveIndex(), c.expected);
    }
}

TEST(PreparedAids, FirstFlowListingAnAidWins)
{
    Grade first;
    first.midGray = MidGraySettings();
    first.midGray->height = 0.5;
    Grade second;
    second.midGray = MidGraySettings();
    second.midGray->height = 0.9;
    // Aids add no steps, so the plan is transform, curves, exposure, and an aid's step counts the
    // steps ahead of it. Skin false colour is listed before exposure yet gets 3, so it sits at the
    // end of its flow. The second mid gray, at height 0.9, is ignored.
    const Grade g = graded({flow({Flow::input, Flow::midGray, curves, Flow::falseColor}, first),
                            flow({Flow::midGray, Flow::skinFalseColor, exposure}, second)});
    const Prepared p(g);
    ASSERT_TRUE(p.midGray());
    EXPECT_EQ(p.midGray()->settings.height, 0.5);
    EXPECT_EQ(p.midGray()->step, 1); // right after the leading transform
    ASSERT_TRUE(p.falseColor());
    EXPECT_EQ(p.falseColor()->step, 2);
    ASSERT_TRUE(p.skinFalseColor());
    EXPECT_EQ(p.skinFalseColor()->step, 3);
    // The second flow sets no skin false colour settings, so listing the tool brings in the
    // defaults.
    EXPECT_EQ(p.skinFalseColor()->settings, SkinFalseColorSettings());
}

TEST(PreparedSignalSpace, FollowsTransformsAndLuts)
{
    const LutLibrary library;
    Grade s;
    s.lut = library.install(LutLibrary::identity);
    // Each flow yields exactly one step, which makes step numbers and flow numbers easy to compare
    // in the checks below.
    Grade g = graded(
        {flow({Flow::input},
              withTransform(transform(Gamut::sgamut3cine, Transfer::slog3, Gamut::davinci, Transfer::intermediate))),
         flow({Flow::lut}, s),
         flow({Flow::output},
              withTransform(transform(Gamut::davinci, Transfer::intermediate, Gamut::rec709, Transfer::gamma24)))});
    g.gamut = Gamut::sgamut3cine;
    g.transfer = Transfer::slog3;
    const Prepared p(g);
    using Space = Prepared::SignalSpace;
    // Index n asks for the space in front of step n. A LUT keeps gamut and transfer but raises the
    // third member, and the next transform clears it again. Indices past the end give the final
    // space.
    EXPECT_EQ(p.signalSpace(0), (Space{Gamut::sgamut3cine, Transfer::slog3, false}));
    EXPECT_EQ(p.signalSpace(1), (Space{Gamut::davinci, Transfer::intermediate, false}));
    EXPECT_EQ(p.signalSpace(2), (Space{Gamut::davinci, Transfer::intermediate, true}));
    EXPECT_EQ(p.signalSpace(3), (Space{Gamut::rec709, Transfer::gamma24, false}));
    EXPECT_EQ(p.signalSpace(99), p.signalSpace(3));

    // The static form counts flows instead and answers for the signal after the given flow, so -1
    // is the source and flow 1 matches step index 2 above. Large indices again give the final
    // space.
    EXPECT_EQ(Prepared::signalSpace(g, -1), (Space{Gamut::sgamut3cine, Transfer::slog3, false}));
    EXPECT_EQ(Prepared::signalSpace(g, 1), (Space{Gamut::davinci, Transfer::intermediate, true}));
    EXPECT_EQ(Prepared::signalSpace(g, 10), (Space{Gamut::rec709, Transfer::gamma24, false}));
}

TEST(PreparedUnusableSettings, InvalidPrimariesAndCurvesCountAsAbsent)
{
    Grade g;
    g.primaries = ResolvePrimaries();
    // Two entries are too few for lift, and that discards the primaries as a whole.
    g.primaries->lift = {0.1, 0.1};
    ToneCurve broken;
    // Two points against one position make the curve unusable. Only that channel is dropped; the
    // master curve beside it survives.
    broken.points = {0.0, 0.5};
    broken.positions = std::vector<double>{0.0};
    ToneCurve raised;
    raised.points = {0.0, 0.3, 0.6, 0.85, 1.0};
    g.curves = std::map<CurveChannel, ToneCurve>{{CurveChannel::red, broken}, {CurveChannel::master, raised}};
    const Prepared p(g);
    EXPECT_FALSE(p.primaries());
    EXPECT_FALSE(p.redCurve());
    EXPECT_TRUE(p.masterCurve());
}

TEST(PreparedUnusableSettings, WithoutCameraProfilesNothingThrows)
{
    // Without the camera profiles a profile gamut has no matrix and the DJI curves no table.
    const testing_support::TempDir empty;
    // The override must be in place before the lookups below. The directory is declared first, so
    // it is destroyed after the override.
    const testing_support::ScopedEnv resources("QUORIN_RESOURCES", empty.path().string());
    // Confirms that the override took effect; with a matrix available the first transform would be
    // usable and prove nothing.
    ASSERT_FALSE(gamut::matrix(Gamut::panasonic));
    // Each transform lacks one half, the first a gamut matrix and the second a curve table. Both
    // are dropped, while the curves tool in the first flow keeps its step.
    const Prepared p(
        graded({flow({Flow::input, curves},
                     withTransform(transform(Gamut::panasonic, Transfer::vlog, Gamut::rec709, Transfer::linear))),
                flow({Flow::input},
                     withTransform(transform(Gamut::rec709, Transfer::dlogM, Gamut::rec709, Transfer::linear)))}));
    EXPECT_EQ(kinds(p), (std::vector<std::string>{"correction(" + curves + ")"}));

    Grade single;
    single.transfer = Transfer::dlogM;
    single.gamut = Gamut::djiM;
    const RGB c{0.2, 0.4, 0.6};
    EXPECT_NO_THROW(Prepared(single).outputRGB(c));
    // A transfer without its table falls back to linear, so evaluation still has a curve to use.
    EXPECT_EQ(Prepared(single).inputCurve().transfer, Transfer::linear);
}

TEST(PreparedSingleChain, FieldsFollowTheWorkingSpace)
{
    Grade g;
    g.workingSpace = WorkingSpace::davinci;
    g.gamut = Gamut::rec2020;
    g.outputGamut = Gamut::p3;
    g.exposure = -1.5;
    g.whiteBalance = WhiteBalance{0.4, -0.3};
    const Prepared p(g);
    const Mat3 w = ColorEngine::davinci;
    const Mat3 out = *gamut::matrix(Gamut::p3);
    // The tolerance absorbs rounding from inverses and products, and the message names the cell
    // that differs.
    const auto near = [](const Mat3& a, const Mat3& b) {
        for (size_t r = 0; r < 3; ++r)
            for (size_t c = 0; c < 3; ++c)
                EXPECT_NEAR(a.m[r][c], b.m[r][c], 1e-12) << r << "," << c;
    };
    EXPECT_TRUE(p.usesIntermediate());
    // The middle row of an RGB to XYZ matrix gives Y, so it holds the luma weights of the working
    // space.
    EXPECT_EQ(p.luminance(), w.row(1));
    // Products act from right to left: source RGB to XYZ, then XYZ to working RGB. The output and
    // preview matrices follow the same pattern.
    near(p.inputMatrix(), w.inverse() * *gamut::matrix(Gamut::rec2020));
    near(p.outputMatrix(), out.inverse() * w);
    near(p.previewMatrix(), ColorEngine::rec709.inverse() * out);
    EXPECT_DOUBLE_EQ(p.gain(), std::exp2(-1.5));
    EXPECT_EQ(p.outputCurve().transfer, Transfer::srgb);
    // The balance keeps the luma of white.
    ASSERT_TRUE(p.balance());
    EXPECT_NEAR(dot(p.luminance(), *p.balance() * Vec3::splat(1.0)), 1.0, 1e-12);
    EXPECT_FALSE(Prepared(Grade()).balance());

    // Both balances: the white balance acts first.
    Grade both = g;
    both.advancedBalance = AdvancedWhiteBalance();
    both.advancedBalance->setWheel(0.3, 0.1);
    const Prepared combined(both);
    const Prepared whiteOnly(g);
    // Removing the white balance from a copy isolates the advanced factor, so the combined matrix
    // can be checked against the product of the two.
    Grade advanced = both;
    advanced.whiteBalance.reset();
    const Prepared advancedOnly(advanced);
    ASSERT_TRUE(combined.balance() && advancedOnly.balance());
    near(*combined.balance(), *advancedOnly.balance() * *whiteOnly.balance());
}

TEST(PreparedUnusableSettings, ShortAndLongListsAreReadOnlyAsFarAsTheyGo)
{
    // Wheels past the fourth take no part; missing ones are neutral.
    Grade many;
    // The fifth and sixth entries are far from neutral, so an exact match with the input shows
    // that they are ignored. Bypassing input and output keeps other conversions out of the
    // comparison.
    many.wheels = {{}, {}, {}, {}, {0, 0, 3}, {0.5, 0, 1}};
    const RGB c{0.02, 0.3, 0.9};
    EXPECT_EQ(Prepared(many, std::nullopt, CorrectionStage::curves, true, true).outputRGB(c), c);
    Grade two;
    // A third component of 1 lifts by one stop, so the dark value 0.001 comes out as 0.002.
    two.wheels = {{0, 0, 1}, {}};
    const RGB dark = RGB::splat(0.001);
    EXPECT_EQ(Prepared(two, std::nullopt, CorrectionStage::curves, true, true).outputRGB(dark), dark * 2.0);

    // Every tool of one flow with lists of the wrong length: preparing and evaluating stays in bounds.
    Grade s;
    s.wheels = {{0.1, 0.2, 0.3}};
    s.primaries = ResolvePrimaries();
    s.primaries->gamma = {1.1};
    s.primaries->shadows = 10.0;
    ToneCurve curve;
    curve.points = {0.5};
    curve.positions = std::vector<double>{0.0, 0.5, 1.0};
    s.curves = std::map<CurveChannel, ToneCurve>{{CurveChannel::green, curve}, {CurveChannel::master, curve}};
    HueCurve hue;
    // Three inputs share a single value here, and the lumSat curve below has one list empty.
    hue.inputs = {0, 120, 240};
    hue.values = {0.5};
    s.hueCurves =
        std::map<HueCurveKind, HueCurve>{{HueCurveKind::hueSat, hue}, {HueCurveKind::lumSat, HueCurve{{0.5}, {}}}};
    PowerWindow oddOutline(WindowKind::polygon);
    // An odd count leaves the last coordinate without a partner.
    oddOutline.points = std::vector<double>{0.1, 0.2, 0.3};
    oddOutline.soft = {};
    PowerWindow noSoftness;
    noSoftness.soft = {2.0};
    // The selection 9 lies far outside the two windows, so preparing must not index with it.
    s.windows = WindowSettings{{oddOutline, noSoftness}, 9};
    s.qualifier = QualifierSettings();
    const std::vector<std::string> tools{Flow::qualifier,
                                         Flow::window,
                                         exposure,
                                         stage(CorrectionStage::balance),
                                         stage(CorrectionStage::advancedBalance),
                                         wheels,
                                         curves,
                                         stage(CorrectionStage::contrast),
                                         hueCurves};
    for (const WorkingSpace working : {WorkingSpace::rec709, WorkingSpace::davinci}) {
        SCOPED_TRACE(json::storedName(working));
        const Prepared p(graded({flow(tools, s)}, working), 0, CorrectionStage::hueCurves);
        ASSERT_TRUE(p.steps());
        // The second colour has a negative and an over-range component, which can turn into NaN in
        // powers and logarithms.
        for (const RGB colour : {RGB{0.2, 0.4, 0.6}, RGB{-0.5, 2.0, 0.0}}) {
            const RGB out = p.outputRGB(colour, PicturePlace{0.3, 0.6, 1.5});
            EXPECT_TRUE(std::isfinite(out.x) && std::isfinite(out.y) && std::isfinite(out.z));
            // The same colour also takes the split route through curveInput and outputFromCurves.
            // Only finite results are required, not equality with outputRGB.
            const RGB split = p.outputFromCurves(p.curveInput(colour));
            EXPECT_TRUE(std::isfinite(split.x) && std::isfinite(split.y) && std::isfinite(split.z));
        }
        EXPECT_EQ(p.signalSpace(1000), p.signalSpace(p.steps()->size()));
    }
}

TEST(PreparedSteps, LocalContrastPayloadFollowsTheWorkingSpace)
{
    Grade s;
    s.primaries = ResolvePrimaries();
    s.primaries->midDetail = 30.0;
    // The last payload member tells whether the signal is log encoded: true for the DaVinci
    // working space, false for Rec.709. The amount 30 passes through unchanged in both.
    for (const auto& [working, logEncoded] :
         {std::pair{WorkingSpace::davinci, true}, std::pair{WorkingSpace::rec709, false}}) {
        const Prepared p(graded({flow({wheels}, s)}, working));
        ASSERT_EQ(kinds(p), (std::vector<std::string>{"correction(" + wheels + ")", "local"}));
        EXPECT_EQ(std::get<LocalContrastSettings>((*p.steps())[1]), (LocalContrastSettings{0, 0, 30, logEncoded}));
    }
    // Local contrast comes from the primaries of a flow that lists the wheels, and only then.
    EXPECT_EQ(kinds(Prepared(graded({flow({curves}, s)}))), (std::vector<std::string>{"correction(" + curves + ")"}));
}
