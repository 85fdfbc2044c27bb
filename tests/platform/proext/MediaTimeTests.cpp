/*
 * Checks a time held as a whole number of units and a timescale, units per second. Seconds are
 * converted in and out, and sums, differences and comparisons work on the fractions themselves. A
 * time that cannot be represented becomes an invalid one, which carries through arithmetic and
 * reads as NaN seconds.
 */
#include <cmath>
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "platform/proext/MediaTime.hpp"

using platform::proext::MediaTime;

TEST(MediaTime, SecondsOfValidAndInvalidTimes)
{
    EXPECT_DOUBLE_EQ((MediaTime{312, 25}).seconds(), 12.48);
    EXPECT_DOUBLE_EQ((MediaTime{-1001, 30000}).seconds(), -1001.0 / 30000.0);
    // A default time is invalid. NaN is unequal even to itself, so isnan is needed instead of a
    // comparison.
    EXPECT_TRUE(std::isnan(MediaTime{}.seconds()));
    EXPECT_TRUE(std::isnan((MediaTime{5, -1}).seconds()));
}

TEST(MediaTime, FromSecondsRoundsToTheNearestUnit)
{
    struct Case {
        double seconds;
        std::int32_t timescale;
        MediaTime expected;
    };
    // Halves round away from zero: 0.02 s at 25 is 0.5 units and gives 1, and -0.02 s gives -1,
    // while 0.019 s is 0.475 units and gives 0. The last two do not fit in 64 bits: 9.3e18 is just
    // over the largest value, about 9.22e18.
    const Case cases[] = {
        {12.48, 25, {312, 25}}, {10.0, 600, {6000, 600}},           {0.019, 25, {0, 25}},      {0.02, 25, {1, 25}},
        {-0.02, 25, {-1, 25}},  {1.0 / 3.0, 30000, {10000, 30000}}, {1e300, 600, MediaTime{}}, {9.3e18, 1, MediaTime{}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MediaTime::fromSeconds(c.seconds, c.timescale), c.expected) << c.seconds << " at " << c.timescale;
}

TEST(MediaTime, FromSecondsRefusesNonFiniteSecondsAndBadTimescales)
{
    for (const double seconds : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                                 -std::numeric_limits<double>::infinity()})
        EXPECT_FALSE(MediaTime::fromSeconds(seconds, 600).valid()) << seconds;
    EXPECT_FALSE(MediaTime::fromSeconds(1.0, 0).valid());
    EXPECT_FALSE(MediaTime::fromSeconds(1.0, -25).valid());
}

TEST(MediaTime, SumsAndDifferencesAreExactAtTheCommonTimescale)
{
    // 3600 s of a start timecode plus 12.48 s at 25 frames per second.
    EXPECT_EQ((MediaTime{3600, 1} + MediaTime{312, 25}), (MediaTime{90312, 25}));
    // 1/25 is 1200/30000, so the sum is 1001 + 1200 = 2201.
    EXPECT_EQ((MediaTime{1001, 30000} + MediaTime{1, 25}), (MediaTime{2201, 30000}));
    // 3600 s are 8640000 units at 2400, which leaves 29952.
    EXPECT_EQ((MediaTime{8669952, 2400} - MediaTime{3600, 1}), (MediaTime{29952, 2400}));
    EXPECT_EQ((MediaTime{1, 25} - MediaTime{2, 25}), (MediaTime{-1, 25}));
}

TEST(MediaTime, SumsWithoutACommonTimescaleRoundAtTheLargerOne)
{
    // The timescales' least common multiple does not fit in 32 bits.
    const MediaTime a{1, 2147483647};
    // At the larger timescale this is a hair over 1 unit and rounds to 1, so the sum is 1 + 1 = 2.
    const MediaTime b{1, 2147483646};
    const MediaTime sum = a + b;
    EXPECT_EQ(sum.timescale, 2147483647);
    EXPECT_EQ(sum.value, 2);
}

TEST(MediaTime, InvalidOperandsAndOverflowGiveInvalidResults)
{
    EXPECT_FALSE((MediaTime{} + MediaTime{1, 25}).valid());
    EXPECT_FALSE((MediaTime{1, 25} - MediaTime{}).valid());
    const MediaTime largest{std::numeric_limits<std::int64_t>::max(), 1};
    // One step past either end of the 64-bit range must be noticed, not wrapped round to a
    // plausible time.
    EXPECT_FALSE((largest + MediaTime{1, 1}).valid());
    EXPECT_FALSE((MediaTime{std::numeric_limits<std::int64_t>::min(), 1} - MediaTime{1, 1}).valid());
}

TEST(MediaTime, ComparesInstantsNotRepresentations)
{
    EXPECT_TRUE(sameTime(MediaTime{1, 25}, MediaTime{2, 50}));
    EXPECT_NE((MediaTime{1, 25}), (MediaTime{2, 50}));
    // Two invalid times are not the same instant, although == finds them equal field by field.
    EXPECT_FALSE(sameTime(MediaTime{}, MediaTime{}));
    // Cross-multiplied, 1001 * 30 = 30030 is more than 1 * 30000, so the first is later.
    EXPECT_EQ(compare(MediaTime{1001, 30000}, MediaTime{1, 30}), 1);
    EXPECT_EQ(compare(MediaTime{-1, 25}, MediaTime{0, 1}), -1);
    EXPECT_EQ(compare(MediaTime{3600, 1}, MediaTime{8640000, 2400}), 0);
}
