/*
 * Compares the row conversions between floats and 16-bit halves with Imath, which serves as the
 * reference in both directions. Results must match bit for bit, except that a NaN need only remain
 * a NaN.
 */
#include <bit>
#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include <Imath/half.h>

#include "tools/fxhost/HalfRows.hpp"

using namespace fxhost;

namespace {

// All exponent bits set with an empty fraction is infinity, 0x7c00; with a fraction bit set, as in
// 0x7e00, it is a NaN. The sign bit is ignored.
bool isNaNHalf(uint16_t bits) { return (bits & 0x7c00) == 0x7c00 && (bits & 0x03ff) != 0; }

} // namespace

// Every value rounds as Imath rounds it, in runs that end inside a block of the instructions too.
TEST(HalfRows, RoundAsImathDoes)
{
    const float inf = std::numeric_limits<float>::infinity();
    // Chosen around the rounding limits: 65519 goes down to 65504, the largest finite half, while
    // 65520 goes to infinity. 1.00048828125 lies midway between two halves and goes to the even
    // one, 1.0.
    const std::vector<float> values{0.0f,     -0.0f,    1.0f,    -2.5f,      0.1f,     1.0f / 3.0f, 65504.0f,
                                    65519.0f, 65520.0f, 1e9f,    -1e9f,      inf,      -inf,        6.1e-5f,
                                    5.96e-8f, 2.9e-8f,  3.0e-8f, 1e-10f,     -1e-10f,  1.00048828125f,
                                    1.00146484375f, std::numeric_limits<float>::denorm_min(),
                                    std::numeric_limits<float>::quiet_NaN()};
    // Runs shorter than eight, of exactly eight, and of 23, which is two eights and a rest of
    // seven.
    for (size_t count : {size_t(1), size_t(7), size_t(8), values.size()}) {
        std::vector<uint16_t> halves(count, 0xffff);
        halvesFromFloats(values.data(), halves.data(), count);
        for (size_t i = 0; i < count; ++i) {
            const uint16_t want = Imath::half(values[i]).bits();
            if (std::isnan(values[i]))
                EXPECT_TRUE(isNaNHalf(halves[i])) << i;
            else
                EXPECT_EQ(halves[i], want) << values[i];
        }
    }
}

// Every one of the 65,536 halves comes back as the float it stands for.
TEST(HalfRows, EveryHalfWidensExactly)
{
    // The three extra entries wrap round to 0, 1 and 2 and keep the length from being a multiple
    // of eight.
    std::vector<uint16_t> halves(65536 + 3);
    for (size_t i = 0; i < halves.size(); ++i)
        halves[i] = uint16_t(i);
    std::vector<float> floats(halves.size());
    floatsFromHalves(halves.data(), floats.data(), halves.size());
    for (size_t i = 0; i < halves.size(); ++i) {
        const float want = float(Imath::half(Imath::half::FromBits, halves[i]));
        if (std::isnan(want))
            EXPECT_TRUE(std::isnan(floats[i])) << i;
        else
            EXPECT_EQ(std::bit_cast<uint32_t>(floats[i]), std::bit_cast<uint32_t>(want)) << i;
    }
}
