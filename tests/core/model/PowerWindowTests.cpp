/*
 * Checks the geometry of a single window mask and the way several windows combine, by running
 * settings through the same two steps each time: shaderParameters packs a window into a flat list
 * of numbers, and the static matte evaluates that list at a point of the picture. Positions u and
 * v run from 0 to 1 across the width and down the height, while softness and rotation work in
 * picture heights, so the picture ratio enters every evaluation. WindowSettings puts a count in
 * front of the packed windows and unites their masks. JSON round trips and the packed layout are
 * pinned separately.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "core/model/PowerWindow.hpp"
#include "core/model/WindowSettings.hpp"

namespace {

constexpr double kRatio = 16.0 / 9.0;

// Goes through the packed block rather than the window itself, so a mistake in either packing or
// evaluation shows up as a wrong mask value.
double maskOf(const PowerWindow& window, double u, double v, double ratio = kRatio)
{
    const std::vector<double> block = window.shaderParameters();
    return PowerWindow::matte(block, u, v, ratio);
}

// One value in the list stands for a window whose edges share it; several values address the edges
// one by one, starting with the top.
PowerWindow withSoft(WindowKind kind, std::vector<double> soft)
{
    PowerWindow w(kind);
    w.soft = std::move(soft);
    return w;
}

struct Place {
    const char* what;
    double u;
    double v;
    double mask;
};

void expectMasks(const PowerWindow& window, std::initializer_list<Place> places, double tolerance = 1e-9)
{
    for (const Place& p : places)
        EXPECT_NEAR(maskOf(window, p.u, p.v), p.mask, tolerance) << p.what;
}

// The soft band is centred on the edge and smoothed by t * t * (3 - 2t). At v = 0.30625 the point
// lies 0.00625 inside the edge, so t = (0.00625 + 0.0125) / 0.025 = 0.75 and the mask is 0.5625 *
// 1.5 = 0.84375. On the edge itself t is 0.5, and so is the mask.
TEST(PowerWindow, DefaultRectangleInsideOutsideAndOnTheFeather)
{
    // The window spans 40 % of the width and of the height: the top edge sits at v = 0.3, the
    // right one at u = 0.7; the soft band is 0.025 picture heights wide.
    expectMasks(PowerWindow(WindowKind::linear),
                {
                    {"centre", 0.5, 0.5, 1.0},
                    {"on the top edge", 0.5, 0.3, 0.5},
                    {"outside the soft band", 0.5, 0.25, 0.0},
                    {"on the right edge", 0.7, 0.5, 0.5},
                    {"inside the soft band", 0.5, 0.30625, 0.84375},
                    {"far away", 0.0, 1.0, 0.0},
                });
}

// Opacity is a percentage held to 0..100, and it scales the mask after the inversion. With opacity
// 40 the inverted centre is therefore 0 and the outside 0.4; scaling first would leave 0.6 at the
// centre. For the same reason a window of opacity 0 stays empty even when inverted.
TEST(PowerWindow, OpacityAndInvert)
{
    PowerWindow strong(WindowKind::linear);
    strong.opacity = 150.0;
    EXPECT_EQ(maskOf(strong, 0.5, 0.5), 1.0);

    PowerWindow none(WindowKind::linear);
    none.opacity = -10.0;
    EXPECT_EQ(maskOf(none, 0.5, 0.5), 0.0);
    none.invert = true;
    EXPECT_EQ(maskOf(none, 0.5, 0.0), 0.0);

    PowerWindow inverted(WindowKind::linear);
    inverted.invert = true;
    inverted.opacity = 40.0;
    EXPECT_NEAR(maskOf(inverted, 0.5, 0.5), 0.0, 1e-12);
    EXPECT_NEAR(maskOf(inverted, 0.5, 0.0), 0.4, 1e-12);
}

TEST(PowerWindow, AspectAndRotation)
{
    // Aspect 100 doubles the width and halves the height, and aspect 0 does the reverse. The
    // default half-extents of 0.2 become 0.4 by 0.1, or 0.1 by 0.4. Zero softness makes the probes
    // just either side of an edge read exactly 0 or 1.
    PowerWindow wide = withSoft(WindowKind::linear, {0.0});
    wide.aspect = 100.0;
    // Half-height 0.1 of the height, half-width 0.4 of the width.
    expectMasks(wide,
                {{"above the halved top", 0.5, 0.39, 0.0},
                 {"inside the doubled width", 0.89, 0.5, 1.0},
                 {"beyond the doubled width", 0.91, 0.5, 0.0}});
    PowerWindow tall = withSoft(WindowKind::linear, {0.0});
    tall.aspect = 0.0;
    expectMasks(tall, {{"inside the doubled height", 0.5, 0.11, 1.0}, {"beyond the halved width", 0.61, 0.5, 0.0}});

    // Only the top edge is soft: turned by 90 degrees it is the left side.
    PowerWindow turned = withSoft(WindowKind::linear, {3.0, 0.0, 0.0, 0.0});
    turned.rotate = 90.0;
    // The rotation happens in picture heights. The half-height of 0.2 now lies along the width,
    // where it is worth 0.2 / kRatio = 0.1125 of u, and the half-width reaches 0.2 * 16 / 9 =
    // 0.356 heights up and down. Rotating u and v directly would skew the window.
    expectMasks(turned,
                {{"left side is soft", 0.5 - 0.2 / kRatio, 0.5, 0.5},
                 {"right side is hard", 0.5 + 0.199 / kRatio, 0.5, 1.0},
                 {"top side is hard", 0.5, 0.5 - 0.199, 1.0}});
}

TEST(PowerWindow, HardRectangleFromASingleZeroSoftness)
{
    const PowerWindow hard = withSoft(WindowKind::linear, {0.0});
    const std::vector<double> block = hard.shaderParameters();
    // Slots 9 to 12 hold the four edge softnesses. A hard edge includes its own boundary, which is
    // why v = 0.3 gives 1 rather than the 0.5 of a soft edge.
    EXPECT_EQ(std::vector<double>(block.begin() + 9, block.begin() + 13), (std::vector<double>{0, 0, 0, 0}));
    expectMasks(hard, {{"on the top edge", 0.5, 0.3, 1.0}, {"just outside", 0.5, 0.2999, 0.0}});
}

TEST(PowerWindow, EllipseAndGradient)
{
    const PowerWindow circle(WindowKind::circle);
    // The corner probe sits at (0.15, 0.17) from the centre, or (0.75, 0.85) in half-extents. Its
    // squared length 0.5625 + 0.7225 = 1.285 exceeds 1, so the rectangle would contain it but the
    // ellipse does not.
    expectMasks(circle,
                {{"centre", 0.5, 0.5, 1.0},
                 {"on the top of the ellipse", 0.5, 0.3, 0.5},
                 {"on the right of the ellipse", 0.7, 0.5, 0.5},
                 {"inside the square's corner but outside the ellipse", 0.65, 0.33, 0.0}});
    // Only the height within the band matters here, so the differing u values change nothing. A
    // quarter of the band above the centre line, 0.425 / 4 = 0.10625, gives t = 0.75 and again
    // 0.84375.
    const PowerWindow gradient(WindowKind::gradient);
    // A band of height 2 hh + soft = 0.425 centred on the window's centre line.
    expectMasks(gradient,
                {{"centre line", 0.3, 0.5, 0.5},
                 {"above the band", 0.5, 0.2, 1.0},
                 {"below the band", 0.5, 0.8, 0.0},
                 {"a quarter up the band", 0.9, 0.5 - 0.10625, 0.84375}});
}

TEST(PowerWindow, CornersAndOutlines)
{
    const std::vector<double> round = PowerWindow(WindowKind::curve).corners();
    // Eight points on the unit circle, 45 degrees apart and starting at (1, 0), stored as x, y
    // pairs. The diagonal values are rounded to six decimals, which lets them be compared exactly;
    // indices 10 and 11 are the sixth point, at 225 degrees.
    ASSERT_EQ(round.size(), 16u);
    EXPECT_EQ(round[0], 1.0);
    EXPECT_EQ(round[1], 0.0);
    EXPECT_EQ(round[2], 0.707107);
    EXPECT_EQ(round[3], 0.707107);
    EXPECT_EQ(round[10], -0.707107);
    EXPECT_EQ(round[11], -0.707107);
    EXPECT_EQ(PowerWindow(WindowKind::polygon).corners(), (std::vector<double>{-1, 1, 1, 1, 1, -1, -1, -1}));

    const auto curve = PowerWindow(WindowKind::curve).outline();
    // The curve is sampled into a closed run of points between its corners: eight corners become
    // 64 outline points that stay within 2 % of the circle.
    ASSERT_EQ(curve.size(), 64u);
    for (const auto& [x, y] : curve)
        EXPECT_NEAR(std::hypot(x, y), 1.0, 0.02);
    EXPECT_EQ(curve.front(), PowerWindow::Point(1.0, 0.0));

    PowerWindow many(WindowKind::polygon);
    many.points = std::vector<double>(141, 0.5); // 70 pairs and an odd last value
    // An odd last value has no partner and is dropped, and the outline stops at 64 points. The
    // packed block is then 14 leading values plus 64 pairs, so its size has an upper bound however
    // many points are set.
    EXPECT_EQ(many.outline().size(), 64u);
    EXPECT_EQ(many.shaderParameters().size(), 14u + 128u);

    PowerWindow twoPairCurve(WindowKind::curve);
    twoPairCurve.points = std::vector<double>{0.0, 0.0, 1.0, 1.0};
    // Two pairs are too few to bend a curve through, so they come back as they are instead of
    // being sampled.
    EXPECT_EQ(twoPairCurve.outline().size(), 2u);

    PowerWindow manyCurve(WindowKind::curve);
    manyCurve.points = std::vector<double>(200, 0.1);
    EXPECT_EQ(manyCurve.outline().size(), 64u);
}

TEST(PowerWindow, OutlineMasks)
{
    // A polygon without points is the window's rectangle.
    const PowerWindow polygon = withSoft(WindowKind::polygon, {0.0});
    const PowerWindow rectangle = withSoft(WindowKind::linear, {0.0});
    // The first four probes lie inside the span 0.3 to 0.7 on both axes and the last two outside
    // it, so the two kinds are compared on both results.
    for (const auto& [u, v] : {std::pair{0.5, 0.5}, {0.55, 0.35}, {0.61, 0.69}, {0.62, 0.5}, {0.5, 0.29}, {0.1, 0.1}})
        EXPECT_EQ(maskOf(polygon, u, v), maskOf(rectangle, u, v)) << u << " " << v;

    // A soft outline is 0.5 on its edge.
    expectMasks(PowerWindow(WindowKind::polygon), {{"on the top edge", 0.5, 0.3, 0.5}, {"outside", 0.5, 0.2, 0.0}});
    expectMasks(PowerWindow(WindowKind::curve), {{"centre", 0.5, 0.5, 1.0}, {"far corner", 0.9, 0.05, 0.0}});

    PowerWindow line(WindowKind::polygon);
    // Two points enclose no area. The centre lies right on the line, where a soft edge would give
    // 0.5, yet the mask is 0; inverted it is full, scaled by the opacity to 0.7.
    line.points = std::vector<double>{-1, 0, 1, 0};
    EXPECT_EQ(maskOf(line, 0.5, 0.5), 0.0);
    line.invert = true;
    line.opacity = 70.0;
    EXPECT_NEAR(maskOf(line, 0.5, 0.5), 0.7, 1e-12);

    // A triangle: the even-odd rule on a concave-free shape.
    PowerWindow triangle = withSoft(WindowKind::polygon, {0.0});
    // Outline y points up while v points down, so the apex (0, 1) is at the top. The second probe
    // lies at y = 0.9, where the triangle is only 0.05 half-widths wide to either side, and at x =
    // 0.42, hence outside. With y pointing down it would be inside.
    triangle.points = std::vector<double>{-1, -1, 1, -1, 0, 1};
    expectMasks(triangle, {{"inside", 0.5, 0.55, 1.0}, {"beside the apex", 0.5 + 0.15 / kRatio, 0.32, 0.0}});
}

TEST(PowerWindow, ShaderParametersLayout)
{
    PowerWindow w(WindowKind::gradient);
    w.invert = true;
    w.opacity = 80.0;
    w.pan = 25.0;
    w.tilt = 75.0;
    w.size = -5.0;
    w.aspect = 100.0;
    w.rotate = 90.0;
    w.soft = {1.0, -2.0};
    const std::vector<double> b = w.shaderParameters();
    ASSERT_EQ(b.size(), 14u);
    // The order is kind, invert, opacity, pan, tilt, size, aspect stretch, cosine, sine, four
    // softnesses and the number of outline points. The negative size and softness come out as 0,
    // and softnesses that were not given are 0 too. The cosine is computed rather than written as
    // 0 because the comparison is exact and cos(M_PI / 2) is a tiny non-zero number.
    const std::vector<double> expected{2, 1, 0.8, 0.25, 0.75, 0, 2, std::cos(M_PI / 2), 1, 0.02, 0, 0, 0, 0};
    EXPECT_EQ(b, expected);
}

TEST(PowerWindow, JsonRequiresTheElevenKeysAndAKnownKind)
{
    PowerWindow with(WindowKind::polygon);
    // Points are optional: the key is written only when they are set, so a polygon with its own
    // points and a window without any both have to survive the trip through text.
    with.points = std::vector<double>{0, 0, 1, 0, 0, 1};
    for (const PowerWindow& w : {PowerWindow(WindowKind::circle), with}) {
        const json::Value encoded = json::encode(w);
        EXPECT_EQ(encoded.contains("points"), w.points.has_value());
        EXPECT_EQ(json::decode<PowerWindow>(json::parse(json::compact(encoded))), w);
    }
    json::Value titled = json::encode(PowerWindow());
    // The title is for display and differs from the stored name of the kind, so it must not be
    // accepted when reading.
    titled["kind"] = "Rectangle";
    EXPECT_THROW(json::decode<PowerWindow>(titled), json::DecodingError);
    json::Value missing = json::encode(PowerWindow());
    missing.erase("enabled");
    EXPECT_THROW(json::decode<PowerWindow>(missing), json::DecodingError);
    EXPECT_STREQ(windowKind::title(WindowKind::polygon), "Lasso");
    EXPECT_STREQ(windowKind::title(WindowKind::linear), "Rectangle");
}

TEST(WindowSettings, ActiveWindowsAndTheirParameters)
{
    WindowSettings settings;
    EXPECT_FALSE(settings.isActive());
    // With no active window the list is the single count 0, and both that and an empty list mean a
    // mask of 1 everywhere: without windows nothing is restricted. Disabled windows count as
    // absent.
    EXPECT_EQ(settings.shaderParameters(), std::vector<double>{0.0});
    EXPECT_EQ(WindowSettings::matte(settings.shaderParameters(), 0.5, 0.5, kRatio), 1.0);
    EXPECT_EQ(WindowSettings::matte({}, 0.5, 0.5, kRatio), 1.0);

    PowerWindow off(WindowKind::circle);
    off.enabled = false;
    settings.windows = {off, off};
    EXPECT_FALSE(settings.isActive());
    EXPECT_EQ(settings.shaderParameters(), std::vector<double>{0.0});

    PowerWindow lit(WindowKind::curve);
    lit.highlight = true;
    settings.windows = {off, PowerWindow(WindowKind::linear), lit};
    EXPECT_EQ(settings.active(), (std::vector<PowerWindow>{PowerWindow(WindowKind::linear), lit}));
    // The first entry is the number of active windows, followed by their blocks in order: 14
    // values for the rectangle, then 14 + 128 for the curve with its 64 outline points. Blocks
    // differ in length, so one can only be found by walking past those before it.
    const std::vector<double> all = settings.shaderParameters();
    EXPECT_EQ(all[0], 2.0);
    EXPECT_EQ(all.size(), 1u + 14u + 14u + 128u);
    const std::vector<double> highlighted = settings.highlightParameters();
    EXPECT_EQ(highlighted[0], 1.0);
    EXPECT_EQ(std::vector<double>(highlighted.begin() + 1, highlighted.end()), lit.shaderParameters());
}

TEST(WindowSettings, OverlappingWindowsUnite)
{
    PowerWindow left = withSoft(WindowKind::linear, {0.0});
    left.pan = 40.0;
    PowerWindow right = withSoft(WindowKind::curve, {0.0});
    right.pan = 60.0;
    right.opacity = 50.0;
    // The windows span u from 0.2 to 0.6 and from 0.4 to 0.8. At 0.5 they overlap with masks 1 and
    // 0.5 and the result is 1, not their sum of 1.5; at 0.65 only the half-opaque curve is left.
    const WindowSettings settings{{left, right}, 1};
    const std::vector<double> p = settings.shaderParameters();
    EXPECT_EQ(WindowSettings::matte(p, 0.5, 0.5, kRatio), 1.0);           // both
    EXPECT_NEAR(WindowSettings::matte(p, 0.65, 0.5, kRatio), 0.5, 1e-12); // only the curve
    EXPECT_EQ(WindowSettings::matte(p, 0.05, 0.05, kRatio), 0.0);         // neither
}

TEST(WindowSettings, JsonRoundTrips)
{
    const WindowSettings none;
    const json::Value encoded = json::encode(none);
    // The selection is left out when nothing is selected, but the list of windows itself is
    // required on reading, even if it would be empty.
    EXPECT_FALSE(encoded.contains("selected"));
    EXPECT_EQ(json::decode<WindowSettings>(encoded), none);
    const WindowSettings some{{PowerWindow(WindowKind::gradient)}, 0};
    EXPECT_EQ(json::decode<WindowSettings>(json::parse(json::compact(json::encode(some)))), some);
    EXPECT_THROW(json::decode<WindowSettings>(json::parse(R"({"selected":0})")), json::DecodingError);
}

} // namespace
