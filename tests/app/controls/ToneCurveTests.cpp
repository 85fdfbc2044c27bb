/*
 * Tests curve editing at two levels, then the channel picker. The editing functions take a curve,
 * a plot and a pointer position and are called directly, with y growing upward. The view tests
 * send mouse events in widget coordinates, where y grows downward, and collect the curves reported
 * through the changed callback. A press grabs, inserts or removes a knot, drags move the active
 * one, and a drag is reported only at release.
 */
#include <QTest>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "app/controls/CurveChannelPicker.hpp"
#include "app/controls/ToneCurveEditing.hpp"
#include "app/controls/ToneCurveView.hpp"
#include "tests/app/controls/MouseEvents.hpp"
#include "tests/support/WidgetApplication.hpp"

namespace {

using namespace curve_editing;
using namespace testing_support;

// A 228 x 128 view: the plot spans x 14...214 and y 14...114, so a knot at (k, v) sits at
// (14 + 200 k, 14 + 100 v).
const Plot kPlot = plotOf(228, 128);

// Turns a knot's position and value into a pointer position, so at(0.5, 0.7) is (114, 84). The y
// axis points up here; ShownCurve::widget gives the flipped point that events need.
QPointF at(double k, double v) { return knotPoint(kPlot, k, v); }

// Builds a curve whose knots have their own positions. Both lists need the same length, as entry i
// of each describes knot i; note that positions come first.
ToneCurve freeCurve(std::vector<double> positions, std::vector<double> points)
{
    ToneCurve curve;
    curve.points = std::move(points);
    curve.positions = std::move(positions);
    return curve;
}

TEST(ToneCurveEditing, APressMidwayOnTheNeutralCurveInsertsAKnotUnderThePointer)
{
    ToneCurve curve = ToneCurve::neutral();
    // pressKnot edits the curve in place and returns the index of the knot to drag. The pointer is
    // 20 points above the diagonal and far from both ends, so nothing is grabbed and the new knot
    // lands between them as index 1.
    const std::optional<int> active = pressKnot(curve, kPlot, at(0.5, 0.7));
    ASSERT_EQ(active, 1);
    ASSERT_TRUE(curve.positions);
    EXPECT_EQ(*curve.positions, (std::vector<double>{0, 0.5, 1}));
    EXPECT_EQ(curve.points, (std::vector<double>{0, 0.7, 1}));
    EXPECT_EQ(curve.intensity, ToneCurve::neutral().intensity);
}

TEST(ToneCurveEditing, APressNearAKnotGrabsItAndGivesTheFixedKnotsPositions)
{
    ToneCurve curve; // the five fixed knots
    // Without positions the knots sit at even quarters. The first press has to write those
    // positions out, since the grabbed knot can then leave its quarter.
    ASSERT_FALSE(curve.positions);
    const std::optional<int> active = pressKnot(curve, kPlot, at(0.25, 0.25) + QPointF(3, 0));
    ASSERT_EQ(active, 1);
    ASSERT_TRUE(curve.positions);
    EXPECT_EQ(curve.positions->size(), 5u);
    // The 3 point offset is 3 / 200 = 0.015 of the plot width, added to 0.25.
    EXPECT_NEAR((*curve.positions)[1], 0.265, 1e-12) << "the grabbed knot moves under the pointer";
    EXPECT_EQ((*curve.positions)[2], 0.5);
}

TEST(ToneCurveEditing, TheHitTestPrefersTheLowerIndexOnATieAndStopsShortOfTenPoints)
{
    const ToneCurve curve = freeCurve({0, 0.45, 0.55, 1}, {0, 0.5, 0.5, 1});
    EXPECT_EQ(nearestKnot(curve, kPlot, at(0.5, 0.5)), std::nullopt) << "both knots are exactly 10 points off";
    const ToneCurve close = freeCurve({0, 0.48, 0.52, 1}, {0, 0.5, 0.5, 1});
    // Both knots are 0.02 * 200 = 4 points away, and the tie goes to index 1.
    EXPECT_EQ(nearestKnot(close, kPlot, at(0.5, 0.5)), 1);
    EXPECT_EQ(nearestKnot(close, kPlot, at(0.52, 0.5) + QPointF(9.9, 0)), 2);
    EXPECT_EQ(nearestKnot(close, kPlot, at(0.52, 0.5) + QPointF(10, 0)), std::nullopt);
}

TEST(ToneCurveEditing, InsertionsAreRefusedAtTheEndsNearNeighboursAndAtThirtyTwoKnots)
{
    struct Case {
        // Distances of 0.0035 and 0.0045 lie on either side of the 0.004 gap that a new knot must
        // keep from its neighbours, the end knots included.
        double x;
        bool adds;
    };
    // Knots 0, 0.5, 1 and values far below the pointer, so that nothing is grabbed.
    for (const Case c : {Case{0.0035, false}, Case{0.0045, true}, Case{0.9965, false}, Case{0.9955, true},
                         Case{0.5035, false}, Case{0.4965, false}, Case{0.5045, true}, Case{0.4955, true}}) {
        ToneCurve curve = freeCurve({0, 0.5, 1}, {0, 0, 0});
        const ToneCurve before = curve;
        // Pressing at the top edge puts the pointer 100 points above the knots, well out of
        // grabbing reach.
        const std::optional<int> active = pressKnot(curve, kPlot, {kPlot.minX + c.x * kPlot.width, kPlot.maxY()});
        EXPECT_EQ(active.has_value(), c.adds) << c.x;
        if (!c.adds) {
            EXPECT_EQ(curve, before) << "a refused press changes nothing at " << c.x;
        }
    }
    std::vector<double> knots;
    for (int i = 0; i < 31; ++i)
        knots.push_back(i / 30.0);
    ToneCurve curve = freeCurve(knots, std::vector<double>(31, 0.0));
    // Halfway between the first two knots, about 0.0167 from each, so the gap rule cannot be what
    // decides.
    const QPointF empty{kPlot.minX + kPlot.width * (0.5 / 30), kPlot.maxY()};
    ASSERT_EQ(pressKnot(curve, kPlot, empty), 1) << "31 knots take a 32nd";
    EXPECT_EQ(curve.points.size(), 32u);
    // The inserted knot took the pointer's value at the top edge. Left there, it would be about
    // 6.7 points from the next press and would be grabbed; flattening it makes the knot count the
    // sole reason for the refusal.
    curve.points.assign(32, 0.0);
    const ToneCurve full = curve;
    EXPECT_EQ(pressKnot(curve, kPlot, {kPlot.minX + kPlot.width * (1.5 / 30), kPlot.maxY()}), std::nullopt);
    EXPECT_EQ(curve, full);
}

TEST(ToneCurveEditing, DragsStopShortOfTheNeighboursAndPinYToThePlot)
{
    ToneCurve curve = freeCurve({0, 0.3, 0.5, 1}, {0, 0.3, 0.5, 1});
    moveKnot(curve, 1, kPlot, at(0.9, 2));
    // The right neighbour at 0.5 less the 0.004 gap.
    EXPECT_NEAR((*curve.positions)[1], 0.496, 1e-12);
    EXPECT_EQ(curve.points[1], 1.0) << "above the plot pins at 1";
    moveKnot(curve, 1, kPlot, at(-1, -3));
    EXPECT_NEAR((*curve.positions)[1], 0.004, 1e-12);
    EXPECT_EQ(curve.points[1], 0.0) << "below the plot pins at 0";

    // The gap between the neighbours is 0.01, too narrow for 0.004 on both sides. The margin
    // becomes a third of the gap, so the knot can move between about 0.5033 and 0.5067.
    ToneCurve tight = freeCurve({0, 0.5, 0.505, 0.51, 1}, {0, 0.5, 0.5, 0.5, 1});
    moveKnot(tight, 2, kPlot, at(0.9, 0.5));
    EXPECT_NEAR((*tight.positions)[2], 0.51 - 0.01 / 3, 1e-12) << "within the middle third of a narrow gap";
    moveKnot(tight, 2, kPlot, at(0.1, 0.5));
    EXPECT_NEAR((*tight.positions)[2], 0.5 + 0.01 / 3, 1e-12);

    ToneCurve ends = freeCurve({0, 0.5, 1}, {0, 0.5, 1});
    // End knots may move inward as far as the gap to their neighbour allows, while their outer
    // limit is the plot edge itself.
    moveKnot(ends, 0, kPlot, at(0.8, 0.4));
    EXPECT_NEAR((*ends.positions)[0], 0.496, 1e-12);
    EXPECT_EQ(ends.points[0], 0.4);
    moveKnot(ends, 2, kPlot, at(0.1, 0.6));
    EXPECT_NEAR((*ends.positions)[2], 0.504, 1e-12);
    moveKnot(ends, 2, kPlot, at(1.5, 0.6));
    EXPECT_EQ((*ends.positions)[2], 1.0);
    moveKnot(ends, 0, kPlot, {std::nan(""), std::nan("")});
    EXPECT_EQ((*ends.positions)[0], 0.0) << "not a number counts as the lower bound";
    EXPECT_EQ(ends.points[0], 0.0);
}

TEST(ToneCurveEditing, OnlyMiddleKnotsAreRemoved)
{
    ToneCurve curve = freeCurve({0, 0.5, 1}, {0.1, 0.5, 0.9});
    EXPECT_FALSE(removeKnot(curve, kPlot, at(0, 0.1)));
    EXPECT_FALSE(removeKnot(curve, kPlot, at(1, 0.9)));
    // There is no knot within reach here, so nothing is removed.
    EXPECT_FALSE(removeKnot(curve, kPlot, at(0.25, 0.9)));
    EXPECT_EQ(curve.points.size(), 3u);
    ASSERT_TRUE(removeKnot(curve, kPlot, at(0.5, 0.5)));
    // Position and value go together, which keeps the two lists the same length.
    EXPECT_EQ(*curve.positions, (std::vector<double>{0, 1}));
    EXPECT_EQ(curve.points, (std::vector<double>{0.1, 0.9}));
}

TEST(ToneCurveEditing, TheCurvePathHas257SamplesFlattenedAtItsLimits)
{
    const std::vector<QPointF> identity = curvePolyline(ToneCurve::neutral(), kPlot);
    ASSERT_EQ(identity.size(), 257u);
    // Sample i sits at i / 256 of the width, so 128 is the exact middle.
    EXPECT_NEAR(identity[128].x(), kPlot.minX + 0.5 * kPlot.width, 1e-9);
    EXPECT_NEAR(identity[128].y(), kPlot.minY + 0.5 * kPlot.height, 1e-6);
    // A curve that leaves the plot on both sides.
    ToneCurve wild;
    // The values run far past both edges, so the samples must flatten at 2 % outside the plot: y
    // 12 below and 116 above. The middle knot at 0.5 is untouched.
    wild.points = {-1, -1, 0.5, 2, 2};
    const std::vector<QPointF> samples = curvePolyline(wild, kPlot);
    for (auto p = samples.begin() + 1; p != samples.end(); ++p) {
        EXPECT_GE(p->y(), kPlot.minY - 0.02 * kPlot.height - 1e-9);
        EXPECT_LE(p->y(), kPlot.minY + 1.02 * kPlot.height + 1e-9);
    }
    EXPECT_NEAR(samples[128].y(), kPlot.minY + 0.5 * kPlot.height, 1e-6);
    EXPECT_NEAR(samples.back().y(), kPlot.minY + 1.02 * kPlot.height, 1e-9);
}

TEST(ToneCurveEditing, HistogramScalesShareThePeakOnMasterAndAreTheirOwnOnAColour)
{
    preview::CurveHistogram histogram;
    histogram.luma[10] = 40;
    histogram.bins[0][5] = 100;
    histogram.bins[2][7] = 60;
    // Master takes the highest count among luma and the colour bins, here 100 from bins[0]. A
    // colour looks only at its own bins.
    EXPECT_EQ(histogramScale(histogram, CurveChannel::master), 100);
    EXPECT_EQ(histogramScale(histogram, CurveChannel::blue), 60);
    // The scale is a divisor, so 1 keeps an empty channel from dividing by zero.
    EXPECT_EQ(histogramScale(histogram, CurveChannel::green), 1) << "an empty channel scales by 1";
    const std::vector<QPointF> outline = histogramOutline(histogram.bins[0], 100, kPlot);
    // 256 bins plus a corner on the bottom edge at each end, which closes the shape. Bin i is
    // therefore at index i + 1, and bin 5 is outline[6].
    ASSERT_EQ(outline.size(), 258u);
    EXPECT_EQ(outline.front(), QPointF(kPlot.minX, kPlot.minY));
    EXPECT_EQ(outline.back(), QPointF(kPlot.maxX(), kPlot.minY));
    EXPECT_NEAR(outline[6].y(), kPlot.minY + 0.95 * kPlot.height, 1e-9) << "the peak reaches 95 %";
    EXPECT_NEAR(outline[256].x(), kPlot.maxX(), 1e-9);
    for (const QPointF& p : histogramOutline(std::vector<int>(256, 0), 1, kPlot))
        EXPECT_EQ(p.y(), kPlot.minY) << "all-zero counts lie flat on the bottom edge";
}

// Sends only the press, because removal happens on the press. sendEvent delivers it before
// returning, so the caller can check at once, and the event can live on the stack.
void rightClick(QWidget* widget, QPointF at)
{
    QMouseEvent right(QEvent::MouseButtonPress, at, widget->mapTo(widget->window(), at), Qt::RightButton,
                      Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &right);
}

struct ShownCurve {
    bool made = (widgetApplication(), true);
    ToneCurveView view;
    std::vector<ToneCurve> reports;

    ShownCurve()
    {
        view.resize(228, 128);
        // The callback gets a reference; push_back stores a copy, so later edits leave earlier
        // reports as they were.
        view.changed = [this](const ToneCurve& curve) { reports.push_back(curve); };
        view.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
    }
    // A point of the plot in the widget's coordinates (y down).
    static QPointF widget(double k, double v) { return {14 + 200 * k, 128 - (14 + 100 * v)}; }
};

TEST(ToneCurveView, AClickAddsAKnotAndReportsOnceAtRelease)
{
    ShownCurve shown;
    press(&shown.view, ShownCurve::widget(0.5, 0.8));
    EXPECT_TRUE(shown.reports.empty()) << "nothing is reported before the release";
    EXPECT_EQ(shown.view.activePoint(), 1);
    drag(&shown.view, ShownCurve::widget(0.6, 0.9));
    release(&shown.view, ShownCurve::widget(0.6, 0.9));
    ASSERT_EQ(shown.reports.size(), 1u);
    // The single report carries the dragged position, not the 0.5 where the knot was inserted.
    EXPECT_NEAR((*shown.reports[0].positions)[1], 0.6, 1e-9);
    EXPECT_NEAR(shown.reports[0].points[1], 0.9, 1e-9);
    EXPECT_FALSE(shown.view.activePoint());
}

TEST(ToneCurveView, ARightClickOrAnAltClickRemovesAMiddleKnotAtOnce)
{
    ShownCurve shown;
    shown.view.setCurve(freeCurve({0, 0.3, 0.6, 1}, {0, 0.3, 0.6, 1}));
    rightClick(&shown.view, ShownCurve::widget(0, 0));
    EXPECT_TRUE(shown.reports.empty()) << "the end knot stays";
    rightClick(&shown.view, ShownCurve::widget(0.3, 0.3));
    ASSERT_EQ(shown.reports.size(), 1u);
    EXPECT_EQ(shown.reports[0].points.size(), 3u);
    // No release follows: an Alt press removes the knot and reports straight away, and leaves no
    // knot active to drag.
    press(&shown.view, ShownCurve::widget(0.6, 0.6), Qt::AltModifier);
    ASSERT_EQ(shown.reports.size(), 2u);
    EXPECT_EQ(*shown.reports[1].positions, (std::vector<double>{0, 1}));
    EXPECT_FALSE(shown.view.activePoint());
}

TEST(CurveChannelPicker, APickRestylesBeforeTheActionAndCodeOnlyRestyles)
{
    widgetApplication();
    CurveChannelPicker picker;
    ASSERT_EQ(picker.buttons().size(), 4u);
    EXPECT_EQ(picker.buttons()[0]->text(), "Y");
    EXPECT_EQ(picker.buttons()[0]->accessibleName(), "Master curve");
    EXPECT_EQ(picker.buttons()[1]->accessibleName(), "Red curve");
    std::vector<int> seen;
    // Runs inside the click, so it sees whether the buttons were restyled first. Its checks name
    // button 2 and hold only for that pick.
    picker.action = [&] {
        seen.push_back(picker.selectedSegment());
        EXPECT_TRUE(picker.buttons()[2]->isChecked());
        EXPECT_FALSE(picker.buttons()[0]->isChecked());
    };
    QTest::mouseClick(picker.buttons()[2], Qt::LeftButton);
    EXPECT_EQ(seen, std::vector<int>{2});
    picker.setSelectedSegment(3);
    EXPECT_EQ(seen.size(), 1u) << "setting the selection sends nothing";
    EXPECT_TRUE(picker.buttons()[3]->isChecked());
    EXPECT_FALSE(picker.buttons()[2]->isChecked());
}

} // namespace
