// The op-list interpreter on both devices against the double-precision CPU engine: a table of
// grades covering every opcode, each over a grid of colours spread over the picture's places.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <sstream>

#include <gtest/gtest.h>

#include "core/engine/GPUProgram.hpp"
#include "core/engine/GPUProgramPreview.hpp"
#include "core/engine/OpListCompiler.hpp"
#include "core/engine/Prepared.hpp"
#include "core/model/SaturationCompressionLUT.hpp"
#include "tests/core/engine/InterpreterRunner.hpp"
#include "tests/core/engine/LutLibrary.hpp"
#include "tests/support/GpuBackends.hpp"
#include "tests/support/GradeBuilders.hpp"

namespace {

using namespace builders;
using platform::gpu::Backend;

// The grid: 9 levels per channel, one colour per pixel of a 27 x 27 picture.
constexpr int kLevels = 9;
// The side is 27 because 9 levels cubed make 729 colours, and 27 x 27 is 729 pixels, so the grid
// fills the picture exactly once. A change to kLevels has to be followed here: 16 levels would
// need a side of 64.
constexpr int kSide = 27;

// flow() takes its tools as strings, so stage names can stand in one list beside markers such as
// Flow::lut and Flow::window.
std::string stageName(CorrectionStage s) { return correction_stage::name(s); }

// Builds RGBA floats by reading the pixel index as a three-digit number in base 9, with red the
// fastest digit and blue the slowest. Pixel 100 has levels 1, 2, 1, which between 0 and 1 gives
// 0.125, 0.25, 0.125. The range may reach below 0 or above 1.
std::vector<float> colourGrid(double low, double high)
{
    std::vector<float> pixels;
    for (int i = 0; i < kSide * kSide; ++i) {
        const int level[3] = {i % kLevels, (i / kLevels) % kLevels, (i / (kLevels * kLevels)) % kLevels};
        // Dividing by 8 puts level 0 on low and level 8 on high. The product is already a double
        // when it is divided, so the steps are not truncated.
        for (int c = 0; c < 3; ++c)
            pixels.push_back(float(low + (high - low) * level[c] / (kLevels - 1)));
        // An alpha of 0.5 is neither clear nor opaque, so a kernel that wrote a constant 0 or 1
        // would fail the alpha check in expectNear.
        pixels.push_back(0.5f);
    }
    return pixels;
}

// Gives the centre of pixel i as fractions of the picture, with aspect 1 because the picture is
// square. The inner i / kSide must stay an integer division, since it is the row: pixel 28 is
// column 1 of row 1, so both coordinates are 1.5 / 27, about 0.056.
PicturePlace placeOf(int i) { return {(double(i % kSide) + 0.5) / kSide, (double(i / kSide) + 0.5) / kSide, 1.0}; }

// Compares the kernel's pixels with a reference of each input colour and place.
void expectNear(const std::vector<float>& input, const std::vector<float>& output,
                const std::function<RGB(const RGB&, const PicturePlace&)>& reference, const std::string& what)
{
    // Counts every channel out of tolerance, though only the first five are printed in full.
    int failures = 0;
    double worst = 0.0;
    // The pixel count comes from the input, so output has to hold at least as many floats.
    for (size_t i = 0; i < input.size() / 4; ++i) {
        const RGB in{input[4 * i], input[4 * i + 1], input[4 * i + 2]};
        const RGB expected = reference(in, placeOf(int(i)));
        for (size_t c = 0; c < 3; ++c) {
            const double got = output[4 * i + c];
            const double error = std::fabs(got - expected[c]);
            // Absolute near [0, 1], relative for large scene-linear values.
            const double tolerance = std::max(1e-4, 3e-5 * std::fabs(expected[c]));
            // The largest ratio of error to tolerance is kept, so 1 is the limit whatever the size
            // of the value. A NaN error leaves it unchanged, because std::max returns its first
            // argument when the comparison is false.
            worst = std::max(worst, error / tolerance);
            // The comparison is negated so that a NaN error counts as a failure; error > tolerance
            // would let it pass. NaN on both sides is accepted as agreement. The increment stands
            // last, so it runs only for a real mismatch.
            if (!(error <= tolerance) && !(std::isnan(got) && std::isnan(expected[c])) && failures++ < 5)
                ADD_FAILURE() << what << ": pixel " << i << " channel " << c << " input (" << in.x << ", " << in.y
                              << ", " << in.z << ") gave " << got << ", engine " << expected[c];
        }
        EXPECT_EQ(output[4 * i + 3], input[4 * i + 3]) << what << ": alpha passes through";
    }
    // Repeats the verdict with the total and the worst ratio, which tells a slight drift in many
    // pixels from a gross error in a few.
    EXPECT_EQ(failures, 0) << what << " (worst error " << worst << " of the tolerance)";
}

// One row of the table: how to build a grade and the range of input colours to send through it.
// The grade is a function, so the table can be made without a LUT library and each test passes in
// its own.
struct GradeCase {
    std::string name;
    std::function<Grade(const LutLibrary&)> grade;
    double low = 0.0;
    double high = 1.0;
};

// Leaves positions unset, so the heights belong to the curve's built-in knots; freeCurve is the
// counterpart that places its own. Without an intensity the curve keeps its default.
ToneCurve fixedCurve(std::vector<double> points, std::optional<double> intensity = std::nullopt)
{
    ToneCurve c;
    c.points = std::move(points);
    c.intensity = intensity;
    return c;
}

// Sets four positions of its own, each paired with the height at the same index, so the two lists
// must stay equally long. The intensity of 0.8 also brings in the mix with the uncurved value.
ToneCurve freeCurve()
{
    ToneCurve c;
    c.positions = std::vector<double>{0.0, 0.3, 0.7, 1.0};
    c.points = {0.05, 0.35, 0.78, 0.95};
    c.intensity = 0.8;
    return c;
}

// Wraps the tools in a single flow with no colour transform before or after, so the grid colours
// reach the correction directly as working-space values.
Grade correctionGrade(std::vector<std::string> tools, Grade settings,
                      std::optional<WorkingSpace> working = WorkingSpace::rec709)
{
    return graded({flow(std::move(tools), std::move(settings))}, working);
}

// Log camera in, a correction in DaVinci Intermediate, out to a display with the tone curve.
Grade cameraToDisplay(Grade correction, std::vector<std::string> tools,
                      std::optional<GamutMapping> mapping = std::nullopt, bool ootf = true)
{
    // Starts from the stock output transform and overrides only what the cases vary. Its input
    // gamut and transfer must match what the first flow writes, DaVinci Wide Gamut in Intermediate
    // code, or the display step would decode the signal wrongly.
    Grade out;
    out.cst = ColorSpaceTransform::output;
    out.cst->inputGamut = Gamut::davinci;
    out.cst->inputTransfer = Transfer::intermediate;
    out.cst->gamutMapping = mapping;
    out.cst->forwardOOTF = ootf;
    return graded(
        {flow({Flow::input},
              withTransform(transform(Gamut::sgamut3cine, Transfer::slog3, Gamut::davinci, Transfer::intermediate))),
         flow(std::move(tools), std::move(correction)), flow({Flow::output}, out)},
        WorkingSpace::davinci);
}

// Moves all of these controls at once and leaves contrast to the caller, so cases built from it
// differ only in how contrast is worked out. Lift, gamma and gain differ from channel to channel,
// which shows up swapped channels.
ResolvePrimaries primariesWithContrast(double contrast)
{
    ResolvePrimaries p;
    p.lift = {0.02, 0.0, -0.01, 0.01};
    p.gamma = {0.05, -0.02, 0.0, 0.03};
    p.gain = {1.1, 1.0, 0.95, 1.05};
    p.offset = {26, 25, 24};
    p.contrast = contrast;
    p.pivot = 0.4;
    p.saturation = 60;
    p.shadow = {0.1, 0.0, -0.1};
    p.midtone = {0.0, 0.05, 0.0};
    p.highlight = {-0.05, 0.0, 0.08};
    p.temperature = 300;
    return p;
}

// Each curve pairs a list of positions with a list of values of the same length. The first three
// kinds are placed by hue in degrees, while lumSat is placed by luminance between 0 and 1.
std::map<HueCurveKind, HueCurve> hueCurves()
{
    return {{HueCurveKind::hueHue, HueCurve{{0, 120, 240}, {15, -10, 0}}},
            {HueCurveKind::hueSat, HueCurve{{30, 150, 270}, {1.4, 0.7, 1.0}}},
            {HueCurveKind::hueLum, HueCurve{{60, 200}, {1.3, 0.8}}},
            {HueCurveKind::lumSat, HueCurve{{0.1, 0.5, 0.9}, {1.2, 0.8, 1.1}}}};
}

// Fills in the settings of several stages together; the tool list given to the flow decides which
// stages are there to use them. The four wheels are in the order shadow, mid, highlight, global.
Grade legacyCorrection()
{
    Grade c;
    c.exposure = 0.4;
    c.whiteBalance = WhiteBalance{0.3, -0.2};
    c.wheels = {Wheel{0.05, -0.02, 0.1}, Wheel{-0.03, 0.04, 0.0}, Wheel{0.0, 0.02, -0.1}, Wheel{0.01, 0.0, 0.05}};
    c.contrast = 1.3;
    c.saturation = 0.7;
    return c;
}

// A circle off the middle of the picture with the same softness on all four values, so the grid
// has pixels inside, outside and on the edge.
PowerWindow circleWindow()
{
    PowerWindow w;
    w.kind = WindowKind::circle;
    w.size = 40;
    w.pan = 40;
    w.tilt = 55;
    w.soft = {8, 8, 8, 8};
    return w;
}

// The points are a flat list of x, y pairs, so the eight numbers are four corners. The shape is
// irregular and turned by 20, so a mirrored axis or a wrong turning direction would change which
// pixels it covers.
PowerWindow lassoWindow()
{
    PowerWindow w;
    w.kind = WindowKind::polygon;
    w.size = 30;
    w.pan = 65;
    w.tilt = 40;
    w.rotate = 20;
    w.points = std::vector<double>{-1, -1, 1, -0.5, 0.5, 1, -0.8, 0.6};
    w.soft = {3, 0, 0, 0};
    return w;
}

// Combines an inverted window with four unequal softness values, one of them 0, so both the hard
// edge and the order of the sides matter.
PowerWindow rectangleWindow()
{
    PowerWindow w;
    w.kind = WindowKind::linear;
    w.size = 60;
    w.aspect = 70;
    w.soft = {2, 4, 0, 6};
    w.invert = true;
    return w;
}

// A 3-point LUT that bends every channel and mixes them.
std::string bentLut()
{
    std::ostringstream text;
    // The domain differs per channel and is wider than 0 to 1 for red and blue, so inputs have to
    // be rescaled before the lookup. Red 0.2 becomes (0.2 + 0.1) / 1.2 = 0.25 of the way through
    // the table.
    text << "LUT_3D_SIZE 3\nDOMAIN_MIN -0.1 0 0\nDOMAIN_MAX 1.1 1 1.2\n";
    // A .cube file lists its entries with red changing fastest, so red has to be the innermost
    // loop.
    for (int b = 0; b < 3; ++b)
        for (int g = 0; g < 3; ++g)
            for (int r = 0; r < 3; ++r) {
                const double x = r / 2.0, y = g / 2.0, z = b / 2.0;
                // Each output depends on two inputs, so exchanged axes cannot cancel out. At r =
                // 1, g = 2, b = 0 the inputs are 0.5, 1, 0 and the entry is 0.275 0.8 0.15.
                text << x * x * 0.9 + 0.05 * y << ' ' << std::sqrt(y) * 0.8 + 0.1 * z << ' ' << 0.3 * x + 0.6 * z * z
                     << '\n';
            }
    return text.str();
}

// Installs the bent table at intensity 0.8, so the mix with the untouched colour is tested along
// with the interpolation that the flag selects.
Grade lutGrade(const LutLibrary& luts, bool tetrahedral)
{
    Grade s;
    s.lut = luts.install(bentLut(), 0.8);
    s.lut->tetrahedral = tetrahedral;
    return correctionGrade({Flow::lut}, s);
}

// Decode a transfer to linear light, correct, encode it again.
Grade roundTrip(Transfer t)
{
    // Exposure sits between the decoding and the encoding because the two would otherwise merely
    // undo each other. The gamut is Rec.709 throughout, which leaves the transfer curves as the
    // thing under test.
    return graded({flow({Flow::input}, withTransform(transform(Gamut::rec709, t, Gamut::rec709, Transfer::linear))),
                   flow({stageName(CorrectionStage::exposure)}, withExposure(0.3)),
                   flow({Flow::output}, withTransform(transform(Gamut::rec709, Transfer::linear, Gamut::rec709, t)))},
                  std::nullopt);
}

// Builds the table shared by the GPU comparison and the test for the shipped tables. Ranges that
// reach past 0 and 1 exercise negative and overbright values.
std::vector<GradeCase> gradeCases()
{
    std::vector<GradeCase> cases;
    // The transfer is captured by value because the lambda is called long after the loop variable
    // is gone.
    for (const Transfer t : transfer::allCases())
        cases.push_back({std::string("transfer ") + transfer::name(t), [t](const LutLibrary&) { return roundTrip(t); },
                         -0.05, 1.05});
    // Linear light may exceed 1 and dip below 0, hence the range from -0.1 to 1.5. This case also
    // lists the balance stage, which the DaVinci Intermediate case below leaves out.
    cases.push_back({"legacy corrections in linear light",
                     [](const LutLibrary&) {
                         return correctionGrade(
                             {stageName(CorrectionStage::exposure), stageName(CorrectionStage::balance),
                              stageName(CorrectionStage::wheels), stageName(CorrectionStage::contrast)},
                             legacyCorrection());
                     },
                     -0.1, 1.5});
    cases.push_back({"legacy corrections in DaVinci Intermediate", [](const LutLibrary&) {
                         return cameraToDisplay(legacyCorrection(),
                                                {stageName(CorrectionStage::exposure),
                                                 stageName(CorrectionStage::wheels),
                                                 stageName(CorrectionStage::contrast)});
                     }});
    // The values lie below, at and above 1, since the contrast may be worked out in different ways
    // depending on its size; shapesItsContrast tells the table form from the others.
    for (const double contrast : {0.8, 1.0, 1.45, 2.5}) {
        cases.push_back({"primaries with contrast " + std::to_string(contrast), [contrast](const LutLibrary&) {
                             Grade s;
                             s.primaries = primariesWithContrast(contrast);
                             return cameraToDisplay(s, {stageName(CorrectionStage::wheels)});
                         }});
    }
    // The shipped tables: contrast shapes in the primaries, the gamut LUT in the display transform.
    for (const bool ootf : {true, false})
        cases.push_back({std::string("shaped contrast to a compressing display") + (ootf ? " with the OOTF" : ""),
                         [ootf](const LutLibrary&) {
                             Grade s;
                             s.primaries = primariesWithContrast(1.45);
                             return cameraToDisplay(s, {stageName(CorrectionStage::wheels)},
                                                    GamutMapping::saturationCompression, ootf);
                         },
                         -0.05, 1.05});
    // Sets the three zone colours to zero but keeps all the other controls, covering primaries in
    // which the shadow, midtone and highlight tints have nothing to add.
    cases.push_back({"primaries without colour wheels", [](const LutLibrary&) {
                         Grade s;
                         s.primaries = primariesWithContrast(1.2);
                         s.primaries->shadow = {0, 0, 0};
                         s.primaries->midtone = {0, 0, 0};
                         s.primaries->highlight = {0, 0, 0};
                         return cameraToDisplay(s, {stageName(CorrectionStage::wheels)});
                     }});
    cases.push_back({"fixed-knot curves with the luma kept",
                     [](const LutLibrary&) {
                         // Green has no curve on purpose, so a missing channel is covered next to
                         // a full one (master, blue) and one at intensity 0.6 (red).
                         Grade s;
                         s.curves = std::map<CurveChannel, ToneCurve>{
                             {CurveChannel::master, fixedCurve({0.02, 0.27, 0.52, 0.78, 0.97})},
                             {CurveChannel::red, fixedCurve({0.0, 0.3, 0.55, 0.8, 1.0}, 0.6)},
                             {CurveChannel::blue, fixedCurve({0.05, 0.2, 0.45, 0.7, 0.95})}};
                         return correctionGrade({stageName(CorrectionStage::curves)}, s);
                     },
                     -0.1, 1.1});
    cases.push_back({"free curves", [](const LutLibrary&) {
                         Grade s;
                         s.curves = std::map<CurveChannel, ToneCurve>{{CurveChannel::master, freeCurve()},
                                                                      {CurveChannel::green, freeCurve()}};
                         return cameraToDisplay(s, {stageName(CorrectionStage::curves)});
                     }});
    cases.push_back({"hue curves", [](const LutLibrary&) {
                         Grade s;
                         s.hueCurves = hueCurves();
                         return correctionGrade({stageName(CorrectionStage::hueCurves)}, s);
                     }});
    // The qualifier and three windows limit the same corrections, so their keys have to combine.
    // The contrast stage is listed although no contrast is set, because that stage also applies
    // the saturation of 0.5.
    cases.push_back({"qualifier and window brackets", [](const LutLibrary&) {
                         Grade s = withExposure(1.0);
                         s.saturation = 0.5;
                         s.qualifier = luminanceKey(60, 68, 4);
                         s.windows = WindowSettings{{circleWindow(), lassoWindow(), rectangleWindow()}, std::nullopt};
                         return correctionGrade({Flow::qualifier, Flow::window, stageName(CorrectionStage::exposure),
                                                 stageName(CorrectionStage::contrast)},
                                                s);
                     }});
    // Leaves luminance out and keys on hue around 30 and saturation from 5 to 40, with soft edges
    // on both. As the key is inverted, the darkening falls on the colours outside that range.
    cases.push_back({"qualifier on hue and saturation, inverted", [](const LutLibrary&) {
                         Grade s = withExposure(-0.7);
                         QualifierSettings q;
                         q.hueCenter = 30;
                         q.hueWidth = 20;
                         q.hueSoft = 5;
                         q.satLow = 5;
                         q.satHigh = 40;
                         q.satSoft = 4;
                         q.invert = true;
                         s.qualifier = q;
                         return correctionGrade({Flow::qualifier, stageName(CorrectionStage::exposure)}, s);
                     }});
    // The range from -0.2 to 1.3 leaves the LUT's domain at both ends in every channel, so the
    // handling of colours outside the table is compared too.
    cases.push_back({"cube LUT, trilinear", [](const LutLibrary& l) { return lutGrade(l, false); }, -0.2, 1.3});
    cases.push_back({"cube LUT, tetrahedral", [](const LutLibrary& l) { return lutGrade(l, true); }, -0.2, 1.3});
    // Inputs go up to 2.0 and half a stop of exposure raises that to about 2.83, which takes the
    // brightest colours far into the highlight shoulder.
    cases.push_back({"soft highlights to a display",
                     [](const LutLibrary&) {
                         ColorSpaceTransform t = transform(Gamut::rec709, Transfer::linear, Gamut::p3,
                                                           Transfer::gamma22, ToneMapping::soft);
                         t.forwardOOTF = true;
                         return graded({flow({stageName(CorrectionStage::exposure)}, withExposure(0.5)),
                                        flow({Flow::output}, withTransform(t))});
                     },
                     0.0, 2.0});
    return cases;
}

// Fixture run once per backend. It owns the runner that executes op lists on the current device
// and a LUT library that belongs to the one test.
class Interpreter : public testing_support::BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be checked here before device() is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        m_runner = std::make_unique<InterpreterRunner>(device());
        // A fatal failure in SetUp keeps the test body from running, so the tests can use m_runner
        // without checking it.
        ASSERT_TRUE(m_runner->ready()) << m_runner->error();
    }

    // Uploads the list afresh on each call and runs it over one 27 x 27 picture, so pixels must
    // come from colourGrid or have its size. start is a position in the op list and not a pixel;
    // only the test of resumed segments passes one other than 0.
    std::vector<float> run(const std::vector<float>& list, const std::vector<int>& slots,
                           const std::vector<float>& pixels, int start = 0,
                           std::shared_ptr<platform::gpu::Texture> gamut = nullptr)
    {
        const auto program = m_runner->upload(list, slots, std::move(gamut));
        return m_runner->run(program, pixels, kSide, kSide, start);
    }

    // Created in SetUp and not in the constructor, because it needs the device that the base class
    // prepares there.
    std::unique_ptr<InterpreterRunner> m_runner;
    LutLibrary m_luts;
};

// Looks through the prepared steps for a colour space transform that uses the gamut LUT; get_if
// gives null for every other kind of step. The grade must have a step list, as those built from
// flows do.
bool takesTheGamutLUT(const ColorEngine::Prepared& prepared)
{
    const auto& steps = *prepared.steps();
    return std::any_of(steps.begin(), steps.end(), [](const ColorEngine::Prepared::Step& step) {
        const auto* cst = std::get_if<ColorEngine::CSTStep>(&step);
        return cst && cst->usesGamutLUT();
    });
}

bool shapesItsContrast(const ColorEngine::Prepared& prepared)
{
    const auto& steps = *prepared.steps();
    return std::any_of(steps.begin(), steps.end(), [](const ColorEngine::Prepared::Step& step) {
        const auto* correction = std::get_if<ColorEngine::Prepared::Correction>(&step);
        // The conditional yields a temporary optional in both branches, and binding it to a const
        // reference keeps it alive to the end of the lambda. Steps that are not corrections become
        // an empty optional and so answer false.
        const auto& primaries = correction ? correction->grade->primaries() : std::nullopt;
        return primaries && primaries->contrast &&
            std::holds_alternative<ResolvePrimaries::Contrast::Table>(primaries->contrast->kind);
    });
}

// The bundle's tables are there, and the cases below run through both of them.
TEST(InterpreterCases, TheShippedTablesAreAmongTheCases)
{
    // Without these tables the counts below would fall short for a reason that has nothing to do
    // with the cases, so their presence is asserted first.
    ASSERT_TRUE(ResolveGamutLUT::values());
    ASSERT_TRUE(ResolvePrimaries::contrastShapes());
    const LutLibrary luts;
    int lut = 0;
    int shaped = 0;
    for (const GradeCase& c : gradeCases()) {
        const ColorEngine::Prepared prepared(c.grade(luts));
        lut += takesTheGamutLUT(prepared);
        shaped += shapesItsContrast(prepared);
    }
    // Exactly the two compressing-display cases, with and without the OOTF, take the LUT. Another
    // case with saturation compression means raising this number.
    EXPECT_EQ(lut, 2);
    EXPECT_GE(shaped, 4);
}

// Prepares each grade once and uses that one object both to compile the op list and to compute the
// reference, so a difference can only arise after preparation. The gamut texture is bound for
// every case, whether its program samples it or not.
TEST_P(Interpreter, GradesAsTheEngineDoes)
{
    // The bundled gamut LUT, bound as the preview binds it.
    const auto gamut = GPUProgram::gamutLUTTexture(m_runner->device());
    ASSERT_TRUE(gamut);
    ASSERT_EQ(gamut->width(), size_t(ResolveGamutLUT::size));
    for (const GradeCase& c : gradeCases()) {
        const ColorEngine::Prepared prepared(c.grade(m_luts));
        const auto compiled = GPUProgram::compile(prepared);
        ASSERT_TRUE(compiled) << c.name;
        const std::vector<float> pixels = colourGrid(c.low, c.high);
        const std::vector<float> output = run(GPUProgram::floats(compiled->program), compiled->slots, pixels, 0, gamut);
        // The reference is given the pixel's place as well as its colour, which the cases with
        // windows depend on.
        expectNear(
            pixels, output, [&](const RGB& rgb, const PicturePlace& place) { return prepared.outputRGB(rgb, place); },
            c.name);
    }
}

// A run stops at a spatial operation and continues from its resume position.
TEST_P(Interpreter, SegmentsStopAtMarksAndResume)
{
    // Sharpening is the spatial operation here: it needs neighbouring pixels, so a program that
    // works pixel by pixel has to be split around it.
    SharpenSettings sharpen;
    sharpen.amount = 1.0;
    Grade before = withExposure(0.5);
    Grade after;
    after.saturation = 1.4;
    const ColorEngine::Prepared prepared(graded({flow({stageName(CorrectionStage::exposure), Flow::sharpen},
                                                      [&] {
                                                          Grade g = before;
                                                          g.sharpen = sharpen;
                                                          return g;
                                                      }()),
                                                 flow({stageName(CorrectionStage::contrast)}, after)}));
    const auto compiled = GPUProgram::compileWithMarks(prepared);
    ASSERT_TRUE(compiled);
    // One spatial tool gives one mark, and the three steps are the exposure, the sharpening and
    // the saturation. The step numbers used below rest on that order.
    ASSERT_EQ(compiled->marks.size(), 1u);
    const auto& steps = *prepared.steps();
    ASSERT_EQ(steps.size(), 3u);
    const std::vector<float> list = GPUProgram::floats(compiled->program);
    const std::vector<float> pixels = colourGrid(0.0, 1.0);

    // Starting at 0, the run must end at the mark. If it went on, the saturation of 1.4 would show
    // in the result.
    expectNear(
        pixels, run(list, compiled->slots, pixels),
        [&](const RGB& rgb, const PicturePlace&) {
            return prepared.runAll({steps.data(), 1}, rgb);
        },
        "first segment");
    // Step 1, the sharpening, is skipped by both sides. The run gets the original grid again and
    // not the first segment's output, so each segment is judged alone.
    expectNear(
        pixels, run(list, compiled->slots, pixels, compiled->marks[0].resume),
        [&](const RGB& rgb, const PicturePlace&) {
            return prepared.runAll({steps.data() + 2, 1}, rgb);
        },
        "second segment");
}

// The monitors' programs: the grade up to the aid, then its conversion to linear Rec.709 light.
TEST_P(Interpreter, MonitorProgramsEndInTheirConversions)
{
    Grade skinSettings = withExposure(0.25);
    SkinFalseColorSettings skin;
    skin.transfer = Transfer::gamma24;
    skinSettings.skinFalseColor = skin;
    const Grade grade =
        graded({flow({Flow::input},
                     withTransform(transform(Gamut::rec2020, Transfer::slog3, Gamut::rec709, Transfer::linear))),
                flow({stageName(CorrectionStage::exposure), Flow::skinFalseColor}, skinSettings),
                flow({Flow::output},
                     withTransform(transform(Gamut::rec709, Transfer::linear, Gamut::p3, Transfer::gamma26)))});
    const ColorEngine::Prepared prepared(grade);
    const auto programs = GPUProgram::previewPrograms(prepared);
    ASSERT_TRUE(programs);
    const auto& steps = *prepared.steps();
    // The input transform is step 0 and the exposure step 1, so the aid is step 2, and its number
    // is also the count of steps that run before it.
    const int k = prepared.skinFalseColor()->step;
    ASSERT_EQ(k, 2);
    // Decodes with Gamma 2.4 because that is the transfer set for the skin aid above.
    const ColorEngine::CSTStep toLight(transform(Gamut::rec709, Transfer::gamma24, Gamut::rec709, Transfer::linear));
    const ColorEngine::CSTStep toScreen(transform(Gamut::p3, Transfer::gamma26, Gamut::rec709, Transfer::srgb));
    const std::vector<float> pixels = colourGrid(0.0, 1.0);
    expectNear(
        pixels, run(GPUProgram::floats(programs->monitors.skinLight), programs->tables, pixels),
        [&](const RGB& rgb, const PicturePlace&) {
            return toLight.apply(prepared.runAll({steps.data(), size_t(k)}, rgb));
        },
        "skin light");
    // This program does not contain the grade: it takes the grid as finished P3 Gamma 2.6 colours,
    // the encoding of the last flow, and converts them for the screen.
    expectNear(
        pixels, run(GPUProgram::floats(programs->display), programs->tables, pixels),
        [&](const RGB& rgb, const PicturePlace&) { return toScreen.apply(rgb); }, "display");
    expectNear(
        pixels, run(GPUProgram::floats(programs->main), programs->tables, pixels),
        [&](const RGB& rgb, const PicturePlace& place) { return prepared.outputRGB(rgb, place); }, "main");
}

// The saturation-compression path through a texture made from a table.
TEST_P(Interpreter, GamutLUTSamplesTheTexture)
{
    ResolveGamutLUT::Table table(ResolveGamutLUT::valueCount);
    const int n = ResolveGamutLUT::size;
    for (int b = 0; b < n; ++b)
        for (int g = 0; g < n; ++g)
            for (int r = 0; r < n; ++r) {
                // Red is the fastest axis and each entry holds three floats, so a step in red
                // moves by 3, in green by 3n and in blue by 3n squared.
                const size_t at = size_t((b * n + g) * n + r) * 3;
                const double x = r / 64.0, y = g / 64.0, z = b / 64.0;
                table[at] = float(0.8 * x + 0.2 * y * y);
                table[at + 1] = float(std::sqrt(y) * 0.9 + 0.1 * z);
                table[at + 2] = float(0.5 * z + 0.5 * x * z);
            }
    auto texture = GPUProgram::gamutLUTTexture(m_runner->device(), &table);
    ASSERT_TRUE(texture);
    ASSERT_EQ(texture->width(), size_t(n));
    const std::vector<float> pixels = colourGrid(-0.1, 1.1);
    for (const float ootf : {0.0f, 1.0f}) {
        // The op list is written by hand and not compiled from a grade, so the test covers this
        // one operation, with its flag off and then on.
        const std::vector<float> list{float(GPUProgram::rawValue(GPUProgram::Op::gamutLUT)), ootf, 0.0f};
        expectNear(
            pixels, run(list, {}, pixels, 0, texture),
            [&](const RGB& rgb, const PicturePlace&) {
                const RGB s = ResolveGamutLUT::sample(table, rgb);
                RGB v;
                // With the OOTF the sample is raised to 2.4, so 0.5 becomes about 0.19; negatives
                // are cut to 0 first because a fractional power of a negative number is NaN.
                // Without it the inverse OETF applies.
                for (size_t c = 0; c < 3; ++c)
                    v[c] = ootf == 1.0f ? std::pow(std::max(s[c], 0.0), 2.4) : ResolveGamutLUT::inverseOETF(s[c]);
                return v;
            },
            ootf == 1.0f ? "gamut LUT with the OOTF" : "gamut LUT");
    }
}

// The host fills GPUProgram::Place and the kernel reads the same bytes, so both compilers must
// agree on its size and offsets. A small kernel reports its own view as three ints: the size, then
// the offsets of start and gamutSize.
TEST_P(Interpreter, PlaceHasTheHostLayout)
{
    auto& device = m_runner->device();
    std::string error;
    const auto library = device.makeLibrary(GPUProgram::kernelSource(), error);
    ASSERT_TRUE(library) << error;
    const auto pipeline = device.makeComputePipelineState(*library->makeFunction("mirandelPlaceLayout"), error);
    ASSERT_TRUE(pipeline) << error;
    auto out = device.makeBuffer(3 * sizeof(int));
    auto queue = device.makeCommandQueue();
    auto commands = queue->makeCommandBuffer();
    auto encoder = commands->makeComputeCommandEncoder();
    encoder->setComputePipelineState(pipeline);
    encoder->setBuffer(out, 0, 0);
    encoder->dispatchThreads({1, 1, 1}, {1, 1, 1});
    encoder->endEncoding();
    commands->commit();
    // The buffer holds the kernel's numbers only once the commands have finished, so the wait has
    // to come before the read.
    commands->waitUntilCompleted();
    int layout[3] = {0, 0, 0};
    ASSERT_TRUE(out->read(0, layout, sizeof layout));
    EXPECT_EQ(layout[0], int(sizeof(GPUProgram::Place)));
    EXPECT_EQ(layout[1], int(offsetof(GPUProgram::Place, start)));
    EXPECT_EQ(layout[2], int(offsetof(GPUProgram::Place, gamutSize)));
}

// Runs every TEST_P above once for each backend and puts the backend's name into the test name.
INSTANTIATE_TEST_SUITE_P(Backends, Interpreter, testing_support::allBackends(), testing_support::backendName);

} // namespace
