/*
 * Checks the arithmetic behind a shape overlay without any widget: where a shape's handles lie,
 * what a point hits, and what shape an edit gives. Points are in picture coordinates with y
 * upward. Local coordinates are measured from the shape's centre in units of the picture's height,
 * with its rotation undone; point lists are further divided by the half extents. Hit tests take
 * the settings and yield a grip, an edge or a shape index, while edits return a new shape, or
 * nothing when refused.
 */
#include <cmath>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "app/controls/WindowOverlayEdits.hpp"
#include "app/controls/WindowOverlayGeometry.hpp"

namespace {

using namespace window_overlay;
using K = Grip::Kind;

// A picture shown 1000 x 500 points large: a new shape has the half extents 0.4 and 0.2 (local),
// its centre at (500, 250), and one local unit is 500 points.
const QSizeF kWide(1000, 500);

void expectNear(QPointF a, QPointF b, const char* what)
{
    EXPECT_NEAR(a.x(), b.x(), 1e-9) << what;
    EXPECT_NEAR(a.y(), b.y(), 1e-9) << what;
}

WindowSettings selecting(std::vector<PowerWindow> windows, int selected)
{
    WindowSettings s;
    s.windows = std::move(windows);
    s.selected = selected;
    return s;
}

TEST(WindowOverlayGeometry, ANewRectangleAndItsHandles)
{
    const PowerWindow rect(WindowKind::linear);
    expectNear(centre(rect, kWide), {500, 250}, "centre");
    const std::vector<Handle> list = handles(rect, kWide);
    ASSERT_EQ(list.size(), 9u);
    EXPECT_EQ(list[0].grip, (Grip{K::corner, 0}));
    expectNear(list[0].at, {300, 350}, "corner 0");
    expectNear(list[2].at, {700, 150}, "corner 2");
    EXPECT_EQ(list[4].grip, (Grip{K::soft, 0}));
    expectNear(list[4].at, {500, 356.25}, "top feather");
    expectNear(list[7].at, {706.25, 250}, "right feather");
    EXPECT_EQ(list[8].grip, (Grip{K::rotate, 0}));
    expectNear(list[8].at, {500, 295}, "rotate");
}

// A circle's axis grips come in pairs, since both ends of an axis carry the same index and change
// the same half extent. Lassos and curves have handles for their implicit points too, before a
// point list is set.
TEST(WindowOverlayGeometry, HandlesOfEachKind)
{
    struct Case {
        WindowKind kind;
        std::vector<Grip> grips;
    };
    const std::vector<Case> cases{
        {WindowKind::circle, {{K::axis, 0}, {K::axis, 0}, {K::axis, 1}, {K::axis, 1}, {K::soft, 0}, {K::rotate, 0}}},
        {WindowKind::gradient, {{K::extent, 0}, {K::rotate, 0}}},
        {WindowKind::polygon, {{K::point, 0}, {K::point, 1}, {K::point, 2}, {K::point, 3}, {K::rotate, 0}}},
    };
    for (const Case& c : cases) {
        std::vector<Grip> grips;
        for (const Handle& h : handles(PowerWindow(c.kind), kWide))
            grips.push_back(h.grip);
        EXPECT_EQ(grips, c.grips) << windowKind::title(c.kind);
    }
    EXPECT_EQ(handles(PowerWindow(WindowKind::curve), kWide).size(), 9u) << "eight implicit points and rotate";
    const std::vector<Handle> circle = handles(PowerWindow(WindowKind::circle), kWide);
    // A circle's feather scales both axes by one factor: 1 plus the feather, 0.0125, over the sum
    // of the half extents, 0.4 + 0.2.
    const double k = 1 + 0.0125 / 0.6;
    expectNear(circle[4].at, {500 + 500 * k * 0.4 * std::sqrt(0.5), 250 + 500 * k * 0.2 * std::sqrt(0.5)},
               "the circle's feather handle at 45 degrees on the feather ellipse");
    expectNear(handles(PowerWindow(WindowKind::gradient), kWide)[0].at, {500, 356.25}, "gradient extent");
}

// Rotation is anticlockwise with y upward: 90 degrees turn (-0.4, 0.2) into (-0.2, -0.4), which is
// (500 - 100, 250 - 200). The second half moves the shape off centre and uses an uneven angle, so
// a wrong sign or order of steps would show.
TEST(WindowOverlayGeometry, RotationTurnsAboutTheCentreAndLocalUndoesIt)
{
    PowerWindow rect(WindowKind::linear);
    rect.rotate = 90;
    const QPointF corner = handles(rect, kWide)[0].at;
    expectNear(corner, {400, 50}, "corner 0 turned a quarter about the centre");
    expectNear(local(rect, corner, kWide), {-0.4, 0.2}, "back to local");
    rect.pan = 20;
    rect.tilt = 70;
    rect.rotate = 33;
    const QPointF p(123, 456);
    const QPointF lp = local(rect, p, kWide);
    expectNear(view(rect, lp.x(), lp.y(), kWide), p, "view and local are inverses");
}

TEST(WindowOverlayGeometry, TheRotateHandleStaysAtLeast24PointsOut)
{
    PowerWindow small(WindowKind::circle);
    small.size = 5;
    expectNear(rotateHandle(small, kWide), {500, 274}, "24 points above the centre");
    // At height 0.5, 24 points would be 48 local units. The height counts as at least 1 in that
    // division, so the handle gets 24 units, which are 12 points.
    expectNear(rotateHandle(small, QSizeF(10, 0.5)), {5, 0.25 + 0.5 * 24},
               "24 local units when the view is under a point high");
}

// In local terms (690, 340) is (0.38, 0.18): within the 0.4 by 0.2 box, but 0.95 * 0.95 + 0.9 *
// 0.9 = 1.71 puts it outside the ellipse. The gradient of size 1 reaches 2 points to either side,
// so there the 12-point minimum decides; x = 10 shows that its band runs far beyond the half
// width.
TEST(WindowOverlayGeometry, InsideTests)
{
    const PowerWindow rect(WindowKind::linear);
    EXPECT_TRUE(inside(rect, {690, 340}, kWide));
    EXPECT_FALSE(inside(rect, {710, 250}, kWide)) << "the feather does not count";
    PowerWindow inverted = rect;
    inverted.invert = true;
    inverted.opacity = 10;
    EXPECT_TRUE(inside(inverted, {690, 340}, kWide)) << "invert and opacity do not count";
    const PowerWindow circle(WindowKind::circle);
    EXPECT_TRUE(inside(circle, {500, 340}, kWide));
    EXPECT_FALSE(inside(circle, {690, 340}, kWide)) << "outside the ellipse, inside its box";
    PowerWindow thin(WindowKind::gradient);
    thin.size = 1;
    thin.soft = {0, 0, 0, 0};
    EXPECT_TRUE(inside(thin, {10, 261.9}, kWide)) << "at least 12 points either side of the centre line";
    EXPECT_FALSE(inside(thin, {10, 262.1}, kWide));
}

TEST(WindowOverlayGeometry, GripSearchPriorityAndDistance)
{
    // A 100 x 100 view: one local unit is 100 points, the centre at (50, 50).
    const QSizeF square(100, 100);
    // Aspect moves by 25 for each doubling of width over height against the picture's own ratio,
    // so a quarter of it gives 50 - 2 * 25 = 0. The handle positions used below depend on these
    // extents being kept.
    const PowerWindow tall = withHalf(PowerWindow(WindowKind::linear), {0.05, 0.2}, square);
    ASSERT_DOUBLE_EQ(tall.aspect, 0);
    const WindowSettings rotateOnCorner = selecting({tall}, 0);
    EXPECT_EQ(gripAt(rotateOnCorner, {55, 70}, square)->second, (Grip{K::rotate, 0}))
        << "corner 1 lies 6.4 points from the rotate handle; rotate wins";
    PowerWindow flat = withHalf(PowerWindow(WindowKind::linear), {0.2, 0.05}, square);
    // The left feather handle is then at (28, 50), 5.4 points from the press, which lies right on
    // corner 3 at (30, 45). The order of kinds decides, not the nearest handle.
    flat.soft = {0, 0, 2, 0};
    EXPECT_EQ(gripAt(selecting({flat}, 0), {30, 45}, square)->second, (Grip{K::soft, 2}))
        << "the left feather handle wins over corner 3";

    const WindowSettings wide = selecting({PowerWindow(WindowKind::linear)}, 0);
    // The reach is 7 points, inclusive. Beyond it a press still moves the shape if it lies inside,
    // as (301, 340) does at 10 points from corner 0.
    EXPECT_EQ(gripAt(wide, {293, 350}, kWide)->second, (Grip{K::corner, 0})) << "7 points";
    EXPECT_EQ(gripAt(wide, {292.9, 350}, kWide), std::nullopt) << "7.1 points, outside the shape";
    EXPECT_EQ(gripAt(wide, {301, 340}, kWide)->second, (Grip{K::move, 0})) << "inside";
    EXPECT_EQ(gripAt(wide, {500, 256}, kWide)->second, (Grip{K::move, 0})) << "near the centre";
}

TEST(WindowOverlayGeometry, DisabledOrStaleSelectionsHaveNoGripsAndOtherShapesStillSelect)
{
    PowerWindow off(WindowKind::linear);
    off.enabled = false;
    PowerWindow circle(WindowKind::circle);
    circle.pan = 80;
    const WindowSettings s = selecting({circle, off}, 1);
    EXPECT_EQ(gripAt(s, {500, 250}, kWide), std::nullopt);
    EXPECT_TRUE(cursorAreas(s, kWide).empty());
    EXPECT_FALSE(takesPress(s, {400, 250}, kWide)) << "a click on the disabled shape reaches the player";
    EXPECT_TRUE(takesPress(s, {800, 250}, kWide));
    EXPECT_EQ(shapeAt(s, {800, 250}, kWide), 0);
    // Index 3 is past the single shape; it must count as no selection and not be used to read the
    // list.
    EXPECT_EQ(gripAt(selecting({circle}, 3), {800, 250}, kWide), std::nullopt) << "a stale selection";

    PowerWindow under(WindowKind::linear);
    const WindowSettings stacked = selecting({under, PowerWindow(WindowKind::circle), under}, 1);
    EXPECT_EQ(shapeAt(stacked, {500, 250}, kWide), 2) << "searched from the last; the selected one skipped";
    // The selected shape is left out of the search, because a press inside it is already a move
    // grip.
    EXPECT_EQ(shapeAt(selecting({under}, 0), {500, 250}, kWide), std::nullopt);
}

TEST(WindowOverlayGeometry, CursorAreasSitOnTheHandles)
{
    const std::vector<CursorArea> areas = cursorAreas(selecting({PowerWindow(WindowKind::gradient)}, 0), kWide);
    ASSERT_EQ(areas.size(), 2u);
    EXPECT_EQ(areas[0].rect, QRectF(493, 349.25, 14, 14));
    EXPECT_FALSE(areas[0].openHand);
    EXPECT_TRUE(areas[1].openHand) << "rotate";
}

// An edge has the index of the point it starts from, which is what insertPoint takes to put a new
// point after it. Presses 2 or 3 points off are taken; 7 points off is too far here, though a
// handle still takes it.
TEST(WindowOverlayGeometry, OutlineEdgesOfLassosAndCurves)
{
    const PowerWindow lasso(WindowKind::polygon);
    EXPECT_EQ(segment(lasso, {500, 352}, kWide), 0) << "the top edge";
    EXPECT_EQ(segment(lasso, {703, 200}, kWide), 1) << "the right edge";
    EXPECT_EQ(segment(lasso, {500, 357}, kWide), std::nullopt) << "7 points off";
    EXPECT_EQ(segment(PowerWindow(WindowKind::linear), {500, 350}, kWide), std::nullopt);
    const PowerWindow curve(WindowKind::curve);
    // The points run anticlockwise; point 2 is straight above the centre, at (500, 350).
    EXPECT_EQ(segment(curve, {502, 350}, kWide), 1) << "just before control point 2: after point 1";
    EXPECT_EQ(segment(curve, {498, 350}, kWide), 2);
}

TEST(WindowOverlayEdits, PointsAreInsertedUpToSixteenAndRemovedDownToThree)
{
    const PowerWindow lasso(WindowKind::polygon);
    const std::optional<PowerWindow> more = insertPoint(lasso, 0, {500, 352}, kWide);
    ASSERT_TRUE(more);
    ASSERT_TRUE(more->points);
    // Points are pairs in units of the half extents: (352 - 250) / 100 = 1.02. The new pair stands
    // at positions 2 and 3, right after point 0.
    const std::vector<double> expected{-1, 1, 0, 1.02, 1, 1, 1, -1, -1, -1};
    ASSERT_EQ(more->points->size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR((*more->points)[i], expected[i], 1e-12) << i;

    const std::optional<PowerWindow> curve = insertPoint(PowerWindow(WindowKind::curve), 3, {500, 250}, kWide);
    ASSERT_TRUE(curve);
    EXPECT_EQ(curve->points->size(), 18u) << "the implicit points became explicit, a ninth added";
    // Inserted after point 3, the new one is point 4, at positions 8 and 9; the shape's centre is
    // (0, 0).
    EXPECT_EQ((*curve->points)[8], 0);
    EXPECT_EQ((*curve->points)[9], 0);

    PowerWindow full(WindowKind::polygon);
    full.points = std::vector<double>(32, 0.5);
    EXPECT_EQ(insertPoint(full, 0, {500, 250}, kWide), std::nullopt) << "16 points take no more";

    const std::optional<PowerWindow> fewer = removePoint(lasso, 1);
    ASSERT_TRUE(fewer);
    EXPECT_EQ(*fewer->points, (std::vector<double>{-1, 1, 1, -1, -1, -1}));
    EXPECT_EQ(removePoint(*fewer, 0), std::nullopt) << "three points stay";
    EXPECT_EQ(removePoint(lasso, 4), std::nullopt) << "no such point";
}

// One drag from a default shape and what must come out: to is the pointer's end in picture points,
// and the fields from size on are expected results, not input.
struct DragCase {
    const char* what;
    WindowKind kind;
    Grip grip;
    QPointF to;
    bool shift;
    double size, aspect, pan, tilt, rotate;
    std::vector<double> soft;
};

// Feathers are the distance past the edge in hundredths of a local unit, held between 0 and 100:
// 0.45 - 0.4 gives 5. A circle uses the ratio instead: (0.44 / 0.4 - 1) * 0.6 = 0.06, so 6. A
// gradient's extent grip sits beyond its feather, so 0.3125 - 0.0125 = 0.3 becomes the half
// height. Angles are rounded to 0.1 and straight down is -180, not 180; Shift snaps to steps of
// 15.
TEST(WindowOverlayEdits, DragsOfEveryGrip)
{
    const std::vector<double> s0{1.25, 1.25, 1.25, 1.25};
    const auto at = [](double x, double y) { return QPointF(500 + 500 * x, 250 + 500 * y); };
    // Zero degrees is straight up and angles grow anticlockwise, so 90 is added before taking
    // cosine and sine.
    const auto angle = [](double degrees) {
        const double t = (degrees + 90) * std::numbers::pi / 180;
        return QPointF(500 + 100 * std::cos(t), 250 + 100 * std::sin(t));
    };
    // Size grows with the square root of the area, aspect by 25 for each doubling of width over
    // height, both rounded to 0.01. Half extents 0.5 and 0.2 give 50 * sqrt(1.25) = 55.9 and 50 +
    // 25 * log2(1.25) = 58.05. With Shift a corner takes the larger of the two ratios, here 0.5 /
    // 0.4 = 1.25 against 1, so 62.5; a ratio of 25 would give 1250 and is held at 1000.
    const std::vector<DragCase> cases{
        {"corner", WindowKind::linear, {K::corner, 0}, at(0.5, 0.2), false, 55.9, 58.05, 50, 50, 0, s0},
        {"corner across the centre",
         WindowKind::linear,
         {K::corner, 2},
         at(-0.5, -0.2),
         false,
         55.9,
         58.05,
         50,
         50,
         0,
         s0},
        {"corner with Shift keeps the aspect",
         WindowKind::linear,
         {K::corner, 1},
         at(0.5, 0.2),
         true,
         62.5,
         50,
         50,
         50,
         0,
         s0},
        {"Shift caps the size", WindowKind::linear, {K::corner, 1}, at(10, 0), true, 1000, 50, 50, 50, 0, s0},
        {"x axis", WindowKind::circle, {K::axis, 0}, at(0.6, 0.3), false, 61.24, 64.62, 50, 50, 0, s0},
        {"y axis with Shift", WindowKind::circle, {K::axis, 1}, at(0.1, 0.3), true, 75, 50, 50, 50, 0, s0},
        {"x axis with Shift", WindowKind::circle, {K::axis, 0}, at(-0.2, 0.1), true, 25, 50, 50, 50, 0, s0},
        {"circle feather",
         WindowKind::circle,
         {K::soft, 0},
         at(0.44, 0),
         false,
         50,
         50,
         50,
         50,
         0,
         {6, 1.25, 1.25, 1.25}},
        {"right feather",
         WindowKind::linear,
         {K::soft, 3},
         at(0.45, 0.1),
         false,
         50,
         50,
         50,
         50,
         0,
         {1.25, 1.25, 1.25, 5}},
        {"left feather",
         WindowKind::linear,
         {K::soft, 2},
         at(-0.41, 0),
         false,
         50,
         50,
         50,
         50,
         0,
         {1.25, 1.25, 1, 1.25}},
        {"top feather pulled inside",
         WindowKind::linear,
         {K::soft, 0},
         at(0, 0.1),
         false,
         50,
         50,
         50,
         50,
         0,
         {0, 1.25, 1.25, 1.25}},
        {"bottom feather pulled far out",
         WindowKind::linear,
         {K::soft, 1},
         at(0, -1.5),
         false,
         50,
         50,
         50,
         50,
         0,
         {1.25, 100, 1.25, 1.25}},
        {"move a rectangle", WindowKind::linear, {K::move, 0}, {1000, 250}, false, 50, 50, 100, 50, 0, s0},
        {"move a circle", WindowKind::circle, {K::move, 0}, {500, 300}, false, 50, 50, 50, 60, 0, s0},
        {"move a gradient off the picture",
         WindowKind::gradient,
         {K::move, 0},
         {-500, 250},
         false,
         50,
         50,
         -50,
         50,
         0,
         s0},
        {"move a curve", WindowKind::curve, {K::move, 0}, {510, 255}, false, 50, 50, 51, 51, 0, s0},
        {"move a lasso", WindowKind::polygon, {K::move, 0}, {333.333, 250}, false, 50, 50, 33.33, 50, 0, s0},
        {"rotate: above", WindowKind::linear, {K::rotate, 0}, {500, 400}, false, 50, 50, 50, 50, 0, s0},
        {"rotate: left", WindowKind::circle, {K::rotate, 0}, {300, 250}, false, 50, 50, 50, 50, 90, s0},
        {"rotate: below", WindowKind::gradient, {K::rotate, 0}, {500, 100}, false, 50, 50, 50, 50, -180, s0},
        {"rotate: just left of below", WindowKind::curve, {K::rotate, 0}, {490, 100}, false, 50, 50, 50, 50, 176.2, s0},
        {"rotate 37 with Shift", WindowKind::polygon, {K::rotate, 0}, angle(37), true, 50, 50, 50, 50, 30, s0},
        {"rotate 38 with Shift", WindowKind::linear, {K::rotate, 0}, angle(38), true, 50, 50, 50, 50, 45, s0},
        {"rotate 37", WindowKind::linear, {K::rotate, 0}, angle(37), false, 50, 50, 50, 50, 37, s0},
        {"gradient extent", WindowKind::gradient, {K::extent, 0}, at(0.3, 0.3125), false, 61.24, 35.38, 50, 50, 0, s0},
        {"gradient extent stops at 0.002",
         WindowKind::gradient,
         {K::extent, 0},
         at(0, 0.01),
         false,
         5,
         100,
         50,
         50,
         0,
         s0},
    };
    for (const DragCase& c : cases) {
        const PowerWindow start(c.kind);
        // The press is at the shape's centre, so a move brings that centre exactly to the pointer.
        const Drag drag{c.grip, {500, 250}, start};
        const std::optional<PowerWindow> next = dragged(drag, start, c.to, c.shift, kWide);
        ASSERT_TRUE(next) << c.what;
        EXPECT_NEAR(next->size, c.size, 1e-9) << c.what;
        EXPECT_NEAR(next->aspect, c.aspect, 1e-9) << c.what;
        EXPECT_NEAR(next->pan, c.pan, 1e-9) << c.what;
        EXPECT_NEAR(next->tilt, c.tilt, 1e-9) << c.what;
        EXPECT_NEAR(next->rotate, c.rotate, 1e-9) << c.what;
        EXPECT_EQ(next->soft, c.soft) << c.what;
        EXPECT_EQ(next->points, start.points) << c.what;
    }
}

TEST(WindowOverlayEdits, PointDragsAndTheStartShape)
{
    const auto at = [](double x, double y) { return QPointF(500 + 500 * x, 250 + 500 * y); };
    const PowerWindow lasso(WindowKind::polygon);
    // A point goes to where the pointer is, so the press position is left empty: 0.2 / 0.4 and
    // -0.1 / 0.2 give (0.5, -0.5).
    const std::optional<PowerWindow> moved = dragged({{K::point, 2}, {}, lasso}, lasso, at(0.2, -0.1), false, kWide);
    ASSERT_TRUE(moved && moved->points);
    EXPECT_EQ(*moved->points, (std::vector<double>{-1, 1, 1, 1, 0.5, -0.5, -1, -1}));
    const PowerWindow curve(WindowKind::curve);
    const std::optional<PowerWindow> bent = dragged({{K::point, 0}, {}, curve}, curve, at(0.2, 0.1), false, kWide);
    ASSERT_TRUE(bent && bent->points);
    EXPECT_EQ(bent->points->size(), 16u);
    EXPECT_NEAR((*bent->points)[0], 0.5, 1e-12);
    EXPECT_NEAR((*bent->points)[1], 0.5, 1e-12);
    EXPECT_EQ(dragged({{K::point, 4}, {}, lasso}, lasso, at(0, 0), false, kWide), std::nullopt) << "no point 4";

    // The current shape differs from the start on purpose. Pan becomes 50 + 100 * 100 / 1000 = 60;
    // adding the step to the current 10 would give 20. Reckoning from the start keeps rounding
    // from piling up during a long drag.
    PowerWindow current = lasso;
    current.invert = true;
    current.pan = 10;
    const std::optional<PowerWindow> step =
        dragged({{K::move, 0}, {500, 250}, lasso}, current, {600, 250}, false, kWide);
    ASSERT_TRUE(step);
    EXPECT_EQ(step->pan, 60) << "from the start shape, not from the previous step";
    EXPECT_TRUE(step->invert) << "the current shape's other fields stay";
}

} // namespace
