// Block forms of kernels of QuorinPro.cl for the CPU device: the op-list interpreter (mirandelApply,
// mirandelSegment) over a batch of blocks of QP_LANES pixels, the op list decoded once per batch and
// each op run over its blocks as GCC vectors with SLEEF's vector maths (within 1 or 3.5 ulp, powers
// as below; a division by an op's operand is a multiplication by its reciprocal, within 1.5 ulp of
// the quotient); the blur, the noise reduction and its guide over float textures in vectors of floats
// or runs of pixels (the blur over half floats too); local contrast, sharpen, the qualifier's matte
// and key mix in blocks of either texture format. Compiled once per instruction set by
// quorin_cpu_kernel_variants, which defines QP_VARIANT (a name), QP_ISA (0 baseline, 3 x86-64-v3,
// 4 x86-64-v4) and QP_LANES.
//
// The kernel text stays the definition of every op and pass: the maths below follow it comparison
// for comparison and sum for sum (a branch becomes a select on the same test), but for the noise
// reduction and its guide, whose sums run in other orders within float rounding of the kernel's
// (two rows' boxes share rows; a run's taps add in chains that overlap, those of a window of guide
// values within the cuts by their spatial weights alone, which are then what the kernel's are),
// and what is not
// written here (the lookup textures, hue curves, the rarer transfer curves, the ends of rows that
// fill no block, half floats of the noise reduction and in the baseline build) calls the kernel
// text's own functions. The tests in
// VectorInterpreterTests compare each block form with the kernel text's C++ build. The kernels of
// this build alone, fusions of passes of the text, are in VectorFusedPasses.inl.

#include "platform/gpu/cpu/KernelSet.hpp"

namespace clk::QP_VARIANT {
#include "resources/QuorinPro.cl"
} // namespace clk::QP_VARIANT

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <utility>

#include <immintrin.h>
#include <sleef.h>
#include <tbb/task_arena.h>

#include "core/engine/VectorInterpreter.hpp"
#include "platform/gpu/shim_end.hpp"

namespace clk::QP_VARIANT {
namespace {

constexpr int L = QP_LANES;
// For the small functions whose vectors must stay in registers: called out of line, a block goes
// through memory in halves that miss store forwarding.
#define QP_INLINE inline __attribute__((always_inline))
typedef float V __attribute__((vector_size(4 * QP_LANES)));
typedef int32_t VI __attribute__((vector_size(4 * QP_LANES)));

// ---- lane-wise basics, with the shim's NaN rules

// s - 0 is s for every s, -0 too, so this is a bare broadcast (0 + s costs an add and makes -0 +0).
inline V splat(float s) { return s - V{}; }
inline V sel(VI m, V a, V b) { return m ? a : b; }
// Casts between vectors of one size keep the bits.
inline VI bits(V x) { return (VI)x; }
inline V fromBits(VI b) { return (V)b; }
inline VI visnan(V x) { return x != x; }
inline VI visfinite(V x) { return (bits(x) & 0x7f800000) != 0x7f800000; }
inline V vfabs(V x) { return fromBits(bits(x) & 0x7fffffff); }
inline V vcopysign(V magnitude, V sign) { return fromBits((bits(magnitude) & 0x7fffffff) | (bits(sign) & INT32_MIN)); }
// fmin/fmax return the operand that is not NaN; min/max are a < b ? a : b and a > b ? a : b.
inline V vfmin(V a, V b) { return (visnan(b) | (a < b)) ? a : b; }
inline V vfmax(V a, V b) { return (visnan(b) | (a > b)) ? a : b; }
inline V vmin(V a, V b) { return a < b ? a : b; }
inline V vmax(V a, V b) { return a > b ? a : b; }
inline V vclamp(V x, float lo, float hi) { return vmin(vmax(x, splat(lo)), splat(hi)); }
inline V toFloat(VI i) { return __builtin_convertvector(i, V); }
// (int)x for x already within int range.
inline VI toInt(V x) { return __builtin_convertvector(x, VI); }
inline VI vmini(VI a, int b) { return a < (VI{} + b) ? a : VI{} + b; }
inline V gather(const float* t, VI i)
{
#if QP_ISA == 4
    return (V)_mm512_mask_i32gather_ps(_mm512_setzero_ps(), 0xffff, (__m512i)i, t, 4);
#elif QP_ISA == 3
    return (V)_mm256_i32gather_ps(t, (__m256i)i, 4);
#else
    V r;
    for (int k = 0; k < L; ++k)
        r[k] = t[i[k]];
    return r;
#endif
}

#if QP_ISA == 3
// Eight (t[i], t[i + 1]) pairs, four in each of a and b, as the lanes' lows and highs.
QP_INLINE void splitPairs(__m256 a, __m256 b, V& lo, V& hi)
{
    // a: l0 h0 l1 h1 | l2 h2 l3 h3, b: l4 h4 l5 h5 | l6 h6 l7 h7.
    lo = (V)_mm256_castpd_ps(_mm256_permute4x64_pd(_mm256_castps_pd(_mm256_shuffle_ps(a, b, 0x88)), 0xd8));
    hi = (V)_mm256_castpd_ps(_mm256_permute4x64_pd(_mm256_castps_pd(_mm256_shuffle_ps(a, b, 0xdd)), 0xd8));
}
#endif

// t[i] and t[i + 1] of each lane: one gather of float pairs, half the elements of two gathers.
QP_INLINE void gatherPair(const float* t, VI i, V& lo, V& hi)
{
#if QP_ISA == 4
    typedef int32_t VI8 __attribute__((vector_size(32)));
    const VI8 first = __builtin_shufflevector(i, i, 0, 1, 2, 3, 4, 5, 6, 7);
    const VI8 second = __builtin_shufflevector(i, i, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m512 a = _mm512_castpd_ps(_mm512_mask_i32gather_pd(_mm512_setzero_pd(), 0xff, (__m256i)first, t, 4));
    const __m512 b = _mm512_castpd_ps(_mm512_mask_i32gather_pd(_mm512_setzero_pd(), 0xff, (__m256i)second, t, 4));
    const __m512i even = _mm512_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
    const __m512i odd = _mm512_setr_epi32(1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31);
    lo = (V)_mm512_permutex2var_ps(a, even, b);
    hi = (V)_mm512_permutex2var_ps(a, odd, b);
#elif QP_ISA == 3
    typedef int32_t VI4 __attribute__((vector_size(16)));
    const VI4 first = __builtin_shufflevector(i, i, 0, 1, 2, 3);
    const VI4 second = __builtin_shufflevector(i, i, 4, 5, 6, 7);
    const __m256d all = _mm256_castsi256_pd(_mm256_set1_epi64x(-1));
    const __m256 a =
        _mm256_castpd_ps(_mm256_mask_i32gather_pd(_mm256_setzero_pd(), (const double*)t, (__m128i)first, all, 4));
    const __m256 b =
        _mm256_castpd_ps(_mm256_mask_i32gather_pd(_mm256_setzero_pd(), (const double*)t, (__m128i)second, all, 4));
    splitPairs(a, b, lo, hi);
#else
    for (int k = 0; k < L; ++k) {
        lo[k] = t[i[k]];
        hi[k] = t[i[k] + 1];
    }
#endif
}

// The same for the op list's tables. On AVX2, eight loads of a float pair each, which took fewer
// cycles than the gathers of doubles in the op list (and more in the spatial passes, which keep
// the gathers).
QP_INLINE void lookupPair(const float* t, VI i, V& lo, V& hi)
{
#if QP_ISA == 3
    alignas(32) int32_t at[8];
    std::memcpy(at, &i, sizeof at);
    auto pairs = [&](int k) {
        const __m128d p = _mm_loadl_pd(_mm_setzero_pd(), reinterpret_cast<const double*>(t + at[k]));
        return _mm_loadh_pd(p, reinterpret_cast<const double*>(t + at[k + 1]));
    };
    const __m256 a = _mm256_castpd_ps(_mm256_insertf128_pd(_mm256_castpd128_pd256(pairs(0)), pairs(2), 1));
    const __m256 b = _mm256_castpd_ps(_mm256_insertf128_pd(_mm256_castpd128_pd256(pairs(4)), pairs(6), 1));
    splitPairs(a, b, lo, hi);
#else
    gatherPair(t, i, lo, hi);
#endif
}

// ---- vector maths: SLEEF for the instruction set of this build

#if QP_ISA == 4
#define QP_MATH1(name, sleef, ulp)                                                                                     \
    inline V name(V x) { return (V)Sleef_##sleef##f16_##ulp##avx512f((__m512)x); }
#elif QP_ISA == 3
#define QP_MATH1(name, sleef, ulp)                                                                                     \
    inline V name(V x) { return (V)Sleef_##sleef##f8_##ulp##avx2((__m256)x); }
#else
// SSE2: the block in quarters.
typedef float Q __attribute__((vector_size(16)));
static_assert(QP_LANES % 4 == 0);
#define QP_MATH1(name, sleef, ulp)                                                                                     \
    inline V name(V x)                                                                                                 \
    {                                                                                                                  \
        V r;                                                                                                           \
        for (int k = 0; k < L; k += 4) {                                                                               \
            Q q;                                                                                                       \
            std::memcpy(&q, reinterpret_cast<const float*>(&x) + k, sizeof q);                                         \
            q = (Q)Sleef_##sleef##f4_##ulp##sse2((__m128)q);                                                           \
            std::memcpy(reinterpret_cast<float*>(&r) + k, &q, sizeof q);                                               \
        }                                                                                                              \
        return r;                                                                                                      \
    }
#endif

#if QP_ISA == 4
#define QP_MATH2(name, sleef)                                                                                          \
    inline V name(V x, V y) { return (V)Sleef_##sleef##f16_avx512f((__m512)x, (__m512)y); }
inline V vsqrt(V x) { return (V)_mm512_maskz_sqrt_ps(0xffff, (__m512)x); }
#elif QP_ISA == 3
#define QP_MATH2(name, sleef)                                                                                          \
    inline V name(V x, V y) { return (V)Sleef_##sleef##f8_avx2((__m256)x, (__m256)y); }
inline V vsqrt(V x) { return (V)_mm256_sqrt_ps((__m256)x); }
#else
#define QP_MATH2(name, sleef)                                                                                          \
    inline V name(V x, V y)                                                                                            \
    {                                                                                                                  \
        V r;                                                                                                           \
        for (int k = 0; k < L; k += 4) {                                                                               \
            Q a;                                                                                                       \
            Q b;                                                                                                       \
            std::memcpy(&a, reinterpret_cast<const float*>(&x) + k, sizeof a);                                         \
            std::memcpy(&b, reinterpret_cast<const float*>(&y) + k, sizeof b);                                         \
            a = (Q)Sleef_##sleef##f4_sse2((__m128)a, (__m128)b);                                                       \
            std::memcpy(reinterpret_cast<float*>(&r) + k, &a, sizeof a);                                               \
        }                                                                                                              \
        return r;                                                                                                      \
    }
inline V vsqrt(V x)
{
    V r;
    for (int k = 0; k < L; k += 4) {
        Q q;
        std::memcpy(&q, reinterpret_cast<const float*>(&x) + k, sizeof q);
        q = (Q)_mm_sqrt_ps((__m128)q);
        std::memcpy(reinterpret_cast<float*>(&r) + k, &q, sizeof q);
    }
    return r;
}
#endif

// fmod exact, atan2 within 1 ulp (the two argument forms carry no accuracy in their names).
QP_MATH2(vfmod, fmod)
#define Sleef_atan2_u10f16_avx512f Sleef_atan2f16_u10avx512f
#define Sleef_atan2_u10f8_avx2 Sleef_atan2f8_u10avx2
#define Sleef_atan2_u10f4_sse2 Sleef_atan2f4_u10sse2
QP_MATH2(vatan2, atan2_u10)

// u35: within 3.5 ulp, u10: within 1 ulp.
QP_MATH1(vexp2, exp2, u35)
QP_MATH1(vlog2, log2, u35)
QP_MATH1(vexp, exp, u10)
QP_MATH1(vlog10, log10, u10)

// x^y for x >= 0 (and lanes a select drops), as exp2(y log2 x): a third of SLEEF's pow, relative
// error within (3.5 + |y log2 x|) ulp. Every power of the interpreter has such a base (a fabs, or a
// branch that keeps only positive lanes); 0, infinity and NaN come out as pow gives them, and
// x^0 is 1 for every x.
inline V vpow(V x, V y) { return sel(y == 0.0f, splat(1.0f), vexp2(y * vlog2(x))); }

inline bool anyLane(VI m)
{
#if QP_ISA == 4
    return _mm512_test_epi32_mask((__m512i)m, (__m512i)m) != 0;
#elif QP_ISA == 3
    return _mm256_testz_si256((__m256i)m, (__m256i)m) == 0;
#else
    int any = 0;
    for (int k = 0; k < L; ++k)
        any |= m[k];
    return any != 0;
#endif
}

// fmod(x, y) for a divisor y > 0: within 3 y of 0, x less 0, y or 2 y toward 0, differences that
// are exact (Sterbenz) and so fmod's; SLEEF's exact fmod when a lane lies further out or is not a
// number.
inline V fmodNear(V x, float y)
{
    const V a = vfabs(x);
    if (anyLane(~(a < 3.0f * y)))
        return vfmod(x, splat(y));
    const V n = sel(a >= 2.0f * y, splat(2.0f * y), splat(y));
    return sel(a >= y, x - vcopysign(n, x), x);
}

// For the transfer curves' branches, whose selected lanes never reach the ends of the range that
// SLEEF's forms handle: each lane outside the stated range gets some value, for a select to drop.
// Inline on AVX2, where they take fewer instructions than SLEEF's calls; with AVX-512 and SSE2,
// SLEEF's are the faster.
#if QP_ISA == 3
// 2^x for x >= -64, within 1 ulp (0.91 at worst over [-64, 128]); infinity from 128 up, NaN as NaN.
// The polynomial is 2^f's on [-0.5, 0.5] (Cephes' exp2f).
QP_INLINE V exp2Above(V x)
{
    x = sel(x > 128.0f, splat(128.0f), x);
    // t's low bits hold n + 126, n = x rounded to the nearest integer (adding 1.5 * 2^23 rounds).
    const V t = x + (12582912.0f + 126.0f);
    const V f = x - (t - (12582912.0f + 126.0f));
    V p = splat(1.535336188319500e-4f);
    p = p * f + 1.339887440266574e-3f;
    p = p * f + 9.618437357674640e-3f;
    p = p * f + 5.550332471162809e-2f;
    p = p * f + 2.402264791363012e-1f;
    p = p * f + 6.931472028550421e-1f;
    p = p * f + 1.0f;
    // 2^(n - 1) (n + 126 shifted into the exponent) then 2: n = 128 gives infinity, as it should.
    return p * fromBits(bits(t) << 23) * 2.0f;
}

// log2 x for normal x > 0 (from 2^-126), within 2 ulp (1.75 at worst); infinity and NaN as
// themselves. The polynomial is ln(1 + u)'s on [sqrt(1/2) - 1, sqrt(2) - 1] (Cephes' logf).
QP_INLINE V log2Normal(V x)
{
    const VI b = bits(x);
    // The sign bit is 0 in the lanes that count.
    VI e = (b >> 23) - 127;
    V m = fromBits((b & 0x007fffff) | 0x3f800000);
    const VI high = m > 1.41421356f;
    m = sel(high, m * 0.5f, m);
    e -= high;
    const V u = m - 1.0f;
    const V z = u * u;
    V p = splat(7.0376836292e-2f);
    p = p * u - 1.1514610310e-1f;
    p = p * u + 1.1676998740e-1f;
    p = p * u - 1.2420140846e-1f;
    p = p * u + 1.4249322787e-1f;
    p = p * u - 1.6668057665e-1f;
    p = p * u + 2.0000714765e-1f;
    p = p * u - 2.4999993993e-1f;
    p = p * u + 3.3333331174e-1f;
    const V y = u * z * p - 0.5f * z;
    return sel(visfinite(x), (y + u) * 1.44269504088896341f + toFloat(e), x);
}
#else
inline V exp2Above(V x) { return vexp2(x); }
inline V log2Normal(V x) { return vlog2(x); }
#endif

// The curves that call them: inline where those are.
#if QP_ISA == 3
#define QP_CURVE_INLINE QP_INLINE
#else
#define QP_CURVE_INLINE inline
#endif

// ---- the block

struct Block {
    V r;
    V g;
    V b;
};

// Blocks the op list runs over at once: each op runs over all of them before the next, so that
// the blocks' chains of dependent instructions overlap and an op's operands are read once for all.
constexpr int kBatch = QP_ISA == 4 ? 4 : 8;

// f(k) for the first n blocks of a batch.
template<class F> QP_INLINE void forEach(int n, F f)
{
    for (int k = 0; k < n; ++k)
        f(k);
}

template<class F> inline V eachLane(V x, F f)
{
    V r;
    for (int k = 0; k < L; ++k)
        r[k] = f(x[k]);
    return r;
}

// Runs a kernel function of a float4 lane by lane (the alpha is the kernel's to ignore).
template<class F> inline Block eachPixel(const Block& c, F f)
{
    Block out;
    for (int k = 0; k < L; ++k) {
        const float4 p = f(make_float4(c.r[k], c.g[k], c.b[k], 1.0f), k);
        out.r[k] = p.x;
        out.g[k] = p.y;
        out.b[k] = p.z;
    }
    return out;
}

inline V luma(const Block& c, float wr, float wg, float wb) { return wr * c.r + wg * c.g + wb * c.b; }

inline Block blend(const Block& source, const Block& c, V level)
{
    return {source.r + (c.r - source.r) * level, source.g + (c.g - source.g) * level,
            source.b + (c.b - source.b) * level};
}

inline Block aroundLuma(const Block& c, V y, V k) { return {y + (c.r - y) * k, y + (c.g - y) * k, y + (c.b - y) * k}; }

// The first n blocks of a batch through the column-major matrix m, its entries broadcast once for
// all (read inside the loop, they would be read again for every block: stores to a block may alias m).
inline void matrix(const float* m, Block* c, int n)
{
    V e[9];
    for (int i = 0; i < 9; ++i)
        e[i] = splat(m[i]);
    for (int k = 0; k < n; ++k) {
        const Block b = c[k];
        c[k] = {e[0] * b.r + e[3] * b.g + e[6] * b.b, e[1] * b.r + e[4] * b.g + e[7] * b.b,
                e[2] * b.r + e[5] * b.g + e[8] * b.b};
    }
}

template<class F> inline Block channels(const Block& c, F f) { return {f(c.r), f(c.g), f(c.b)}; }

inline V mirroredPow(V v, float g) { return vcopysign(vpow(vfabs(v), splat(g)), v); }
inline V clamp01(V x) { return sel(x > 0.0f, vfmin(x, splat(1.0f)), splat(0.0f)); }

// ---- the qualifier's key, as qualifierMatte

inline V smoothEdge(V t)
{
    const V c = sel(visnan(t), splat(0.0f), vclamp(t, 0.0f, 1.0f));
    return c * c * (3.0f - 2.0f * c);
}

inline V lowerEdge(V value, float low, float soft)
{
    if (soft > QP_HARD_EDGE)
        return smoothEdge((value - (low - soft / 2.0f)) / soft);
    return sel(value >= low, splat(1.0f), splat(0.0f));
}

inline V upperEdge(V value, float high, float soft)
{
    if (soft > QP_HARD_EDGE)
        return smoothEdge((high + soft / 2.0f - value) / soft);
    return sel(value <= high, splat(1.0f), splat(0.0f));
}

inline V keyOf(const float* q, const Block& c)
{
    const int flags = (int)q[0];
    const V y = 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
    const V cr = (0.587f * (c.r - c.g) + 0.114f * (c.r - c.b)) / 1.402f;
    const V cb = (0.299f * (c.b - c.r) + 0.587f * (c.b - c.g)) / 1.772f;
    V hue = vatan2(cr, cb) * 180.0f / QP_PI;
    hue = sel(hue < 0.0f, hue + 360.0f, hue);
    hue = hue / 3.6f;
    const V saturation = vsqrt(cb * cb + cr * cr) / 0.024307f;
    const V luminance = 25.0f * y + 50.0f;
    V k = splat(1.0f);
    if ((flags & 1) != 0 && q[2] < 100.0f) {
        const V d = vfabs(fmodNear(fmodNear(hue - q[1], 100.0f) + 150.0f, 100.0f) - 50.0f);
        const float halfWidth = q[2] / 2.0f;
        const float soft = q[3];
        k *= soft > QP_HARD_EDGE ? smoothEdge((halfWidth + soft / 2.0f - d) / soft)
                                 : sel(d <= halfWidth, splat(1.0f), splat(0.0f));
    }
    if ((flags & 2) != 0)
        k *= lowerEdge(saturation, q[4], q[6]) * upperEdge(saturation, q[5], q[7]);
    if ((flags & 4) != 0)
        k *= lowerEdge(luminance, q[8], q[10]) * upperEdge(luminance, q[9], q[11]);
    return (flags & 8) != 0 ? 1.0f - k : k;
}

// The exponential's lanes are above -6.7, the logarithm's above 0.01.
QP_CURVE_INLINE V decodeIntermediate(V v)
{
    return sel(v > 0.02740668f, exp2Above(v * 13.6439646f - 7.0f) - 0.0075f, v * 0.0957462933f);
}

QP_CURVE_INLINE V encodeIntermediate(V x)
{
    return sel(x > 0.00262409f, (log2Normal(x + 0.0075f) + 7.0f) * 0.07329248f, x * 10.44426855f);
}

// The first n blocks of a batch through f, channel by channel.
template<class F> QP_INLINE void eachChannel(Block* c, int n, F f)
{
    for (int k = 0; k < n; ++k)
        c[k] = {f(c[k].r), f(c[k].g), f(c[k].b)};
}

// qp_decode over a batch: the common curves as vectors, the rest by the kernel lane by lane. The
// curve is chosen once for the batch.
inline void decode(Block* c, int n, int code, const float* table)
{
    switch (code) {
    case 0: return eachChannel(c, n, [](V v) { return mirroredPow(v, 2.4f); });
    case 1: return eachChannel(c, n, [](V v) { return mirroredPow(v, 2.2f); });
    case 2:
        return eachChannel(
            c, n, [](V v) { return sel(v <= 0.04045f, v / 12.92f, vpow((v + 0.055f) / 1.055f, splat(2.4f))); });
    case 3: return eachChannel(c, n, [](V v) { return mirroredPow(v, 2.6f); });
    case 4: return eachChannel(c, n, decodeIntermediate);
    case 5: return;
    case 8:
        return eachChannel(c, n, [](V v) {
            const V a = 1023.0f * v;
            return sel(v >= 0.16736099187966763f,
                       exp2Above((a - 420.0f) * 0.00382409178f * 3.3219280948873623f) * 0.19f - 0.01f,
                       (a - 95.0f) * (0.01125f / 76.21029469289999f));
        });
    default:
        return eachChannel(c, n, [&](V v) { return eachLane(v, [&](float x) { return qp_decode(x, code, table); }); });
    }
}

inline void encode(Block* c, int n, int code, const float* table)
{
    switch (code) {
    case 0: return eachChannel(c, n, [](V x) { return mirroredPow(x, 0.4166666666666667f); });
    case 1: return eachChannel(c, n, [](V x) { return mirroredPow(x, 0.45454545454545453f); });
    case 2:
        return eachChannel(c, n, [](V x) {
            return sel(x <= 0.0031308f, 12.92f * x, 1.055f * vpow(x, splat(0.4166666666666667f)) - 0.055f);
        });
    case 3: return eachChannel(c, n, [](V x) { return mirroredPow(x, 0.3846153846153846f); });
    case 4: return eachChannel(c, n, encodeIntermediate);
    case 5: return;
    case 8:
        return eachChannel(c, n, [](V x) {
            return sel(x >= 0.01125f, (261.5f * vlog10((x + 0.01f) / 0.19f) + 420.0f) / 1023.0f,
                       (x * 76.21029469289999f / 0.01125f + 95.0f) / 1023.0f);
        });
    default:
        return eachChannel(c, n, [&](V x) { return eachLane(x, [&](float v) { return qp_encode(v, code, table); }); });
    }
}

inline Block compressHighlights(const Block& c)
{
    const float knee = 0.35f;
    const float range = 0.65f;
    const V m = vfmax(vfmax(c.r, c.g), c.b);
    const V over = m - knee;
    const V k = (knee + range * over / (over + range)) / m;
    const VI on = m > knee;
    return {sel(on, c.r * k, c.r), sel(on, c.g * k, c.g), sel(on, c.b * k, c.b)};
}

// The power's lanes are from 0.018 up.
QP_CURVE_INLINE V oetf709(V x)
{
    const V power = exp2Above(0.45f * log2Normal(x));
    return vfmax(sel(x < 0.018f, 4.5f * x, 1.099f * power - 0.099f), splat(0.0f));
}

// Op 9 over a batch, as qp_transform.
inline void transform(const float* o, Block* c, int n, const float* tables)
{
    const int inCode = (int)o[13];
    const int outCode = (int)o[1];
    const int flags = (int)o[3];
    const float* inTable = tables + (int)o[0] * QP_TABLE_SAMPLES;
    const float* outTable = tables + (int)o[2] * QP_TABLE_SAMPLES;
    decode(c, n, inCode, inTable);
    matrix(o + 4, c, n);
    if (outCode >= 0 && outCode <= 3) {
        if ((flags & 1) != 0)
            forEach(n, [&](int k) { c[k] = compressHighlights(c[k]); });
        eachChannel(c, n, clamp01);
        if ((flags & 2) != 0 && outCode == 0)
            return eachChannel(c, n, oetf709);
        if ((flags & 2) != 0)
            eachChannel(c, n, [](V x) { return vpow(oetf709(x), splat(2.4f)); });
    }
    encode(c, n, outCode, outTable);
}

inline V smoothZone(V t) { return t * t * (3.0f - 2.0f * t); }

// Op 3, as qp_wheels.
inline Block wheels(const float* w, const Block& c)
{
    const V y = luma(c, w[12], w[13], w[14]);
    const V s = vlog2(vfmax(y, splat(0.000001f)) / 0.18f);
    const V shadow = 1.0f - smoothZone(vclamp((s + 3.0f) / 3.0f, 0.0f, 1.0f));
    const V highlight = smoothZone(vclamp(s / 3.0f, 0.0f, 1.0f));
    const V mid = vfmax(1.0f - shadow - highlight, splat(0.0f));
    const V er = shadow * w[0] + mid * w[3] + highlight * w[6] + w[9];
    const V eg = shadow * w[1] + mid * w[4] + highlight * w[7] + w[10];
    const V eb = shadow * w[2] + mid * w[5] + highlight * w[8] + w[11];
    return {c.r * vexp2(er), c.g * vexp2(eg), c.b * vexp2(eb)};
}

// Curves of up to this many knots find each lane's segment by selects rather than lookups.
constexpr int kFewKnots = 8;

// Op 6's operands, read once per batch.
struct Curve {
    int channel;
    int n;
    int form;
    const float* xs;
    const float* ys;
    const float* slopes;
    float below;
    float above;
    // For a few knots, each segment's slope (a multiplication per lane instead of a division).
    float rise[kFewKnots - 1];
};

inline Curve curveOf(const float* o)
{
    Curve k{};
    k.channel = (int)o[0];
    k.n = (int)o[1];
    k.form = (int)o[2];
    k.xs = o + 3;
    k.ys = k.xs + k.n;
    k.slopes = k.ys + k.n;
    k.below = k.slopes[k.n];
    k.above = k.slopes[k.n + 1];
    if (k.n <= kFewKnots)
        for (int i = 0; i + 1 < k.n; ++i)
            k.rise[i] = (k.ys[i + 1] - k.ys[i]) / (k.xs[i + 1] - k.xs[i]);
    return k;
}

// Op 6 at one channel, as qp_curve.
inline V curve(const Curve& k, V x)
{
    const int n = k.n;
    const float* xs = k.xs;
    const float* ys = k.ys;
    V inside;
    if (k.form == 2) {
        const float h = (xs[n - 1] - xs[0]) / (float)(n - 1);
        const VI i = toInt(vclamp((x - xs[0]) / h, 0.0f, (float)(n - 2)));
        const V xi = gather(xs, i);
        const V t = vclamp((x - xi) / h, 0.0f, 1.0f);
        const V t2 = t * t;
        const V t3 = t2 * t;
        V y0, y1, s0, s1;
        lookupPair(ys, i, y0, y1);
        lookupPair(k.slopes, i, s0, s1);
        inside = (2.0f * t3 - 3.0f * t2 + 1.0f) * y0 + (t3 - 2.0f * t2 + t) * h * s0 + (3.0f * t2 - 2.0f * t3) * y1 +
            (t3 - t2) * h * s1;
    } else {
        // The kernel steps while x passes the next knot: count the steps each lane takes, or for a
        // few knots carry the knot and slope of each step along (selects are cheaper than lookups).
        VI going = VI{} - 1;
        if (n <= kFewKnots) {
            V xi = splat(xs[0]);
            V yi = splat(ys[0]);
            V rise = splat(k.rise[0]);
            for (int j = 1; j <= n - 2; ++j) {
                going &= x >= xs[j];
                xi = sel(going, splat(xs[j]), xi);
                yi = sel(going, splat(ys[j]), yi);
                rise = sel(going, splat(k.rise[j]), rise);
            }
            inside = yi + (x - xi) * rise;
        } else {
            VI i = VI{};
            for (int j = 1; j <= n - 2; ++j) {
                going &= x >= xs[j];
                i -= going;
            }
            V xi, xj, yi, yj;
            lookupPair(xs, i, xi, xj);
            lookupPair(ys, i, yi, yj);
            inside = yi + (x - xi) * (yj - yi) / (xj - xi);
        }
    }
    const V result = sel(x <= xs[0], ys[0] + k.below * (x - xs[0]),
                         sel(x >= xs[n - 1], ys[n - 1] + k.above * (x - xs[n - 1]), inside));
    return sel(visfinite(x), result, x);
}

inline Block toneCurve(const Curve& k, const Block& c)
{
    if (k.channel == 1)
        return {curve(k, c.r), c.g, c.b};
    if (k.channel == 2)
        return {c.r, curve(k, c.g), c.b};
    if (k.channel == 3)
        return {c.r, c.g, curve(k, c.b)};
    const V u = luma(c, 0.2126f, 0.7152f, 0.0722f);
    const V d = curve(k, u) - u;
    return {c.r + d, c.g + d, c.b + d};
}

// Op 10 at one channel, as qp_toneMap.
inline V toneMap(V x, const float* t, int n)
{
    x = sel(x >= 0.0f, x, splat(0.0f));
    const V a = vfmin(encodeIntermediate(x), splat(1.0f)) * (float)(n - 1);
    const VI i = vmini(toInt(a), n - 2);
    V ti, tj;
    lookupPair(t, i, ti, tj);
    return ti + (a - toFloat(i)) * (tj - ti);
}

inline V signedPow(V x, float p) { return p == 1.0f ? x : vcopysign(vpow(vfabs(x), splat(p)), x); }

inline V ramp(V x)
{
    const float knee = 0.08f;
    return sel(x > knee, x, sel(x < -knee, splat(0.0f), (x + knee) * (x + knee) / (4.0f * knee)));
}

// Op 12's operands, read once per batch; its divisions by them as multiplications by reciprocals.
struct Primaries {
    const float* o;
    float reciprocal[4]; // of the lift plus inverse gain: red, green, blue, luma
    float offsetLuma;
    float pivot;
    int mode;
    float factor;
    int n;
    const float* low;
    float belowScale; // 1 / pivot
    float aboveScale; // 1 / (1 - pivot)
    bool anyWheel;
};

constexpr float kPrimariesLuma[3] = {0.2126f, 0.7152f, 0.0722f};

inline Primaries primariesOf(const float* o)
{
    Primaries p{};
    p.o = o;
    for (int k = 0; k < 3; ++k)
        p.reciprocal[k] = 1.0f / (o[k] + o[3 + k]);
    p.reciprocal[3] = 1.0f / (o[12] + o[13]);
    p.offsetLuma = kPrimariesLuma[0] * o[9] + kPrimariesLuma[1] * o[10] + kPrimariesLuma[2] * o[11];
    p.pivot = o[15];
    p.mode = (int)o[16];
    p.factor = o[17];
    p.n = (int)o[30];
    p.low = o + 31;
    p.belowScale = 1.0f / p.pivot;
    p.aboveScale = 1.0f / (1.0f - p.pivot);
    for (int k = 18; k < 27; ++k)
        p.anyWheel = p.anyWheel || o[k] != 0.0f;
    return p;
}

// qp_primariesContrast's two response tables (high follows low) in one pass: each lane samples the
// one of its side of the pivot, by qp_sampleResponse's sums.
inline V primariesResponse(V x, const Primaries& p)
{
    const float pivot = p.pivot;
    const int n = p.n;
    const float* low = p.low;
    const float* high = low + n;
    const int last = n - 1;
    const VI below = x < pivot;
    const V u = sel(below, pivot - x, x - pivot) * sel(below, splat(p.belowScale), splat(p.aboveScale));
    const V a = sel(u > 0.0f, u, splat(0.0f)) * (float)last;
    const VI i = vmini(toInt(vmin(a, splat((float)last))), last - 1);
    V ti, tj;
    lookupPair(low, i + (~below & n), ti, tj);
    const V inside = ti + (a - toFloat(i)) * (tj - ti);
    const V end = sel(below, splat(low[last]), splat(high[last]));
    const V before = sel(below, splat(low[last - 1]), splat(high[last - 1]));
    const V s = sel(u >= 1.0f, end + (u - 1.0f) * (end - before) * (float)last, inside);
    return sel(below, pivot - pivot * s, pivot + (1.0f - pivot) * s);
}

inline V primariesContrast(V x, const Primaries& p)
{
    if (p.mode == 1)
        return p.pivot + (x - p.pivot) * p.factor;
    if (p.mode == 2)
        return sel(x < p.pivot, splat(0.0f), sel(x > p.pivot, splat(1.0f), splat(p.pivot)));
    return primariesResponse(x, p);
}

inline V primariesWheel(V x, float shadow, float midtone, float highlight, float low, float high)
{
    const float centre = low + (high - low) * 0.456f;
    const float width = std::fmax((high - low) * 0.36f, 0.0001f);
    const V z = (x - centre) / width;
    return x + shadow * (ramp(low - x) - 0.0075f) + midtone * (0.177f * vexp(-0.5f * z * z) - 0.0075f) +
        highlight * (ramp(x - high) / (1.0f - high) - 0.0075f);
}

// Op 12, as qp_primaries.
inline Block primaries(const Primaries& p, const Block& c)
{
    const float* o = p.o;
    const float wr = kPrimariesLuma[0];
    const float wg = kPrimariesLuma[1];
    const float wb = kPrimariesLuma[2];
    const V in[3] = {c.r, c.g, c.b};
    V v[3];
    for (int k = 0; k < 3; ++k)
        v[k] = signedPow(o[9 + k] + (in[k] + o[k]) * p.reciprocal[k], o[6 + k]);
    V m = p.offsetLuma + (luma(c, wr, wg, wb) + o[12]) * p.reciprocal[3];
    m = signedPow(m, o[14]);
    if (p.mode != 0) {
        for (int k = 0; k < 3; ++k)
            v[k] = primariesContrast(v[k], p);
        m = primariesContrast(m, p);
    }
    const V d = m - (wr * v[0] + wg * v[1] + wb * v[2]);
    for (int k = 0; k < 3; ++k)
        v[k] = p.anyWheel ? primariesWheel(v[k] + d, o[18 + k], o[21 + k], o[24 + k], o[27], o[28]) : v[k] + d;
    const float saturation = o[29];
    if (saturation != 1.0f) {
        const V y = 0.21f * v[0] + 0.7f * v[1] + 0.09f * v[2];
        for (int k = 0; k < 3; ++k)
            v[k] = y + (v[k] - y) * saturation;
    }
    return {v[0], v[1], v[2]};
}

#include "core/engine/VectorCubeLUT.inl"

// Where a block lies in the picture: u of each lane as across / width (divided only by the ops that
// read it), v of its row and the picture's ratio.
struct Where {
    V across;
    float width;
    float v;
    float ratio;
};

// mirandelProgram over n <= kBatch blocks, in place.
void program(Block* c, int n, const float* tables, const float* list, int start, const float* gamut, int gamutSize,
             const Where* where)
{
    int pc = start;
    bool keyOpen = false;
    // Read only once set (the ends of a key or window without a beginning do nothing, and the luma
    // is 0 until kept): left unset until then, a batch's worth costs a clearing per batch.
    Block keySource[kBatch];
    V key[kBatch];
    bool windowOpen = false;
    Block windowSource[kBatch];
    V mask[kBatch];
    bool lumaKept = false;
    V curveLuma[kBatch];
    for (;;) {
        const float raw = list[pc];
        const int op = raw >= 0.0f && raw <= (float)kOpLast ? (int)raw : -1;
        const float* o = list + pc + 1;
        switch (op) {
        case kOpGain: {
            const float gain = o[0];
            forEach(n, [&](int k) { c[k] = {c[k].r * gain, c[k].g * gain, c[k].b * gain}; });
            pc += 2;
            break;
        }
        case kOpMatrix:
            matrix(o, c, n);
            pc += 10;
            break;
        case kOpWheels:
            forEach(n, [&](int k) { c[k] = wheels(o, c[k]); });
            pc += 16;
            break;
        case kOpEncode:
            forEach(n, [&](int k) { c[k] = channels(c[k], encodeIntermediate); });
            pc += 1;
            break;
        case kOpDecode:
            if (o[0] == 4.0f) {
                pc += 2;
                break;
            }
            forEach(n, [&](int k) { c[k] = channels(c[k], decodeIntermediate); });
            pc += 1;
            break;
        case kOpCurve: {
            const Curve curve = curveOf(o);
            forEach(n, [&](int k) { c[k] = toneCurve(curve, c[k]); });
            pc += 1 + 3 + 3 * (int)o[1] + 2;
            break;
        }
        case kOpContrast: {
            const float exponent = o[0];
            const float pivot = o[1];
            forEach(n, [&](int k) {
                c[k] =
                    channels(c[k], [&](V x) { return vcopysign(pivot * vpow(vfabs(x) / pivot, splat(exponent)), x); });
            });
            pc += 3;
            break;
        }
        case kOpSaturation:
            forEach(n, [&](int k) { c[k] = aroundLuma(c[k], luma(c[k], o[1], o[2], o[3]), splat(o[0])); });
            pc += 5;
            break;
        case kOpTransform:
            transform(o, c, n, tables);
            pc += 15;
            break;
        case kOpToneCurve: {
            const int size = (int)o[0];
            forEach(n, [&](int k) { c[k] = channels(c[k], [&](V x) { return toneMap(x, o + 1, size); }); });
            pc += 2 + size;
            break;
        }
        case kOpGamutLUT:
            forEach(n, [&](int k) {
                c[k] = eachPixel(c[k], [&](float4 p, int) {
                    const float4 s = qp_sampleGamut(gamut, gamutSize, p);
                    if (o[0] == 1.0f)
                        return qp_rgb(pow(fmax(s.x, 0.0f), 2.4f), pow(fmax(s.y, 0.0f), 2.4f),
                                      pow(fmax(s.z, 0.0f), 2.4f), p.w);
                    return qp_rgb(qp_inverseOETF(s.x), qp_inverseOETF(s.y), qp_inverseOETF(s.z), p.w);
                });
            });
            pc += 2;
            break;
        case kOpPrimaries: {
            const Primaries p = primariesOf(o);
            forEach(n, [&](int k) { c[k] = primaries(p, c[k]); });
            pc += 1 + 31 + 2 * (int)o[30];
            break;
        }
        case kOpCubeLUT: {
            const int size = o[0] < 0.0f ? -(int)o[0] : (int)o[0];
            forEach(n, [&](int k) { c[k] = cubeLUT(o, c[k]); });
            pc += 1 + 8 + 3 * size * size * size;
            break;
        }
        case kOpHueCurves:
            forEach(n, [&](int k) { c[k] = eachPixel(c[k], [&](float4 p, int) { return qp_hueCurves(o, p); }); });
            pc += 3 + 4 * (int)o[1];
            break;
        case kOpKeyBegin:
            forEach(n, [&](int k) {
                keySource[k] = c[k];
                key[k] = keyOf(o, c[k]);
            });
            keyOpen = true;
            pc += 13;
            break;
        case kOpKeyEnd:
            if (keyOpen)
                forEach(n, [&](int k) { c[k] = blend(keySource[k], c[k], key[k]); });
            keyOpen = false;
            pc += 1;
            break;
        case kOpCurveLuma:
            if (o[0] == 0.0f) {
                forEach(n, [&](int k) { curveLuma[k] = luma(c[k], 0.2126f, 0.7152f, 0.0722f); });
                lumaKept = true;
            } else {
                forEach(n, [&](int k) {
                    const V d = (lumaKept ? curveLuma[k] : splat(0.0f)) - luma(c[k], 0.2126f, 0.7152f, 0.0722f);
                    c[k] = {c[k].r + d, c[k].g + d, c[k].b + d};
                });
            }
            pc += 2;
            break;
        case kOpWindowBegin: {
            const int count = (int)o[0];
            forEach(n, [&](int k) {
                windowSource[k] = c[k];
                const V u = where[k].across / where[k].width;
                for (int j = 0; j < L; ++j)
                    mask[k][j] = windowMatte(o + 1, count, u[j], where[k].v, where[k].ratio);
            });
            windowOpen = true;
            pc += 2 + count;
            break;
        }
        case kOpWindowEnd:
            if (windowOpen)
                forEach(n, [&](int k) { c[k] = blend(windowSource[k], c[k], mask[k]); });
            windowOpen = false;
            pc += 1;
            break;
        default: return;
        }
    }
}

// mirandelApply's arguments.
struct Apply {
    const float* input;
    float* output;
    const float* tables;
    const float* list;
    const float* gamut;
    Place place;
};

Apply unpack(const platform::gpu::cpu::Arg* args)
{
    Apply a{static_cast<const float*>(args[0].data), static_cast<float*>(const_cast<void*>(args[1].data)),
            static_cast<const float*>(args[2].data), static_cast<const float*>(args[3].data),
            static_cast<const float*>(args[4].data), {}};
    std::memcpy(&a.place, args[5].data, sizeof a.place);
    return a;
}

// Texels of either format: 0 floats, 1 half floats (in the baseline build floats only). Half floats
// are converted with F16C: the same values as the kernel's vload_half and vstore_half (rounding to
// nearest even), but for NaN payloads.
inline bool blockFormat(int format) { return format == 0 || (QP_ISA != 0 && format == 1); }

// Eight RGBA texels from component k of `in` as four channel vectors, and back: a 4 x 8
// transpose, in registers (through memory, the halves of a 16-lane block miss store forwarding).
#if QP_ISA != 0
QP_INLINE __m256 loadTwo(const float* in, int format, size_t k)
{
    if (format == 1)
        return _mm256_cvtph_ps(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(reinterpret_cast<const uint16_t*>(in) + k)));
    return _mm256_loadu_ps(in + k);
}

// Stream: a pass's frame-sized float output, which does not stay in cache for the next pass; its
// aligned stores go straight to memory without first reading the lines they replace (the caller
// fences them before its task ends).
template<bool Stream = false> QP_INLINE void storeTwo(float* out, int format, size_t k, __m256 v)
{
    if (format == 1)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(reinterpret_cast<uint16_t*>(out) + k),
                         _mm256_cvtps_ph(v, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC));
    else if (Stream && ((uintptr_t)(out + k) & 31) == 0)
        _mm256_stream_ps(out + k, v);
    else
        _mm256_storeu_ps(out + k, v);
}

QP_INLINE void loadEight(const float* in, int format, size_t k, __m256& r, __m256& g, __m256& b, __m256& a)
{
    const __m256 p01 = loadTwo(in, format, k);
    const __m256 p23 = loadTwo(in, format, k + 8);
    const __m256 p45 = loadTwo(in, format, k + 16);
    const __m256 p67 = loadTwo(in, format, k + 24);
    const __m256 t0 = _mm256_permute2f128_ps(p01, p45, 0x20);
    const __m256 t1 = _mm256_permute2f128_ps(p01, p45, 0x31);
    const __m256 t2 = _mm256_permute2f128_ps(p23, p67, 0x20);
    const __m256 t3 = _mm256_permute2f128_ps(p23, p67, 0x31);
    const __m256 u0 = _mm256_unpacklo_ps(t0, t1);
    const __m256 u1 = _mm256_unpackhi_ps(t0, t1);
    const __m256 u2 = _mm256_unpacklo_ps(t2, t3);
    const __m256 u3 = _mm256_unpackhi_ps(t2, t3);
    r = _mm256_shuffle_ps(u0, u2, 0x44);
    g = _mm256_shuffle_ps(u0, u2, 0xee);
    b = _mm256_shuffle_ps(u1, u3, 0x44);
    a = _mm256_shuffle_ps(u1, u3, 0xee);
}

template<bool Stream = false>
QP_INLINE void storeEight(float* out, int format, size_t k, __m256 r, __m256 g, __m256 b, __m256 a)
{
    const __m256 u0 = _mm256_unpacklo_ps(r, g);
    const __m256 u1 = _mm256_unpackhi_ps(r, g);
    const __m256 u2 = _mm256_unpacklo_ps(b, a);
    const __m256 u3 = _mm256_unpackhi_ps(b, a);
    const __m256 t0 = _mm256_shuffle_ps(u0, u2, 0x44);
    const __m256 t1 = _mm256_shuffle_ps(u0, u2, 0xee);
    const __m256 t2 = _mm256_shuffle_ps(u1, u3, 0x44);
    const __m256 t3 = _mm256_shuffle_ps(u1, u3, 0xee);
    storeTwo<Stream>(out, format, k, _mm256_permute2f128_ps(t0, t1, 0x20));
    storeTwo<Stream>(out, format, k + 8, _mm256_permute2f128_ps(t2, t3, 0x20));
    storeTwo<Stream>(out, format, k + 16, _mm256_permute2f128_ps(t0, t1, 0x31));
    storeTwo<Stream>(out, format, k + 24, _mm256_permute2f128_ps(t2, t3, 0x31));
}
#endif

// L consecutive texels from texel `pixel` of `t` as channel vectors, and back.
QP_INLINE void loadTexels(const float* t, int format, size_t pixel, V& r, V& g, V& b, V& a)
{
    const size_t k = 4 * pixel;
#if QP_ISA == 4
    __m256 lo[4];
    __m256 hi[4];
    loadEight(t, format, k, lo[0], lo[1], lo[2], lo[3]);
    loadEight(t, format, k + 32, hi[0], hi[1], hi[2], hi[3]);
    typedef float V8 __attribute__((vector_size(32)));
    V* out[4] = {&r, &g, &b, &a};
    for (int c = 0; c < 4; ++c)
        *out[c] = __builtin_shufflevector((V8)lo[c], (V8)hi[c], 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
#elif QP_ISA == 3
    __m256 c[4];
    loadEight(t, format, k, c[0], c[1], c[2], c[3]);
    r = (V)c[0];
    g = (V)c[1];
    b = (V)c[2];
    a = (V)c[3];
#else
    (void)format;
    const float* in = t + k;
    for (int j = 0; j < L; ++j) {
        r[j] = in[4 * j];
        g[j] = in[4 * j + 1];
        b[j] = in[4 * j + 2];
        a[j] = in[4 * j + 3];
    }
#endif
}

template<bool Stream = false>
QP_INLINE void storeTexels(float* t, int format, size_t pixel, const V& r, const V& g, const V& b, const V& a)
{
    const size_t k = 4 * pixel;
#if QP_ISA == 4
    auto low = [](const V& v) { return (__m256)__builtin_shufflevector(v, v, 0, 1, 2, 3, 4, 5, 6, 7); };
    auto high = [](const V& v) { return (__m256)__builtin_shufflevector(v, v, 8, 9, 10, 11, 12, 13, 14, 15); };
    storeEight<Stream>(t, format, k, low(r), low(g), low(b), low(a));
    storeEight<Stream>(t, format, k + 32, high(r), high(g), high(b), high(a));
#elif QP_ISA == 3
    storeEight<Stream>(t, format, k, (__m256)r, (__m256)g, (__m256)b, (__m256)a);
#else
    (void)format;
    float* out = t + k;
    for (int j = 0; j < L; ++j) {
        out[4 * j] = r[j];
        out[4 * j + 1] = g[j];
        out[4 * j + 2] = b[j];
        out[4 * j + 3] = a[j];
    }
#endif
}

// L consecutive float RGBA pixels at `in` as channel vectors, and back.
QP_INLINE void loadPixels(const float* in, V& r, V& g, V& b, V& a) { loadTexels(in, 0, 0, r, g, b, a); }

QP_INLINE void storePixels(float* out, const V& r, const V& g, const V& b, const V& a)
{
    storeTexels(out, 0, 0, r, g, b, a);
}

inline V lanes()
{
    V k;
    for (int i = 0; i < L; ++i)
        k[i] = (float)i;
    return k;
}

// Pixels [x0, x1) of row y, a batch of blocks at a time; the last block repeats its last pixel in
// the lanes past the row and stores only the row's.
void runSpan(const Apply& a, int y, int x0, int x1)
{
    const Place& p = a.place;
    x1 = std::min(x1, p.width);
    if (y >= p.height || x0 >= x1)
        return;
    const float w = (float)p.pictureWidth;
    const float h = (float)p.pictureHeight;
    const float v = ((float)(p.originY + y) + 0.5f) / h;
    const V lane = lanes();
    for (int start = x0; start < x1; start += kBatch * L) {
        const int n = std::min(kBatch, (x1 - start + L - 1) / L);
        Block c[kBatch];
        V alpha[kBatch];
        Where where[kBatch];
        forEach(n, [&](int k) {
            const int x = start + k * L;
            const int count = std::min(L, x1 - x);
            const float* in = a.input + 4 * ((size_t)y * (size_t)p.width + (size_t)x);
            // Integral and below 2^24: the same float as the kernel's (float)(originX + x).
            const V column = vmin(lane, splat((float)(count - 1))) + (float)(p.originX + x);
            where[k] = {column + 0.5f, w, v, w / h};
            if (QP_ISA != 0 && count == L) {
                loadPixels(in, c[k].r, c[k].g, c[k].b, alpha[k]);
                return;
            }
            for (int j = 0; j < L; ++j) {
                const float* px = in + 4 * std::min(j, count - 1);
                c[k].r[j] = px[0];
                c[k].g[j] = px[1];
                c[k].b[j] = px[2];
                alpha[k][j] = px[3];
            }
        });
        program(c, n, a.tables, a.list, p.start, a.gamut, p.gamutSize, where);
        forEach(n, [&](int k) {
            const int x = start + k * L;
            const int count = std::min(L, x1 - x);
            float* dst = a.output + 4 * ((size_t)y * (size_t)p.width + (size_t)x);
            if (QP_ISA != 0 && count == L) {
                storePixels(dst, c[k].r, c[k].g, c[k].b, alpha[k]);
                return;
            }
            for (int j = 0; j < count; ++j) {
                dst[4 * j] = c[k].r[j];
                dst[4 * j + 1] = c[k].g[j];
                dst[4 * j + 2] = c[k].b[j];
                dst[4 * j + 3] = alpha[k][j];
            }
        });
    }
}

void runRows(const platform::gpu::cpu::Arg* args, platform::gpu::Size3 grid, size_t rowBegin, size_t rowEnd)
{
    const Apply a = unpack(args);
    for (size_t row = rowBegin; row < rowEnd; ++row)
        if (row < grid.height)
            runSpan(a, (int)row, 0, (int)grid.width);
}

void runItems(const platform::gpu::cpu::Arg* args, platform::gpu::Size3 grid, size_t first, size_t last)
{
    const Apply a = unpack(args);
    while (first < last) {
        const size_t row = first / grid.width;
        const size_t x = first % grid.width;
        const size_t end = std::min(last, (row + 1) * grid.width);
        if (row < grid.height)
            runSpan(a, (int)row, (int)x, (int)(x + end - first));
        first = end;
    }
}

// ---- mirandelSegment: the op list over a texture of either format, in blocks

struct Segment {
    const float* input;
    float* output;
    const float* gamut;
    const float* tables;
    const float* list;
    SpatialPlace place;
    SpatialFrame frame;
    int gamutSize;
};

Segment unpackSegment(const platform::gpu::cpu::Arg* args)
{
    Segment g{static_cast<const float*>(args[0].data),
              static_cast<float*>(const_cast<void*>(args[1].data)),
              static_cast<const float*>(args[2].data),
              static_cast<const float*>(args[3].data),
              static_cast<const float*>(args[4].data),
              {},
              {},
              0};
    std::memcpy(&g.place, args[6].data, sizeof g.place);
    std::memcpy(&g.frame, args[7].data, sizeof g.frame);
    std::memcpy(&g.gamutSize, args[8].data, sizeof g.gamutSize);
    return g;
}

// Pixels [x0, x1) of row y, as mirandelSegment: loads and stores through the kernel's own texel
// functions (any format), the op list in blocks.
void segmentSpan(const Segment& g, int y, int x0, int x1)
{
    const SpatialFrame& f = g.frame;
    const SpatialPlace& p = g.place;
    x1 = std::min(x1, f.width);
    if (y >= f.height || x0 >= x1)
        return;
    const float py = p.yOrigin + p.yStep * ((float)y + 0.5f);
    const V lane = lanes();
    for (int start = x0; start < x1; start += kBatch * L) {
        const int n = std::min(kBatch, (x1 - start + L - 1) / L);
        Block c[kBatch];
        V alpha[kBatch];
        Where where[kBatch];
        forEach(n, [&](int k) {
            const int x = start + k * L;
            const int count = std::min(L, x1 - x);
            where[k] = {V{}, p.width, py / p.height, p.width / p.height};
            if (count == L && blockFormat(f.inputFormat) && blockFormat(f.format)) {
                const size_t at = (size_t)y * (size_t)f.width + (size_t)x;
                loadTexels(g.input, f.inputFormat, at, c[k].r, c[k].g, c[k].b, alpha[k]);
                // Integral and below 2^24: the same floats as the kernel's (float)at.
                where[k].across = p.xOrigin + p.xStep * ((lane + (float)x) + 0.5f);
                return;
            }
            for (int j = 0; j < L; ++j) {
                const int at = x + std::min(j, count - 1);
                const float4 texel = spatial_load(g.input, f.inputFormat, y * f.width + at);
                c[k].r[j] = texel.x;
                c[k].g[j] = texel.y;
                c[k].b[j] = texel.z;
                alpha[k][j] = texel.w;
                where[k].across[j] = p.xOrigin + p.xStep * ((float)at + 0.5f);
            }
        });
        program(c, n, g.tables, g.list, 0, g.gamut, g.gamutSize, where);
        forEach(n, [&](int k) {
            const int x = start + k * L;
            const int count = std::min(L, x1 - x);
            if (count == L && blockFormat(f.inputFormat) && blockFormat(f.format)) {
                storeTexels<true>(g.output, f.format, (size_t)y * (size_t)f.width + (size_t)x, c[k].r, c[k].g, c[k].b,
                                  alpha[k]);
                return;
            }
            for (int j = 0; j < count; ++j)
                spatial_store(g.output, f.format, y * f.width + x + j,
                              make_float4(c[k].r[j], c[k].g[j], c[k].b[j], alpha[k][j]));
        });
    }
}

void segmentRows(const platform::gpu::cpu::Arg* args, platform::gpu::Size3 grid, size_t rowBegin, size_t rowEnd)
{
    const Segment g = unpackSegment(args);
    for (size_t row = rowBegin; row < rowEnd; ++row)
        if (row < grid.height)
            segmentSpan(g, (int)row, 0, (int)grid.width);
    // The streamed stores are seen by whoever reads the texture after this task.
    _mm_sfence();
}

void segmentItems(const platform::gpu::cpu::Arg* args, platform::gpu::Size3 grid, size_t first, size_t last)
{
    const Segment g = unpackSegment(args);
    while (first < last) {
        const size_t row = first / grid.width;
        const size_t x = first % grid.width;
        const size_t end = std::min(last, (row + 1) * grid.width);
        if (row < grid.height)
            segmentSpan(g, (int)row, (int)x, (int)(x + end - first));
        first = end;
    }
    // The streamed stores are seen by whoever reads the texture after this task.
    _mm_sfence();
}

// ---- mirandelLocal: local contrast in blocks

struct Local {
    const float* source;
    const float* blurred;
    float* output;
    SpatialLocal local;
    SpatialFrame frame;
};

Local unpackLocal(const platform::gpu::cpu::Arg* args)
{
    Local l{static_cast<const float*>(args[0].data),
            static_cast<const float*>(args[1].data),
            static_cast<float*>(const_cast<void*>(args[2].data)),
            {},
            {}};
    std::memcpy(&l.local, args[3].data, sizeof l.local);
    std::memcpy(&l.frame, args[4].data, sizeof l.frame);
    return l;
}

inline V encodeGamma(V x) { return vcopysign(vpow(vfabs(x), splat(0.41666666f)), x); }
inline V decodeGamma(V x) { return vcopysign(vpow(vfabs(x), splat(2.4f)), x); }

// spatial_lookup and spatial_bend over a block.
inline V localLookup(const float* curve, V x)
{
    const V at = sel(visnan(x), splat(0.0f), vclamp(x, 0.0f, 1.0f)) * (float)(QP_LOCAL_CURVE_SAMPLES - 1);
    const VI i = vmini(toInt(at), QP_LOCAL_CURVE_SAMPLES - 2);
    V ci, cj;
    gatherPair(curve, i, ci, cj);
    return ci + (at - toFloat(i)) * (cj - ci);
}

inline Block localBend(const float* curve, float strength, const Block& c, V x)
{
    if (strength == 0.0f)
        return c;
    const V k = localLookup(curve, x);
    if (strength > 0.0f) {
        const V f = 1.0f + k / vmax(x, splat(0.005f));
        return {c.r * f, c.g * f, c.b * f};
    }
    return {c.r + k, c.g + k, c.b + k};
}

// spatial_luma over a block.
inline V localLuma(const Block& c) { return kSpatialLuma[0] * c.r + kSpatialLuma[1] * c.g + kSpatialLuma[2] * c.b; }

// spatial_local over a block; t is the blurred luma.
inline Block localContrast(const SpatialLocal& l, Block c, V t)
{
    const bool logEncoded = l.logEncoded != 0.0f;
    if (!logEncoded) {
        c = channels(c, encodeGamma);
        t = encodeGamma(t);
    }
    const V v = localLuma(c);
    const V x = 0.6f * v + 0.4f * t;
    c = localBend(l.shadowCurve, l.shadows, c, x);
    c = localBend(l.highlightCurve, l.highlights, c, x);
    const V centred = (v - 0.5f) / 0.35f;
    const V detail = (v - t) * (l.midDetail * 0.34f) * vexp(-(centred * centred));
    c = {c.r + detail, c.g + detail, c.b + detail};
    if (!logEncoded)
        c = channels(c, decodeGamma);
    return c;
}

void localSpan(const Local& l, int y, int x0, int x1)
{
    const SpatialFrame& f = l.frame;
    x1 = std::min(x1, f.width);
    if (y >= f.height || x0 >= x1)
        return;
    for (int x = x0; x < x1; x += L) {
        const int count = std::min(L, x1 - x);
        Block c;
        V alpha;
        V t;
        if (count == L && blockFormat(f.format)) {
            const size_t at = (size_t)y * (size_t)f.width + (size_t)x;
            loadTexels(l.source, f.format, at, c.r, c.g, c.b, alpha);
            Block b;
            V unused;
            loadTexels(l.blurred, f.format, at, b.r, b.g, b.b, unused);
            const Block out = localContrast(l.local, c, localLuma(b));
            storeTexels<true>(l.output, f.format, at, out.r, out.g, out.b, alpha);
            continue;
        }
        for (int k = 0; k < L; ++k) {
            const int i = y * f.width + x + std::min(k, count - 1);
            const float4 p = spatial_load(l.source, f.format, i);
            c.r[k] = p.x;
            c.g[k] = p.y;
            c.b[k] = p.z;
            alpha[k] = p.w;
            t[k] = spatial_luma(spatial_load(l.blurred, f.format, i));
        }
        const Block out = localContrast(l.local, c, t);
        for (int k = 0; k < count; ++k)
            spatial_store(l.output, f.format, y * f.width + x + k, make_float4(out.r[k], out.g[k], out.b[k], alpha[k]));
    }
}

void localRows(const platform::gpu::cpu::Arg* args, platform::gpu::Size3 grid, size_t rowBegin, size_t rowEnd)
{
    const Local l = unpackLocal(args);
    for (size_t row = rowBegin; row < rowEnd; ++row)
        if (row < grid.height)
            localSpan(l, (int)row, 0, (int)grid.width);
    // The streamed stores are seen by whoever reads the texture after this task.
    _mm_sfence();
}

void localItems(const platform::gpu::cpu::Arg* args, platform::gpu::Size3 grid, size_t first, size_t last)
{
    const Local l = unpackLocal(args);
    while (first < last) {
        const size_t row = first / grid.width;
        const size_t x = first % grid.width;
        const size_t end = std::min(last, (row + 1) * grid.width);
        if (row < grid.height)
            localSpan(l, (int)row, (int)x, (int)(x + end - first));
        first = end;
    }
    // The streamed stores are seen by whoever reads the texture after this task.
    _mm_sfence();
}

// Rows of the noise reduction's tap values (the guide's first three channels and the picture as
// Y'CbCr) laid out channel by channel, each row padded with `pad` copies of its edge
// pixels' values at both ends; rows past the texture's are copies of its edge rows (the kernel's
// clamped taps).
struct Planes {
    int firstRow = 0;
    int firstColumn = 0;
    size_t stride = 0;
    size_t pad = 0;
    std::vector<float> values[6];
    // Of the guide's planes (windowBounds): the least and the greatest value of each window of
    // taps, in the same layout.
    std::vector<float> low[3];
    std::vector<float> high[3];
};

// The working rows of the block forms of one thread. On the heap, one pointer per thread: a
// library loaded at run time gets little static thread-local storage.
struct Scratch {
    std::vector<float> floats[3];
    std::vector<const void*> lines;
    Planes planes;
};

Scratch& scratch()
{
    thread_local std::unique_ptr<Scratch> mine;
    if (!mine)
        mine = std::make_unique<Scratch>();
    return *mine;
}

// ---- mirandelMatte: the key in blocks, the rest by the kernel

struct Matte {
    const float* source;
    float* matte;
    const float* qualifier;
    SpatialFrame frame;
};

Matte unpackMatte(const platform::gpu::cpu::Arg* args)
{
    Matte m{static_cast<const float*>(args[0].data),
            static_cast<float*>(const_cast<void*>(args[1].data)),
            static_cast<const float*>(args[2].data),
            {}};
    std::memcpy(&m.frame, args[3].data, sizeof m.frame);
    return m;
}

inline void mattePixel(const Matte& m, int i)
{
    spatial_store(m.matte, m.frame.format, i,
                  splat4(qualifierMatte(m.qualifier, spatial_load(m.source, m.frame.format, i))));
}

// Pixels [first, last) counted across rows.
void matteSpan(const Matte& m, int first, int last)
{
    int i = first;
    if (blockFormat(m.frame.format))
        for (; i + L <= last; i += L) {
            Block c;
            V alpha;
            loadTexels(m.source, m.frame.format, (size_t)i, c.r, c.g, c.b, alpha);
            const V key = keyOf(m.qualifier, c);
            storeTexels<true>(m.matte, m.frame.format, (size_t)i, key, key, key, key);
        }
    for (; i < last; ++i)
        mattePixel(m, i);
}

void matteRows(const platform::gpu::cpu::Arg* args, platform::gpu::Size3 grid, size_t rowBegin, size_t rowEnd)
{
    const Matte m = unpackMatte(args);
    const int width = std::min((int)grid.width, m.frame.width);
    const int end = (int)std::min({rowEnd, grid.height, (size_t)m.frame.height});
    for (int y = (int)rowBegin; y < end; ++y)
        matteSpan(m, y * m.frame.width, y * m.frame.width + width);
    // The streamed stores are seen by whoever reads the texture after this task.
    _mm_sfence();
}

void matteItems(const platform::gpu::cpu::Arg* args, platform::gpu::Size3 grid, size_t first, size_t last)
{
    const Matte m = unpackMatte(args);
    for (size_t i = first; i < last; ++i) {
        const int x = (int)(i % grid.width);
        const int y = (int)(i / grid.width % grid.height);
        if (x < m.frame.width && y < m.frame.height)
            mattePixel(m, y * m.frame.width + x);
    }
}

// ---- mirandelSharpen and mirandelKeyMix: in blocks, the rest by the kernel

// Runs `block(i)` for blocks of L pixels of rows [rowBegin, rowEnd) of a float texture of the frame's
// width, and `pixel(i)` for the pixels the blocks leave.
template<class RunBlock, class Pixel>
void byBlocks(const SpatialFrame& f, platform::gpu::Size3 grid, size_t rowBegin, size_t rowEnd, RunBlock block,
              Pixel pixel)
{
    const int width = std::min((int)grid.width, f.width);
    const int end = (int)std::min({rowEnd, grid.height, (size_t)f.height});
    for (int y = (int)rowBegin; y < end; ++y) {
        int x = 0;
        if (blockFormat(f.format))
            for (; x + L <= width; x += L)
                block(y * f.width + x);
        for (; x < width; ++x)
            pixel(y * f.width + x);
    }
}

// Work items [first, last) of the grid, one pixel each.
template<class Pixel>
void byItems(const SpatialFrame& f, platform::gpu::Size3 grid, size_t first, size_t last, Pixel pixel)
{
    for (size_t i = first; i < last; ++i) {
        const int x = (int)(i % grid.width);
        const int y = (int)(i / grid.width % grid.height);
        if (x < f.width && y < f.height)
            pixel(y * f.width + x);
    }
}

struct Channels {
    V r;
    V g;
    V b;
    V a;
};

QP_INLINE Channels loadChannels(const float* t, int format, int i)
{
    Channels c;
    loadTexels(t, format, (size_t)i, c.r, c.g, c.b, c.a);
    return c;
}

// spatial_cored over a block.
inline Block cored(const SpatialSharpen& s, const Block& d)
{
    if (!(s.coringLevel > 0.0f) && !(s.coringSoftness > 0.0f))
        return d;
    V t = (vfabs(localLuma(d)) - s.coringLevel) / max(s.coringSoftness, 0.00001f);
    t = sel(visnan(t), splat(0.0f), vclamp(t, 0.0f, 1.0f));
    const V f = t * t * (3.0f - 2.0f * t);
    return {d.r * f, d.g * f, d.b * f};
}

inline Block minus(const Channels& a, const Channels& b) { return {a.r - b.r, a.g - b.g, a.b - b.b}; }

struct Sharpen {
    const float* source;
    const float* levels[3];
    float* output;
    SpatialSharpen sharpen;
    SpatialFrame frame;
};

Sharpen unpackSharpen(const platform::gpu::cpu::Arg* args)
{
    Sharpen s{static_cast<const float*>(args[0].data),
              {static_cast<const float*>(args[1].data), static_cast<const float*>(args[2].data),
               static_cast<const float*>(args[3].data)},
              static_cast<float*>(const_cast<void*>(args[4].data)),
              {},
              {}};
    std::memcpy(&s.sharpen, args[5].data, sizeof s.sharpen);
    std::memcpy(&s.frame, args[6].data, sizeof s.frame);
    return s;
}

// spatial_sharpen of a block, stored (streamed) at texel i of `output`.
QP_INLINE void storeSharpened(float* output, int f, int i, const SpatialSharpen& k, const Channels& p,
                              const Channels& b1, const Channels& b2, const Channels& b3)
{
    const Block d1 = cored(k, minus(p, b1));
    const Block d2 = cored(k, minus(b1, b2));
    const Block d3 = cored(k, minus(b2, b3));
    const Block detail{k.fine * d1.r + k.medium * d2.r + k.large * d3.r,
                       k.fine * d1.g + k.medium * d2.g + k.large * d3.g,
                       k.fine * d1.b + k.medium * d2.b + k.large * d3.b};
    const V y = localLuma(detail);
    const float chroma = k.chroma;
    storeTexels<true>(output, f, (size_t)i, p.r + (chroma * detail.r + (1.0f - chroma) * y) * k.strength,
                      p.g + (chroma * detail.g + (1.0f - chroma) * y) * k.strength,
                      p.b + (chroma * detail.b + (1.0f - chroma) * y) * k.strength, p.a);
}

void sharpenBlock(const Sharpen& s, int i)
{
    const int f = s.frame.format;
    storeSharpened(s.output, f, i, s.sharpen, loadChannels(s.source, f, i), loadChannels(s.levels[0], f, i),
                   loadChannels(s.levels[1], f, i), loadChannels(s.levels[2], f, i));
}

void sharpenPixel(const Sharpen& s, int i)
{
    const int f = s.frame.format;
    spatial_store(s.output, f, i,
                  spatial_sharpen(s.sharpen, spatial_load(s.source, f, i), spatial_load(s.levels[0], f, i),
                                  spatial_load(s.levels[1], f, i), spatial_load(s.levels[2], f, i)));
}

void sharpenRows(const platform::gpu::cpu::Arg* args, platform::gpu::Size3 grid, size_t rowBegin, size_t rowEnd)
{
    const Sharpen s = unpackSharpen(args);
    byBlocks(
        s.frame, grid, rowBegin, rowEnd, [&](int i) { sharpenBlock(s, i); }, [&](int i) { sharpenPixel(s, i); });
    // The streamed stores are seen by whoever reads the texture after this task.
    _mm_sfence();
}

void sharpenItems(const platform::gpu::cpu::Arg* args, platform::gpu::Size3 grid, size_t first, size_t last)
{
    const Sharpen s = unpackSharpen(args);
    byItems(s.frame, grid, first, last, [&](int i) { sharpenPixel(s, i); });
}

struct KeyMix {
    const float* source;
    const float* graded;
    const float* matte;
    float* output;
    SpatialKeyMix mix;
    SpatialFrame frame;
};

KeyMix unpackKeyMix(const platform::gpu::cpu::Arg* args)
{
    KeyMix m{static_cast<const float*>(args[0].data),
             static_cast<const float*>(args[1].data),
             static_cast<const float*>(args[2].data),
             static_cast<float*>(const_cast<void*>(args[3].data)),
             {},
             {}};
    std::memcpy(&m.mix, args[4].data, sizeof m.mix);
    std::memcpy(&m.frame, args[5].data, sizeof m.frame);
    return m;
}

void keyMixBlock(const KeyMix& m, int i)
{
    const SpatialKeyMix& k = m.mix;
    const int f = m.frame.format;
    const Channels from = loadChannels(m.source, f, i);
    const Channels to = loadChannels(m.graded, f, i);
    const V t = vclamp((loadChannels(m.matte, f, i).r - k.low) / (k.high - k.low), 0.0f, 1.0f);
    const V key = vclamp((t - k.cleanBlack) / max(1.0f - k.cleanBlack - k.cleanWhite, 0.001f), 0.0f, 1.0f);
    storeTexels<true>(m.output, f, (size_t)i, from.r + (to.r - from.r) * key, from.g + (to.g - from.g) * key,
                      from.b + (to.b - from.b) * key, to.a);
}

void keyMixPixel(const KeyMix& m, int i)
{
    const int f = m.frame.format;
    const float4 from = spatial_load(m.source, f, i);
    const float4 to = spatial_load(m.graded, f, i);
    const float key = spatial_level(m.mix, spatial_load(m.matte, f, i).x);
    spatial_store(m.output, f, i, spatial_with_alpha(from + (to - from) * key, to));
}

void keyMixRows(const platform::gpu::cpu::Arg* args, platform::gpu::Size3 grid, size_t rowBegin, size_t rowEnd)
{
    const KeyMix m = unpackKeyMix(args);
    byBlocks(
        m.frame, grid, rowBegin, rowEnd, [&](int i) { keyMixBlock(m, i); }, [&](int i) { keyMixPixel(m, i); });
    // The streamed stores are seen by whoever reads the texture after this task.
    _mm_sfence();
}

void keyMixItems(const platform::gpu::cpu::Arg* args, platform::gpu::Size3 grid, size_t first, size_t last)
{
    const KeyMix m = unpackKeyMix(args);
    byItems(m.frame, grid, first, last, [&](int i) { keyMixPixel(m, i); });
}

// ---- mirandelBlur: float textures in vectors of floats; along rows straight from the row but for
// its ends, which go through a copy that repeats the edge pixels (the kernel's clamped taps), along
// columns through copies of strips of the band's rows; half-float textures through float rows

// The kernel's sum at one float of the texture: w[0] p + sum over k of w[k] (p - k step + p + k step).
inline V blurFloats(const float* in, const float* w, int r, size_t step)
{
    V centre;
    std::memcpy(&centre, in, sizeof centre);
    V sum = w[0] * centre;
    for (int k = 1; k <= r; ++k) {
        V before;
        V after;
        std::memcpy(&before, in - (size_t)k * step, sizeof before);
        std::memcpy(&after, in + (size_t)k * step, sizeof after);
        sum += w[k] * (before + after);
    }
    return sum;
}

inline float blurFloat(const float* in, const float* w, int r, size_t step)
{
    float sum = w[0] * in[0];
    for (int k = 1; k <= r; ++k)
        sum += w[k] * (in[-(ptrdiff_t)((size_t)k * step)] + in[(size_t)k * step]);
    return sum;
}

// A block of sums into `out`. A frame-sized texture does not stay in cache for the next pass:
// streamed, and `out` aligned, the sums go straight to memory without first reading the lines
// they replace (the callers fence the band's stores before its task ends).
template<bool Stream> QP_INLINE void storeVector(float* out, V sum)
{
#if QP_ISA == 4
    if (Stream && ((uintptr_t)out & 63) == 0) {
        _mm512_stream_ps(out, (__m512)sum);
        return;
    }
#elif QP_ISA == 3
    if (Stream && ((uintptr_t)out & 31) == 0) {
        _mm256_stream_ps(out, (__m256)sum);
        return;
    }
#endif
    std::memcpy(out, &sum, sizeof sum);
}

// Four blocks of sums into `out`.
template<bool Stream> QP_INLINE void storeFloats(float* out, const V (&sum)[4])
{
    for (int v = 0; v < 4; ++v)
        storeVector<Stream>(out + v * L, sum[v]);
}

// Four blocks of floats side by side: four independent chains of sums keep the multiply-adds
// in flight, where one chain waits on each add.
template<bool Stream> inline void blurFourFloats(const float* in, float* out, const float* w, int r, size_t step)
{
    V sum[4];
    for (int v = 0; v < 4; ++v) {
        V centre;
        std::memcpy(&centre, in + v * L, sizeof centre);
        sum[v] = w[0] * centre;
    }
    for (int k = 1; k <= r; ++k) {
        const float* before = in - (size_t)k * step;
        const float* after = in + (size_t)k * step;
        for (int v = 0; v < 4; ++v) {
            V a;
            V b;
            std::memcpy(&a, before + v * L, sizeof a);
            std::memcpy(&b, after + v * L, sizeof b);
            sum[v] += w[k] * (a + b);
        }
    }
    storeFloats<Stream>(out, sum);
}

// Four rows of `count` floats from `in` (rows `step` floats apart) into `out` (rows `outStep`
// apart), every tap readable. Neighbouring rows share their taps: going out one step, the rows
// before and after move over by one row, so each step loads two rows for the four sums instead of
// eight, and each sum still adds its taps in the kernel's order.
template<bool Stream>
inline void blurFourRows(const float* in, size_t step, float* out, size_t outStep, size_t count, const float* w, int r)
{
    size_t j = 0;
    for (; j + L <= count; j += L) {
        const float* at = in + j;
        V before[4];
        V after[4];
        V sum[4];
        for (int m = 0; m < 4; ++m) {
            std::memcpy(&before[m], at + (size_t)m * step, sizeof(V));
            after[m] = before[m];
            sum[m] = w[0] * before[m];
        }
        for (int k = 1; k <= r; ++k) {
            before[3] = before[2];
            before[2] = before[1];
            before[1] = before[0];
            std::memcpy(&before[0], at - (size_t)k * step, sizeof(V));
            after[0] = after[1];
            after[1] = after[2];
            after[2] = after[3];
            std::memcpy(&after[3], at + (size_t)(3 + k) * step, sizeof(V));
            for (int m = 0; m < 4; ++m)
                sum[m] += w[k] * (before[m] + after[m]);
        }
        for (int m = 0; m < 4; ++m)
            storeVector<Stream>(out + (size_t)m * outStep + j, sum[m]);
    }
    for (; j < count; ++j)
        for (int m = 0; m < 4; ++m)
            out[(size_t)m * outStep + j] = blurFloat(in + (size_t)m * step + j, w, r, step);
}

// `count` floats from `in` into `out`, every tap (k steps either side) readable; streamed to a
// texture's memory when Stream.
template<bool Stream = false>
inline void blurSpan(const float* in, float* out, size_t count, const float* w, int r, size_t step)
{
    size_t j = 0;
    for (; j + 4 * L <= count; j += 4 * L)
        blurFourFloats<Stream>(in + j, out + j, w, r, step);
    for (; j + L <= count; j += L) {
        const V sum = blurFloats(in + j, w, r, step);
        std::memcpy(out + j, &sum, sizeof sum);
    }
    for (; j < count; ++j)
        out[j] = blurFloat(in + j, w, r, step);
}

// The L floats `Shift` floats into the pair (lo, hi): the end of lo, then the start of hi.
template<int Shift, size_t... I> QP_INLINE V shiftedBlock(V lo, V hi, std::index_sequence<I...>)
{
    return __builtin_shufflevector(lo, hi, (Shift + (int)I)...);
}

template<int Shift> QP_INLINE V shiftedBlock(V lo, V hi)
{
    return shiftedBlock<Shift>(lo, hi, std::make_index_sequence<(size_t)L>{});
}

// A row's taps of four blocks at `Pixel` pixels into the aligned blocks loaded for one step of
// L / 4 pixels: `after` the blocks A(q) .. A(q + 4), `before` A(-q - 1) .. A(3 - q), where A(i) is
// the block i blocks from the first.
template<int Pixel> QP_INLINE void rowTaps(V (&sum)[4], const V (&before)[5], const V (&after)[5], float weight)
{
    for (int v = 0; v < 4; ++v) {
        const V b = shiftedBlock<L - 4 * Pixel>(before[v], before[v + 1]);
        const V a = shiftedBlock<4 * Pixel>(after[v], after[v + 1]);
        sum[v] += weight * (b + a);
    }
}

template<size_t... Pixel>
QP_INLINE void rowStep(V (&sum)[4], const float* p, const float* w, int r, int q, std::index_sequence<Pixel...>)
{
    constexpr int P = L / 4;
    V before[5];
    V after[5];
    for (int i = 0; i < 5; ++i) {
        std::memcpy(&before[i], p + (ptrdiff_t)(i - q - 1) * L, sizeof(V));
        std::memcpy(&after[i], p + (ptrdiff_t)(q + i) * L, sizeof(V));
    }
    // Tap k = q P + Pixel, in the kernel's order; k = 0 is the centre.
    ((q * P + (int)Pixel >= 1 && q * P + (int)Pixel <= r ? rowTaps<(int)Pixel>(sum, before, after, w[q * P + Pixel])
                                                         : void()),
     ...);
}

// Along a row from an aligned `in` (a pixel is four floats, a block L / 4 pixels): a tap k pixels
// away is the end of one aligned block and the start of the next, so each step of L / 4 taps loads
// ten aligned blocks for four sums, where loads at every pixel would be eight per tap, most of them
// across two cache lines. Floats [-4 r - L, count + 4 r + L) around `in` must be readable.
template<bool Stream> inline void blurRowAligned(const float* in, float* out, size_t count, const float* w, int r)
{
    constexpr int P = L / 4;
    size_t j = 0;
    for (; j + 4 * L <= count; j += 4 * L) {
        const float* p = in + j;
        V sum[4];
        for (int v = 0; v < 4; ++v) {
            V centre;
            std::memcpy(&centre, p + v * L, sizeof centre);
            sum[v] = w[0] * centre;
        }
        for (int q = 0; q * P <= r; ++q)
            rowStep(sum, p, w, r, q, std::make_index_sequence<(size_t)P>{});
        storeFloats<Stream>(out + j, sum);
    }
    blurSpan<Stream>(in + j, out + j, count - j, w, r, 4);
}

struct Blur {
    const float* input;
    float* output;
    const float* weights;
    SpatialBlurShape shape;
    SpatialFrame frame;
};

Blur unpackBlur(const platform::gpu::cpu::Arg* args)
{
    Blur b{static_cast<const float*>(args[0].data),
           static_cast<float*>(const_cast<void*>(args[1].data)),
           static_cast<const float*>(args[2].data),
           {},
           {}};
    std::memcpy(&b.shape, args[3].data, sizeof b.shape);
    std::memcpy(&b.frame, args[4].data, sizeof b.frame);
    return b;
}

inline void blurPixel(const Blur& b, int x, int y)
{
    spatial_store(b.output, b.frame.format, y * b.frame.width + x,
                  spatial_blur(b.input, b.weights, b.shape, b.frame, x, y));
}

inline int blurRadius(const Blur& b) { return (int)min(b.shape.radius, (uint)kSpatialMaxRadius); }

// Pixels [x0, x1) of row y along the row, through a copy of the pixels they read, those past the
// row's ends its edge pixels (the kernel's clamped taps).
void blurRowThroughCopy(const Blur& b, int y, int x0, int x1)
{
    const int r = blurRadius(b);
    const int width = b.frame.width;
    const float* row = b.input + (size_t)y * (size_t)width * 4;
    std::vector<float>& padded = scratch().floats[0];
    padded.resize(4 * (size_t)(x1 - x0 + 2 * r));
    for (int x = x0 - r; x < x1 + r; ++x)
        std::memcpy(padded.data() + 4 * (size_t)(x - x0 + r), row + 4 * (size_t)clamp(x, 0, width - 1),
                    4 * sizeof(float));
    blurSpan<true>(padded.data() + 4 * (size_t)r, b.output + ((size_t)y * (size_t)width + (size_t)x0) * 4,
                   4 * (size_t)(x1 - x0), b.weights, r, 4);
}

// Row y along the row: the pixels whose taps all lie in the row straight from it, from the first
// block boundary after r on, the others through a copy.
void blurAlongRow(const Blur& b, int y)
{
    constexpr int P = L / 4;
    const int r = blurRadius(b);
    const int width = b.frame.width;
    const size_t row = (size_t)y * (size_t)width;
    // The first pixel from r + P on that starts a block of the texture's, and the last one
    // before width - r - P: the aligned form reads up to a block past its taps.
    const int first = r + P + (int)((P - (row + (size_t)(r + P)) % P) % P);
    const int last = width - r - P;
    if (first >= last) {
        blurRowThroughCopy(b, y, 0, width);
        return;
    }
    blurRowThroughCopy(b, y, 0, first);
    const size_t at = (row + (size_t)first) * 4;
    if (((uintptr_t)(b.input + at) & (sizeof(V) - 1)) == 0)
        blurRowAligned<true>(b.input + at, b.output + at, 4 * (size_t)(last - first), b.weights, r);
    else
        blurSpan<true>(b.input + at, b.output + at, 4 * (size_t)(last - first), b.weights, r, 4);
    blurRowThroughCopy(b, y, last, width);
}

// Rows [from, to) of a float texture, all of them whole.
#if QP_ISA != 0
// Half floats to floats and back, four at a time (one pixel) with F16C: the same values as the
// kernel's vload_half and vstore_half (rounding to nearest even), but for NaN payloads.
inline void halvesToFloats(const uint16_t* in, float* out, size_t count)
{
    for (size_t k = 0; k < count; k += 4)
        _mm_storeu_ps(out + k, _mm_cvtph_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(in + k))));
}

inline void floatsToHalves(const float* in, uint16_t* out, size_t count)
{
    for (size_t k = 0; k < count; k += 4)
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + k),
                         _mm_cvtps_ph(_mm_loadu_ps(in + k), _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC));
}
#endif

// Along columns in strips of kColumnStrip floats: the rows a strip of a band reads (the band's and
// the radius above and below it, clamped to the texture) are copied one after the other, a little
// more than a strip apart. In the texture's own rows the taps of a column lie a row apart and fall
// into a few cache sets, which evict each other; in the copy the taps of a group of kColumnGroup
// floats spread over every set and stay in the first-level cache down the band.
constexpr size_t kColumnStrip = 512;
constexpr size_t kColumnGroup = 64;
constexpr size_t kColumnStride = kColumnStrip + 16;

// Floats [at, at + count) of texture row y as floats into `out`.
inline void stripOfRow(const Blur& b, int y, size_t at, size_t count, float* out)
{
    const size_t first = (size_t)y * (size_t)b.frame.width * 4 + at;
#if QP_ISA != 0
    if (b.frame.format == 1) {
        halvesToFloats(reinterpret_cast<const uint16_t*>(b.input) + first, out, count);
        return;
    }
#endif
    std::memcpy(out, b.input + first, count * sizeof(float));
}

// Floats [first, last) of rows [from, to) of the texture along columns, in strips `stripWidth`
// floats wide, into float or half-float rows.
template<bool Half> void blurColumnStrips(const Blur& b, int from, int to, size_t first, size_t last, size_t stripWidth)
{
    const int r = blurRadius(b);
    const size_t width = (size_t)b.frame.width * 4;
    const int rows = to - from + 2 * r;
    std::vector<float>& source = scratch().floats[0];
    std::vector<float>& sums = scratch().floats[1];
    source.resize((size_t)rows * kColumnStride);
    sums.resize(4 * kColumnGroup);
    for (size_t strip = first; strip < last; strip += stripWidth) {
        const size_t count = std::min(stripWidth, last - strip);
        for (int k = 0; k < rows; ++k)
            stripOfRow(b, clamp(from - r + k, 0, b.frame.height - 1), strip, count,
                       source.data() + (size_t)k * kColumnStride);
        for (size_t group = 0; group < count; group += kColumnGroup) {
            const size_t n = std::min(kColumnGroup, count - group);
            const size_t at = strip + group;
            int y = from;
            for (; y + 4 <= to; y += 4) {
                const float* in = source.data() + (size_t)(y - from + r) * kColumnStride + group;
                if constexpr (Half) {
#if QP_ISA != 0
                    blurFourRows<false>(in, kColumnStride, sums.data(), kColumnGroup, n, b.weights, r);
                    for (int m = 0; m < 4; ++m)
                        floatsToHalves(sums.data() + (size_t)m * kColumnGroup,
                                       reinterpret_cast<uint16_t*>(b.output) + (size_t)(y + m) * width + at, n);
#endif
                } else {
                    blurFourRows<true>(in, kColumnStride, b.output + (size_t)y * width + at, width, n, b.weights, r);
                }
            }
            for (; y < to; ++y) {
                const float* in = source.data() + (size_t)(y - from + r) * kColumnStride + group;
                if constexpr (Half) {
#if QP_ISA != 0
                    blurSpan(in, sums.data(), n, b.weights, r, kColumnStride);
                    floatsToHalves(sums.data(), reinterpret_cast<uint16_t*>(b.output) + (size_t)y * width + at, n);
#endif
                } else {
                    blurSpan<true>(in, b.output + (size_t)y * width + at, n, b.weights, r, kColumnStride);
                }
            }
        }
    }
}

#if QP_ISA != 0
// Rows [from, to) of a half-float texture: the rows a strip reads (clamped at the top and bottom,
// padded with the edge pixels along rows) as floats, then the float sums, stored as halves.
void blurHalfBand(const Blur& b, int from, int to)
{
    const SpatialFrame& f = b.frame;
    const int r = blurRadius(b);
    const size_t width = (size_t)f.width * 4;
    const uint16_t* in = reinterpret_cast<const uint16_t*>(b.input);
    uint16_t* out = reinterpret_cast<uint16_t*>(b.output);
    std::vector<float>& source = scratch().floats[0];
    std::vector<float>& sums = scratch().floats[1];
    if (b.shape.direction == 0) {
        // Room for the aligned form's reads a block past the taps, and `middle` on a block's start.
        const size_t pad = 4 * (size_t)r + L;
        source.resize(width + 2 * pad + L);
        sums.resize(width);
        float* middle = source.data() + pad;
        middle += (L - ((uintptr_t)middle / sizeof(float)) % L) % L;
        for (int y = from; y < to; ++y) {
            halvesToFloats(in + (size_t)y * width, middle, width);
            for (size_t k = 4; k <= pad; k += 4) {
                std::memcpy(middle - k, middle, 4 * sizeof(float));
                std::memcpy(middle + width - 4 + k, middle + width - 4, 4 * sizeof(float));
            }
            blurRowAligned<false>(middle, sums.data(), width, b.weights, r);
            floatsToHalves(sums.data(), out + (size_t)y * width, width);
        }
        return;
    }
    blurColumnStrips<true>(b, from, to, 0, width, kColumnStrip);
}
#endif

void blurBand(const Blur& b, int from, int to)
{
    if (b.shape.direction == 0) {
        for (int y = from; y < to; ++y)
            blurAlongRow(b, y);
        return;
    }
    blurColumnStrips<false>(b, from, to, 0, (size_t)b.frame.width * 4, kColumnStrip);
}

// Along columns with a radius of more than a band's height (the device cuts a frame into about 16
// bands), a band copies more rows above and below it than its own: local contrast's radius of 48
// reads 163 rows for a band of 67. Then a task given rows [rowBegin, rowEnd) of the texture takes
// the same share of its stripes of kColumnGroup floats instead, each down every row. The choice
// depends on the dispatch alone, so that every task makes the same.
bool blurStripes(const Blur& b, size_t rowBegin, size_t rowEnd)
{
    const size_t height = (size_t)b.frame.height;
    const size_t r = (size_t)blurRadius(b);
    if (b.shape.direction != 1 || 2 * r * 16 <= height || (QP_ISA == 0 && b.frame.format == 1))
        return false;
    const size_t width = (size_t)b.frame.width * 4;
    const size_t stripes = (width + kColumnGroup - 1) / kColumnGroup;
    const size_t first = rowBegin * stripes / height * kColumnGroup;
    const size_t last = std::min(width, rowEnd * stripes / height * kColumnGroup);
    if (first >= last)
        return true;
#if QP_ISA != 0
    if (b.frame.format == 1) {
        blurColumnStrips<true>(b, 0, (int)height, first, last, kColumnGroup);
        return true;
    }
#endif
    blurColumnStrips<false>(b, 0, (int)height, first, last, kColumnGroup);
    return true;
}

void blurRowRange(const platform::gpu::cpu::Arg* args, platform::gpu::Size3 grid, size_t rowBegin, size_t rowEnd)
{
    const Blur b = unpackBlur(args);
    const int width = std::min((int)grid.width, b.frame.width);
    const bool wholeTexture = width == b.frame.width && grid.height == (size_t)b.frame.height;
    if (wholeTexture && (b.frame.format == 0 || b.frame.format == 1) && rowEnd <= grid.height &&
        blurStripes(b, rowBegin, rowEnd))
        return;
    const int end = (int)std::min({rowEnd, grid.height, (size_t)b.frame.height});
    if (b.frame.format == 0 && width == b.frame.width) {
        if ((int)rowBegin < end)
            blurBand(b, (int)rowBegin, end);
        return;
    }
#if QP_ISA != 0
    if (b.frame.format == 1 && width == b.frame.width) {
        if ((int)rowBegin < end)
            blurHalfBand(b, (int)rowBegin, end);
        return;
    }
#endif
    for (int y = (int)rowBegin; y < end; ++y)
        for (int x = 0; x < width; ++x)
            blurPixel(b, x, y);
}

void blurRows(const platform::gpu::cpu::Arg* args, platform::gpu::Size3 grid, size_t rowBegin, size_t rowEnd)
{
    blurRowRange(args, grid, rowBegin, rowEnd);
    // The streamed stores are seen by whoever reads the texture after this task.
    _mm_sfence();
}

void blurItems(const platform::gpu::cpu::Arg* args, platform::gpu::Size3 grid, size_t first, size_t last)
{
    const Blur b = unpackBlur(args);
    for (size_t i = first; i < last; ++i) {
        const int x = (int)(i % grid.width);
        const int y = (int)(i / grid.width % grid.height);
        if (x < b.frame.width && y < b.frame.height)
            blurPixel(b, x, y);
    }
}

// ---- mirandelDenoiseGuide: the box sums of float textures away from the edges in vectors of floats

struct Guide {
    const float* picture;
    float* guide;
    SpatialNoise noise;
    SpatialFrame frame;
};

Guide unpackGuide(const platform::gpu::cpu::Arg* args)
{
    Guide g{static_cast<const float*>(args[0].data), static_cast<float*>(const_cast<void*>(args[1].data)), {}, {}};
    std::memcpy(&g.noise, args[2].data, sizeof g.noise);
    std::memcpy(&g.frame, args[3].data, sizeof g.frame);
    return g;
}

inline void guidePixel(const Guide& g, int x, int y)
{
    spatial_store(g.guide, g.frame.format, y * g.frame.width + x, spatial_guide(g.picture, g.noise, g.frame, x, y));
}

// L floats at `p`, or L half floats converted (the values of halvesToFloats).
template<bool Half> QP_INLINE V loadFloats(const void* p)
{
#if QP_ISA == 4
    if constexpr (Half)
        return (V)_mm512_maskz_cvtph_ps(0xffff, _mm256_loadu_si256(static_cast<const __m256i*>(p)));
#elif QP_ISA == 3
    if constexpr (Half)
        return (V)_mm256_cvtph_ps(_mm_loadu_si128(static_cast<const __m128i*>(p)));
#else
    if constexpr (Half) {
        V v;
        for (int k = 0; k < L; ++k)
            v[k] = vload_half((size_t)k, static_cast<const half*>(p));
        return v;
    }
#endif
    V v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template<bool Half> QP_INLINE float loadFloat(const void* p)
{
    if constexpr (Half)
        return vload_half(0, static_cast<const half*>(p));
    return *static_cast<const float*>(p);
}

// out[k] = 0 + in[0][k] + in[1][k] + ... for k in [0, count), in that order: the sums of `n` lines
// of floats (or half floats) in registers, one pass over each line.
template<bool Half> void sumLines(float* out, const void* const* in, int n, size_t count)
{
    constexpr size_t size = Half ? 2 : 4;
    size_t k = 0;
    for (; k + L <= count; k += L) {
        V sum{};
        for (int j = 0; j < n; ++j)
            sum += loadFloats<Half>(static_cast<const char*>(in[j]) + k * size);
        std::memcpy(out + k, &sum, sizeof sum);
    }
    for (; k < count; ++k) {
        float sum = 0.0f;
        for (int j = 0; j < n; ++j)
            sum += loadFloat<Half>(static_cast<const char*>(in[j]) + k * size);
        out[k] = sum;
    }
}

// out0[k] = in[0][k] + C[k] and out1[k] = C[k] + in[n + 1][k], C[k] = 0 + in[1][k] + ... + in[n][k]:
// the sums of two boxes of lines one apart, the n lines they share added once.
template<bool Half> void sumLinePair(float* out0, float* out1, const void* const* in, int n, size_t count)
{
    constexpr size_t size = Half ? 2 : 4;
    auto at = [&](int j, size_t k) { return static_cast<const char*>(in[j]) + k * size; };
    size_t k = 0;
    for (; k + L <= count; k += L) {
        V shared{};
        for (int j = 1; j <= n; ++j)
            shared += loadFloats<Half>(at(j, k));
        const V first = loadFloats<Half>(at(0, k)) + shared;
        const V second = shared + loadFloats<Half>(at(n + 1, k));
        std::memcpy(out0 + k, &first, sizeof first);
        std::memcpy(out1 + k, &second, sizeof second);
    }
    for (; k < count; ++k) {
        float shared = 0.0f;
        for (int j = 1; j <= n; ++j)
            shared += loadFloat<Half>(at(j, k));
        out0[k] = loadFloat<Half>(at(0, k)) + shared;
        out1[k] = shared + loadFloat<Half>(at(n + 1, k));
    }
}

// out[k] = 0 + c[k - 4h] + c[k - 4h + 4] + ... + c[k + 4h] for k in [0, count): the sums of 2h + 1
// neighbouring pixels of a row of float pixels, two vectors at a time.
inline void boxAlongRow(const float* c, float* out, int h, size_t count)
{
    size_t k = 0;
    for (; k + 2 * L <= count; k += 2 * L) {
        V first{};
        V second{};
        for (const float* p = c + k - 4 * h; p <= c + k + 4 * h; p += 4) {
            V a;
            V b;
            std::memcpy(&a, p, sizeof a);
            std::memcpy(&b, p + L, sizeof b);
            first += a;
            second += b;
        }
        std::memcpy(out + k, &first, sizeof first);
        std::memcpy(out + k + L, &second, sizeof second);
    }
    for (; k < count; ++k) {
        float sum = 0.0f;
        for (int i = -h; i <= h; ++i)
            sum += c[(ptrdiff_t)k + 4 * i];
        out[k] = sum;
    }
}

// Pixels of a guide row at a time: their box sums stay in the first-level cache until converted.
constexpr int kGuideSegment = 128;

// Row y of the guide from `c`, the sums down each column of its box's rows, padded at both ends
// with the edge columns' sums (the clamped columns): the sums of 2h + 1 neighbouring column sums,
// then the colour conversion once per box, as the kernel does. Streamed: the guide is read by the
// next pass, after a whole frame's worth of other rows.
void guideFromColumns(const Guide& g, float* c, int y, int h)
{
    const SpatialFrame& f = g.frame;
    const size_t rowFloats = (size_t)f.width * 4;
    for (size_t x = 1; x <= (size_t)h; ++x) {
        std::memcpy(c - 4 * x, c, 4 * sizeof(float));
        std::memcpy(c + rowFloats - 4 + 4 * x, c + rowFloats - 4, 4 * sizeof(float));
    }
    std::vector<float>& box = scratch().floats[2];
    box.resize(4 * (size_t)kGuideSegment);
    const float area = (float)(2 * h + 1) * (float)(2 * h + 1);
    const size_t row = (size_t)y * (size_t)f.width;
    for (int x0 = 0; x0 < f.width; x0 += kGuideSegment) {
        const int n = std::min(kGuideSegment, f.width - x0);
        boxAlongRow(c + 4 * (size_t)x0, box.data(), h, 4 * (size_t)n);
        int x = 0;
        for (; x + L <= n; x += L) {
            V r, gr, b, a;
            loadPixels(box.data() + 4 * (size_t)x, r, gr, b, a);
            const V luma = kSpatialLuma[0] * r + kSpatialLuma[1] * gr + kSpatialLuma[2] * b;
            storeTexels<true>(g.guide, f.format, row + (size_t)(x0 + x), luma / area, (b - luma) / kSpatialCb / area,
                              (r - luma) / kSpatialCr / area, V{});
        }
        for (; x < n; ++x) {
            const float* p = box.data() + 4 * (size_t)x;
            const float4 sum = spatial_ycc(make_float4(p[0], p[1], p[2], p[3]));
            spatial_store(g.guide, f.format, y * f.width + x0 + x,
                          make_float4(sum.x / area, sum.y / area, sum.z / area, 0.0f));
        }
    }
}

// Rows [from, to) of a texture of floats, or of half floats with F16C, two at a time. The box is
// separable: the sums down each column of its rows (clamped rows), then along the row.
void guideBand(const Guide& g, int from, int to)
{
    const SpatialFrame& f = g.frame;
    const int h = spatial_count(g.noise.patch, 0, kSpatialMaxRadius);
    const size_t rowFloats = (size_t)f.width * 4;
    const size_t pad = 4 * (size_t)h;
    std::vector<float>& first = scratch().floats[0];
    std::vector<float>& second = scratch().floats[1];
    first.resize(rowFloats + 2 * pad);
    second.resize(rowFloats + 2 * pad);
    std::vector<const void*> rows(2 * (size_t)h + 2);
    const bool half = f.format == 1;
    const size_t rowBytes = rowFloats * (half ? 2 : 4);
    for (int y = from; y < to; y += 2) {
        for (int j = -h; j <= h + 1; ++j)
            rows[(size_t)(j + h)] =
                reinterpret_cast<const char*>(g.picture) + (size_t)clamp(y + j, 0, f.height - 1) * rowBytes;
        float* c0 = first.data() + pad;
        float* c1 = second.data() + pad;
        if (y + 1 == to) {
            if (half)
                sumLines<true>(c0, rows.data(), 2 * h + 1, rowFloats);
            else
                sumLines<false>(c0, rows.data(), 2 * h + 1, rowFloats);
            guideFromColumns(g, c0, y, h);
            break;
        }
        if (half)
            sumLinePair<true>(c0, c1, rows.data(), 2 * h, rowFloats);
        else
            sumLinePair<false>(c0, c1, rows.data(), 2 * h, rowFloats);
        guideFromColumns(g, c0, y, h);
        guideFromColumns(g, c1, y + 1, h);
    }
}

void guideRows(const platform::gpu::cpu::Arg* args, platform::gpu::Size3 grid, size_t rowBegin, size_t rowEnd)
{
    const Guide g = unpackGuide(args);
    const int width = std::min((int)grid.width, g.frame.width);
    const int end = (int)std::min({rowEnd, grid.height, (size_t)g.frame.height});
    if ((int)rowBegin >= end)
        return;
    if (width == g.frame.width && blockFormat(g.frame.format))
        guideBand(g, (int)rowBegin, end);
    else
        for (int y = (int)rowBegin; y < end; ++y)
            for (int x = 0; x < width; ++x)
                guidePixel(g, x, y);
    // The streamed stores are seen by whoever reads the texture after this task.
    _mm_sfence();
}

void guideItems(const platform::gpu::cpu::Arg* args, platform::gpu::Size3 grid, size_t first, size_t last)
{
    const Guide g = unpackGuide(args);
    for (size_t i = first; i < last; ++i) {
        const int x = (int)(i % grid.width);
        const int y = (int)(i / grid.width % grid.height);
        if (x < g.frame.width && y < g.frame.height)
            guidePixel(g, x, y);
    }
}

// ---- mirandelDenoise: float textures, runs of L pixels whose taps need no clamping, in vectors

// The pass's constants of spatial_denoise and its taps, worked out once per dispatched band: the
// squared cuts, -1 / softness^2 (a falloff's exponent per excess: a product within an ulp of the
// kernel's quotient), the spatial weight's q = exp(-1 / 2 s^2), and the bounds under which a
// window's spread of guide values (withinCuts) keeps every tap of it within a cut.
struct TapRule {
    float lumaCut2;
    float chromaCut2;
    float lumaFalloff;
    float chromaFalloff;
    float q;
    float lumaSpread2;
    float chromaSpread2;
};

// A squared spread of at most this keeps a tap's squared difference within the squared cut c2 in
// any rounding of either: 2^-16 of room covers the few roundings of both sums. Below 2^-100 no
// window counts as within (subnormal squares round too coarsely for that room).
inline float spreadBound(float c2) { return c2 >= 0x1p-100f ? c2 * (1.0f - 0x1p-16f) : -1.0f; }

inline TapRule tapRule(const SpatialNoise& n)
{
    const float sl = max(n.lumaSoftness, 0.000001f);
    const float sc = max(n.chromaSoftness, 0.000001f);
    const float s = max(n.sigma, 0.001f);
    const float lumaCut2 = n.lumaCut * n.lumaCut;
    const float chromaCut2 = n.chromaCut * n.chromaCut;
    return {lumaCut2,
            chromaCut2,
            -1.0f / (sl * sl),
            -1.0f / (sc * sc),
            exp(-1.0f / (2.0f * s * s)),
            spreadBound(lumaCut2),
            spreadBound(chromaCut2)};
}

// The spatial weights ws[k] of taps k = 1 .. r (ws[0] = 1), by the kernel's recurrence: worked out
// once per band, so that no chain of products runs through the tap loop.
void spatialWeights(const TapRule& rule, int r, std::vector<float>& ws)
{
    ws.resize((size_t)r + 1);
    ws[0] = 1.0f;
    const float q2 = rule.q * rule.q;
    float w = 1.0f;
    float grow = rule.q;
    for (int k = 1; k <= r; ++k) {
        w *= grow;
        grow *= q2;
        ws[(size_t)k] = w;
    }
}

// Tap distances taken at once: a chunk's taps on one side of a pixel lie in one window of guide
// values, whose spread tells whether every one of them is within the cuts.
constexpr int kChunk = 8;

struct Denoise {
    const float* picture;
    const float* unfiltered;
    float* output;
    const float* guide;
    SpatialNoise noise;
    SpatialFrame frame;
    TapRule rule;
    std::vector<float> spatial;      // spatialWeights
    std::vector<float> chunkWeights; // the sum of the spatial weights of each chunk of taps
    float allWeights = 0.0f;         // of every tap on both sides
};

Denoise unpackDenoise(const platform::gpu::cpu::Arg* args)
{
    Denoise d{static_cast<const float*>(args[0].data),
              static_cast<const float*>(args[1].data),
              static_cast<float*>(const_cast<void*>(args[2].data)),
              static_cast<const float*>(args[3].data),
              {},
              {},
              {},
              {},
              {},
              0.0f};
    std::memcpy(&d.noise, args[4].data, sizeof d.noise);
    std::memcpy(&d.frame, args[5].data, sizeof d.frame);
    d.rule = tapRule(d.noise);
    const int r = spatial_count(d.noise.pixelRadius, 0, kSpatialMaxRadius);
    spatialWeights(d.rule, r, d.spatial);
    for (int k0 = 1; k0 <= r; k0 += kChunk) {
        float sum = 0.0f;
        for (int k = k0; k <= std::min(r, k0 + kChunk - 1); ++k)
            sum += d.spatial[(size_t)k];
        d.chunkWeights.push_back(sum);
        d.allWeights += 2.0f * sum;
    }
    return d;
}

inline void denoisePixel(const Denoise& d, int x, int y)
{
    spatial_store(d.output, d.frame.format, y * d.frame.width + x,
                  spatial_denoise(d.picture, d.unfiltered, d.guide, d.noise, d.frame, x, y));
}

// The weighted sums of spatial_denoise_tap for L pixels.
struct NoiseSums {
    V lumaWeights;
    V chromaWeights;
    V y;
    V cb;
    V cr;
};

// What a tap reads of L pixels: the guide's first three channels and the picture as Y'CbCr.
struct Taps {
    V gx;
    V gy;
    V gz;
    V y;
    V cb;
    V cr;
};

// The same values of rows [firstRow, firstRow + rows) laid out channel by channel, computed once per
// pixel, so that a tap is six plain loads instead of two transposes.
// The planes of pixels [0, count) at `g` and `p` into `out` + 0 .. count - 1 of each plane.
inline void planeValues(const Denoise& d, size_t first, size_t count, float* const out[6])
{
    const int format = d.frame.format;
    size_t x = 0;
    for (; x + L <= count; x += L) {
        V gx, gy, gz, ga, r, gr, b, a;
        loadTexels(d.guide, format, first + x, gx, gy, gz, ga);
        loadTexels(d.picture, format, first + x, r, gr, b, a);
        const V luma = kSpatialLuma[0] * r + kSpatialLuma[1] * gr + kSpatialLuma[2] * b;
        const V values[6] = {gx, gy, gz, luma, (b - luma) / kSpatialCb, (r - luma) / kSpatialCr};
        for (int c = 0; c < 6; ++c)
            std::memcpy(out[c] + x, &values[c], sizeof values[c]);
    }
    for (; x < count; ++x) {
        const float4 g = spatial_load(d.guide, format, (int)(first + x));
        const float4 p = spatial_load(d.picture, format, (int)(first + x));
        const float luma = kSpatialLuma[0] * p.x + kSpatialLuma[1] * p.y + kSpatialLuma[2] * p.z;
        out[0][x] = g.x;
        out[1][x] = g.y;
        out[2][x] = g.z;
        out[3][x] = luma;
        out[4][x] = (p.z - luma) / kSpatialCb;
        out[5][x] = (p.x - luma) / kSpatialCr;
    }
}

// Columns [columnFrom, columnTo) of rows [rowFrom, rowTo), which may reach past the texture, each
// row padded by `pad` pixels.
void buildPlanes(const Denoise& d, int rowFrom, int rowTo, int columnFrom, int columnTo, size_t pad, Planes& planes)
{
    const size_t width = (size_t)d.frame.width;
    const size_t count = (size_t)(columnTo - columnFrom);
    const size_t stride = count + 2 * pad;
    planes.firstRow = rowFrom;
    planes.firstColumn = columnFrom;
    planes.stride = stride;
    planes.pad = pad;
    // Grown only: the planes of the strips of a pass are of a few sizes, and shrinking then growing
    // would clear the difference each time.
    for (std::vector<float>& v : planes.values)
        v.resize(std::max(v.size(), (size_t)(rowTo - rowFrom) * stride));
    for (int y = rowFrom; y < rowTo; ++y) {
        const size_t source = (size_t)clamp(y, 0, d.frame.height - 1) * width + (size_t)columnFrom;
        const size_t row = (size_t)(y - rowFrom) * stride;
        float* out[6];
        for (int c = 0; c < 6; ++c)
            out[c] = planes.values[c].data() + row + pad;
        planeValues(d, source, count, out);
        for (int c = 0; c < 6; ++c) {
            std::fill(out[c] - pad, out[c], out[c][0]);
            std::fill(out[c] + count, out[c] + count + pad, out[c][count - 1]);
        }
    }
}

// The six plane values `offset` floats from `at`.
QP_INLINE Taps tapsAt(const float* const at[6], ptrdiff_t offset)
{
    V v[6];
    for (int c = 0; c < 6; ++c)
        std::memcpy(&v[c], at[c] + offset, sizeof v[c]);
    return {v[0], v[1], v[2], v[3], v[4], v[5]};
}

// exp(x) for the falloff's x < 0, inline so that a tap's sums stay in registers (a call clobbers
// every vector register): Cephes' expf polynomial, within 1 ulp; below -104 as exp gives it, 0, and
// subnormal results through two scalings by powers of 2. Lanes above 88 give e^88 (the caller
// drops them).
QP_INLINE V falloffExp(V x)
{
    x = vmin(vmax(x, splat(-105.0f)), splat(88.0f));
    // The nearest integer to x log2(e), from a positive offset where truncation rounds down.
    const VI n = toInt(x * 1.44269504f + 200.5f) - 200;
    const V nf = toFloat(n);
    V r = x - nf * 0.693359375f;
    r = r - nf * -2.12194440e-4f;
    V p = splat(1.9875691500e-4f);
    p = p * r + 1.3981999507e-3f;
    p = p * r + 8.3334519073e-3f;
    p = p * r + 4.1665795894e-2f;
    p = p * r + 1.6666665459e-1f;
    p = p * r + 5.0000001201e-1f;
    const V e = (p * r) * r + r + 1.0f;
    const VI half = n >> 1;
    return e * fromBits((half + 127) << 23) * fromBits((n - half + 127) << 23);
}

inline void addTap(NoiseSums& sums, const Taps& t, V wl, V wc)
{
    sums.lumaWeights += wl;
    sums.chromaWeights += wc;
    sums.y += wl * t.y;
    sums.cb += wc * t.cb;
    sums.cr += wc * t.cr;
}

// The weights of spatial_denoise_tap of a neighbour whose guide is (gx, gy, gz), spatial weight ws,
// into w[0] (luma) and w[1] (chroma). Most neighbours lie within both cuts, where the falloff is
// exactly 1: one test for both, and exp only when a lane of either needs it.
template<bool Luma, bool Chroma>
QP_INLINE void tapWeights(const TapRule& n, const Taps& q, V gx, V gy, V gz, float ws, V* w)
{
    const V dx = gx - q.gx;
    const V dy = gy - q.gy;
    const V dz = gz - q.gz;
    const V lumaExcess = dx * dx - n.lumaCut2;
    const V chromaExcess = dy * dy + dz * dz - n.chromaCut2;
    const VI lumaOver = Luma ? lumaExcess > 0.0f : VI{};
    const VI chromaOver = Chroma ? chromaExcess > 0.0f : VI{};
    V wl = splat(Luma ? ws : 0.0f);
    V wc = splat(Chroma ? ws : 0.0f);
    if (anyLane(lumaOver | chromaOver)) {
        if (Luma)
            wl = ws * sel(lumaOver, falloffExp(lumaExcess * n.lumaFalloff), splat(1.0f));
        if (Chroma)
            wc = ws * sel(chromaOver, falloffExp(chromaExcess * n.chromaFalloff), splat(1.0f));
    }
    w[0] = wl;
    w[1] = wc;
}

// Plane c's L values `offset` floats from `at`.
QP_INLINE V planeAt(const float* const at[6], int c, ptrdiff_t offset)
{
    V v;
    std::memcpy(&v, at[c] + offset, sizeof v);
    return v;
}

// Lanes of a comparison: a mask register on AVX-512, a vector of all-ones lanes elsewhere.
#if QP_ISA == 4
using Lanes = __mmask16;
QP_INLINE Lanes atMost(V x, float bound) { return _mm512_cmp_ps_mask((__m512)x, (__m512)splat(bound), _CMP_LE_OQ); }
QP_INLINE Lanes everyLane() { return 0xffff; }
QP_INLINE bool allOf(Lanes m) { return m == 0xffff; }
#else
using Lanes = VI;
QP_INLINE Lanes atMost(V x, float bound) { return x <= bound; }
QP_INLINE Lanes everyLane() { return VI{} == 0; }
QP_INLINE bool allOf(Lanes m) { return !anyLane(~m); }
#endif

// The least and the greatest of the guide's planes over windows of `window` values `step` floats
// apart: low[c][i] <= values[c][i + j step] <= high[c][i] for j in [0, window), for every i whose
// window lies within the first `count` values. By doubling spans: min(m_s[i], m_s[i + s step]) is
// m_2s[i], and two overlapping spans cover any window up to twice their length. A NaN counts as
// -inf below and +inf above, so that a window holding one is within no cut (a min or max that meets
// a NaN would otherwise drop the value beside it).
void windowBounds(Planes& planes, size_t count, size_t step, int window)
{
    for (int c = 0; c < 3; ++c) {
        const float* v = planes.values[c].data();
        std::vector<float>& lowPlane = planes.low[c];
        std::vector<float>& highPlane = planes.high[c];
        lowPlane.resize(std::max(lowPlane.size(), count));
        highPlane.resize(std::max(highPlane.size(), count));
        float* low = lowPlane.data();
        float* high = highPlane.data();
        size_t i = 0;
        for (; i + L <= count; i += L) {
            V x;
            std::memcpy(&x, v + i, sizeof x);
            const VI number = x == x;
            const V lo = sel(number, x, splat(-INFINITY));
            const V hi = sel(number, x, splat(INFINITY));
            std::memcpy(low + i, &lo, sizeof lo);
            std::memcpy(high + i, &hi, sizeof hi);
        }
        for (; i < count; ++i) {
            low[i] = isnan(v[i]) ? -INFINITY : v[i];
            high[i] = isnan(v[i]) ? INFINITY : v[i];
        }
        // In place from the front: m[i + offset] is still the shorter span's when m[i] is made.
        auto combine = [&](size_t offset, size_t n) {
            size_t k = 0;
            for (; k + L <= n; k += L) {
                V lo, lo2, hi, hi2;
                std::memcpy(&lo, low + k, sizeof lo);
                std::memcpy(&lo2, low + k + offset, sizeof lo2);
                std::memcpy(&hi, high + k, sizeof hi);
                std::memcpy(&hi2, high + k + offset, sizeof hi2);
                lo = vmin(lo, lo2);
                hi = vmax(hi, hi2);
                std::memcpy(low + k, &lo, sizeof lo);
                std::memcpy(high + k, &hi, sizeof hi);
            }
            for (; k < n; ++k) {
                low[k] = std::min(low[k], low[k + offset]);
                high[k] = std::max(high[k], high[k + offset]);
            }
        };
        size_t valid = count;
        int span = 1;
        for (; 2 * span <= window; span *= 2) {
            valid -= (size_t)span * step;
            combine((size_t)span * step, valid);
        }
        if (span < window) {
            valid -= (size_t)(window - span) * step;
            combine((size_t)(window - span) * step, valid);
        }
    }
}

// The lanes of pixels q whose taps in the L windows of guide values at `offset` from `bound` (low
// and high of each plane) are all within the cuts: the largest difference from q of each plane,
// squared, within the spread bounds.
template<bool Luma, bool Chroma>
QP_INLINE Lanes withinCuts(const TapRule& rule, const Taps& q, const float* const bound[6], ptrdiff_t offset)
{
    Lanes inside = everyLane();
    if (Luma) {
        const V dx = vmax(planeAt(bound, 1, offset) - q.gx, q.gx - planeAt(bound, 0, offset));
        inside &= atMost(dx * dx, rule.lumaSpread2);
    }
    if (Chroma) {
        const V dy = vmax(planeAt(bound, 3, offset) - q.gy, q.gy - planeAt(bound, 2, offset));
        const V dz = vmax(planeAt(bound, 5, offset) - q.gz, q.gz - planeAt(bound, 4, offset));
        inside &= atMost(dy * dy + dz * dz, rule.chromaSpread2);
    }
    return inside;
}

// The window of chunk [k0, k1]'s taps on one side, `step` floats a tap (negative to the left): the
// `window` values that end at its farthest tap.
inline ptrdiff_t windowStart(ptrdiff_t step, int k1, ptrdiff_t window)
{
    return step < 0 ? k1 * step : (k1 - window + 1) * step;
}

// Adds the tap `offset` floats away with spatial weight ws, within both cuts, to the colour sums.
template<bool Luma, bool Chroma>
QP_INLINE void addWithin(NoiseSums& sums, const float* const at[6], ptrdiff_t offset, float ws)
{
    const V wl = splat(Luma ? ws : 0.0f);
    const V wc = splat(Chroma ? ws : 0.0f);
    sums.y += wl * planeAt(at, 3, offset);
    sums.cb += wc * planeAt(at, 4, offset);
    sums.cr += wc * planeAt(at, 5, offset);
}

// Adds the taps k0 .. k1 on one side to `sums`: with their spatial weights alone where the chunk's
// window lies within the cuts, else with each tap's falloffs. Returns whether the first; its
// weights are then the caller's to add, being the same in every lane.
template<bool Luma, bool Chroma>
bool chunkSide(NoiseSums& sums, const TapRule& rule, const float* ws, const Taps& q, const float* const at[6],
               const float* const bound[6], ptrdiff_t step, int k0, int k1, ptrdiff_t window)
{
    if (allOf(withinCuts<Luma, Chroma>(rule, q, bound, windowStart(step, k1, window)))) {
        for (int k = k0; k <= k1; ++k)
            addWithin<Luma, Chroma>(sums, at, k * step, ws[k]);
        return true;
    }
    for (int k = k0; k <= k1; ++k) {
        const ptrdiff_t offset = k * step;
        V w[2];
        tapWeights<Luma, Chroma>(rule, q, planeAt(at, 0, offset), planeAt(at, 1, offset), planeAt(at, 2, offset), ws[k],
                                 w);
        sums.lumaWeights += w[0];
        sums.chromaWeights += w[1];
        sums.y += w[0] * planeAt(at, 3, offset);
        sums.cb += w[1] * planeAt(at, 4, offset);
        sums.cr += w[1] * planeAt(at, 5, offset);
    }
    return false;
}

// The spatial weights of a band's taps: each tap's, each chunk's sum, and the sum of all of them
// on both sides.
struct SpatialWeights {
    const float* taps;
    const float* chunks;
    float all;
};

// The sums of runs whose every tap is within the cuts: the taps by their spatial weights alone, in
// four chains of sums that overlap, and the weights' sums the same in every lane.
template<bool Luma, bool Chroma>
QP_INLINE NoiseSums sumsWithin(const SpatialWeights& weights, const Taps& q, const float* const at[6], ptrdiff_t step,
                               int r)
{
    const float* ws = weights.taps;
    NoiseSums s0{V{}, V{}, V{}, V{}, V{}};
    NoiseSums s1 = s0;
    NoiseSums s2 = s0;
    NoiseSums s3 = s0;
    // The pixel itself: weight 1 where a cut is off, as the kernel's k0.
    addTap(s0, q, splat(1.0f), splat(1.0f));
    int k = 1;
    for (; k + 1 <= r; k += 2) {
        addWithin<Luma, Chroma>(s0, at, -k * step, ws[k]);
        addWithin<Luma, Chroma>(s1, at, k * step, ws[k]);
        addWithin<Luma, Chroma>(s2, at, -(k + 1) * step, ws[k + 1]);
        addWithin<Luma, Chroma>(s3, at, (k + 1) * step, ws[k + 1]);
    }
    if (k <= r) {
        addWithin<Luma, Chroma>(s0, at, -k * step, ws[k]);
        addWithin<Luma, Chroma>(s1, at, k * step, ws[k]);
    }
    return {s0.lumaWeights + (Luma ? weights.all : 0.0f), s0.chromaWeights + (Chroma ? weights.all : 0.0f),
            (s0.y + s1.y) + (s2.y + s3.y), (s0.cb + s1.cb) + (s2.cb + s3.cb), (s0.cr + s1.cr) + (s2.cr + s3.cr)};
}

// The sums of other runs, chunk by chunk and side by side.
template<bool Luma, bool Chroma>
NoiseSums sumsByChunk(const TapRule& rule, const SpatialWeights& weights, const Taps& q, const float* const at[6],
                      const float* const bound[6], ptrdiff_t step, int r)
{
    const ptrdiff_t window = std::min(kChunk, r);
    NoiseSums left{V{}, V{}, V{}, V{}, V{}};
    NoiseSums right = left;
    addTap(right, q, splat(1.0f), splat(1.0f));
    float uniform = 0.0f;
    for (int k0 = 1, chunk = 0; k0 <= r; k0 += kChunk, ++chunk) {
        const int k1 = std::min(r, k0 + kChunk - 1);
        if (chunkSide<Luma, Chroma>(left, rule, weights.taps, q, at, bound, -step, k0, k1, window))
            uniform += weights.chunks[chunk];
        if (chunkSide<Luma, Chroma>(right, rule, weights.taps, q, at, bound, step, k0, k1, window))
            uniform += weights.chunks[chunk];
    }
    return {left.lumaWeights + right.lumaWeights + (Luma ? uniform : 0.0f),
            left.chromaWeights + right.chromaWeights + (Chroma ? uniform : 0.0f), left.y + right.y, left.cb + right.cb,
            left.cr + right.cr};
}

// The sums of the L pixels whose plane values lie at `at` and their windows' bounds at `bound`, the
// taps `step` floats apart: sumsWithin where every window of the run's taps is within the cuts
// (most runs), else sumsByChunk.
template<bool Luma, bool Chroma>
QP_INLINE NoiseSums denoiseSums(const TapRule& rule, const SpatialWeights& weights, const float* const at[6],
                                const float* const bound[6], ptrdiff_t step, int r)
{
    const Taps q = tapsAt(at, 0);
    if (r == 0)
        return sumsWithin<Luma, Chroma>(weights, q, at, step, r);
    const ptrdiff_t window = std::min(kChunk, r);
    Lanes inside = everyLane();
    for (int k1 = std::min(r, kChunk);; k1 = std::min(r, k1 + kChunk)) {
        inside &= withinCuts<Luma, Chroma>(rule, q, bound, windowStart(-step, k1, window)) &
            withinCuts<Luma, Chroma>(rule, q, bound, windowStart(step, k1, window));
        if (k1 == r)
            break;
    }
    if (allOf(inside))
        return sumsWithin<Luma, Chroma>(weights, q, at, step, r);
    return sumsByChunk<Luma, Chroma>(rule, weights, q, at, bound, step, r);
}

// The filtered colour of the run of L pixels from texture index i, blended with the unfiltered one.
QP_INLINE void storeDenoised(const Denoise& d, size_t i, const NoiseSums& sums)
{
    const SpatialFrame& f = d.frame;
    const V yf = sums.y / sums.lumaWeights;
    const V cbf = sums.cb / sums.chromaWeights;
    const V crf = sums.cr / sums.chromaWeights;
    const V bf = yf + kSpatialCb * cbf;
    const V rf = yf + kSpatialCr * crf;
    const V gf = (yf - kSpatialLuma[0] * rf - kSpatialLuma[2] * bf) / kSpatialLuma[1];
    V ur, ug, ub, ua;
    loadTexels(d.unfiltered, f.format, i, ur, ug, ub, ua);
    V pr, pg, pb, pa;
    loadTexels(d.picture, f.format, i, pr, pg, pb, pa);
    const float blend = d.noise.blend;
    const V r = ur + (rf - ur) * blend;
    const V g = ug + (gf - ug) * blend;
    const V b = ub + (bf - ub) * blend;
    // Float rows streamed: the output is read by the next pass, after a whole frame's worth of other rows.
    if (f.format == 0)
        storeTexels<true>(d.output, f.format, i, r, g, b, pa);
    else
        storeTexels(d.output, f.format, i, r, g, b, pa);
}

// Pixels x .. x + L - 1 of row y, every tap (clamped to the texture) in `planes`.
void denoiseRun(const Denoise& d, int x, int y, int r, bool rows, const Planes& planes)
{
    const SpatialNoise& n = d.noise;
    const size_t own = (size_t)(y - planes.firstRow) * planes.stride + planes.pad + (size_t)(x - planes.firstColumn);
    const float* at[6];
    for (int c = 0; c < 6; ++c)
        at[c] = planes.values[c].data() + own;
    const float* bound[6];
    for (int c = 0; c < 3; ++c) {
        bound[2 * c] = planes.low[c].data() + own;
        bound[2 * c + 1] = planes.high[c].data() + own;
    }
    const ptrdiff_t step = rows ? 1 : (ptrdiff_t)planes.stride;
    const bool luma = n.lumaCut > 0.0f;
    const bool chroma = n.chromaCut > 0.0f;
    const TapRule& rule = d.rule;
    const SpatialWeights w{d.spatial.data(), d.chunkWeights.data(), d.allWeights};
    const NoiseSums sums = luma ? (chroma ? denoiseSums<true, true>(rule, w, at, bound, step, r)
                                          : denoiseSums<true, false>(rule, w, at, bound, step, r))
                                : (chroma ? denoiseSums<false, true>(rule, w, at, bound, step, r)
                                          : denoiseSums<false, false>(rule, w, at, bound, step, r));
    storeDenoised(d, (size_t)y * (size_t)d.frame.width + (size_t)x, sums);
}

// Row y; along columns `band` holds the planes of every row its taps read.
// Row y of a float texture along the row, through the row's planes padded with its edge pixels.
void denoiseAlongRow(const Denoise& d, int y, int r)
{
    Planes& row = scratch().planes;
    buildPlanes(d, y, y + 1, 0, d.frame.width, (size_t)r, row);
    windowBounds(row, row.stride, 1, std::min(kChunk, r));
    int x = 0;
    for (; x + L <= d.frame.width; x += L)
        denoiseRun(d, x, y, r, true, row);
    for (; x < d.frame.width; ++x)
        denoisePixel(d, x, y);
}

// Rows of a strip at a time along columns, at most: the planes of a segment (its rows and the
// radius above and below it) stay in the second-level cache, a tap's lines of them in the first.
constexpr int kDenoiseSegment = 256;

// Along columns, in strips one run wide, each down every row in segments: a task given rows
// [rowBegin, rowEnd) of the grid's `gridRows` takes the same share of the strips instead, so that only a
// segment, not a band of the task's rows, reads the radius of rows above and below it again (in
// bands of 67 rows the radius of 21 at 1080p read 109). The choice depends on the dispatch alone,
// so that every task makes the same; the columns that fill no run go by the task's rows.
void denoiseAlongColumns(const Denoise& d, size_t gridRows, size_t rowBegin, size_t rowEnd, int r)
{
    Planes& band = scratch().planes;
    const int height = d.frame.height;
    const size_t runs = (size_t)(d.frame.width / L);
    // Segments of equal height, so that the last reads no more rows around it than the others.
    const int segments = (height + kDenoiseSegment - 1) / kDenoiseSegment;
    const int segment = (height + segments - 1) / segments;
    for (size_t strip = rowBegin * runs / gridRows; strip < rowEnd * runs / gridRows; ++strip) {
        const int x0 = (int)strip * L;
        for (int from = 0; from < height; from += segment) {
            const int to = std::min(height, from + segment);
            buildPlanes(d, from - r, to + r, x0, x0 + L, 0, band);
            windowBounds(band, (size_t)(to - from + 2 * r) * band.stride, band.stride, std::min(kChunk, r));
            for (int y = from; y < to; ++y)
                denoiseRun(d, x0, y, r, false, band);
        }
    }
    for (int y = (int)rowBegin; y < std::min((int)rowEnd, height); ++y)
        for (int x = (int)runs * L; x < d.frame.width; ++x)
            denoisePixel(d, x, y);
}

void denoiseRowRange(const platform::gpu::cpu::Arg* args, platform::gpu::Size3 grid, size_t rowBegin, size_t rowEnd)
{
    const Denoise d = unpackDenoise(args);
    const int width = std::min((int)grid.width, d.frame.width);
    const bool blocks = blockFormat(d.frame.format) && width == d.frame.width;
    const int r = spatial_count(d.noise.pixelRadius, 0, kSpatialMaxRadius);
    if (blocks && d.noise.vertical != 0.0f) {
        denoiseAlongColumns(d, grid.height, rowBegin, std::min(rowEnd, grid.height), r);
        return;
    }
    const int end = (int)std::min({rowEnd, grid.height, (size_t)d.frame.height});
    if ((int)rowBegin >= end)
        return;
    if (!blocks) {
        for (int y = (int)rowBegin; y < end; ++y)
            for (int x = 0; x < width; ++x)
                denoisePixel(d, x, y);
        return;
    }
    for (int y = (int)rowBegin; y < end; ++y)
        denoiseAlongRow(d, y, r);
}

void denoiseRows(const platform::gpu::cpu::Arg* args, platform::gpu::Size3 grid, size_t rowBegin, size_t rowEnd)
{
    denoiseRowRange(args, grid, rowBegin, rowEnd);
    // The streamed stores are seen by whoever reads the texture after this task.
    _mm_sfence();
}

void denoiseItems(const platform::gpu::cpu::Arg* args, platform::gpu::Size3 grid, size_t first, size_t last)
{
    const Denoise d = unpackDenoise(args);
    for (size_t i = first; i < last; ++i) {
        const int x = (int)(i % grid.width);
        const int y = (int)(i / grid.width % grid.height);
        if (x < d.frame.width && y < d.frame.height)
            denoisePixel(d, x, y);
    }
}

#include "core/engine/VectorFusedPasses.inl"

// The kernels of this build that the kernel text has not.
std::vector<platform::gpu::cpu::KernelEntry> ownKernels()
{
#if QP_ISA != 0
    using platform::gpu::cpu::KernelEntry;
    return {KernelEntry{"fusedSharpen", kFusedSharpenParams, std::size(kFusedSharpenParams), &fusedSharpenRows,
                        &fusedSharpenItems, true}};
#else
    return {};
#endif
}

} // namespace
} // namespace clk::QP_VARIANT

namespace GPUProgram::vectorised {

#define QP_NAME_(a, b) a##b
#define QP_NAME(a, b) QP_NAME_(a, b)
#define QP_TEXT_(a) #a
#define QP_TEXT(a) QP_TEXT_(a)

Variant QP_NAME(variant_, QP_VARIANT)()
{
    using Runner = GPUProgram::vectorised::Runner;
    return {QP_TEXT(QP_VARIANT), QP_LANES,
            std::array<Runner, 9>{
                Runner{"mirandelSharpen", &clk::QP_VARIANT::sharpenRows, &clk::QP_VARIANT::sharpenItems},
                Runner{"mirandelKeyMix", &clk::QP_VARIANT::keyMixRows, &clk::QP_VARIANT::keyMixItems},
                Runner{"mirandelMatte", &clk::QP_VARIANT::matteRows, &clk::QP_VARIANT::matteItems},
                Runner{"mirandelLocal", &clk::QP_VARIANT::localRows, &clk::QP_VARIANT::localItems},
                Runner{"mirandelDenoiseGuide", &clk::QP_VARIANT::guideRows, &clk::QP_VARIANT::guideItems, true},
                Runner{"mirandelApply", &clk::QP_VARIANT::runRows, &clk::QP_VARIANT::runItems},
                Runner{"mirandelSegment", &clk::QP_VARIANT::segmentRows, &clk::QP_VARIANT::segmentItems},
                Runner{"mirandelBlur", &clk::QP_VARIANT::blurRows, &clk::QP_VARIANT::blurItems, true},
                Runner{"mirandelDenoise", &clk::QP_VARIANT::denoiseRows, &clk::QP_VARIANT::denoiseItems, true}},
            clk::QP_VARIANT::ownKernels()};
}

} // namespace GPUProgram::vectorised
