/*
 * Checks the value types of the plug-in layer: times with a timescale and flags, pixel rectangles,
 * format sizes and the error helper.
 */
#include "platform/fxplug/FxTypes.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

#include "platform/fxplug/FxImageTile.hpp"

using namespace platform::fxplug;

TEST(FxTime, SecondsAndSpecialTimes)
{
    EXPECT_EQ(FxTime::make(1200, 600).seconds(), 2.0);
    // 12.5 seconds at 600 units a second is 12.5 * 600 = 7500 units.
    EXPECT_EQ(FxTime::fromSeconds(12.5, 600), FxTime::make(7500, 600));
    EXPECT_TRUE(FxTime::fromSeconds(-1.0).isNumeric());
    // 1e300 is finite, but far too large for a 64-bit count of units.
    for (const double bad : {std::nan(""), std::numeric_limits<double>::infinity(), 1e300}) {
        EXPECT_FALSE(FxTime::fromSeconds(bad).isNumeric()) << bad;
        EXPECT_TRUE(std::isnan(FxTime::fromSeconds(bad).seconds()));
    }
    FxTime indefinite = FxTime::make(1, 1);
    indefinite.flags |= FxTime::indefinite;
    EXPECT_FALSE(indefinite.isNumeric());
    EXPECT_FALSE((FxTime{5, 0, FxTime::valid}).isNumeric()) << "no timescale";
}

TEST(FxTypes, RectsFormatsAndErrors)
{
    const FxRect r{10, 20, 110, 70};
    EXPECT_EQ(r.width(), 100);
    EXPECT_EQ(r.height(), 50);
    // The rectangle contains itself, so edges are inclusive; a left edge one lower, 9 against 10,
    // is outside.
    EXPECT_TRUE(r.contains({10, 20, 110, 70}));
    EXPECT_FALSE(r.contains({9, 20, 110, 70}));
    EXPECT_TRUE((FxRect{5, 5, 5, 9}).empty());
    EXPECT_EQ(uint32_t(kFxPixelFormat_BGRA8), 0x42475241u);
    EXPECT_EQ(uint32_t(kFxPixelFormat_RGBAf), 0x52476641u);
    EXPECT_EQ(bytesPerPixel(kFxPixelFormat_RGBAh), 8u);
    EXPECT_EQ(bytesPerPixel(0), 0u);

    FxError error;
    // The result is false with or without a place to store the error.
    EXPECT_FALSE(setError(&error, kFxError_APIUnavailable, "Unable to obtain an FxPlug API Object"));
    EXPECT_EQ(error, (FxError{"FxPlugErrorDomain", 14, "Unable to obtain an FxPlug API Object"}));
    EXPECT_FALSE(setError(nullptr, 5, "ignored"));
}
