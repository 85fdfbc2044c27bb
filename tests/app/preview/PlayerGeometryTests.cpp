/*
 * Checks the player's layout arithmetic on plain rectangles and numbers, so no widget is created.
 * The results build on each other: the view's size gives the picture area, the image is fitted
 * into such an area, zoom scales the fitted rectangle, and the legend is placed on what stays
 * visible. Other cases cover percentages, titles, safe zones, legend rows and the origin of a
 * separate video window. Expected values are exact, so changing a margin or a rounding step fails
 * here.
 */
#include <gtest/gtest.h>

#include "app/preview/PlayerGeometry.hpp"
#include "app/preview/VideoWindowPlacement.hpp"

namespace {

using namespace player;

TEST(PlayerGeometry, ThePictureAreaLeavesTheScrubberBarAndNeverGoesNegative)
{
    // The picture gives up 28 at the bottom: 22 for the scrubber and a gap of 6 above it. At
    // height 20 that would leave -8, so the height stops at 0.
    EXPECT_EQ(pictureArea({800, 600}), QRectF(0, 0, 800, 572));
    EXPECT_EQ(scrubberRect({800, 600}), QRectF(0, 578, 800, 22));
    EXPECT_EQ(pictureArea({800, 20}).height(), 0);
}

TEST(PlayerGeometry, FittingKeepsProportionsAndCentres)
{
    // 1920 x 1080 in 960 x 700: scale 0.5, 960 x 540 at y 80.
    EXPECT_EQ(fitRect({0, 0, 960, 700}, {1920, 1080}), QRectF(0, 80, 960, 540));
    // A tall picture in a wide viewport is centred across.
    EXPECT_EQ(fitRect({0, 0, 1000, 500}, {500, 1000}), QRectF(375, 0, 250, 500));
    // Without an image or room the bounds themselves.
    EXPECT_EQ(fitRect({0, 0, 960, 700}, {0, 0}), QRectF(0, 0, 960, 700));
    EXPECT_EQ(fitRect({0, 0, 0, 700}, {1920, 1080}), QRectF(0, 0, 0, 700));
}

TEST(PlayerGeometry, ZoomGrowsAroundTheFittedCentreAndTheLegendFollowsTheVisiblePart)
{
    // The fitted centre is (480, 350). Doubling to 1920 x 1080 around it puts the left edge at 480
    // - 960 = -480 and the top at 350 - 540 = -190.
    const QRectF fit(0, 80, 960, 540);
    const QRectF zoomed = pictureRect(fit, 2);
    EXPECT_EQ(zoomed, QRectF(-480, -190, 1920, 1080));
    const QRectF viewport(0, 0, 960, 700);
    // Overflowing picture: the legend sits on the viewport's left edge, 96 wide (a tenth).
    EXPECT_EQ(legendRect(zoomed, viewport), QRectF(0, 0, 96, 700));
    // Clamped to 72 ... 120.
    EXPECT_EQ(legendRect({0, 0, 300, 200}, {0, 0, 300, 200}).width(), 72);
    EXPECT_EQ(legendRect({0, 0, 3000, 200}, {0, 0, 3000, 200}).width(), 120);
    // This picture starts at x 1000, right of the 960 wide viewport, so nothing is visible to
    // attach a legend to.
    EXPECT_TRUE(legendRect({1000, 0, 10, 10}, viewport).isEmpty());
}

TEST(PlayerGeometry, PercentAndZoomForPercentAreInverse)
{
    // A 1920-pixel source shown 960 points wide on a 2x screen is 100 %.
    EXPECT_DOUBLE_EQ(*percent(960, 1, QSizeF(1920, 1080), 2), 100);
    // 50 % of 1920 pixels is 960 device pixels, or 480 points on a 2x screen, which is half the
    // fitted width of 960.
    EXPECT_DOUBLE_EQ(*zoomForPercent(50, 960, QSizeF(1920, 1080), 2), 0.5);
    // A missing or zero width on either side leaves no ratio to compute, so the result is empty
    // instead of a number.
    EXPECT_FALSE(percent(960, 1, std::nullopt, 2));
    EXPECT_FALSE(percent(960, 1, QSizeF(0, 1080), 2));
    EXPECT_FALSE(zoomForPercent(50, 960, std::nullopt, 2));
    EXPECT_FALSE(zoomForPercent(50, 0, QSizeF(1920, 1080), 2));
}

TEST(PlayerGeometry, ZoomTitles)
{
    // Zoom 1 reads "Fit" whatever the percentage. Otherwise the percentage is shown, and the zoom
    // factor itself stands in when there is none.
    EXPECT_EQ(zoomTitle(1, 37.0), "Fit");
    EXPECT_EQ(zoomTitle(2, std::nullopt), "200%");
    EXPECT_EQ(zoomTitle(1.5, 99.6), "100%");
    EXPECT_EQ(zoomTitle(0.5, 12.5), "12%") << "%.0f rounds half to even";
}

TEST(PlayerGeometry, SafeZonesAreTheCentralNinetyAndEightyPercentOnPixelCentres)
{
    // 90 % of 1000 x 500 is 900 x 450 at (50, 25). Moving in by half a pixel on each side gives
    // 50.5 and 899, so a line one pixel wide covers whole pixels instead of straddling two.
    const auto [action, title] = safeZoneRects({0, 0, 1000, 500});
    EXPECT_EQ(action, QRectF(50.5, 25.5, 899, 449));
    EXPECT_EQ(title, QRectF(100.5, 50.5, 799, 399));
}

TEST(PlayerGeometry, LegendRowsAndTheirText)
{
    // Ten rows in 300 points: 30 high, font raised to 8.
    EXPECT_DOUBLE_EQ(legendRows(300, 10).rowHeight, 30);
    EXPECT_DOUBLE_EQ(legendRows(300, 10).fontSize, 8);
    // A row 150 high is capped at size 11, while one 50 high gets 10, between the two limits.
    EXPECT_DOUBLE_EQ(legendRows(300, 2).fontSize, 11);
    EXPECT_DOUBLE_EQ(legendRows(500, 10).fontSize, 10);
    EXPECT_EQ(legendRow({0, 0, 100, 300}, 3, 0), QRectF(0, 0, 100, 100));
    EXPECT_EQ(legendRow({0, 0, 100, 300}, 3, 2), QRectF(0, 200, 100, 100));
    for (const QColor& pale : {QColor::fromRgbF(1, 1, 0), QColor::fromRgbF(1, 0.55f, 0.75f)})
        EXPECT_TRUE(legendTextIsBlack(pale)) << pale.name().toStdString();
    for (const QColor& dark : {QColor::fromRgbF(0, 0.3f, 1), QColor::fromRgbF(0.55f, 0, 0.75f)})
        EXPECT_FALSE(legendTextIsBlack(dark)) << dark.name().toStdString();
}

TEST(VideoWindowPlacement, CentresOnAnotherScreenThanTheMainWindows)
{
    const QSize size(1280, 720);
    const QRect left(0, 0, 1920, 1080);
    const QRect right(1920, 0, 2560, 1440);
    // (1920 - 1280) / 2 = 320 and (1080 - 720) / 2 = 180. On the second screen its own left edge
    // is added to (2560 - 1280) / 2 = 640.
    EXPECT_EQ(videoWindowOrigin({left}, 0, size), QPoint(320, 180)) << "one screen: that one";
    EXPECT_EQ(videoWindowOrigin({left, right}, 0, size), QPoint(1920 + 640, 360));
    EXPECT_EQ(videoWindowOrigin({left, right}, 1, size), QPoint(320, 180));
    EXPECT_EQ(videoWindowOrigin({left, right}, -1, size), QPoint(320, 180)) << "no screen: the first";
    // With no screens to centre on, a fixed position is used.
    EXPECT_EQ(videoWindowOrigin({}, -1, size), QPoint(100, 100));
}

} // namespace
