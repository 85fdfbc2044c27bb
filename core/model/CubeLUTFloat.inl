// CubeLUT's float path for one instruction set: QP_LANES colours at a time through the lane
// sampler the CPU device's interpreter runs. Compiled once per instruction set by
// quorin_isa_variants, which defines QP_VARIANT, QP_ISA and QP_LANES.

#include <algorithm>
#include <cstdint>
#include <cstring>

#if QP_ISA != 0
#include <immintrin.h>
#endif

#include "core/model/CubeLUTFloat.hpp"

namespace cube_lut_float {
namespace QP_VARIANT {
namespace {

typedef float V __attribute__((vector_size(4 * QP_LANES)));
typedef int32_t VI __attribute__((vector_size(4 * QP_LANES)));

#include "core/model/CubeLUTLanes.inl"

constexpr int L = QP_LANES;

// QP_LANES packed triples as channel vectors, and back.
inline void loadTriples(const float* in, V& r, V& g, V& b)
{
    V p[3];
    std::memcpy(p, in, sizeof p);
#if QP_LANES == 16
    r = __builtin_shufflevector(
        __builtin_shufflevector(p[0], p[1], 0, 3, 6, 9, 12, 15, 18, 21, 24, 27, 30, 0, 0, 0, 0, 0), p[2], 0, 1, 2, 3, 4,
        5, 6, 7, 8, 9, 10, 17, 20, 23, 26, 29);
    g = __builtin_shufflevector(
        __builtin_shufflevector(p[0], p[1], 1, 4, 7, 10, 13, 16, 19, 22, 25, 28, 31, 0, 0, 0, 0, 0), p[2], 0, 1, 2, 3,
        4, 5, 6, 7, 8, 9, 10, 18, 21, 24, 27, 30);
    b = __builtin_shufflevector(
        __builtin_shufflevector(p[0], p[1], 2, 5, 8, 11, 14, 17, 20, 23, 26, 29, 0, 0, 0, 0, 0, 0), p[2], 0, 1, 2, 3, 4,
        5, 6, 7, 8, 9, 16, 19, 22, 25, 28, 31);
#else
    static_assert(QP_LANES == 8);
    r = __builtin_shufflevector(__builtin_shufflevector(p[0], p[1], 0, 3, 6, 9, 12, 15, 0, 0), p[2], 0, 1, 2, 3, 4, 5,
                                10, 13);
    g = __builtin_shufflevector(__builtin_shufflevector(p[0], p[1], 1, 4, 7, 10, 13, 0, 0, 0), p[2], 0, 1, 2, 3, 4, 8,
                                11, 14);
    b = __builtin_shufflevector(__builtin_shufflevector(p[0], p[1], 2, 5, 8, 11, 14, 0, 0, 0), p[2], 0, 1, 2, 3, 4, 9,
                                12, 15);
#endif
}

inline void storeTriples(float* out, V r, V g, V b)
{
    V p[3];
#if QP_LANES == 16
    p[0] = __builtin_shufflevector(__builtin_shufflevector(r, g, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 0, 0, 0, 0, 0),
                                   b, 0, 1, 16, 2, 3, 17, 4, 5, 18, 6, 7, 19, 8, 9, 20, 10);
    p[1] = __builtin_shufflevector(__builtin_shufflevector(r, g, 21, 6, 22, 7, 23, 8, 24, 9, 25, 10, 26, 0, 0, 0, 0, 0),
                                   b, 0, 21, 1, 2, 22, 3, 4, 23, 5, 6, 24, 7, 8, 25, 9, 10);
    p[2] =
        __builtin_shufflevector(__builtin_shufflevector(r, g, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31, 0, 0, 0, 0, 0, 0),
                                b, 26, 0, 1, 27, 2, 3, 28, 4, 5, 29, 6, 7, 30, 8, 9, 31);
#else
    p[0] = __builtin_shufflevector(__builtin_shufflevector(r, g, 0, 8, 1, 9, 2, 10, 0, 0), b, 0, 1, 8, 2, 3, 9, 4, 5);
    p[1] =
        __builtin_shufflevector(__builtin_shufflevector(r, g, 3, 11, 4, 12, 5, 0, 0, 0), b, 10, 0, 1, 11, 2, 3, 12, 4);
    p[2] =
        __builtin_shufflevector(__builtin_shufflevector(r, g, 13, 6, 14, 7, 15, 0, 0, 0), b, 0, 13, 1, 2, 14, 3, 4, 15);
#endif
    std::memcpy(out, p, sizeof p);
}

inline void sampleBlock(const LutLanes& lut, bool tetrahedral, const float* in, float* out)
{
    V r;
    V g;
    V b;
    loadTriples(in, r, g, b);
    if (tetrahedral)
        lutLanesTetrahedral(lut, r, g, b);
    else
        lutLanesTrilinear(lut, r, g, b);
    storeTriples(out, r, g, b);
}

} // namespace
} // namespace QP_VARIANT

#define QP_SAMPLE_NAME(variant) QP_SAMPLE_NAME2(variant)
#define QP_SAMPLE_NAME2(variant) sample_##variant

void QP_SAMPLE_NAME(QP_VARIANT)(const Lattice& lattice, bool tetrahedral, const float* in, float* out, size_t count)
{
    using namespace QP_VARIANT;
    const LutLanes lut{lattice.texels,
                       lattice.size,
                       4,
                       {lattice.lo[0], lattice.lo[1], lattice.lo[2]},
                       {lattice.hi[0], lattice.hi[1], lattice.hi[2]}};
    const size_t whole = count - count % L;
    for (size_t i = 0; i < whole; i += L)
        sampleBlock(lut, tetrahedral, in + 3 * i, out + 3 * i);
    if (whole == count)
        return;
    // The last colours in a block of their own, the lanes past them repeating the last colour.
    float block[3 * L];
    for (size_t k = 0; k < size_t(L); ++k)
        std::memcpy(block + 3 * k, in + 3 * std::min(whole + k, count - 1), 3 * sizeof(float));
    sampleBlock(lut, tetrahedral, block, block);
    std::memcpy(out + 3 * whole, block, 3 * (count - whole) * sizeof(float));
}

#undef QP_SAMPLE_NAME
#undef QP_SAMPLE_NAME2

} // namespace cube_lut_float
