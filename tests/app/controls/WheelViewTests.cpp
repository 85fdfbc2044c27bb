/*
 * Checks a round colour control: its size calculation, the mapping from mouse position to value,
 * and what it paints. Input tests send mouse events to the widget and read what the changed
 * callback received. The value is the offset from the centre divided by the radius, shortened to
 * length 1 when it is longer. Widget y runs downward while the value's y grows upward, so a point
 * above the centre is written as 80 minus a distance.
 */
#include <QTest>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "app/controls/WheelView.hpp"
#include "tests/app/controls/MouseEvents.hpp"
#include "tests/support/WidgetApplication.hpp"

namespace {

using namespace testing_support;

// The side is half of the shorter edge and the radius is side less margin: 160 / 2 = 80 and 80 - 7
// = 73. The mouse tests below rely on this 73.
TEST(WheelView, GeometryFollowsTheShorterSide)
{
    const WheelView::Geometry small = WheelView::geometry(20, 20);
    EXPECT_EQ(small.side, 10);
    EXPECT_EQ(small.margin, 4);
    EXPECT_EQ(small.radius, 6);
    const WheelView::Geometry g = WheelView::geometry(200, 160);
    EXPECT_EQ(g.side, 80);
    EXPECT_EQ(g.margin, 7);
    EXPECT_EQ(g.radius, 73);
    EXPECT_EQ(g.ring, 6);
    EXPECT_EQ(g.ball, 4);
}

// Members are built in the order written, so made must stay before wheel. The callback captures
// this, so an instance must stay where it was built.
struct ShownWheel {
    bool made = (widgetApplication(), true); // the application before any widget
    WheelView wheel;
    std::vector<Wheel> reports;

    ShownWheel()
    {
        widgetApplication();
        wheel.resize(200, 160); // centre (100, 80), radius 73
        wheel.changed = [this](const Wheel& value) { reports.push_back(value); };
        wheel.show();
        // EXPECT and not ASSERT: the latter returns a void expression, which C++ does not allow in
        // a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&wheel));
    }
};

TEST(WheelView, AClickOutsideTheCirclePutsTheBallOnItsRimInThatDirection)
{
    ShownWheel shown;
    shown.wheel.setValue({0, 0, 0.7});
    // Two radii right and two up give (2, 2), which is shortened to length 1: (0.707, 0.707).
    press(&shown.wheel, {100 + 146, 80 - 146});
    ASSERT_EQ(shown.reports.size(), 1u);
    EXPECT_NEAR(shown.reports[0].x, std::sqrt(0.5), 1e-12);
    EXPECT_NEAR(shown.reports[0].y, std::sqrt(0.5), 1e-12) << "y grows upward";
    EXPECT_EQ(shown.reports[0].exposure, 0.7) << "exposure is carried along";
    release(&shown.wheel, {0, 0});
}

TEST(WheelView, DragsReportEveryPointAndTheCentreIsZero)
{
    ShownWheel shown;
    press(&shown.wheel, {100 + 36.5, 80});
    drag(&shown.wheel, {100, 80});
    drag(&shown.wheel, {100, 80});
    ASSERT_EQ(shown.reports.size(), 3u) << "also when the value did not change";
    EXPECT_DOUBLE_EQ(shown.reports[0].x, 0.5);
    EXPECT_DOUBLE_EQ(shown.reports[0].y, 0);
    EXPECT_EQ(shown.reports[2], Wheel());
    EXPECT_EQ(shown.wheel.value(), Wheel());
}

TEST(WheelView, DoubleClickResetsExposureTooAndReportsTwice)
{
    ShownWheel shown;
    shown.wheel.setValue({0.2, 0.3, 0.4});
    // The point is on the rim straight above the centre, so the press reports (0, 1) before the
    // reset reports zero.
    doubleClick(&shown.wheel, {100, 80 - 73});
    ASSERT_EQ(shown.reports.size(), 2u);
    EXPECT_NEAR(shown.reports[0].y, 1.0, 1e-12);
    EXPECT_EQ(shown.reports[1], Wheel());
    EXPECT_EQ(shown.wheel.value(), Wheel());
}

TEST(WheelView, SettingTheValueDoesNotReport)
{
    ShownWheel shown;
    shown.wheel.setValue({0.5, 0.5, 0});
    EXPECT_TRUE(shown.reports.empty());
}

TEST(WheelView, ATinyWheelDrawsNothingButTakesInput)
{
    widgetApplication();
    WheelView wheel;
    wheel.resize(20, 20);
    QImage image(20, 20, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // Empty render flags leave out the widget background, which would otherwise fill the image and
    // hide that nothing was painted.
    wheel.render(&image, {}, {}, QWidget::RenderFlags());
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(qAlpha(image.pixel(x, y)), 0);
    int reports = 0;
    wheel.changed = [&](const Wheel&) { ++reports; };
    press(&wheel, {16, 10});
    EXPECT_EQ(reports, 1);
    EXPECT_DOUBLE_EQ(wheel.value().x, 1.0);
}

TEST(WheelView, RedIsAtTheRightOfTheRing)
{
    widgetApplication();
    WheelView wheel;
    wheel.resize(200, 200);
    const QImage image = wheel.grab().toImage();
    const WheelView::Geometry g = WheelView::geometry(200, 200);
    const QColor right = image.pixelColor(int(100 + g.radius - g.ring / 2), 100);
    // The middle of the ring at 120 degrees: cosine -0.5 and sine sqrt(0.75), the latter taken off
    // 100 because image y runs downward.
    const QColor upperLeft = image.pixelColor(int(100 - (g.radius - g.ring / 2) * 0.5),
                                              int(100 - (g.radius - g.ring / 2) * std::sqrt(0.75)));
    EXPECT_GT(right.red(), 200);
    EXPECT_LT(right.green(), 120);
    EXPECT_GT(upperLeft.green(), 200) << "green at 120 degrees";
    EXPECT_LT(upperLeft.red(), 120);
}

} // namespace
