/*
 * Checks a piecewise-linear curve built from evenly spaced samples over codes 0 to 1: decoding
 * interpolates, encoding inverts it, and both extend past the ends along the outermost segments.
 */
#include <cmath>
#include <limits>
#include <stdexcept>

#include <gtest/gtest.h>

#include "core/model/SampledCurve.hpp"

namespace {

TEST(SampledCurve, InterpolatesAndExtendsByItsEndSlopes)
{
    // Samples sit at codes 0, 0.5 and 1, so the slopes are 0.5 / 0.5 = 1 and 1.5 / 0.5 = 3. Code
    // 1.5 therefore decodes to 2 + 0.5 * 3 = 3.5.
    const SampledCurve curve({0.0, 0.5, 2.0});
    EXPECT_DOUBLE_EQ(curve.lowSlope, 1.0);
    EXPECT_DOUBLE_EQ(curve.highSlope, 3.0);

    const std::pair<double, double> codeToLinear[] = {
        {0.25, 0.25}, {0.75, 1.25}, {-0.5, -0.5}, {1.5, 3.5}, {0.0, 0.0}, {0.5, 0.5}, {1.0, 2.0},
    };
    for (const auto& [code, linear] : codeToLinear)
        EXPECT_DOUBLE_EQ(curve.decode(code), linear) << "decode " << code;

    const std::pair<double, double> linearToCode[] = {
        {1.25, 0.75}, {3.5, 1.5}, {0.0, 0.0}, {-0.5, -0.5}, {0.5, 0.5}, {2.0, 1.0}, {0.25, 0.25},
    };
    for (const auto& [linear, code] : linearToCode)
        EXPECT_DOUBLE_EQ(curve.encode(linear), code) << "encode " << linear;
}

TEST(SampledCurve, EncodeFindsTheRightIntervalInALongTable)
{
    std::vector<double> samples;
    // The 4097 samples rise from 0 to 65535 with steadily growing steps, so an interval guessed
    // from the value's proportion of the range would be wrong.
    for (int k = 0; k <= 4096; ++k)
        samples.push_back(std::exp2(k / 256.0) - 1.0);
    const SampledCurve curve(samples);
    for (int j = 0; j <= 1000; ++j) {
        const double code = j / 1000.0;
        EXPECT_NEAR(curve.encode(curve.decode(code)), code, 1e-12) << code;
    }
}

TEST(SampledCurve, NonFiniteValuesAreReturnedUnchanged)
{
    const SampledCurve curve({0.0, 0.5, 2.0});
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_TRUE(std::isnan(curve.decode(std::nan(""))));
    EXPECT_TRUE(std::isnan(curve.encode(std::nan(""))));
    EXPECT_EQ(curve.decode(inf), inf);
    EXPECT_EQ(curve.decode(-inf), -inf);
    EXPECT_EQ(curve.encode(inf), inf);
    EXPECT_EQ(curve.encode(-inf), -inf);
}

TEST(SampledCurve, NeedsTwoSamples)
{
    EXPECT_THROW(SampledCurve({}), std::invalid_argument);
    EXPECT_THROW(SampledCurve({1.0}), std::invalid_argument);
    // Two samples make one interval, whose midpoint is 2.
    const SampledCurve two({1.0, 3.0});
    EXPECT_DOUBLE_EQ(two.decode(0.5), 2.0);
    EXPECT_DOUBLE_EQ(two.encode(2.0), 0.5);
}

} // namespace
