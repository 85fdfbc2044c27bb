/*
 * Converts runs of values between float and half, choosing the way at run time. Where the
 * processor has the conversion instructions, values go eight at a time and a shorter tail is
 * padded to eight; elsewhere, and on other architectures, Imath converts them one by one. Both
 * ways work on bare 16-bit patterns, and a count of zero writes nothing.
 */
#include "tools/fxhost/HalfRows.hpp"

#include <cstring>

#include <Imath/half.h>

#if defined(__x86_64__)
#include <cpuid.h>
#include <immintrin.h>
#endif

namespace fxhost {

namespace {

#if defined(__x86_64__)
// Eight floats fill one 256-bit register, and their halves one of 128 bits.
constexpr size_t kLanes = 8;

bool hasConversions()
{
    // Worked out on the first call and kept; the initialisation of a local static is thread-safe.
    static const bool has = [] {
        __builtin_cpu_init();
        // F16C read from CPUID itself: clang 14's __builtin_cpu_supports does not know the name.
        unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
        // AVX is needed too, because the conversions use its 256-bit registers.
        return __builtin_cpu_supports("avx") && __get_cpuid(1, &eax, &ebx, &ecx, &edx) && (ecx & bit_F16C) != 0;
    }();
    return has;
}

// The tail goes through the same instruction as the rest, so every value converts alike.
__attribute__((target("avx,f16c"))) void halvesByInstruction(const float* in, uint16_t* out, size_t count)
{
    // A count of 19 takes two full steps and leaves 3 values. Loads and stores are the unaligned
    // kind, so the rows need no special alignment.
    size_t i = 0;
    for (; i + kLanes <= count; i += kLanes)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                         _mm256_cvtps_ph(_mm256_loadu_ps(in + i), _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC));
    if (i == count)
        return;
    // The tail is converted in local arrays, so nothing is read or written past the caller's; the
    // zero padding is converted too but not copied out.
    float rest[kLanes] = {};
    uint16_t halves[kLanes];
    std::memcpy(rest, in + i, (count - i) * sizeof(float));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(halves),
                     _mm256_cvtps_ph(_mm256_loadu_ps(rest), _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC));
    std::memcpy(out + i, halves, (count - i) * sizeof(uint16_t));
}

__attribute__((target("avx,f16c"))) void floatsByInstruction(const uint16_t* in, float* out, size_t count)
{
    // Same steps as the other direction, widening eight halves to eight floats.
    size_t i = 0;
    for (; i + kLanes <= count; i += kLanes)
        _mm256_storeu_ps(out + i, _mm256_cvtph_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i))));
    if (i == count)
        return;
    uint16_t rest[kLanes] = {};
    float floats[kLanes];
    std::memcpy(rest, in + i, (count - i) * sizeof(uint16_t));
    _mm256_storeu_ps(floats, _mm256_cvtph_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(rest))));
    std::memcpy(out + i, floats, (count - i) * sizeof(float));
}
#endif

} // namespace

void halvesFromFloats(const float* in, uint16_t* out, size_t count)
{
#if defined(__x86_64__)
    if (hasConversions())
        return halvesByInstruction(in, out, count);
#endif
    for (size_t i = 0; i < count; ++i)
        out[i] = Imath::half(in[i]).bits();
}

void floatsFromHalves(const uint16_t* in, float* out, size_t count)
{
#if defined(__x86_64__)
    if (hasConversions())
        return floatsByInstruction(in, out, count);
#endif
    // FromBits takes the number as a bit pattern: 0x3C00 becomes 1.0, not 15360.
    for (size_t i = 0; i < count; ++i)
        out[i] = float(Imath::half(Imath::half::FromBits, in[i]));
}

} // namespace fxhost
