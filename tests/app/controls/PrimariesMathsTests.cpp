/*
 * Checks the arithmetic behind the colour wheels without any widget. A ball position or master
 * value is turned into stored channel numbers by movedBall and movedMaster, and values, ball and
 * masterValue read them back. The top-row parameters go through withTop, which clamps, and
 * topFraction, which gives the position within the range.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "app/controls/PrimariesMaths.hpp"

namespace {

using namespace primaries_maths;

TEST(PrimariesMaths, NeutralWheelsAreCentredAndTheMasterIsTheLastElement)
{
    const ResolvePrimaries neutral;
    for (Kind kind : {Kind::lift, Kind::gamma, Kind::gain, Kind::offset, Kind::shadow})
        EXPECT_EQ(ball(values(neutral, kind)), Wheel()) << title(kind);
    ResolvePrimaries p;
    p.lift = {0.1, 0.2, 0.3, 0.4};
    const WheelValues lift = values(p, Kind::lift);
    EXPECT_EQ(lift.y, 0.4) << "the master sits at index 3";
    EXPECT_EQ(lift.rgb, (std::array<double, 3>{0.1, 0.2, 0.3}));
    EXPECT_EQ(stored(p, Kind::gain, 1.5, {1, 1, 1}).gain, (std::vector<double>{1, 1, 1, 1.5}));
    // Without a master value the fourth element is stored as 0.
    EXPECT_EQ(stored(p, Kind::gamma, std::nullopt, {0, 0, 0}).gamma, (std::vector<double>{0, 0, 0, 0}));
    EXPECT_FALSE(values(p, Kind::offset).y);
}

TEST(PrimariesMaths, BallDragsFromTheRimAndTheCentre)
{
    const ResolvePrimaries neutral;
    const ResolvePrimaries right = movedBall(neutral, Kind::lift, {1, 0, 0});
    // The channels lie 120 degrees apart: a ball at the right rim gives the first one the full
    // 0.25 and the others -0.5 times that.
    EXPECT_EQ(right.lift, (std::vector<double>{0.25, -0.125, -0.125, 0}));
    const ResolvePrimaries up = movedBall(neutral, Kind::offset, {0, 1, 0});
    // At the top rim the first channel stays at 25 and the others move by 25 * sin 120° = 21.651,
    // up and down.
    EXPECT_EQ(up.offset, (std::vector<double>{25, 46.651, 3.349}));
    EXPECT_NEAR(ball(values(up, Kind::offset)).y, 1, 1e-4) << "the ball comes back where it was dragged";
    ResolvePrimaries graded;
    graded.gain = {1.2, 0.9, 1.1, 1.4};
    const ResolvePrimaries reset = movedBall(graded, Kind::gain, Wheel());
    EXPECT_EQ(reset.gain, (std::vector<double>{1, 1, 1, 1})) << "the centre resets the master too";
    ResolvePrimaries far;
    far.lift = {2, 0, 0, 0};
    EXPECT_GT(ball(values(far, Kind::lift)).x, 1) << "values beyond the edge put the ball outside";
}

TEST(PrimariesMaths, MastersMoveYOrShiftTheChannelsTogether)
{
    ResolvePrimaries p;
    p.offset = {20, 25, 30};
    // The offset master is the channels' mean: going from 25 to 30 adds 5 to each.
    EXPECT_EQ(movedMaster(p, Kind::offset, 30).offset, (std::vector<double>{25, 30, 35}));
    EXPECT_EQ(movedMaster(p, Kind::gain, 1.23456).gain, (std::vector<double>{1, 1, 1, 1.235}));
    EXPECT_EQ(masterValue(values(p, Kind::offset)), 25);
    EXPECT_EQ(masterValue(values(ResolvePrimaries(), Kind::gain)), 1);
    EXPECT_EQ(masterRange(Kind::gain).upper, 2);
    EXPECT_EQ(masterRange(Kind::offset).lower, -25);
    EXPECT_EQ(masterRange(Kind::shadow).lower, -0.5);
    EXPECT_EQ(q(-0.0005), -0.001) << "halves round away from zero";
}

TEST(PrimariesMaths, TopParametersClampAndStoreZeroAsNone)
{
    ResolvePrimaries p;
    // Starts from a set temperature, so the zero case has to clear it.
    p.temperature = 300;
    for (const char* name : {"Temp", "Tint", "Shadows", "Highlights", "Mid/Detail"}) {
        const ResolvePrimaries zero = withTop(p, name, 0);
        EXPECT_EQ(topFraction(zero, name), 0.5) << name;
    }
    EXPECT_FALSE(withTop(p, "Temp", 0).temperature);
    EXPECT_EQ(withTop(p, "Temp", 9000).temperature, 4000);
    EXPECT_EQ(withTop(p, "Low Range", 0.005).lowRange, 0.01);
    // The two ranges keep 0.01 apart: with the default high of 0.55, low stops at 0.54; with the
    // default low of 0.333, high stops at 0.343.
    EXPECT_NEAR(withTop(p, "Low Range", 0.9).lowRange, 0.54, 1e-12);
    EXPECT_NEAR(withTop(p, "High Range", 0.1).highRange, 0.343, 1e-12);
    EXPECT_EQ(withTop(p, "Contrast", -1).contrast, 0);
    EXPECT_EQ(withTop(p, "Pivot", 1).pivot, 0.99);
    EXPECT_EQ(withTop(p, "Unknown", 150).saturation, 100) << "other names edit the saturation";
    EXPECT_EQ(topFraction(ResolvePrimaries(), "Saturation"), 0.5);
    EXPECT_EQ(parseNumber("0,25"), 0.25);
    EXPECT_EQ(parseNumber("abc"), std::nullopt);
    EXPECT_EQ(parseNumber("inf"), std::nullopt);
    EXPECT_EQ(parseNumber("1.5x"), std::nullopt);
    EXPECT_EQ(parseNumber(""), std::nullopt);
}

} // namespace
