/*
 * Checks the panels' geometry in two layers: plain functions with numbers alone, then widgets
 * driven by synthetic mouse events and inspected for positions and pixels. The widget tests fetch
 * the application object in SetUp, since Qt needs one before the first widget is made. The limits
 * agree between the layers: at a width of 1000, the 240 and 690 of constrainDivider come back as
 * the split view's divider positions.
 */
#include <QLabel>

#include <gtest/gtest.h>

#include "app/shell/PanelIcons.hpp"
#include "app/shell/PanelLayout.hpp"
#include "app/shell/PanelToggleBar.hpp"
#include "app/shell/PreviewSplitView.hpp"
#include "app/shell/SidebarResizeHandle.hpp"
#include "tests/app/controls/MouseEvents.hpp"
#include "tests/support/WidgetApplication.hpp"

namespace {

using namespace panels;

TEST(PanelLayout, TheDividerKeepsBothPanesTheirLeastWidths)
{
    // At 1000 wide the divider stays from 240 to 690, which leaves 310 on the right; 500 lies
    // between and passes unchanged.
    EXPECT_EQ(constrainDivider(100, 1000), 240);
    EXPECT_EQ(constrainDivider(900, 1000), 690);
    EXPECT_EQ(constrainDivider(500, 1000), 500);
}

TEST(PanelLayout, AStoredShareIsUsedOnlyStrictlyBetweenTwentyAndNinetyPercent)
{
    // The bounds 0.2 and 0.9 themselves fall back to 0.6, just like values outside them, while
    // 0.21 is kept.
    const std::vector<std::pair<double, double>> cases{{0.95, 0.6}, {0.1, 0.6},   {0, 0.6},    {0.2, 0.6},
                                                       {0.9, 0.6},  {0.75, 0.75}, {0.21, 0.21}};
    for (const auto& [stored, share] : cases)
        EXPECT_DOUBLE_EQ(restoredShare(stored), share) << stored;
    // 1001 * 0.5 is 500.5, which becomes 501.
    EXPECT_EQ(dividerPosition(1001, 0.5), 501) << "halves away from zero";
    EXPECT_EQ(dividerPosition(1000, 0.6), 600);
}

TEST(PanelLayout, TheSidePanelsWidthFromTheStoredValue)
{
    // 500 is cut to 408, whereas 100, 0 and -5 all end at 258; 300 is within the limits and stays.
    const std::vector<std::pair<double, double>> cases{{500, 408}, {100, 258}, {0, 258}, {-5, 258}, {300, 300}};
    for (const auto& [stored, width] : cases)
        EXPECT_DOUBLE_EQ(sidebarWidth(stored), width) << stored;
    // Only the second flag differs from the next call, and that is enough to keep the handle.
    EXPECT_FALSE(handleHidden(true, false, true)) << "the stills panel still shows";
    EXPECT_TRUE(handleHidden(true, true, true));
}

struct PanelWidgetsTest : testing::Test {
    void SetUp() override { testing_support::widgetApplication(); }
};

TEST_F(PanelWidgetsTest, TheSplitViewHoldsItsLimitsAndReportsOnlyDrags)
{
    PreviewSplitView split;
    split.resize(1000, 400);
    split.setPanes(new QWidget, new QWidget);
    split.show();
    int moved = 0;
    split.userMoved = [&] { ++moved; };
    split.setDividerPosition(100);
    EXPECT_EQ(split.dividerPosition(), 240);
    split.setDividerPosition(950);
    EXPECT_EQ(split.dividerPosition(), 690);
    // At 690 the first pane takes 685 and the handle 11, which leaves 304 for the second; 304 + 11
    // - 5 = 310.
    EXPECT_EQ(split.widget(1)->width() + split.handleWidth() - 5, 310) << "the flow side keeps 310 from the line";
    EXPECT_EQ(split.widget(0)->width(), 685) << "the line lies in the middle of its grab area";
    EXPECT_EQ(moved, 0) << "a programmatic move is no drag";
    EXPECT_EQ(split.handleWidth(), 11) << "the line can be grabbed 5 either side of it";

    // In a QSplitter handle(1) is the one between the two panes; handle(0) is hidden.
    QSplitterHandle* handle = split.handle(1);
    testing_support::press(handle, QPointF(0, 10));
    testing_support::drag(handle, QPointF(-1000, 10));
    testing_support::release(handle, QPointF(-1000, 10));
    // How many reports a drag gives is left open, as long as there are some.
    EXPECT_GT(moved, 0);
    EXPECT_EQ(split.dividerPosition(), 240) << "a drag stops at the player's least width";
}

TEST_F(PanelWidgetsTest, TheToggleBarLaysOutItsButtonsWithSeparators)
{
    PanelToggleBar bar;
    std::vector<PanelToggleBar::Item> items(5, PanelToggleBar::Item{reelIcon(), "tip", {}});
    bar.configure(items);
    // Five buttons of 46, four separators of 1 and 4 at each end: 230 + 4 + 8 = 242.
    EXPECT_EQ(bar.width(), 242);
    EXPECT_EQ(bar.height(), 28);
    ASSERT_EQ(bar.buttons().size(), 5u);
    EXPECT_EQ(bar.buttons()[0]->geometry(), QRect(4, 0, 46, 28));
    EXPECT_EQ(bar.buttons()[1]->geometry(), QRect(51, 0, 46, 28));
    // QRect::right() is the last column inside, so 1 is added to get the edge: 4 + 4 * 47 + 46 =
    // 238.
    EXPECT_EQ(bar.buttons()[4]->geometry().right() + 1, 242 - 4);

    PanelToggleBar one;
    int clicked = 0;
    one.configure({{std::nullopt, "Only", [&] { ++clicked; }}});
    EXPECT_EQ(one.width(), 54) << "4 from both ends";
    EXPECT_TRUE(one.findChildren<QFrame*>().empty()) << "no separator";
    EXPECT_TRUE(one.buttons()[0]->icon().isNull()) << "no image, but its tooltip and action";
    one.buttons()[0]->click();
    EXPECT_EQ(clicked, 1);
}

TEST_F(PanelWidgetsTest, SettingAButtonTintsItAndChangesItsTooltip)
{
    PanelToggleBar bar;
    bar.configure({{reelIcon(), "Hide Timeline Clips", {}}});
    // Taken before set() changes the state, because configure leaves the button on.
    const QImage on = bar.buttons()[0]->icon().pixmap(26, 20).toImage();
    bar.set(0, false, "Show Timeline Clips");
    EXPECT_FALSE(bar.isOn(0));
    EXPECT_EQ(bar.buttons()[0]->toolTip(), "Show Timeline Clips");
    const QImage off = bar.buttons()[0]->icon().pixmap(26, 20).toImage();
    EXPECT_NE(on, off);
    // The reel's rim at its top: light when on, dim when off.
    auto brightest = [](const QImage& picture) {
        // Stays 0 if no pixel is nearly opaque; fainter edge pixels are left out.
        int best = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (qAlpha(picture.pixel(x, y)) > 200)
                    best = std::max(best, qGray(picture.pixel(x, y)));
        return best;
    };
    // About 224 for on and 92 for off, so a tolerance of 12 cannot confuse the two.
    EXPECT_NEAR(brightest(on), 0.88 * 255, 12);
    EXPECT_NEAR(brightest(off), 0.36 * 255, 12);
    EXPECT_THROW(bar.set(1, true, ""), std::out_of_range);
}

TEST_F(PanelWidgetsTest, ToggleImages)
{
    const QImage& reel = reelIcon();
    // This size is independent of the pixel ratio, but pixel() takes device pixels, hence the
    // factor scale below.
    EXPECT_EQ(reel.deviceIndependentSize(), QSizeF(26, 20));
    EXPECT_EQ(reel.text("Description"), "Timeline Clips");
    // The hub at the centre (13, 10) is filled; between hub and holes it is clear.
    const double scale = reel.devicePixelRatio();
    EXPECT_GT(qAlpha(reel.pixel(int(13 * scale), int(10 * scale))), 200);
    // The point lies 1.8 across and 2.4 up from the centre, a distance of 3.
    EXPECT_EQ(qAlpha(reel.pixel(int(14.8 * scale), int(7.6 * scale))), 0);
    EXPECT_GT(qAlpha(reel.pixel(int(13 * scale), int(1.6 * scale))), 200) << "the rim at the top";

    EXPECT_FALSE(panelIcon("no.such.symbol", "Nothing"));
    const auto flow = panelIcon("flowchart", "Flow Panel");
    // Must stop here on failure, since flow is dereferenced next.
    ASSERT_TRUE(flow);
    EXPECT_EQ(flow->deviceIndependentSize(), QSizeF(26, 20));
    EXPECT_EQ(flow->text("Description"), "Flow Panel");
    // A square symbol is scaled to 18 high and centred: clear columns at both sides.
    EXPECT_EQ(qAlpha(flow->pixel(int(2 * scale), int(10 * scale))), 0);
    // 18 wide in 26 leaves 4 clear at each side, and 2 and 24 fall within these margins.
    EXPECT_EQ(qAlpha(flow->pixel(int(24 * scale), int(10 * scale))), 0);
}

TEST_F(PanelWidgetsTest, TheHandleReportsDistancesThatAddUpAndFinishesOnce)
{
    QWidget window;
    auto* handle = new SidebarResizeHandle(&window);
    handle->setGeometry(100, 0, 16, 300);
    window.resize(400, 300);
    window.show();
    double total = 0;
    int steps = 0;
    int finished = 0;
    handle->dragged = [&](double distance) {
        total += distance;
        ++steps;
    };
    handle->finished = [&] { ++finished; };
    testing_support::press(handle, QPointF(8, 10));
    // From the press at 8 the steps are -4, -24 and -15, together -43. Reporting the distance from
    // the press each time would give -4 - 28 - 43 = -75 instead.
    for (double x : {4.0, -20.0, -35.0})
        testing_support::drag(handle, QPointF(x, 10));
    testing_support::release(handle, QPointF(-35, 10));
    EXPECT_DOUBLE_EQ(total, -43);
    EXPECT_EQ(steps, 3);
    EXPECT_EQ(finished, 1);

    total = 0;
    steps = 0;
    testing_support::press(handle, QPointF(8, 10));
    testing_support::release(handle, QPointF(8, 10));
    EXPECT_EQ(steps, 0) << "a click without movement";
    // The counter was not reset, so 2 means one more call: a plain click also ends with finished.
    EXPECT_EQ(finished, 2);
    EXPECT_EQ(handle->cursor().shape(), Qt::SizeHorCursor);
}

} // namespace
