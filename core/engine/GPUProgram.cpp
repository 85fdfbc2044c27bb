/*
 * Turns the steps of a prepared grade into the bytes of an op list and back into floats, and pins
 * the numbers that host and kernels share. compileWithMarks does the compiling: the step compiler
 * fills the slot list and the spatial marks while it returns the floats, which are then copied to
 * bytes. compile is the same run with the marks dropped. A mark later tells how many pixels around
 * a tile its pass reads, from the settings it carries.
 */
#include "core/engine/GPUProgram.hpp"

#include <bit>
#include <cstring>

#include "core/engine/KernelParameters.hpp"
#include "core/engine/LocalContrast.hpp"
#include "core/engine/NoiseReduction.hpp"
#include "core/engine/OpListCompiler.hpp"
#include "core/engine/Sharpen.hpp"

namespace GPUProgram {
namespace {

// bytes and floats copy memory as it stands, so the byte order of the host becomes the byte order
// of the stored list.
static_assert(std::endian::native == std::endian::little, "op lists are stored little-endian");

// The kernel text names each opcode as the host does.
constexpr bool sameOpcode(Op op, kernel::QpOpcode code) { return static_cast<int>(op) == static_cast<int>(code); }
// Both enums are compared pair by pair at compile time, 0 to 24. A new opcode needs its own pair
// here, since an opcode missing from the list would go unchecked.
static_assert(sameOpcode(Op::end, kernel::kOpEnd) && sameOpcode(Op::gain, kernel::kOpGain) &&
              sameOpcode(Op::matrix, kernel::kOpMatrix) && sameOpcode(Op::wheels, kernel::kOpWheels) &&
              sameOpcode(Op::encode, kernel::kOpEncode) && sameOpcode(Op::decode, kernel::kOpDecode) &&
              sameOpcode(Op::curve, kernel::kOpCurve) && sameOpcode(Op::contrast, kernel::kOpContrast) &&
              sameOpcode(Op::saturation, kernel::kOpSaturation) && sameOpcode(Op::transform, kernel::kOpTransform) &&
              sameOpcode(Op::toneCurve, kernel::kOpToneCurve) && sameOpcode(Op::gamutLUT, kernel::kOpGamutLUT) &&
              sameOpcode(Op::primaries, kernel::kOpPrimaries) && sameOpcode(Op::cubeLUT, kernel::kOpCubeLUT) &&
              sameOpcode(Op::hueCurves, kernel::kOpHueCurves) && sameOpcode(Op::sharpen, kernel::kOpSharpen) &&
              sameOpcode(Op::local, kernel::kOpLocal) && sameOpcode(Op::denoise, kernel::kOpDenoise) &&
              sameOpcode(Op::keyBegin, kernel::kOpKeyBegin) && sameOpcode(Op::keyEnd, kernel::kOpKeyEnd) &&
              sameOpcode(Op::keyMatte, kernel::kOpKeyMatte) && sameOpcode(Op::keyMix, kernel::kOpKeyMix) &&
              sameOpcode(Op::curveLuma, kernel::kOpCurveLuma) && sameOpcode(Op::windowBegin, kernel::kOpWindowBegin) &&
              sameOpcode(Op::windowEnd, kernel::kOpWindowEnd));
// opFromRawValue also takes windowEnd as its upper bound, so an opcode added after it has to move
// both places.
static_assert(sameOpcode(Op::windowEnd, kernel::kOpLast), "the kernel's range check ends at the last opcode");

// Joins several lambdas into one visitor by inheriting their call operators. A variant alternative
// that no lambda accepts then stops the build instead of being missed at run time.
template<class... F> struct Overloaded : F... {
    using F::operator()...;
};
template<class... F> Overloaded(F...) -> Overloaded<F...>;

} // namespace

// The range is tested before the cast, so -1 and 25 give nothing while 0 and 24 pass.
std::optional<Op> opFromRawValue(int raw)
{
    if (raw < rawValue(Op::end) || raw > rawValue(Op::windowEnd))
        return std::nullopt;
    return static_cast<Op>(raw);
}

// Picks the margin function by the settings held in kind. A qualifier reads neighbours only
// through its finesse and has margin 0 without one; a mark that holds MatteFinesse itself also
// counts as 0.
int SpatialMark::margin(int width) const
{
    return std::visit(Overloaded{
                          [&](const SharpenSettings& s) { return ColorEngine::sharpen::margin(s, width); },
                          [&](const LocalContrastSettings&) { return ColorEngine::localContrast::margin(width); },
                          [&](const NoiseSettings& d) { return ColorEngine::noiseReduction::margin(d, width); },
                          [&](const QualifierSettings& q) { return q.finesse ? q.finesse->margin(width) : 0; },
                          [](const MatteFinesse&) { return 0; },
                      },
                      kind);
}

std::optional<SharpenSettings> SpatialMark::sharpen() const
{
    if (const auto* s = std::get_if<SharpenSettings>(&kind))
        return *s;
    return std::nullopt;
}

Bytes bytes(const std::vector<float>& list)
{
    Bytes result(list.size() * sizeof(float));
    // An empty vector may return a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (!list.empty())
        std::memcpy(result.data(), list.data(), result.size());
    return result;
}

std::vector<float> floats(const Bytes& data)
{
    // The division drops an incomplete float at the end: 10 bytes give 2 floats and the last 2
    // bytes are ignored.
    std::vector<float> result(data.size() / sizeof(float));
    if (!result.empty())
        std::memcpy(result.data(), data.data(), result.size() * sizeof(float));
    return result;
}

std::optional<CompiledWithMarks> compileWithMarks(const ColorEngine::Prepared& prepared)
{
    if (!prepared.steps())
        return std::nullopt;
    CompiledWithMarks result;
    // The call fills slots and marks by reference, so they belong to exactly this program and must
    // travel with it.
    result.program = bytes(instructions(*prepared.steps(), prepared, result.slots, result.marks, true));
    return result;
}

std::optional<Compiled> compile(const ColorEngine::Prepared& prepared)
{
    std::optional<CompiledWithMarks> full = compileWithMarks(prepared);
    if (!full)
        return std::nullopt;
    return Compiled{std::move(full->program), std::move(full->slots)};
}

// Several transfers share a code, for example fuji2 and fuji2c at 15, so a code cannot be turned
// back into its transfer. Slot lists therefore hold positions in Transfer's case order and not
// these codes.
int curveCode(Transfer t)
{
    switch (t) {
    case Transfer::gamma24: return 0;
    case Transfer::gamma22: return 1;
    case Transfer::srgb: return 2;
    case Transfer::gamma26: return 3;
    case Transfer::intermediate:
    case Transfer::mirandelIntermediate: return 4;
    case Transfer::linear: return 5;
    case Transfer::dlogM: return 6;
    case Transfer::nlog: return 7;
    case Transfer::slog3: return 8;
    case Transfer::ilog: return 9;
    case Transfer::gp2: return 10;
    case Transfer::canon: return 11;
    case Transfer::canon2: return 12;
    case Transfer::canon3: return 13;
    case Transfer::fuji: return 14;
    case Transfer::fuji2:
    case Transfer::fuji2c: return 15;
    case Transfer::vlog: return 16;
    case Transfer::arri3: return 17;
    case Transfer::arri4: return 18;
    case Transfer::red: return 19;
    case Transfer::leica: return 20;
    case Transfer::dji: return 21;
    case Transfer::apple:
    case Transfer::apple2: return 22;
    case Transfer::blackmagic: return 23;
    case Transfer::acescct: return 24;
    case Transfer::slog2: return 25;
    case Transfer::dlog2: return 26;
    case Transfer::rec709: return 27;
    }
    // A value that no case names falls back to 6, which isTableCode counts as a table curve.
    return 6;
}

} // namespace GPUProgram
