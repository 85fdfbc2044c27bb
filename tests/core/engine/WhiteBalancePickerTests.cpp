/*
 * Checks the solvers that turn a picked colour into correction settings under which that colour
 * comes out neutral. Most tests build a small grade, ask a solver for settings and compare the
 * result with limits or exact values; two of them also run the picked colour through a grade
 * holding the answer and measure what cast is left. The solvers take the grade as const and return
 * their result, so a test has to write it into a grade before measuring. The last tests call the
 * shared iteration directly, with a setter that counts its calls.
 */
#include <cmath>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "core/engine/Prepared.hpp"
#include "core/engine/WhiteBalancePicker.hpp"
#include "tests/support/GradeBuilders.hpp"

using ColorEngine::Prepared;
using namespace builders;

namespace {

const std::string balanceTool = stage(CorrectionStage::balance);
const std::string advancedTool = stage(CorrectionStage::advancedBalance);
const std::string wheelsTool = stage(CorrectionStage::wheels);

const RGB warmGrey{0.21, 0.18, 0.16};
// Too warm for the primaries' temperature range.
const RGB veryWarmGrey{0.25, 0.18, 0.13};

// Measures the output of the whole grade, so every flow in g counts. To judge one flow's solution,
// pass a grade that holds only that flow.
double errorLength(const Grade& g, const RGB& picked)
{
    return WhiteBalancePicker::error(Prepared(g).outputRGB(picked)).length();
}

// The three solvers with the way each writes its result into a flow's settings.
struct Solver {
    const char* name;
    std::string tool;
    // Solves for the flow at the given index, writes the result into settings and returns the
    // solver's neutral flag. The grade being solved and the settings being written are separate
    // objects, which lets a test check that the first stays unchanged.
    std::function<bool(const Grade&, int, const RGB&, Grade& settings)> solveInto;
};

const std::vector<Solver>& solvers()
{
    // Built on the first call and kept for the whole run, so the returned reference stays valid.
    // The lambdas capture nothing and can be reused by any test.
    static const std::vector<Solver> all{
        {"primaries", wheelsTool,
         [](const Grade& g, int flow, const RGB& c, Grade& s) {
             const auto r = resolvePrimaries::balance(g, flow, c);
             // Starts from existing primaries if there are any, so only temperature and tint are
             // replaced.
             ResolvePrimaries p = s.primaries.value_or(ResolvePrimaries());
             p.temperature = r.temperature;
             p.tint = r.tint;
             s.primaries = p;
             return r.neutral;
         }},
        {"white balance", balanceTool,
         [](const Grade& g, int flow, const RGB& c, Grade& s) {
             const auto r = whiteBalance::balance(g, flow, c);
             s.whiteBalance = WhiteBalance{r.temperature, r.tint};
             return r.neutral;
         }},
        {"advanced white balance", advancedTool,
         [](const Grade& g, int flow, const RGB& c, Grade& s) {
             const auto r = advancedWhiteBalance::balance(g, flow, c);
             s.advancedBalance = r.value;
             return r.neutral;
         }},
    };
    return all;
}

} // namespace

TEST(WhiteBalancePicker, EachSolverMakesAPickedGreyNeutral)
{
    for (const Solver& solver : solvers()) {
        SCOPED_TRACE(solver.name);
        // The cast sits in the picked colour; a later flow must not count.
        Grade g = graded({flow({solver.tool}), flow({stage(CorrectionStage::advancedBalance)})});
        // If the solver took this second flow into account, its answer would also cancel the tilt,
        // and the single-flow grade measured below would miss the 0.02 bound.
        AdvancedWhiteBalance tilt;
        tilt.red = 1.0;
        (*g.flows)[1].settings.advancedBalance = tilt;
        const Grade before = g;

        Grade solved = graded({flow({solver.tool})});
        const bool neutral = solver.solveInto(g, 0, warmGrey, (*solved.flows)[0].settings);
        EXPECT_TRUE(neutral);
        EXPECT_LT(errorLength(solved, warmGrey), 0.02);
        EXPECT_GT(errorLength(graded({flow({solver.tool})}), warmGrey), 0.2);
        EXPECT_EQ(g, before);
    }
}

TEST(WhiteBalancePicker, AFlowWithoutTheToolIsSolvedAsIfItHadIt)
{
    // The flow lists only exposure, so the solver has to evaluate white balance without finding it
    // among the tools.
    Grade g = graded({flow({stage(CorrectionStage::exposure)}, withExposure(0.5))});
    const Grade before = g;
    const auto r = whiteBalance::balance(g, 0, warmGrey);
    EXPECT_TRUE(r.neutral);
    EXPECT_EQ(g, before);
    // The answer shows an effect only once both the tool and its settings are in the flow, so the
    // test adds them to a copy.
    Grade solved = g;
    (*solved.flows)[0].tools.push_back(balanceTool);
    (*solved.flows)[0].settings.whiteBalance = WhiteBalance{r.temperature, r.tint};
    EXPECT_LT(errorLength(solved, warmGrey), 0.02);
}

TEST(WhiteBalancePicker, NeutralColourKeepsTheStartValues)
{
    Grade s;
    // Explicit zeros fix the starting point. The comparisons below are exact because a colour that
    // is already neutral ends the iteration before any update moves the values.
    s.whiteBalance = WhiteBalance{0.0, 0.0};
    ResolvePrimaries p;
    p.temperature = 0.0;
    p.tint = 0.0;
    s.primaries = p;
    const Grade g = graded({flow({balanceTool, wheelsTool}, s)});
    const RGB grey = RGB::splat(0.18);
    const auto white = whiteBalance::balance(g, 0, grey);
    EXPECT_EQ(white.temperature, 0.0);
    EXPECT_EQ(white.tint, 0.0);
    EXPECT_TRUE(white.neutral);
    const auto primaries = resolvePrimaries::balance(g, 0, grey);
    EXPECT_EQ(primaries.temperature, 0.0);
    EXPECT_EQ(primaries.tint, 0.0);
    EXPECT_TRUE(primaries.neutral);
    const auto advanced = advancedWhiteBalance::balance(g, 0, grey);
    EXPECT_EQ(advanced.value.wheel(), (AdvancedWhiteBalance::WheelPosition{0, 0}));
    EXPECT_TRUE(advanced.neutral);
}

TEST(WhiteBalancePicker, ResultsStayWithinTheLimitsAndAreRounded)
{
    // About 5.5 stops of red over green and 4.3 stops of blue under it, more than the white
    // balance range can cancel.
    const RGB extreme{0.9, 0.02, 0.001};
    const Grade g = graded({flow({})});
    const auto white = whiteBalance::balance(g, 0, extreme);
    EXPECT_FALSE(white.neutral);
    // An unreachable colour must leave at least one value exactly on its limit, not merely close
    // to it.
    EXPECT_TRUE(std::fabs(white.temperature) == 1.0 || std::fabs(white.tint) == 1.0);
    EXPECT_LE(std::fabs(white.temperature), 1.0);
    EXPECT_LE(std::fabs(white.tint), 1.0);

    const auto limited = resolvePrimaries::balance(g, 0, veryWarmGrey);
    // A warm pick drives the temperature down. It stops on the lower limit with some cast left,
    // hence not neutral.
    EXPECT_EQ(limited.temperature, -4000.0);
    EXPECT_FALSE(limited.neutral);

    const auto primaries = resolvePrimaries::balance(g, 0, warmGrey);
    EXPECT_NE(primaries.temperature, 0.0);
    // Temperature is rounded to one decimal and tint to two. Repeating the rounding must give the
    // identical number, so no tolerance is needed.
    EXPECT_EQ(primaries.temperature, std::round(primaries.temperature * 10) / 10);
    EXPECT_EQ(primaries.tint, std::round(primaries.tint * 100) / 100);
    EXPECT_LE(std::fabs(primaries.temperature), 4000.0);
    EXPECT_LE(std::fabs(primaries.tint), 100.0);

    Grade weak;
    // Both 0.5 values must come back untouched, since the solver moves only the wheel position.
    weak.advancedBalance = AdvancedWhiteBalance{0, 0, 0, 0.5, 0.5};
    const auto advanced = advancedWhiteBalance::balance(graded({flow({}, weak)}), 0, extreme);
    const auto wheel = advanced.value.wheel();
    EXPECT_LE(std::fabs(wheel.x), 8.0 + 1e-9);
    EXPECT_LE(std::fabs(wheel.y), 8.0 + 1e-9);
    EXPECT_EQ(advanced.value.master, 0.5);
    EXPECT_EQ(advanced.value.intensity, 0.5);
}

TEST(WhiteBalancePicker, InvalidFlowIndex)
{
    const Grade noFlows;
    for (const int index : {-1, 0, 3}) {
        SCOPED_TRACE(index);
        // Index 0 would be valid with one flow, so that case uses a grade without flows; -1 and 3
        // fall on either side of a one-flow grade.
        const Grade g = index == 0 ? noFlows : graded({flow({})});
        const auto white = whiteBalance::balance(g, index, warmGrey);
        EXPECT_EQ(white.temperature, 0.0);
        EXPECT_EQ(white.tint, 0.0);
        EXPECT_FALSE(white.neutral);
        const auto advanced = advancedWhiteBalance::balance(g, index, warmGrey);
        EXPECT_EQ(advanced.value, (AdvancedWhiteBalance{0, 0, 0, 0, 1}));
        EXPECT_FALSE(advanced.neutral);
        const auto primaries = resolvePrimaries::balance(g, index, warmGrey);
        EXPECT_EQ(primaries.temperature, 0.0);
        EXPECT_FALSE(primaries.neutral);
        // Neutrality is tested on the whole unchanged grade.
        EXPECT_TRUE(resolvePrimaries::balance(g, index, RGB::splat(0.4)).neutral);
    }
    const auto general = WhiteBalancePicker::solve(noFlows, 0, warmGrey, balanceTool, {0.3, -0.2}, {0.01, 0.01},
                                                   {-1, 1}, {-1, 1}, [](Grade&, double, double) {});
    EXPECT_EQ(general.x, 0.3);
    EXPECT_EQ(general.y, -0.2);
    EXPECT_FALSE(general.neutral);
}

TEST(WhiteBalancePicker, ErrorFloorsEachChannel)
{
    // Expecting 2 for blue fixes the floor at 0.0001: green is raised to it, and
    // log2(0.0004/0.0001) = 2. Red and green are both raised to the same floor, so their ratio
    // gives 0.
    const auto e = WhiteBalancePicker::error({0.0, -1.0, 0.0004});
    EXPECT_DOUBLE_EQ(e.red, 0.0);
    EXPECT_DOUBLE_EQ(e.blue, 2.0);
    // Red is one stop above green and blue two, so the length is the square root of 1 + 4.
    EXPECT_DOUBLE_EQ(WhiteBalancePicker::error({0.5, 0.25, 1.0}).length(), std::sqrt(1.0 + 4.0));
}

TEST(WhiteBalancePicker, NewtonStepsAndHowOftenItEvaluates)
{
    // The global wheel's tint scales the log ratios linearly, so one Newton update lands on the answer:
    // red/green moves by 1.5 (1.5 x - 0.8660254 y), blue/green by 1.5 (-1.7320508 y).
    const Grade g = graded({flow({wheelsTool})});
    const RGB picked{0.4, 0.2, 0.1};
    int evaluations = 0;
    // Runs once per evaluation, which makes the counter a measure of the solver's work. It is
    // captured by reference, so each section below must reset it first.
    const WhiteBalancePicker::Setter global = [&](Grade& s, double x, double y) {
        ++evaluations;
        s.wheels = {{}, {}, {}, {x, y, 0}};
    };
    // The pick has log ratios of +1 for red and -1 for blue, so the wheel must add -1 and +1. Blue
    // depends on y alone, giving y = -0.385; putting that into the red equation gives x = -0.667.
    const double y = -1.0 / (1.5 * 1.7320508);
    const double x = (-1.0 / 1.5 + 0.8660254 * y) / 1.5;
    const auto solved =
        WhiteBalancePicker::solve(g, 0, picked, wheelsTool, {0, 0}, {0.01, 0.01}, {-2, 2}, {-2, 2}, global);
    EXPECT_NEAR(solved.x, x, 1e-9);
    EXPECT_NEAR(solved.y, y, 1e-9);
    EXPECT_TRUE(solved.neutral);
    // Three for the update, one that finds the colour neutral, one final check.
    EXPECT_EQ(evaluations, 5);

    // Already neutral: the first evaluation ends the iteration, then the final check.
    evaluations = 0;
    const auto kept =
        WhiteBalancePicker::solve(g, 0, RGB::splat(0.3), wheelsTool, {0, 0}, {0.01, 0.01}, {-2, 2}, {-2, 2}, global);
    EXPECT_EQ(kept.x, 0.0);
    EXPECT_EQ(kept.y, 0.0);
    EXPECT_EQ(evaluations, 2);

    // Out of reach: pinned to the limits, twelve updates of three evaluations and the final check.
    evaluations = 0;
    // The true answer, about (-0.667, -0.385), lies beyond -0.1 on both axes, so both end on the
    // lower limit.
    const auto pinned =
        WhiteBalancePicker::solve(g, 0, picked, wheelsTool, {0, 0}, {0.01, 0.01}, {-0.1, 0.1}, {-0.1, 0.1}, global);
    EXPECT_EQ(pinned.x, -0.1);
    EXPECT_EQ(pinned.y, -0.1);
    EXPECT_FALSE(pinned.neutral);
    EXPECT_EQ(evaluations, 37);

    // A setter that changes nothing makes the Jacobian singular: one probe round, then the check.
    evaluations = 0;
    const auto stuck = WhiteBalancePicker::solve(g, 0, picked, wheelsTool, {0.5, 0.5}, {0.01, 0.01}, {-2, 2}, {-2, 2},
                                                 [&](Grade&, double, double) { ++evaluations; });
    EXPECT_EQ(stuck.x, 0.5);
    EXPECT_FALSE(stuck.neutral);
    EXPECT_EQ(evaluations, 4);

    // No flows at all: the start comes back, nothing is evaluated.
    evaluations = 0;
    // A default grade has no flows, so even the final check is skipped and the counter stays at
    // zero.
    Grade flat;
    const auto none =
        WhiteBalancePicker::solve(flat, 0, picked, wheelsTool, {0.2, 0.3}, {0.01, 0.01}, {-2, 2}, {-2, 2}, global);
    EXPECT_EQ(none.x, 0.2);
    EXPECT_EQ(none.y, 0.3);
    EXPECT_FALSE(none.neutral);
    EXPECT_EQ(evaluations, 0);
}
