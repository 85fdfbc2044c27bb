// The C++ side of the portable kernel subset: OpenCL C's vector types, built-ins and qualifiers,
// so that one kernel source compiles both as OpenCL C and as C++. Include this, then the kernel file
// inside a namespace nested in clk, then shim_end.hpp.
#pragma once

#include <atomic>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#include <Imath/half.h>

namespace clk {

typedef unsigned int uint;
typedef unsigned char uchar;
typedef unsigned short ushort;

// The vector types are not aggregates and aligned to their size as in OpenCL C (float3 takes the
// room of a float4). They take no single float, so that OpenCL's
// "(float4)(a, b, c, d)" cannot quietly compile as C++ aggregate initialisation.
struct alignas(8) float2 {
    float x, y;
    float2() : x(0.0f), y(0.0f) { }
    float2(float, float) = delete;
    // C++ reads "(float2)(a, b)" as a cast of a comma expression, whose value is just b. Deleting
    // this constructor turns that into an error instead of a vector built from the last value.
    explicit float2(float) = delete;
    static float2 make(float a, float b)
    {
        // Starts from the zeroed default, since the constructors that take values are deleted.
        float2 v;
        v.x = a, v.y = b;
        return v;
    }
};
struct alignas(16) float3 {
    // pad_ makes the fourth float explicit. It starts at 0, and the component-wise maps leave it
    // out.
    float x, y, z, pad_;
    float3() : x(0.0f), y(0.0f), z(0.0f), pad_(0.0f) { }
    float3(float, float, float) = delete;
    explicit float3(float) = delete;
    static float3 make(float a, float b, float c)
    {
        float3 v;
        v.x = a, v.y = b, v.z = c;
        return v;
    }
};
struct alignas(16) float4 {
    float x, y, z, w;
    float4() : x(0.0f), y(0.0f), z(0.0f), w(0.0f) { }
    // Rejects the C++ spelling "float4(a, b, c, d)" as well, so kernels have to use make_float4,
    // which both builds understand.
    float4(float, float, float, float) = delete;
    explicit float4(float) = delete;
    static float4 make(float a, float b, float c, float d)
    {
        float4 v;
        v.x = a, v.y = b, v.z = c, v.w = d;
        return v;
    }
};
// Kernel buffers are read with these types in both builds, so a changed size would shift every
// element after the first.
static_assert(sizeof(float3) == 16 && sizeof(float4) == 16 && sizeof(float2) == 8);

// These are functions here and macros in the OpenCL prelude, under the same names.
inline float2 make_float2(float a, float b) { return float2::make(a, b); }
inline float3 make_float3(float a, float b, float c) { return float3::make(a, b, c); }
inline float4 make_float4(float a, float b, float c, float d) { return float4::make(a, b, c, d); }
inline float2 splat2(float s) { return float2::make(s, s); }
inline float3 splat3(float s) { return float3::make(s, s, s); }
inline float4 splat4(float s) { return float4::make(s, s, s, s); }

// Component-wise maps, one per width.
template<class F> inline float2 vmap(const float2& a, F f) { return float2::make(f(a.x), f(a.y)); }
// Maps x, y and z only, so a float3 division does not compute 0/0 in the padding.
template<class F> inline float3 vmap(const float3& a, F f) { return float3::make(f(a.x), f(a.y), f(a.z)); }
template<class F> inline float4 vmap(const float4& a, F f) { return float4::make(f(a.x), f(a.y), f(a.z), f(a.w)); }
template<class F> inline float2 vmap(const float2& a, const float2& b, F f)
{
    return float2::make(f(a.x, b.x), f(a.y, b.y));
}
template<class F> inline float3 vmap(const float3& a, const float3& b, F f)
{
    return float3::make(f(a.x, b.x), f(a.y, b.y), f(a.z, b.z));
}
template<class F> inline float4 vmap(const float4& a, const float4& b, F f)
{
    return float4::make(f(a.x, b.x), f(a.y, b.y), f(a.z, b.z), f(a.w, b.w));
}
template<class F> inline float2 vmap(const float2& a, const float2& b, const float2& c, F f)
{
    return float2::make(f(a.x, b.x, c.x), f(a.y, b.y, c.y));
}
template<class F> inline float3 vmap(const float3& a, const float3& b, const float3& c, F f)
{
    return float3::make(f(a.x, b.x, c.x), f(a.y, b.y, c.y), f(a.z, b.z, c.z));
}
template<class F> inline float4 vmap(const float4& a, const float4& b, const float4& c, F f)
{
    return float4::make(f(a.x, b.x, c.x), f(a.y, b.y, c.y), f(a.z, b.z, c.z), f(a.w, b.w, c.w));
}

template<class V>
inline constexpr bool is_vec = std::is_same_v<V, float2> || std::is_same_v<V, float3> || std::is_same_v<V, float4>;

// The last branch stands for float4 without checking it; the callers here restrict V to the three
// vector types.
template<class V> inline V splat_as(float s)
{
    if constexpr (std::is_same_v<V, float2>)
        return splat2(s);
    else if constexpr (std::is_same_v<V, float3>)
        return splat3(s);
    else
        return splat4(s);
}

// A scalar beside a vector: any arithmetic type OpenCL C converts to float, never a double
// (OpenCL rejects "v * 0.5": the scalar outranks the element type).
template<class S> inline constexpr bool is_vec_scalar = std::is_arithmetic_v<S> && !std::is_floating_point_v<S>;
// The rule above excludes all floating-point types; this brings back float alone, so double stays
// out.
template<> inline constexpr bool is_vec_scalar<float> = true;

// The unnamed second parameter removes a template from overload resolution when V is not a vector
// type, which keeps these operators away from unrelated types.
#define CLK_VEC_TEMPLATE template<class V, class = std::enable_if_t<is_vec<V>>>
// A vector is not a vec scalar, so "v + v" matches just the two-vector form and the overloads do
// not clash.
#define CLK_VEC_SCALAR_TEMPLATE template<class V, class S, class = std::enable_if_t<is_vec<V> && is_vec_scalar<S>>>

CLK_VEC_TEMPLATE inline V operator+(const V& a, const V& b)
{
    return vmap(a, b, [](float p, float q) { return p + q; });
}
CLK_VEC_TEMPLATE inline V operator-(const V& a, const V& b)
{
    return vmap(a, b, [](float p, float q) { return p - q; });
}
CLK_VEC_TEMPLATE inline V operator*(const V& a, const V& b)
{
    return vmap(a, b, [](float p, float q) { return p * q; });
}
CLK_VEC_TEMPLATE inline V operator/(const V& a, const V& b)
{
    return vmap(a, b, [](float p, float q) { return p / q; });
}
// The scalar becomes a float and is spread over the components: (1, 2) + 3 gives (4, 5). An
// integer is rounded here if a float cannot hold it exactly.
CLK_VEC_SCALAR_TEMPLATE inline V operator+(const V& a, S s) { return a + splat_as<V>(float(s)); }
CLK_VEC_SCALAR_TEMPLATE inline V operator-(const V& a, S s) { return a - splat_as<V>(float(s)); }
CLK_VEC_SCALAR_TEMPLATE inline V operator*(const V& a, S s) { return a * splat_as<V>(float(s)); }
CLK_VEC_SCALAR_TEMPLATE inline V operator/(const V& a, S s) { return a / splat_as<V>(float(s)); }
CLK_VEC_SCALAR_TEMPLATE inline V operator+(S s, const V& a) { return splat_as<V>(float(s)) + a; }
// Spelled out with the scalar on the left because the order matters: 1 - (0.25, 0.5) gives (0.75,
// 0.5).
CLK_VEC_SCALAR_TEMPLATE inline V operator-(S s, const V& a) { return splat_as<V>(float(s)) - a; }
CLK_VEC_SCALAR_TEMPLATE inline V operator*(S s, const V& a) { return splat_as<V>(float(s)) * a; }
CLK_VEC_SCALAR_TEMPLATE inline V operator/(S s, const V& a) { return splat_as<V>(float(s)) / a; }
CLK_VEC_TEMPLATE inline V operator-(const V& a)
{
    // Negates each component instead of subtracting from 0, so 0.0 becomes -0.0 where 0 - v would
    // give +0.0.
    return vmap(a, [](float p) { return -p; });
}
// The sum is finished before a is assigned, so "v += v" reads the old value on both sides.
CLK_VEC_TEMPLATE inline V& operator+=(V& a, const V& b) { return a = a + b; }
CLK_VEC_TEMPLATE inline V& operator-=(V& a, const V& b) { return a = a - b; }
CLK_VEC_TEMPLATE inline V& operator*=(V& a, const V& b) { return a = a * b; }
CLK_VEC_TEMPLATE inline V& operator/=(V& a, const V& b) { return a = a / b; }
CLK_VEC_SCALAR_TEMPLATE inline V& operator+=(V& a, S s) { return a = a + s; }
CLK_VEC_SCALAR_TEMPLATE inline V& operator-=(V& a, S s) { return a = a - s; }
CLK_VEC_SCALAR_TEMPLATE inline V& operator*=(V& a, S s) { return a = a * s; }
CLK_VEC_SCALAR_TEMPLATE inline V& operator/=(V& a, S s) { return a = a / s; }

// --- scalar built-ins (float only; the double overloads stay outside clk) ---

// min/max as OpenCL devices of the CPU do them with NaN: a NaN first operand gives the second.
inline float min(float a, float b) { return a < b ? a : b; }
inline float max(float a, float b) { return a > b ? a : b; }
// Separate integer versions keep large values exact; going through float would round integers
// above 2^24.
inline int min(int a, int b) { return a < b ? a : b; }
inline int max(int a, int b) { return a > b ? a : b; }
// Mixing int and uint in one call is ambiguous and does not compile, so the kernel has to cast.
inline uint min(uint a, uint b) { return a < b ? a : b; }
inline uint max(uint a, uint b) { return a > b ? a : b; }
// A NaN x comes out as lo: max(NaN, lo) compares false and gives lo, which min then keeps when lo
// is below hi.
inline float clamp(float x, float lo, float hi) { return min(max(x, lo), hi); }
inline int clamp(int x, int lo, int hi) { return min(max(x, lo), hi); }
// Unlike min, this ignores a NaN on either side: fmin(1, NaN) gives 1, whereas min(1, NaN) gives
// NaN. The result is NaN only if both are.
inline float fmin(float a, float b) { return std::isnan(a) ? b : (std::isnan(b) ? a : (a < b ? a : b)); }
inline float fmax(float a, float b) { return std::isnan(a) ? b : (std::isnan(b) ? a : (a > b ? a : b)); }
// t is not clamped, so values outside 0 to 1 extrapolate: mix(1, 3, 2) gives 1 + 2 * 2 = 5.
inline float mix(float a, float b, float t) { return a + (b - a) * t; }
// An x equal to the edge gives 1, and so does a NaN, since the comparison is then false.
inline float step(float edge, float x) { return x < edge ? 0.0f : 1.0f; }
inline float smoothstep(float e0, float e1, float x)
{
    // With equal edges the division gives an infinity or, at x == e0, NaN. The clamp turns these
    // into 0 or 1, so the result is a hard step with 0 at the edge itself. With edges 0 and 2 and
    // x = 0.5, t is 0.25 and the result 0.15625.
    const float t = clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}
// Zero is returned as it came, so -0.0 keeps its sign; NaN gives 0.
inline float sign(float x) { return std::isnan(x) ? 0.0f : (x > 0.0f ? 1.0f : (x < 0.0f ? -1.0f : x)); }

// Kernel code nested in clk finds these before the global C functions of the same names, which
// take double. The std:: inside is needed, or each wrapper would call itself.
inline float fabs(float x) { return std::fabs(x); }
inline float floor(float x) { return std::floor(x); }
inline float ceil(float x) { return std::ceil(x); }
// Halves go away from zero, so 2.5 gives 3; rint follows the current rounding mode, by default to
// even, and gives 2.
inline float round(float x) { return std::round(x); }
inline float rint(float x) { return std::rint(x); }
inline float trunc(float x) { return std::trunc(x); }
inline float sqrt(float x) { return std::sqrt(x); }
inline float rsqrt(float x) { return 1.0f / std::sqrt(x); }
inline float cbrt(float x) { return std::cbrt(x); }
inline float exp(float x) { return std::exp(x); }
inline float exp2(float x) { return std::exp2(x); }
// Goes through pow because the C++ standard library has no exp10.
inline float exp10(float x) { return std::pow(10.0f, x); }
inline float expm1(float x) { return std::expm1(x); }
inline float log(float x) { return std::log(x); }
inline float log2(float x) { return std::log2(x); }
inline float log10(float x) { return std::log10(x); }
inline float log1p(float x) { return std::log1p(x); }
inline float pow(float x, float y) { return std::pow(x, y); }
inline float pown(float x, int n) { return std::pow(x, float(n)); }
inline float powr(float x, float y) { return std::pow(x, y); }
inline float sin(float x) { return std::sin(x); }
inline float cos(float x) { return std::cos(x); }
inline float tan(float x) { return std::tan(x); }
inline float asin(float x) { return std::asin(x); }
inline float acos(float x) { return std::acos(x); }
inline float atan(float x) { return std::atan(x); }
inline float atan2(float y, float x) { return std::atan2(y, x); }
inline float fmod(float x, float y) { return std::fmod(x, y); }
inline float hypot(float x, float y) { return std::hypot(x, y); }
inline float copysign(float x, float y) { return std::copysign(x, y); }
inline float fma(float a, float b, float c) { return std::fma(a, b, c); }
// A plain multiply and add, unlike fma, which is defined to round once at the end.
inline float mad(float a, float b, float c) { return a * b + c; }
inline int abs(int x) { return x < 0 ? -x : x; }

// No built-in takes a double: with these, "min(x, 0.5)" or "pow(x, 2.0)" is ambiguous or deleted in
// C++ as it is in OpenCL C, instead of quietly narrowing the literal.
#define CLK_NO_DOUBLE_1(name) float name(double) = delete;
// For "min(x, 0.5)" the float version fits the first argument better and this one the second, so
// the call is ambiguous. With two doubles this one matches exactly and is deleted.
#define CLK_NO_DOUBLE_2(name) float name(double, double) = delete;
#define CLK_NO_DOUBLE_3(name) float name(double, double, double) = delete;
CLK_NO_DOUBLE_2(min)
CLK_NO_DOUBLE_2(max)
CLK_NO_DOUBLE_2(fmin)
CLK_NO_DOUBLE_2(fmax)
CLK_NO_DOUBLE_2(step)
CLK_NO_DOUBLE_2(pow)
CLK_NO_DOUBLE_2(powr)
CLK_NO_DOUBLE_2(atan2)
CLK_NO_DOUBLE_2(fmod)
CLK_NO_DOUBLE_2(hypot)
CLK_NO_DOUBLE_2(copysign)
CLK_NO_DOUBLE_3(clamp)
CLK_NO_DOUBLE_3(mix)
CLK_NO_DOUBLE_3(smoothstep)
CLK_NO_DOUBLE_3(fma)
CLK_NO_DOUBLE_3(mad)
CLK_NO_DOUBLE_1(fabs)
CLK_NO_DOUBLE_1(floor)
CLK_NO_DOUBLE_1(ceil)
CLK_NO_DOUBLE_1(round)
CLK_NO_DOUBLE_1(rint)
CLK_NO_DOUBLE_1(trunc)
CLK_NO_DOUBLE_1(sqrt)
CLK_NO_DOUBLE_1(rsqrt)
CLK_NO_DOUBLE_1(cbrt)
CLK_NO_DOUBLE_1(exp)
CLK_NO_DOUBLE_1(exp2)
CLK_NO_DOUBLE_1(exp10)
CLK_NO_DOUBLE_1(expm1)
CLK_NO_DOUBLE_1(log)
CLK_NO_DOUBLE_1(log2)
CLK_NO_DOUBLE_1(log10)
CLK_NO_DOUBLE_1(log1p)
CLK_NO_DOUBLE_1(sin)
CLK_NO_DOUBLE_1(cos)
CLK_NO_DOUBLE_1(tan)
CLK_NO_DOUBLE_1(asin)
CLK_NO_DOUBLE_1(acos)
CLK_NO_DOUBLE_1(atan)
CLK_NO_DOUBLE_1(sign)
#undef CLK_NO_DOUBLE_1
#undef CLK_NO_DOUBLE_2
#undef CLK_NO_DOUBLE_3

inline int isnan(float x) { return std::isnan(x) ? 1 : 0; }
// Returns int because OpenCL C's scalar tests do, with 1 for true.
inline int isinf(float x) { return std::isinf(x) ? 1 : 0; }
inline int isfinite(float x) { return std::isfinite(x) ? 1 : 0; }
// Tells -0.0 from 0.0, which a comparison with 0 cannot.
inline int signbit(float x) { return std::signbit(x) ? 1 : 0; }

inline float as_float(int i)
{
    // Copies the bits without converting the value: 0x3F800000 becomes 1.0. memcpy is used because
    // reading an int through a float pointer is undefined in C++.
    float f;
    std::memcpy(&f, &i, sizeof f);
    return f;
}
inline float as_float(uint i)
{
    float f;
    std::memcpy(&f, &i, sizeof f);
    return f;
}
inline int as_int(float f)
{
    // Gives the raw bits, not the rounded number: as_int(1.0f) is 1065353216. Use a cast to
    // convert the value.
    int i;
    std::memcpy(&i, &f, sizeof i);
    return i;
}
inline uint as_uint(float f)
{
    uint i;
    std::memcpy(&i, &f, sizeof i);
    return i;
}

// --- vector built-ins, where OpenCL C has them ---

CLK_VEC_TEMPLATE inline V min(const V& a, const V& b)
{
    // Both arguments are plain floats here, so this calls the scalar min and keeps its NaN
    // behaviour for each component.
    return vmap(a, b, [](float p, float q) { return min(p, q); });
}
CLK_VEC_TEMPLATE inline V max(const V& a, const V& b)
{
    return vmap(a, b, [](float p, float q) { return max(p, q); });
}
CLK_VEC_TEMPLATE inline V min(const V& a, float s) { return min(a, splat_as<V>(s)); }
CLK_VEC_TEMPLATE inline V max(const V& a, float s) { return max(a, splat_as<V>(s)); }
CLK_VEC_TEMPLATE inline V fmin(const V& a, const V& b)
{
    return vmap(a, b, [](float p, float q) { return fmin(p, q); });
}
CLK_VEC_TEMPLATE inline V fmax(const V& a, const V& b)
{
    return vmap(a, b, [](float p, float q) { return fmax(p, q); });
}
CLK_VEC_TEMPLATE inline V fmin(const V& a, float s) { return fmin(a, splat_as<V>(s)); }
CLK_VEC_TEMPLATE inline V fmax(const V& a, float s) { return fmax(a, splat_as<V>(s)); }
CLK_VEC_TEMPLATE inline V clamp(const V& x, const V& lo, const V& hi) { return min(max(x, lo), hi); }
CLK_VEC_TEMPLATE inline V clamp(const V& x, float lo, float hi) { return min(max(x, lo), hi); }
CLK_VEC_TEMPLATE inline V mix(const V& a, const V& b, const V& t) { return a + (b - a) * t; }
CLK_VEC_TEMPLATE inline V mix(const V& a, const V& b, float t) { return a + (b - a) * t; }
// The edge comes first, as in the scalar version; swapping the operands would invert the result
// except where they are equal.
CLK_VEC_TEMPLATE inline V step(const V& e, const V& x)
{
    return vmap(e, x, [](float p, float q) { return step(p, q); });
}
CLK_VEC_TEMPLATE inline V step(float e, const V& x) { return step(splat_as<V>(e), x); }
CLK_VEC_TEMPLATE inline V pow(const V& a, const V& b)
{
    return vmap(a, b, [](float p, float q) { return pow(p, q); });
}
CLK_VEC_TEMPLATE inline V fmod(const V& a, const V& b)
{
    return vmap(a, b, [](float p, float q) { return fmod(p, q); });
}
// The mixed forms take a float, never a double.
CLK_VEC_TEMPLATE V min(const V&, double) = delete;
CLK_VEC_TEMPLATE V max(const V&, double) = delete;
// A double literal matches this overload exactly and beats the one that would convert it to float,
// so "fmin(v, 0.5)" is an error and needs 0.5f.
CLK_VEC_TEMPLATE V fmin(const V&, double) = delete;
CLK_VEC_TEMPLATE V fmax(const V&, double) = delete;
CLK_VEC_TEMPLATE V clamp(const V&, double, double) = delete;
CLK_VEC_TEMPLATE V mix(const V&, const V&, double) = delete;
CLK_VEC_TEMPLATE V step(double, const V&) = delete;

// Defines the vector form of a scalar built-in that must already be declared above. Inside the
// lambda the argument is a float, so the call picks the scalar version and does not recurse.
#define CLK_VEC_UNARY(name)                                                                                            \
    CLK_VEC_TEMPLATE inline V name(const V& a)                                                                         \
    {                                                                                                                  \
        return vmap(a, [](float p) { return name(p); });                                                               \
    }
CLK_VEC_UNARY(fabs)
CLK_VEC_UNARY(floor)
CLK_VEC_UNARY(ceil)
CLK_VEC_UNARY(round)
CLK_VEC_UNARY(rint)
CLK_VEC_UNARY(trunc)
CLK_VEC_UNARY(sqrt)
CLK_VEC_UNARY(rsqrt)
CLK_VEC_UNARY(cbrt)
CLK_VEC_UNARY(exp)
CLK_VEC_UNARY(exp2)
CLK_VEC_UNARY(log)
CLK_VEC_UNARY(log2)
CLK_VEC_UNARY(log10)
CLK_VEC_UNARY(sign)
#undef CLK_VEC_UNARY

inline float dot(const float2& a, const float2& b) { return a.x * b.x + a.y * b.y; }
inline float dot(const float3& a, const float3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline float dot(const float4& a, const float4& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
// The root of the sum of squares, so (3, 4) gives 5. The squares are not scaled first, so
// components above about 1.8e19 overflow to infinity.
CLK_VEC_TEMPLATE inline float length(const V& a) { return sqrt(dot(a, a)); }
inline float3 cross(const float3& a, const float3& b)
{
    // The order of the operands sets the sign: (1, 0, 0) with (0, 1, 0) gives (0, 0, 1), and
    // swapping them gives (0, 0, -1).
    return float3::make(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

#undef CLK_VEC_TEMPLATE
#undef CLK_VEC_SCALAR_TEMPLATE

// --- half floats ---

// Kernels declare half-float storage as "__global half*"; in C++ that is the raw 16 bits.
typedef uint16_t half;

inline float vload_half(size_t offset, const half* p)
{
    // The qualified name is needed because half in clk is the integer typedef; without setBits the
    // stored bits would be taken as a number. The offset counts halves, so 3 reads the bytes at 6
    // and 7, and the bits 0x3C00 give 1.0.
    Imath::half h;
    h.setBits(p[offset]);
    return float(h);
}
// Imath rounds to the nearest half, and values too large for it, from 65520 up, are stored as
// infinity.
inline void vstore_half(float value, size_t offset, half* p) { p[offset] = Imath::half(value).bits(); }

// --- atomics on global memory ---

inline uint atomic_add_u32(uint* p, uint v)
{
    // Returns the value from before the addition, as OpenCL's atomic_add does: a counter at 7 with
    // v = 3 gives 7 and holds 10. Relaxed order makes the addition itself atomic but does not
    // order other memory accesses around it, so it suits counters and handing out unique slots,
    // not signalling that data is ready.
    return std::atomic_ref<uint>(*p).fetch_add(v, std::memory_order_relaxed);
}
inline uint atomic_inc_u32(uint* p) { return atomic_add_u32(p, 1u); }

// --- the work item ---

namespace rt {

// The position of the running work item, kept per thread; whatever runs a kernel on a thread has
// to fill it in first. It has no constructor or initialisers, so it is zeroed statically, as
// constinit below requires.
struct WorkItem {
    size_t id[3];
    size_t size[3];
    uint dims;
};

// constinit: no dynamic initialisation, so reads need no TLS wrapper call.
extern thread_local constinit WorkItem workItem __attribute__((tls_model("initial-exec")));

} // namespace rt

// Dimensions from 3 up give 0, and a size of 1 below. The test is not against dims, so the entries
// of unused dimensions must hold sensible values too.
inline size_t get_global_id(uint d) { return d < 3 ? rt::workItem.id[d] : 0; }
inline size_t get_global_size(uint d) { return d < 3 ? rt::workItem.size[d] : 1; }
inline uint get_work_dim() { return rt::workItem.dims; }

} // namespace clk

#define __kernel
#define __global
#define __local
#define __private
// The other qualifiers vanish because C++ has a single address space, but __constant data is
// read-only in OpenCL C, and const keeps that rule here.
#define __constant const
// Checks the condition in builds without NDEBUG, so running a kernel as C++ can catch what the
// OpenCL build ignores.
#define kernel_assert(c) assert(c)
