/*
 * Checks the editing of hue curves, first as functions on a curve and a plot rectangle, then
 * through the view and the kind picker that use them. A curve is two parallel lists, inputs in
 * ascending order and their values, and an edit identifies a point by its index, which insertions
 * shift. Hue kinds run over degrees and start without points, while Lum vs Sat runs from 0 to 1
 * and keeps a fixed point at either end. In the view a press adds, selects or removes a point,
 * drags move the selected one, and edits by mouse are reported through a callback that the fixture
 * records.
 */
#include <QTest>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "app/controls/HueCurveEditing.hpp"
#include "app/controls/HueCurveView.hpp"
#include "app/controls/HueModePicker.hpp"
#include "tests/app/controls/MouseEvents.hpp"
#include "tests/support/WidgetApplication.hpp"

namespace {

using namespace hue_editing;
using namespace testing_support;

// A 388 x 128 view: the plot spans x 14...374 (one point per degree) and y 14...114.
const Plot kPlot = curve_editing::plotOf(388, 128);

// Both lists must have the same length and the inputs must ascend; neither is checked here.
HueCurve curveOf(std::vector<double> inputs, std::vector<double> values)
{
    HueCurve curve;
    curve.inputs = std::move(inputs);
    curve.values = std::move(values);
    return curve;
}

TEST(HueCurveEditing, AFirstPointOnLumSatMakesTheEndsAndAnEdgeReturnsAnEnd)
{
    HueCurve curve;
    // The empty curve gets its ends at 0 and 1 first, so the new point lands between them at index
    // 1.
    EXPECT_EQ(addPoint(curve, HueCurveKind::lumSat, 0.5), 1);
    EXPECT_EQ(curve.inputs, (std::vector<double>{0, 0.5, 1}));
    EXPECT_EQ(curve.values, (std::vector<double>{1, 1, 1})) << "on the flat neutral line";
    HueCurve edge;
    EXPECT_EQ(addPoint(edge, HueCurveKind::lumSat, 1), 1) << "the new end point at 1";
    EXPECT_EQ(edge.inputs, (std::vector<double>{0, 1}));
    HueCurve hue;
    EXPECT_EQ(addPoint(hue, HueCurveKind::hueSat, 200), 0);
    EXPECT_EQ(addPoint(hue, HueCurveKind::hueSat, 360), std::nullopt) << "360 is outside the axis";
    EXPECT_EQ(addPoint(hue, HueCurveKind::hueSat, -1), std::nullopt);
    // 200.4 is only 0.4 degrees from the point at 200, so that point's index is returned and the
    // value 1.5 is ignored.
    EXPECT_EQ(addPoint(hue, HueCurveKind::hueSat, 200.4, 1.5), 0) << "within half a degree of a point";
    EXPECT_EQ(hue.values, std::vector<double>{1}) << "the existing point is left as it was";
}

TEST(HueCurveEditing, PointsAreRefusedBeyondThirtyTwoAndValuesClampToTheRange)
{
    HueCurve curve;
    // Fills the curve with points at 0, 10 and so on up to 310. The value 500 is far outside the
    // range, to show the clamping.
    for (int i = 0; i < 32; ++i)
        ASSERT_EQ(addPoint(curve, HueCurveKind::hueHue, i * 10.0, 500), i);
    EXPECT_EQ(curve.values[3], 180) << "the hue shift stops at 180";
    // 335 is 25 degrees from the nearest point, so only the full count can be the reason for the
    // refusal.
    EXPECT_EQ(addPoint(curve, HueCurveKind::hueHue, 335), std::nullopt);
    EXPECT_EQ(addPoint(curve, HueCurveKind::hueHue, 100.2), 10) << "an existing input is still returned";
    HueCurve nan;
    ASSERT_EQ(addPoint(nan, HueCurveKind::hueSat, 90, std::nan("")), 0);
    EXPECT_EQ(nan.values[0], 0) << "not a number becomes the range's lower end";
}

TEST(HueCurveEditing, ASwatchAddsAnchorsThatKeepTheShapeAndACentreWithThePriorValue)
{
    HueCurve curve = curveOf({0, 180}, {1.5, 0.5});
    // Read before the swatch is added, since the call changes the curve they are compared with.
    const double before10 = curve.value(10, HueCurveKind::hueSat);
    const double before310 = curve.value(310, HueCurveKind::hueSat);
    const double before70 = curve.value(70, HueCurveKind::hueSat);
    // Anchors go 60 degrees to either side of the centre: 70, and 10 - 60 = -50, which wraps round
    // to 310. They take the curve's earlier values there, so the shape outside the swatch holds
    // when the centre is moved.
    const std::optional<int> centre = addSwatch(curve, HueCurveKind::hueSat, 10);
    EXPECT_EQ(curve.inputs, (std::vector<double>{0, 10, 70, 180, 310}));
    ASSERT_EQ(centre, 1);
    EXPECT_DOUBLE_EQ(curve.values[1], before10);
    EXPECT_DOUBLE_EQ(curve.values[2], before70);
    EXPECT_DOUBLE_EQ(curve.values[4], before310);
}

TEST(HueCurveEditing, APickedLumaIsKeptOffTheEnds)
{
    HueCurve curve;
    EXPECT_EQ(addPicked(curve, HueCurveKind::lumSat, 0.5), 1);
    EXPECT_EQ(curve.inputs, (std::vector<double>{0, 0.5, 1}));
    // A pick of 0 is moved to 0.001, but 1/720 is about 0.0014, so the end point is found instead
    // and no point is added.
    EXPECT_EQ(addPicked(curve, HueCurveKind::lumSat, 0), 0) << "0.001 lies within 1/720 of the end point";
    EXPECT_EQ(curve.inputs.size(), 3u);
    HueCurve hue;
    // Picked hues get their anchors 15 degrees away, against 60 for a swatch.
    EXPECT_EQ(addPicked(hue, HueCurveKind::hueLum, 100), 1);
    EXPECT_EQ(hue.inputs, (std::vector<double>{85, 100, 115})) << "picked hues make a narrow bump";
}

TEST(HueCurveEditing, MovesStayHalfADegreeApartAndEndsOfLumSatStayPut)
{
    HueCurve curve = curveOf({10, 20, 30}, {1, 1, 1});
    // Both numbers are out of range: the input stops at 0 and the value at 2, the upper end for
    // Hue vs Sat.
    setPoint(curve, HueCurveKind::hueSat, 0, -50, 5);
    EXPECT_EQ(curve.inputs[0], 0);
    EXPECT_EQ(curve.values[0], 2);
    // The next point is at 20, so the first one stops at 20 - 0.5 = 19.5 and the order of the
    // points is kept.
    setPoint(curve, HueCurveKind::hueSat, 0, 100, std::nullopt);
    EXPECT_EQ(curve.inputs[0], 19.5);
    // The last point stops at 359.5, since 360 would be the same hue as 0.
    setPoint(curve, HueCurveKind::hueSat, 2, 400, -1);
    EXPECT_EQ(curve.inputs[2], 359.5);
    EXPECT_EQ(curve.values[2], 0);
    // The first point is now at 19.5, so the lowest place left for the middle one is 20.
    setPoint(curve, HueCurveKind::hueSat, 1, 0, std::nullopt);
    EXPECT_EQ(curve.inputs[1], 20) << "a middle point stops half a degree past its neighbour";
    setPoint(curve, HueCurveKind::hueSat, 1, std::nan(""), std::nullopt);
    EXPECT_EQ(curve.inputs[1], 20) << "not a number counts as the lower bound";

    HueCurve luma = curveOf({0, 0.5, 1}, {1, 1, 1});
    // For an end point the requested input is dropped and only the value is taken.
    setPoint(luma, HueCurveKind::lumSat, 0, 0.3, 1.4);
    setPoint(luma, HueCurveKind::lumSat, 2, 0.7, 0.6);
    EXPECT_EQ(luma.inputs, (std::vector<double>{0, 0.5, 1})) << "the ends never move sideways";
    EXPECT_EQ(luma.values, (std::vector<double>{1.4, 1, 0.6}));
    EXPECT_TRUE(isEnd(luma, HueCurveKind::lumSat, 0));
    EXPECT_FALSE(isEnd(luma, HueCurveKind::lumSat, 1));
    EXPECT_FALSE(isEnd(curveOf({0, 360}, {1, 1}), HueCurveKind::hueSat, 0)) << "hue kinds have no ends";
}

TEST(HueCurveEditing, RemovalSparesTheEndsOfLumSat)
{
    const Plot plot = curve_editing::plotOf(128, 128); // 100 x 100
    HueCurve luma = curveOf({0, 0.5, 1}, {1, 1, 1});
    // Refused because the point is an end, though the pointer is exactly on it. The next one is
    // refused for distance: 0.25 is 25 points from either neighbour in this plot.
    EXPECT_FALSE(removeNear(luma, HueCurveKind::lumSat, plot, pointAt(plot, HueCurveKind::lumSat, 0, 1)));
    EXPECT_FALSE(removeNear(luma, HueCurveKind::lumSat, plot, pointAt(plot, HueCurveKind::lumSat, 0.25, 1)));
    EXPECT_TRUE(removeNear(luma, HueCurveKind::lumSat, plot, pointAt(plot, HueCurveKind::lumSat, 0.5, 1)));
    EXPECT_EQ(luma.inputs, (std::vector<double>{0, 1}));
    HueCurve hue = curveOf({0, 180}, {1, 1});
    // The first point of a hue curve is an ordinary one and can be removed.
    EXPECT_TRUE(removeNear(hue, HueCurveKind::hueSat, kPlot, pointAt(kPlot, HueCurveKind::hueSat, 0, 1)));
    EXPECT_EQ(hue.inputs, std::vector<double>{180});
}

TEST(HueCurveEditing, TheHistogramIsSmoothedAroundTheCircleAndSkippedWhenEmpty)
{
    // Each bin becomes the mean of itself and its two neighbours. Round the circle the first bin's
    // left neighbour is the last one: (6 + 3 + 0) / 3 = 3.
    const std::vector<double> hue = smoothed({3, 0, 0, 6}, true);
    EXPECT_EQ(hue, (std::vector<double>{3, 1, 2, 3}));
    // Without the wrap an edge bin counts itself again in place of the missing neighbour: (3 + 3 +
    // 0) / 3 = 2 and (0 + 6 + 6) / 3 = 4.
    const std::vector<double> luma = smoothed({3, 0, 0, 6}, false);
    EXPECT_EQ(luma, (std::vector<double>{2, 1, 2, 4}));
    EXPECT_TRUE(histogramOutline(smoothed(std::vector<int>(360, 0), true), kPlot).empty());
    const std::vector<QPointF> outline = histogramOutline(luma, kPlot);
    // Four bins and a closing point at either side, so the last bin, the highest, is at index 4.
    // Bins are 360 / 4 = 90 wide, which puts its middle at 3.5 × 90.
    ASSERT_EQ(outline.size(), 6u);
    EXPECT_EQ(outline[4], QPointF(14 + 3.5 * 90, 14 + 97)) << "the peak reaches 97 %, at the middle of its bin";
    EXPECT_EQ(curvePolyline(HueCurve(), HueCurveKind::hueHue, kPlot).size(), 361u);
}

struct ShownHue {
    // Declared before the view so that the application exists when the view is constructed.
    bool made = (widgetApplication(), true);
    HueCurveView view;
    std::vector<HueCurve> reports;
    int selectionChanges = 0;

    ShownHue()
    {
        view.resize(388, 128);
        view.changed = [this](const HueCurve& curve) { reports.push_back(curve); };
        view.selectionChanged = [this] { ++selectionChanges; };
        view.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
    }
    // Hue degrees and a Hue vs Sat value in the widget's coordinates (y down).
    static QPointF widget(double hue, double value) { return {14 + hue, 128 - (14 + value * 50)}; }
};

TEST(HueCurveView, ANewViewAndPickerShowHueVsSatWithNothingSelected)
{
    ShownHue shown;
    EXPECT_EQ(shown.view.kind(), HueCurveKind::hueSat);
    EXPECT_TRUE(shown.view.curve().inputs.empty());
    EXPECT_FALSE(shown.view.selected());
    HueModePicker picker;
    // The picker and the view have to start on the same kind, since neither is told about the
    // other here.
    EXPECT_EQ(picker.selectedSegment(), 1);
    EXPECT_EQ(picker.kind(), HueCurveKind::hueSat);
    EXPECT_TRUE(picker.buttons()[1]->isChecked());
    EXPECT_EQ(picker.buttons()[3]->text(), "L/S");
    EXPECT_EQ(picker.buttons()[3]->toolTip(), "Lum vs Sat");
}

TEST(HueCurveView, AClickAddsAPointOnTheCurveAndADragReportsEveryStep)
{
    ShownHue shown;
    shown.view.setCurve(curveOf({60, 240}, {1.5, 0.5}));
    // Pressed well above the curve, which runs from 1.5 down to 0.5 between the two points, so a
    // value taken from the pointer would be noticed.
    press(&shown.view, ShownHue::widget(150, 1.9));
    ASSERT_EQ(shown.view.selected(), 1);
    ASSERT_EQ(shown.reports.size(), 1u);
    EXPECT_EQ(shown.reports[0].inputs, (std::vector<double>{60, 150, 240}));
    EXPECT_NEAR(shown.reports[0].values[1], curveOf({60, 240}, {1.5, 0.5}).value(150, HueCurveKind::hueSat), 1e-12)
        << "the new point lies on the curve, not under the pointer";
    drag(&shown.view, ShownHue::widget(170, 1.2));
    // Far outside the plot: the input is held at 240 - 0.5 = 239.5 and the value at 2, and the
    // step is still reported.
    drag(&shown.view, ShownHue::widget(400, 9));
    ASSERT_EQ(shown.reports.size(), 3u);
    EXPECT_EQ(shown.reports[1].inputs[1], 170);
    EXPECT_NEAR(shown.reports[1].values[1], 1.2, 1e-12);
    EXPECT_EQ(shown.reports[2].inputs[1], 239.5) << "pinned half a degree short of the neighbour";
    EXPECT_EQ(shown.reports[2].values[1], 2);
    release(&shown.view, ShownHue::widget(400, 9));
    EXPECT_EQ(shown.reports.size(), 3u) << "no report at the release";
}

TEST(HueCurveView, ClicksNearAPointSelectItAndAFullCurveClearsTheSelection)
{
    ShownHue shown;
    shown.view.setCurve(curveOf({100}, {1.8}));
    // 0.3 degrees from the point but far below it. The press selects it without moving it, so the
    // value stays 1.8 rather than 1.
    press(&shown.view, ShownHue::widget(100.3, 1));
    EXPECT_EQ(shown.view.selected(), 0) << "closer than half a degree: the existing point";
    ASSERT_EQ(shown.reports.size(), 1u);
    EXPECT_EQ(shown.reports[0], curveOf({100}, {1.8})) << "the unchanged curve is reported";
    HueCurve full;
    for (int i = 0; i < 32; ++i)
        full.inputs.push_back(i * 10.0), full.values.push_back(2);
    shown.view.setCurve(full);
    // Away from all points on a full curve, so nothing can be added or selected. The selection is
    // cleared and, as the curve is unchanged, no report is made.
    press(&shown.view, ShownHue::widget(335, 0.2));
    EXPECT_FALSE(shown.view.selected());
    EXPECT_EQ(shown.reports.size(), 1u);
}

TEST(HueCurveView, SwitchingKindClearsTheSelectionOnceAndRemovalReportsAtOnce)
{
    ShownHue shown;
    shown.view.setCurve(curveOf({60, 240}, {1, 1}));
    // Moving the selected point needs a selection, so this call must neither change the curve nor
    // report.
    shown.view.setSelected(30, 1.5);
    EXPECT_TRUE(shown.reports.empty()) << "without a selection nothing happens";
    shown.view.select(0);
    EXPECT_EQ(shown.selectionChanges, 1);
    shown.view.setKind(HueCurveKind::hueSat);
    EXPECT_EQ(shown.selectionChanges, 1) << "the same kind keeps the selection";
    // Indices belong to one kind's curve, so changing the kind drops the selection and announces
    // it once.
    shown.view.setKind(HueCurveKind::hueLum);
    EXPECT_FALSE(shown.view.selected());
    EXPECT_EQ(shown.selectionChanges, 2);
    shown.view.setKind(HueCurveKind::hueSat);
    // With Control held the press removes the point under it and reports straight away, without
    // waiting for the release.
    press(&shown.view, ShownHue::widget(240, 1), Qt::ControlModifier);
    ASSERT_EQ(shown.reports.size(), 1u);
    EXPECT_EQ(shown.reports[0].inputs, std::vector<double>{60});
}

TEST(HueModePicker, UsedKindsAreBrightenedWithoutBeingSelected)
{
    widgetApplication();
    HueModePicker picker;
    // The look of a segment that is neither selected nor used, as the measure for the two
    // comparisons below.
    const QString unused = picker.buttons()[3]->styleSheet();
    int picks = 0;
    picker.action = [&] { ++picks; };
    // Marking kinds as used changes their look only: the selected segment stays and the action is
    // not called. A real click does both.
    picker.setUsed({HueCurveKind::lumSat});
    EXPECT_NE(picker.buttons()[3]->styleSheet(), unused);
    EXPECT_EQ(picker.buttons()[2]->styleSheet(), unused) << "an unused kind keeps its dim title";
    EXPECT_EQ(picker.selectedSegment(), 1);
    EXPECT_EQ(picks, 0);
    QTest::mouseClick(picker.buttons()[3], Qt::LeftButton);
    EXPECT_EQ(picks, 1);
    EXPECT_EQ(picker.kind(), HueCurveKind::lumSat);
}

} // namespace
