#pragma once
// GPUProgram: a prepared grade's steps compiled into the flat float op list that the GPU
// interpreter (mirandelProgram in QuorinPro.cl) walks per pixel. Neighbourhood corrections cut the
// list into segments at spatial marks; every segment resumes at a multiple of 64 floats so that a
// pass can bind the one op-list buffer at a byte offset instead of copying it.

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "core/model/LocalContrastSettings.hpp"
#include "core/model/MatteFinesse.hpp"
#include "core/model/NoiseSettings.hpp"
#include "core/model/QualifierSettings.hpp"
#include "core/model/SharpenSettings.hpp"
#include "core/model/Transfer.hpp"

namespace ColorEngine {
class Prepared;
}

namespace GPUProgram {

enum class Op {
    end = 0,
    gain = 1,
    matrix = 2,
    wheels = 3,
    encode = 4,
    decode = 5,
    curve = 6,
    contrast = 7,
    saturation = 8,
    transform = 9,
    toneCurve = 10,
    gamutLUT = 11,
    primaries = 12,
    cubeLUT = 13,
    hueCurves = 14,
    sharpen = 15,
    local = 16,
    denoise = 17,
    keyBegin = 18,
    keyEnd = 19,
    keyMatte = 20,
    keyMix = 21,
    curveLuma = 22,
    windowBegin = 23,
    windowEnd = 24,
};

// Nothing for raw values outside 0...24.
std::optional<Op> opFromRawValue(int raw);
inline int rawValue(Op op) { return static_cast<int>(op); }

// Operand blocks of spatial operations end at the next multiple of this many floats.
inline constexpr int kSegmentAlignment = 64;

struct SpatialMark {
    using Kind = std::variant<SharpenSettings, LocalContrastSettings, NoiseSettings, QualifierSettings, MatteFinesse>;
    enum KindIndex { sharpenKind, localKind, denoiseKind, keyMatteKind, keyMixKind };

    // Position of the spatial opcode in the op list.
    int index = 0;
    // Where the list continues after the operation and its zero fill.
    int resume = 0;
    Kind kind;

    // Pixels of neighbourhood the mark's pass reads at a picture width.
    int margin(int width) const;
    std::optional<SharpenSettings> sharpen() const;

    friend bool operator==(const SpatialMark&, const SpatialMark&) = default;
};

// An op list as the bytes of its floats (little-endian IEEE single precision, no header).
using Bytes = std::vector<std::uint8_t>;
Bytes bytes(const std::vector<float>& list);
std::vector<float> floats(const Bytes& bytes);

struct Compiled {
    Bytes program;
    // Positions in Transfer's case order of the transfers whose tables the list reads.
    std::vector<int> slots;
};
struct CompiledWithMarks {
    Bytes program;
    std::vector<int> slots;
    std::vector<SpatialMark> marks;
};

// All steps of the prepared grade, spatial operations included; nothing without a step list.
std::optional<Compiled> compile(const ColorEngine::Prepared& prepared);
std::optional<CompiledWithMarks> compileWithMarks(const ColorEngine::Prepared& prepared);

// The interpreter's code of a transfer curve: closed formulas 0...27, the sampled DJI curves 6
// (table alone) and 26 (table, then the formula above code 1).
int curveCode(Transfer t);
// The codes whose curve the interpreter reads from a table slot.
inline bool isTableCode(int code) { return code == 6 || code == 26; }

} // namespace GPUProgram
