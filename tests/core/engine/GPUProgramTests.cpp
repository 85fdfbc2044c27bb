// The op-list compiler and the preview programs: encodings, segment alignment, marks and slots.

#include <sstream>

#include <gtest/gtest.h>

#include "core/engine/GPUProgram.hpp"
#include "core/engine/GPUProgramPreview.hpp"
#include "core/engine/GPUProgramTables.hpp"
#include "core/engine/LocalContrast.hpp"
#include "core/engine/OpListCompiler.hpp"
#include "core/engine/Prepared.hpp"
#include "core/model/TransferFunction.hpp"
#include "platform/gpu/Gpu.hpp"
#include "tests/core/engine/LutLibrary.hpp"
#include "tests/support/GradeBuilders.hpp"
#include "tests/support/TempDir.hpp"

namespace {

using namespace builders;
using GPUProgram::Op;

// Steps in a flow are listed by name, so the enum value is turned into the string that flow()
// takes.
std::string stageName(CorrectionStage s) { return correction_stage::name(s); }

// One decoded operation: its opcode, its position and its operands (without any zero fill).
struct Operation {
    // The position is the index of the opcode in the float list, which lets the mark tests compare
    // it with a mark's index and resume values.
    Op op = Op::end;
    size_t at = 0;
    std::vector<float> operands;
};

// Counts the floats that follow the opcode at `at`, leaving out the opcode itself and any zero
// fill. Operations of variable length store their own count among their operands, so the list has
// to be read to find where the next opcode starts. A layout change in the compiler needs the same
// change here, or decode() loses its place.
size_t operandCount(Op op, const std::vector<float>& list, size_t at)
{
    // The absolute value is needed because a tetrahedral LUT stores its size as a negative number;
    // -33 must count as 33. Reading through at() makes a list that is cut off before its count
    // throw instead of reading past the end.
    const auto operand = [&](size_t k) { return size_t(std::abs(list.at(at + 1 + k))); };
    switch (op) {
    case Op::end:
    case Op::encode:
    case Op::decode:
    case Op::keyEnd:
    case Op::windowEnd: return 0;
    case Op::gain:
    case Op::gamutLUT:
    case Op::curveLuma: return 1;
    case Op::matrix: return 9;
    case Op::wheels: return 15;
    // Three header values (channel, knot count, form), then three runs of one value per knot, then
    // the two outside slopes. Five knots give 3 + 15 + 2 = 20.
    case Op::curve: return 3 + 3 * operand(1) + 2;
    case Op::contrast: return 2;
    case Op::saturation: return 4;
    case Op::transform: return 14;
    case Op::toneCurve: return 1 + operand(0);
    // The entry count is the last of 31 fixed operands, and each entry adds two more floats.
    case Op::primaries: return 31 + 2 * operand(30);
    // Eight header values and three floats per lattice point: size 33 gives 8 + 3 * 35937 =
    // 107819.
    case Op::cubeLUT: return 8 + 3 * operand(0) * operand(0) * operand(0);
    case Op::hueCurves: return 2 + 4 * operand(1);
    case Op::sharpen:
    case Op::denoise: return 8;
    case Op::local: return 138;
    case Op::keyBegin:
    case Op::keyMatte: return 12;
    case Op::keyMix: return 4;
    // The first operand counts the parameters after it, so the count itself adds one.
    case Op::windowBegin: return 1 + operand(0);
    }
    return 0;
}

bool isSpatial(Op op)
{
    // These operations are followed by zero fill up to the next multiple of 64, and each one gets
    // a mark from compileWithMarks(). The decoder uses this test to know when to skip the fill.
    return op == Op::sharpen || op == Op::local || op == Op::denoise || op == Op::keyMatte || op == Op::keyMix;
}

// Splits a list into its operations; fails the test on a malformed list.
std::vector<Operation> decode(const std::vector<float>& list)
{
    std::vector<Operation> ops;
    size_t at = 0;
    while (at < list.size()) {
        // Opcodes are stored as floats, so the value must survive the trip through int unchanged;
        // 3.5 would be rejected even though 3 is an opcode. An unknown opcode stops the walk,
        // because its length is not known.
        const auto op = GPUProgram::opFromRawValue(int(list[at]));
        EXPECT_TRUE(op && float(int(list[at])) == list[at]) << "bad opcode " << list[at] << " at " << at;
        if (!op)
            break;
        const size_t n = operandCount(*op, list, at);
        ops.push_back(
            {*op, at,
             std::vector<float>(list.begin() + std::ptrdiff_t(at + 1), list.begin() + std::ptrdiff_t(at + 1 + n))});
        // Moves past the opcode and its operands. After a spatial operation the position is
        // rounded up: a denoise at 0 ends at 1 + 8 = 9 and the next opcode is at 64, while an
        // operation that ends exactly at 64 gets no fill.
        at += 1 + n;
        if (isSpatial(*op))
            at = (at + 63) / 64 * 64;
        if (*op == Op::end)
            break;
    }
    // The walk stops at the end opcode, so anything left behind it shows up here as a difference
    // in length.
    EXPECT_EQ(at, list.size()) << "the end opcode closes the list";
    return ops;
}

// Goes through decode(), so a comparison of opcodes also checks that the list is well formed.
std::vector<Op> opcodes(const std::vector<float>& list)
{
    std::vector<Op> result;
    for (const Operation& o : decode(list))
        result.push_back(o.op);
    return result;
}

// Uses EXPECT because ASSERT can't be used in a function that returns a value. When nothing
// compiles, the test is already marked as failed and the empty list decodes to no operations.
std::vector<float> compiled(const Grade& grade)
{
    const auto c = GPUProgram::compile(ColorEngine::Prepared(grade));
    EXPECT_TRUE(c);
    return c ? GPUProgram::floats(c->program) : std::vector<float>{};
}

// Keeps list order, so at(0) is the first operation of that kind. Callers index with at(), which
// throws when the operation is absent and so fails the test.
std::vector<Operation> withOp(const std::vector<Operation>& ops, Op op)
{
    std::vector<Operation> result;
    for (const Operation& o : ops)
        if (o.op == op)
            result.push_back(o);
    return result;
}

TEST(GPUProgramCompile, GradesWithoutAStepListGiveNothingAndAnEmptyListIsTheEndAlone)
{
    // A setting alone gives no program: without a step list, all three entry points return
    // nothing. An existing but empty list does compile, to the one float 0.0, which is the end
    // opcode and takes 4 bytes.
    Grade flat;
    flat.exposure = 1.0;
    EXPECT_FALSE(GPUProgram::compile(ColorEngine::Prepared(flat)));
    EXPECT_FALSE(GPUProgram::compileWithMarks(ColorEngine::Prepared(flat)));
    EXPECT_FALSE(GPUProgram::previewPrograms(ColorEngine::Prepared(flat)));

    const auto empty = GPUProgram::compile(ColorEngine::Prepared(graded({})));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->program, GPUProgram::bytes({0.0f}));
    EXPECT_EQ(empty->program.size(), 4u);
    EXPECT_TRUE(empty->slots.empty());
}

TEST(GPUProgramCompile, OpcodesEndAt24)
{
    // Checks both ends of the range and the first value outside each. The decoder above relies on
    // an empty result for numbers that are not opcodes.
    EXPECT_EQ(GPUProgram::opFromRawValue(0), Op::end);
    EXPECT_EQ(GPUProgram::opFromRawValue(24), Op::windowEnd);
    EXPECT_FALSE(GPUProgram::opFromRawValue(25));
    EXPECT_FALSE(GPUProgram::opFromRawValue(-1));
}

TEST(GPUProgramCompile, ANeutralCorrectionWritesOnlyTheIntermediateRoundTrip)
{
    // Both tools are left at their defaults. In the DaVinci working space each still writes a
    // decode and an encode, hence two pairs for two tools, while in rec709 only the end opcode
    // remains.
    const std::vector<std::string> tools{stageName(CorrectionStage::exposure), stageName(CorrectionStage::contrast)};
    EXPECT_EQ(opcodes(compiled(graded({flow(tools)}, WorkingSpace::rec709))), (std::vector<Op>{Op::end}));
    EXPECT_EQ(opcodes(compiled(graded({flow(tools)}, WorkingSpace::davinci))),
              (std::vector<Op>{Op::decode, Op::encode, Op::decode, Op::encode, Op::end}));
}

TEST(GPUProgramCompile, CorrectionOperationsInTheirOrder)
{
    Grade s = withExposure(1.0);
    s.whiteBalance = WhiteBalance{0.5, 0.1};
    s.wheels[1] = Wheel{0.1, 0.0, 0.2};
    s.contrast = 1.2;
    s.saturation = 0.8;
    const std::vector<std::string> tools{stageName(CorrectionStage::exposure), stageName(CorrectionStage::balance),
                                         stageName(CorrectionStage::wheels), stageName(CorrectionStage::contrast)};
    // This list has an extra leading entry and is searched only by opcode, so shifted positions
    // don't matter. The full order is checked on the grade without that entry.
    const auto ops = decode(compiled(graded({flow({"Lista"}), flow(tools, s)}, WorkingSpace::davinci)));
    EXPECT_EQ(opcodes(compiled(graded({flow(tools, s)}, WorkingSpace::davinci))),
              (std::vector<Op>{Op::decode, Op::gain, Op::encode, Op::decode, Op::matrix, Op::encode, Op::decode,
                               Op::wheels, Op::encode, Op::decode, Op::encode, Op::contrast, Op::saturation, Op::end}));
    // One stop of exposure is a gain of 2^1 = 2.
    EXPECT_FLOAT_EQ(withOp(ops, Op::gain).at(0).operands[0], 2.0f);
    // Mid wheel: 1.5 x tint + exposure on each channel, then the working luminance.
    const auto wheels = withOp(ops, Op::wheels).at(0).operands;
    // The mid wheel starts at operand 3, after the three values of the untouched first wheel,
    // which stay 0. A wheel at x 0.1, y 0 tints the first channel by 0.1 and the second by -0.05,
    // so the results are 0.15 + 0.2 = 0.35 and -0.075 + 0.2 = 0.125.
    EXPECT_FLOAT_EQ(wheels[3], float(1.5 * 0.1 + 0.2));
    EXPECT_FLOAT_EQ(wheels[4], float(1.5 * -0.05 + 0.2));
    EXPECT_FLOAT_EQ(wheels[0], 0.0f);
    const auto contrast = withOp(ops, Op::contrast).at(0).operands;
    EXPECT_FLOAT_EQ(contrast[0], 1.2f);
    // The pivot is linear 0.18 in the working encoding: (log2(0.18 + 0.0075) + 7) * 0.07329248 =
    // 0.33604. In a linear working space it stays 0.18, as the last check shows.
    EXPECT_FLOAT_EQ(contrast[1], float(0.33604327238485526));
    const auto linear = decode(compiled(graded({flow(tools, s)})));
    EXPECT_FLOAT_EQ(withOp(linear, Op::contrast).at(0).operands[1], 0.18f) << "linear pivot";
}

TEST(GPUProgramCompile, ColourCurvesAreBracketedByTheLumaOps)
{
    ToneCurve red;
    red.points = {0.0, 0.3, 0.5, 0.7, 1.0};
    ToneCurve master;
    master.points = {0.05, 0.25, 0.5, 0.75, 1.0};
    master.intensity = 0.5;
    // Compiles a grade whose only step is the curves stage, so the decoded list holds nothing but
    // curve operations and the end.
    const auto curves = [](std::map<CurveChannel, ToneCurve> map) {
        Grade s;
        s.curves = std::move(map);
        return decode(compiled(graded({flow({stageName(CorrectionStage::curves)}, s)})));
    };

    const auto redOnly = curves({{CurveChannel::red, red}});
    // A colour channel gives four operations: a luma operation with operand 0, the curve, a luma
    // operation with operand 1, and the end. The master curve below has no such bracket and gives
    // only two.
    ASSERT_EQ(redOnly.size(), 4u);
    EXPECT_EQ(redOnly[0].op, Op::curveLuma);
    EXPECT_EQ(redOnly[0].operands, std::vector<float>{0.0f});
    EXPECT_EQ(redOnly[1].op, Op::curve);
    EXPECT_EQ(redOnly[1].operands[0], 1.0f);
    EXPECT_EQ(redOnly[2].op, Op::curveLuma);
    EXPECT_EQ(redOnly[2].operands, std::vector<float>{1.0f});

    const auto masterOnly = curves({{CurveChannel::master, master}});
    ASSERT_EQ(masterOnly.size(), 2u);
    const auto& knots = masterOnly[0].operands;
    // Channel 0, five knots, form 1, knots, values blended by strength, zeros, outside slopes 1.
    ASSERT_EQ(knots.size(), 3u + 15u + 2u);
    EXPECT_EQ((std::vector<float>(knots.begin(), knots.begin() + 3)), (std::vector<float>{0.0f, 5.0f, 1.0f}));
    // The run of positions starts at operand 3. Without positions of their own, five points are
    // spread evenly over 0 to 1, so the second is at 0.25.
    EXPECT_FLOAT_EQ(knots[3 + 1], 0.25f);
    // The values follow the five positions, from operand 8. At strength 0.5 the first point is
    // halfway between its position and its value: 0.0 * 0.5 + 0.05 * 0.5 = 0.025.
    EXPECT_FLOAT_EQ(knots[3 + 5], float(0.0 * 0.5 + 0.05 * 0.5));
    EXPECT_EQ(knots[3 + 10], 0.0f);
    EXPECT_EQ(knots[18], 1.0f);
    EXPECT_EQ(knots[19], 1.0f);

    ToneCurve free;
    // Points with their own positions are written as a table: 129 knots and form 2, instead of the
    // three points with form 1.
    free.positions = std::vector<double>{0.1, 0.5, 0.9};
    free.points = {0.1, 0.6, 0.9};
    const auto table = curves({{CurveChannel::master, free}});
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[0].operands[1], 129.0f);
    EXPECT_EQ(table[0].operands[2], 2.0f);
    // 129 evenly spaced positions.
    const auto& xs = table[0].operands;
    // Knot 64 is the middle one of 0 to 128, so with even spacing it lies half the span from the
    // first.
    EXPECT_NEAR(xs[3 + 64] - xs[3], (xs[3 + 128] - xs[3]) / 2, 1e-6);
}

TEST(GPUProgramCompile, LutsTetrahedralSizesAreNegative)
{
    LutLibrary luts;
    std::ostringstream text;
    text << "LUT_3D_SIZE 33\n";
    // Writes an identity cube with red changing fastest, then green, then blue. Entry 1 is
    // therefore (1/32, 0, 0), which the last check in the loop finds right after the eight header
    // values and the first entry.
    for (int i = 0; i < 33 * 33 * 33; ++i)
        text << (i % 33) / 32.0 << ' ' << (i / 33 % 33) / 32.0 << ' ' << (i / (33 * 33)) / 32.0 << '\n';
    for (const bool tetrahedral : {false, true}) {
        Grade s;
        s.lut = luts.install(text.str(), 0.5);
        s.lut->tetrahedral = tetrahedral;
        const auto ops = decode(compiled(graded({flow({Flow::lut}, s)})));
        ASSERT_EQ(ops.size(), 2u);
        EXPECT_EQ(ops[0].op, Op::cubeLUT);
        // Only the sign of the size carries the interpolation choice. The table and the operand
        // count are the same for both, which is why the reader takes the absolute value.
        EXPECT_EQ(ops[0].operands[0], tetrahedral ? -33.0f : 33.0f);
        EXPECT_EQ(ops[0].operands[1], 0.5f);
        EXPECT_EQ(ops[0].operands.size(), 8u + 33u * 33u * 33u * 3u);
        EXPECT_FLOAT_EQ(ops[0].operands[8 + 3], 1.0f / 32.0f) << "values as stored, red fastest";
    }
}

TEST(GPUProgramCompile, TableCurvesTakeSlotsThatTransformsShare)
{
    const Grade grade = graded(
        {flow({Flow::input}, withTransform(transform(Gamut::dji, Transfer::dlogM, Gamut::rec709, Transfer::linear))),
         flow({Flow::output}, withTransform(transform(Gamut::rec709, Transfer::linear, Gamut::dji, Transfer::dlogM))),
         flow({Flow::output}, withTransform(transform(Gamut::dji, Transfer::dlogM, Gamut::rec709, Transfer::dlog2)))});
    const auto c = GPUProgram::compile(ColorEngine::Prepared(grade));
    ASSERT_TRUE(c);
    // Slots are handed out in order of first use and hold the transfer's enum value. dlogM occurs
    // in all three transforms but takes a single slot, 0, and dlog2 gets slot 1 when the third
    // transform brings it in.
    EXPECT_EQ(c->slots, (std::vector<int>{int(Transfer::dlogM), int(Transfer::dlog2)}));
    const auto ops = decode(GPUProgram::floats(c->program));
    ASSERT_EQ(ops.size(), 4u);
    // Operands: input slot, output code, output slot, flags, matrix, input code.
    EXPECT_EQ(ops[0].operands[0], 0.0f);
    EXPECT_EQ(ops[0].operands[13], 6.0f);
    EXPECT_EQ(ops[0].operands[1], 5.0f);
    EXPECT_EQ(ops[0].operands[2], 0.0f) << "no slot for a formula curve";
    EXPECT_EQ(ops[1].operands[1], 6.0f);
    EXPECT_EQ(ops[1].operands[2], 0.0f) << "the first slot again";
    EXPECT_EQ(ops[2].operands[1], 26.0f);
    EXPECT_EQ(ops[2].operands[2], 1.0f);
}

TEST(GPUProgramCompile, DisplayTransformFlagsAndColumnOrder)
{
    ColorSpaceTransform t =
        transform(Gamut::rec2020, Transfer::linear, Gamut::rec709, Transfer::gamma24, ToneMapping::soft);
    t.forwardOOTF = true;
    const auto ops = decode(compiled(graded({flow({Flow::output}, withTransform(t))})));
    ASSERT_EQ(ops[0].op, Op::transform);
    // The flags add up: 1 for the soft shoulder and 2 for the forward OOTF give 3. Log output
    // further down drops the shoulder although soft mapping is requested, so its flags are 0.
    EXPECT_EQ(ops[0].operands[3], 3.0f);
    const ColorEngine::CSTStep step(t);
    // The matrix fills operands 4 to 12 column by column, at 4 + 3 * column + row, while m is
    // indexed by row first. A swap of the two orders would transpose the matrix, and these two
    // off-diagonal entries would show it.
    EXPECT_FLOAT_EQ(ops[0].operands[4 + 1], float(step.matrix().m[1][0])) << "first column, second row";
    EXPECT_FLOAT_EQ(ops[0].operands[4 + 3], float(step.matrix().m[0][1])) << "second column, first row";

    ColorSpaceTransform log =
        transform(Gamut::rec709, Transfer::linear, Gamut::rec709, Transfer::slog3, ToneMapping::soft);
    EXPECT_EQ(decode(compiled(graded({flow({Flow::output}, withTransform(log))})))[0].operands[3], 0.0f)
        << "the shoulder only for display outputs";
}

TEST(GPUProgramCompile, TheToneCurvePathWritesThreeOperations)
{
    Grade out;
    out.cst = ColorSpaceTransform::output;
    const auto ops = decode(compiled(graded({flow({Flow::output}, out)})));
    ASSERT_EQ(ops.size(), 4u);
    EXPECT_EQ(ops[0].op, Op::transform);
    EXPECT_EQ(ops[0].operands[1], 5.0f) << "to linear DaVinci Wide Gamut";
    EXPECT_EQ(ops[1].op, Op::toneCurve);
    // The count comes first and 257 samples follow, so this operation has 258 operands.
    EXPECT_EQ(ops[1].operands[0], 257.0f);
    EXPECT_EQ(ops[2].op, Op::transform);
    // The second transform reads code 5, the code that the first one writes, so the tone curve
    // runs on linear values between them.
    EXPECT_EQ(ops[2].operands[13], 5.0f);
    EXPECT_EQ(ops[2].operands[1], 0.0f);
    EXPECT_EQ(ops[2].operands[3], 2.0f) << "the forward OOTF";
}

// Builds one step that combines noise reduction, a qualifier, exposure, wheels and sharpening, so
// one grade covers the five spatial operations. The finesse decides how the key is written: an
// active one asks for a matte and a mix, while an inactive one leaves the plain key bracket.
Grade spatialGrade(std::optional<MatteFinesse> finesse)
{
    Grade s = withExposure(0.5);
    SharpenSettings sharpen;
    s.sharpen = sharpen;
    s.noise = NoiseSettings();
    s.primaries = ResolvePrimaries();
    s.primaries->shadows = 20;
    s.qualifier = luminanceKey(40, 70);
    s.qualifier->finesse = finesse;
    return graded({flow({Flow::noiseReduction, Flow::qualifier, stageName(CorrectionStage::exposure),
                         stageName(CorrectionStage::wheels), Flow::sharpen},
                        s)});
}

TEST(GPUProgramCompile, SpatialOperationsEndSegmentsAtMultiplesOf64)
{
    MatteFinesse finesse;
    // A blur radius makes the finesse active, which turns the key into the keyMatte and keyMix
    // pair.
    finesse.blurRadius = 2.0;
    const ColorEngine::Prepared prepared(spatialGrade(finesse));
    const auto c = GPUProgram::compileWithMarks(prepared);
    ASSERT_TRUE(c);
    const std::vector<float> list = GPUProgram::floats(c->program);
    const auto ops = decode(list);
    std::vector<Op> spatial;
    for (const auto& o : ops)
        if (isSpatial(o.op))
            spatial.push_back(o.op);
    EXPECT_EQ(spatial, (std::vector<Op>{Op::denoise, Op::keyMatte, Op::keyMix, Op::local, Op::sharpen}));
    // There is one mark per spatial operation, in list order, so index i can be used for both in
    // the loop.
    ASSERT_EQ(c->marks.size(), spatial.size());
    for (size_t i = 0; i < c->marks.size(); ++i) {
        const auto& mark = c->marks[i];
        // A mark's index points at the opcode itself, and resume is where the following segment
        // begins. The spatial pass runs between the two, and the interpreter can be started again
        // at resume.
        EXPECT_EQ(GPUProgram::opFromRawValue(int(list.at(size_t(mark.index)))), spatial[i]);
        EXPECT_EQ(mark.resume % 64, 0);
        EXPECT_GT(mark.resume, mark.index);
        EXPECT_EQ(mark.kind.index(),
                  size_t(i == 0       ? GPUProgram::SpatialMark::denoiseKind
                             : i == 1 ? GPUProgram::SpatialMark::keyMatteKind
                             : i == 2 ? GPUProgram::SpatialMark::keyMixKind
                             : i == 3 ? GPUProgram::SpatialMark::localKind
                                      : GPUProgram::SpatialMark::sharpenKind));
        // The next operation starts at the resume position.
        const auto next =
            std::find_if(ops.begin(), ops.end(), [&](const Operation& o) { return o.at > size_t(mark.index); });
        // Operations are in ascending position, so the first one beyond the mark is the direct
        // successor. The assertion has to come first, because the next line dereferences the
        // iterator.
        ASSERT_NE(next, ops.end());
        EXPECT_EQ(next->at, size_t(mark.resume));
        // Checks the fill from the last operand up to resume. For a denoise at 0 that is 9 to 63.
        // Zero is also the end opcode, so a reader that doesn't skip the fill would stop there.
        for (size_t k = size_t(mark.index) + 1 + operandCount(spatial[i], list, size_t(mark.index));
             k < size_t(mark.resume); ++k)
            EXPECT_EQ(list[k], 0.0f);
    }
    EXPECT_TRUE(c->marks[4].sharpen());
    EXPECT_FALSE(c->marks[0].sharpen());
    // The matte's margin comes from the finesse and grows with its blur, while the mix needs no
    // pixels beyond the region and reports 0.
    EXPECT_EQ(c->marks[1].margin(1920), finesse.margin(1920));
    EXPECT_EQ(c->marks[2].margin(1920), 0);
    EXPECT_EQ(c->marks[3].margin(1920), ColorEngine::localContrast::margin(1920));
    EXPECT_EQ(c->marks[0].margin(1920), 48) << "radius 1 at 1920: 2 x (21 + 3)";
    // The key mix carries the finesse's four levels.
    const auto mix = withOp(ops, Op::keyMix).at(0).operands;
    const auto levels = finesse.shaderParameters();
    EXPECT_EQ(mix, std::vector<float>(levels.begin(), levels.end()));
}

TEST(GPUProgramCompile, WithoutSpatialPassesNeighbourhoodStepsLeaveNoTrace)
{
    MatteFinesse finesse;
    finesse.whiteClip = 80;
    const ColorEngine::Prepared prepared(spatialGrade(finesse));
    std::vector<int> slots;
    std::vector<GPUProgram::SpatialMark> marks;
    // The last argument turns spatial passes off. The finesse is active through its white clip,
    // yet the key falls back to keyBegin and keyEnd; denoise, local and sharpen disappear as well,
    // and with them the 64-float alignment.
    const auto list = GPUProgram::instructions(*prepared.steps(), prepared, slots, marks, false);
    EXPECT_TRUE(marks.empty());
    EXPECT_EQ(opcodes(list), (std::vector<Op>{Op::keyBegin, Op::gain, Op::primaries, Op::keyEnd, Op::end}));

    // An inactive finesse keeps the plain bracket even with spatial passes.
    const auto plain = compiled(spatialGrade(MatteFinesse()));
    const auto ops = opcodes(plain);
    EXPECT_NE(std::find(ops.begin(), ops.end(), Op::keyBegin), ops.end());
    EXPECT_EQ(std::find(ops.begin(), ops.end(), Op::keyMatte), ops.end());
}

TEST(GPUProgramCompile, WindowBracketsCarryTheirParameterCount)
{
    Grade s = withExposure(1.0);
    PowerWindow off;
    off.enabled = false;
    PowerWindow on;
    on.kind = WindowKind::circle;
    // One window is off and one is on. The expected parameters are built from the enabled window
    // alone, so the test fails if a disabled one takes up space in the bracket.
    s.windows = WindowSettings{{off, on}, std::nullopt};
    const auto ops = decode(compiled(graded({flow({Flow::window, stageName(CorrectionStage::exposure)}, s)})));
    ASSERT_EQ(ops.size(), 4u);
    EXPECT_EQ(ops[0].op, Op::windowBegin);
    const std::vector<double> expected = WindowSettings{{on}, std::nullopt}.shaderParameters();
    // Operand 0 is the number of parameters and operand 1 is already the first of them, the count
    // of active windows.
    EXPECT_EQ(ops[0].operands[0], float(expected.size()));
    EXPECT_EQ(ops[0].operands[1], 1.0f) << "one active window";
    EXPECT_EQ(ops[2].op, Op::windowEnd);
}

TEST(GPUProgramTables, OneTablePerSlotAndNeverEmpty)
{
    const std::vector<float> first = GPUProgram::tables({});
    // Without slots there is still one table, that of the first transfer, so the buffer made from
    // it is never of size zero. A table has 4097 samples at j / 4096, both ends included, which
    // puts 0.5 exactly at index 2048.
    ASSERT_EQ(first.size(), 4097u);
    const TransferFunction& acescct = transfer::function(transfer::allCases()[0]);
    EXPECT_FLOAT_EQ(first[2048], float(acescct.decode(0.5)));

    const std::vector<float> two = GPUProgram::tables({27, 28});
    ASSERT_EQ(two.size(), 8194u);
    // The slot numbers are positions in allCases(), so the literals 27 and 28 are tied to its
    // order. This stops the test with a clear message if the order changes.
    ASSERT_EQ(transfer::allCases()[27], Transfer::dlog2);
    for (const int j : {0, 1024, 4096}) {
        EXPECT_FLOAT_EQ(two[size_t(j)], float(transfer::function(Transfer::dlog2).decode(j / 4096.0)));
        // Tables lie one after the other: sample j of the second slot is at 4097 + j.
        EXPECT_FLOAT_EQ(two[4097 + size_t(j)], float(transfer::function(Transfer::dlogM).decode(j / 4096.0)));
    }
}

TEST(GPUProgramTables, GamutTextureWithoutATableIsEmpty)
{
    auto device = platform::gpu::cpuDevice();
    auto texture = GPUProgram::gamutLUTTexture(*device, nullptr);
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->width(), 2u);
    EXPECT_EQ(texture->depth(), 2u);
    // Eight texels of four floats, filled with ones first, so that zeros afterwards must have come
    // from the texture.
    std::vector<float> texels(32, 1.0f);
    ASSERT_TRUE(texture->getBytes(texels.data(), 2 * 16));
    EXPECT_EQ(texels, std::vector<float>(32, 0.0f));

    ResolveGamutLUT::Table table(ResolveGamutLUT::valueCount, 0.25f);
    // The table has three floats per entry with red fastest, so this sets the blue value of entry
    // 4226, at float 12680. The texture has four floats per texel, and the same entry is read back
    // from 4 * 4226 with an alpha of 1.
    table[3 * (65 * 65 + 1) + 2] = 0.75f;
    auto full = GPUProgram::gamutLUTTexture(*device, &table);
    ASSERT_TRUE(full);
    EXPECT_EQ(full->width(), 65u);
    std::vector<float> all(65 * 65 * 65 * 4);
    ASSERT_TRUE(full->getBytes(all.data(), 65 * 16));
    const size_t texel = 65 * 65 + 1; // red 1, green 0, blue 1
    EXPECT_EQ(
        (std::vector<float>(all.begin() + std::ptrdiff_t(4 * texel), all.begin() + std::ptrdiff_t(4 * texel + 4))),
        (std::vector<float>{0.25f, 0.25f, 0.75f, 1.0f}));
}

TEST(GPUProgramPreview, AGradeWithoutAidsHasNoMonitorPrograms)
{
    const ColorEngine::Prepared prepared(graded({flow({stageName(CorrectionStage::exposure)}, withExposure(1.0))}));
    const auto p = GPUProgram::previewPrograms(prepared);
    ASSERT_TRUE(p);
    // The main preview program must be byte for byte what compile() gives for the same grade.
    EXPECT_EQ(p->main, GPUProgram::compile(prepared)->program);
    EXPECT_EQ(p->monitors, GPUProgram::Monitors());
    EXPECT_EQ(p->monitors.params, (std::array<float, 112>{}));
    // Absent programs are the single float 0.0, never an empty buffer.
    for (const auto* program :
         {&p->monitors.midRest, &p->monitors.midEncode, &p->monitors.midBeforeCurves, &p->monitors.skinLight,
          &p->monitors.falseLight, &p->monitors.keySource, &p->monitors.windowShow})
        EXPECT_EQ(*program, GPUProgram::bytes({0.0f}));
    EXPECT_FALSE(p->monitors.active());
    EXPECT_EQ(p->display, GPUProgram::bytes({0.0f}));
    EXPECT_EQ(p->beforeCurves, GPUProgram::bytes({0.0f})) << "no curves point: an empty range";
}

TEST(GPUProgramPreview, DisplayConvertsOnlyOtherDisplayEncodings)
{
    const auto display = [](Transfer t) {
        const Grade g =
            graded({flow({Flow::output}, withTransform(transform(Gamut::rec709, Transfer::linear, Gamut::rec709, t)))});
        return opcodes(GPUProgram::floats(GPUProgram::previewPrograms(ColorEngine::Prepared(g))->display));
    };
    // An sRGB output needs no conversion for display and a gamma 2.4 output gets one transform.
    // S-Log3 is no display encoding, so it is left as it is.
    EXPECT_EQ(display(Transfer::srgb), std::vector<Op>{Op::end});
    EXPECT_EQ(display(Transfer::gamma24), (std::vector<Op>{Op::transform, Op::end}));
    EXPECT_EQ(display(Transfer::slog3), std::vector<Op>{Op::end});
}

TEST(GPUProgramPreview, MidGrayParametersAndItsBeforeCurvesProgram)
{
    const std::string curves = stageName(CorrectionStage::curves);
    const Grade input = withTransform(transform(Gamut::rec709, Transfer::srgb, Gamut::rec709, Transfer::linear));
    // The curves point right at the aid's step: an empty range.
    const auto at =
        GPUProgram::previewPrograms(ColorEngine::Prepared(graded({flow({Flow::input, Flow::midGray, curves}, input)})));
    ASSERT_TRUE(at);
    const auto& p = at->monitors.params;
    EXPECT_EQ(p[2], 1.0f);
    EXPECT_EQ((std::vector<float>(p.begin() + 5, p.begin() + 11)),
              (std::vector<float>{0.0f, 1.0f, 0.85f, 1.05f, -1.0f, 0.0f}));
    // params[18] tells the two cases apart: 1 here, where the curves stage follows the aid in the
    // same step and the range between them is empty, and 0 below, where the curves come in an
    // earlier step and there is no program.
    EXPECT_EQ(p[18], 1.0f);
    EXPECT_EQ(at->monitors.midBeforeCurves, GPUProgram::bytes({0.0f}));
    EXPECT_EQ(opcodes(GPUProgram::floats(at->monitors.midEncode)), (std::vector<Op>{Op::transform, Op::end}));
    EXPECT_TRUE(at->monitors.active());

    // The curves point before the aid's step.
    const auto before = GPUProgram::previewPrograms(
        ColorEngine::Prepared(graded({flow({curves}), flow({Flow::input, Flow::midGray}, input)})));
    ASSERT_TRUE(before);
    EXPECT_EQ(before->monitors.midBeforeCurves, GPUProgram::absentProgram());
    EXPECT_EQ(before->monitors.params[18], 0.0f);
}

TEST(GPUProgramPreview, AnAidWhoseConversionCannotBeEvaluatedHasNoProgram)
{
    // Without the camera profiles the sampled DJI curves cannot be evaluated.
    const testing_support::TempDir empty;
    // Declared after the directory, so it is destroyed first, while the directory still exists.
    const testing_support::ScopedEnv resources("QUORIN_RESOURCES", empty.path().string());
    Grade settings;
    SkinFalseColorSettings skin;
    skin.transfer = Transfer::dlogM;
    settings.skinFalseColor = skin;
    const auto p = GPUProgram::previewPrograms(ColorEngine::Prepared(graded({flow({Flow::skinFalseColor}, settings)})));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->monitors.skinLight, GPUProgram::absentProgram());
    // The aid still counts as switched on although its program is absent, and the curve that could
    // not be evaluated leaves no table behind.
    EXPECT_EQ(p->monitors.params[11], 1.0f);
    EXPECT_TRUE(p->tables.empty());
}

TEST(GPUProgramPreview, OnlyTheFirstHighlightedQualifierAndWindowCount)
{
    const std::string exposure = stageName(CorrectionStage::exposure);
    Grade first = withExposure(1.0);
    first.qualifier = luminanceKey(10, 20);
    first.qualifier->highlight = true;
    PowerWindow shown;
    shown.highlight = true;
    first.windows = WindowSettings{{PowerWindow(), shown}, std::nullopt};
    Grade second = withExposure(-1.0);
    second.qualifier = luminanceKey(30, 40);
    second.qualifier->highlight = true;
    // The middle and the last step both highlight a qualifier, with luminance ranges 10 to 20 and
    // 30 to 40, so the low value in the parameters shows which one was taken.
    const ColorEngine::Prepared prepared(
        graded({flow({exposure}, withExposure(0.5)), flow({Flow::qualifier, Flow::window, exposure}, first),
                flow({Flow::qualifier, exposure}, second)}));
    const auto p = GPUProgram::previewPrograms(prepared);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->monitors.params[86], 1.0f);
    EXPECT_EQ(p->monitors.params[87 + 8], 10.0f) << "the first qualifier's luminance low";
    // The key source holds the work done ahead of the highlighted qualifier: the single gain of
    // the first step, and nothing of the qualifier's own exposure.
    EXPECT_EQ(opcodes(GPUProgram::floats(p->monitors.keySource)), (std::vector<Op>{Op::gain, Op::end}));
    EXPECT_EQ(p->monitors.params[100], 1.0f);
    const std::vector<double> highlighted = first.windows->highlightParameters();
    // This buffer holds the window parameters, narrowed to float, and not an op list, so it must
    // not be decoded into operations.
    EXPECT_EQ(p->monitors.windowShow, GPUProgram::bytes(std::vector<float>(highlighted.begin(), highlighted.end())));
}

TEST(GPUProgramPreview, FalseColourZones)
{
    // Hands back all monitor data, because the cases read the light program as well as the zone
    // count.
    const auto zoneCount = [](FalseColorSettings s) {
        Grade g;
        g.falseColor = s;
        const auto p = GPUProgram::previewPrograms(ColorEngine::Prepared(graded({flow({Flow::falseColor}, g)})));
        return p->monitors;
    };
    FalseColorSettings arri;
    arri.mode = FalseColorSettings::Mode::arri;
    const auto all = zoneCount(arri);
    EXPECT_EQ(all.params[20], 2.0f);
    EXPECT_EQ(all.falseLight, GPUProgram::absentProgram());
    ASSERT_EQ(all.params[22], float(arri.zones().size()));
    EXPECT_EQ(all.params[24], float(arri.zones()[0].low));

    arri.zonesOff = 1;
    const auto fewer = zoneCount(arri);
    // zones() still lists every zone after one is switched off; only the written parameters
    // shrink. That is why entry 1 of the list is now the first zone in params.
    EXPECT_EQ(fewer.params[22], float(arri.zones().size() - 1));
    EXPECT_EQ(fewer.params[24], float(arri.zones()[1].low)) << "the first zone left out";

    // The default mode measures scene light and needs a transform to get there, whereas the arri
    // mode above has no light program.
    const auto scene = zoneCount(FalseColorSettings());
    EXPECT_EQ(scene.params[20], 1.0f);
    EXPECT_EQ(opcodes(GPUProgram::floats(scene.falseLight)), (std::vector<Op>{Op::transform, Op::end}));
}

} // namespace
