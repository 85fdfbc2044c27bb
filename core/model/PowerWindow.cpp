/*
 * Evaluates shape masks from a flat block of numbers that the GPU parameters share.
 * shaderParameters normalises a window's settings into a 14-value header, followed by the points
 * that outline derives from corners for curves and polygons. matte then reads such a block, moves
 * the picture position into the window's rotated frame, and turns a distance to the shape into
 * coverage through edge or smooth. The Slot positions must match the order in which
 * shaderParameters appends its values.
 */
#include "core/model/PowerWindow.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/model/SoftEdge.hpp"

namespace {

// Half the height of a window of size 50 and aspect 50, in picture heights; such a window spans
// 40% of the picture each way.
constexpr double kHalfExtent = 0.2;
constexpr double kReferenceSize = 50.0;
constexpr double kSoftPerUnit = 0.02;
constexpr double kHardEdge = softEdge::hardEdgeWidth;
constexpr double kMinimumHalf = 0.000000001;
// Keeps the projection onto an edge from dividing by zero when two neighbouring points coincide.
constexpr double kMinimumSquaredLength = 0.000000000001;
constexpr size_t kSoftWidths = 4;

// Block positions.
enum Slot : size_t {
    kindSlot = 0,
    invertSlot = 1,
    opacitySlot = 2,
    panSlot = 3,
    tiltSlot = 4,
    sizeSlot = 5,
    aspectSlot = 6,
    cosSlot = 7,
    sinSlot = 8,
    softTop = 9,
    softBottom = 10,
    softLeft = 11,
    softRight = 12,
    countSlot = PowerWindow::countPosition,
};

double roundTo6(double x) { return std::round(x * 1e6) / 1e6; }

// 8 points at 45-degree steps on the unit circle.
const std::vector<double>& roundCorners()
{
    static const std::vector<double> corners = [] {
        std::vector<double> points;
        for (int k = 0; k < 8; ++k) {
            const double angle = double(k) * 45.0 * std::numbers::pi / 180.0;
            // Rounding can leave -0.0, as for the cosine at 270 degrees; adding 0.0 makes it plain
            // 0.0.
            points.push_back(roundTo6(std::cos(angle)) + 0.0);
            points.push_back(roundTo6(std::sin(angle)) + 0.0);
        }
        return points;
    }();
    return corners;
}

const std::vector<double>& squareCorners()
{
    static const std::vector<double> corners{-1.0, 1.0, 1.0, 1.0, 1.0, -1.0, -1.0, -1.0};
    return corners;
}

// The segment runs from p1 at t = 0 to p2 at t = 1; p0 and p3 only shape its tangents.
PowerWindow::Point catmullRom(const PowerWindow::Point& p0, const PowerWindow::Point& p1, const PowerWindow::Point& p2,
                              const PowerWindow::Point& p3, double t)
{
    const auto axis = [t](double a, double b, double c, double d) {
        return 0.5 *
            (2.0 * b + (c - a) * t + (2.0 * a - 5.0 * b + 4.0 * c - d) * t * t +
             (-a + 3.0 * b - 3.0 * c + d) * t * t * t);
    };
    return {axis(p0.first, p1.first, p2.first, p3.first), axis(p0.second, p1.second, p2.second, p3.second)};
}

// Signed distance to the closed outline stored after the block header, positive inside.
double outlineDistance(std::span<const double> block, size_t m, double x, double y, double hw, double hh)
{
    // Scales the points to the window's half extents first, so distances are measured in picture
    // heights and not in the stretched unit square.
    const auto point = [&](size_t i) {
        return PowerWindow::Point{hw * block[PowerWindow::blockHeader + 2 * i],
                                  hh * block[PowerWindow::blockHeader + 2 * i + 1]};
    };
    bool inside = false;
    double nearest = INFINITY;
    for (size_t i = 0; i < m; ++i) {
        const auto [ax, ay] = point(i);
        const auto [bx, by] = point(i == 0 ? m - 1 : i - 1);
        // Even-odd test with a ray towards larger x. The strict comparison on both ends counts a
        // shared corner once and skips horizontal edges, so by - ay below is not zero.
        if ((ay > y) != (by > y)) {
            const double crossing = ax + (y - ay) * (bx - ax) / (by - ay);
            if (x < crossing)
                inside = !inside;
        }
        const double ex = bx - ax;
        const double ey = by - ay;
        const double squared = std::max(ex * ex + ey * ey, kMinimumSquaredLength);
        const double t = std::clamp(((x - ax) * ex + (y - ay) * ey) / squared, 0.0, 1.0);
        nearest = std::min(nearest, std::hypot(x - (ax + t * ex), y - (ay + t * ey)));
    }
    return inside ? nearest : -nearest;
}

} // namespace

// These texts differ from the JSON names for two kinds: "Linear" is shown as "Rectangle" and
// "Polygon" as "Lasso".
const char* windowKind::title(WindowKind kind)
{
    switch (kind) {
    case WindowKind::linear: return "Rectangle";
    case WindowKind::circle: return "Circle";
    case WindowKind::gradient: return "Gradient";
    case WindowKind::curve: return "Curve";
    case WindowKind::polygon: return "Lasso";
    }
    return "";
}

// Stored points win even when the list is empty; otherwise a curve starts from the eight round
// points and the other kinds from the square.
std::vector<double> PowerWindow::corners() const
{
    if (points)
        return *points;
    return kind == WindowKind::curve ? roundCorners() : squareCorners();
}

std::vector<PowerWindow::Point> PowerWindow::outline() const
{
    const std::vector<double> c = corners();
    // A trailing x without its y is dropped.
    const size_t n = c.size() / 2;
    std::vector<Point> pairs;
    pairs.reserve(n);
    for (size_t i = 0; i < n; ++i)
        pairs.emplace_back(c[2 * i], c[2 * i + 1]);

    // Too few points for a closed curve are returned as they are, which also keeps the division by
    // n below away from zero.
    if (kind == WindowKind::curve && n < 3)
        return pairs;
    std::vector<Point> result;
    if (kind == WindowKind::curve) {
        // Shares the 64 points evenly among the segments: 8 points get 8 steps each, 10 points get
        // 6 and make 60. Above 64 points each segment gives only its start, and the list is cut
        // below.
        const size_t steps = n <= maxPoints ? maxPoints / n : 1;
        result.reserve(n * steps);
        for (size_t i = 0; i < n; ++i) {
            const Point& p0 = pairs[(i + n - 1) % n];
            const Point& p1 = pairs[i];
            const Point& p2 = pairs[(i + 1) % n];
            const Point& p3 = pairs[(i + 2) % n];
            // t stops short of 1, because the next segment starts with that point.
            for (size_t j = 0; j < steps; ++j)
                result.push_back(catmullRom(p0, p1, p2, p3, double(j) / double(steps)));
        }
    } else {
        result = std::move(pairs);
    }
    if (result.size() > maxPoints)
        result.resize(maxPoints);
    return result;
}

std::vector<double> PowerWindow::shaderParameters() const
{
    const bool outlined = kind == WindowKind::curve || kind == WindowKind::polygon;
    const std::vector<Point> shape = outlined ? outline() : std::vector<Point>{};
    const double radians = rotate * std::numbers::pi / 180.0;

    std::vector<double> block;
    block.reserve(blockHeader + 2 * shape.size());
    block.push_back(double(kind));
    block.push_back(invert ? 1.0 : 0.0);
    block.push_back(std::clamp(opacity / 100.0, 0.0, 1.0));
    block.push_back(pan / 100.0);
    block.push_back(tilt / 100.0);
    block.push_back(std::max(size, 0.0) / kReferenceSize);
    // Aspect 100 gives 2 and aspect 0 gives 0.5. matte multiplies the width by it and divides the
    // height by it, so the area is kept.
    block.push_back(std::pow(2.0, (aspect - 50.0) / 50.0));
    block.push_back(std::cos(radians));
    block.push_back(std::sin(radians));
    // The order is top, bottom, left, right; missing or negative widths become 0, a hard edge.
    for (size_t k = 0; k < kSoftWidths; ++k)
        block.push_back(k < soft.size() ? std::max(soft[k], 0.0) * kSoftPerUnit : 0.0);
    block.push_back(double(shape.size()));
    for (const auto& [x, y] : shape) {
        block.push_back(x);
        block.push_back(y);
    }
    return block;
}

double PowerWindow::smooth(double t) { return softEdge::smooth(t); }

// The ramp is centred on the outline: with width 0.025, a distance of -0.0125 passes 0 to smooth,
// 0 passes 0.5 and 0.0125 passes 1. A hard edge includes the outline itself.
double PowerWindow::edge(double distance, double softWidth)
{
    if (softWidth < kHardEdge)
        return distance >= 0.0 ? 1.0 : 0.0;
    return smooth(distance / softWidth + 0.5);
}

double PowerWindow::matte(std::span<const double> b, double u, double v, double ratio)
{
    if (b.size() < blockHeader)
        return 0.0;
    // The ratio brings both axes to picture heights, so rotation does not shear the shape; v is
    // flipped because tilt grows upwards.
    const double dx = (u - b[panSlot]) * ratio;
    const double dy = (1.0 - v) - b[tiltSlot];
    // Rotates the position backwards by the window's angle, so a positive rotate turns the window
    // counterclockwise.
    const double x = b[cosSlot] * dx + b[sinSlot] * dy;
    const double y = b[cosSlot] * dy - b[sinSlot] * dx;
    const double hh = kHalfExtent * b[sizeSlot] / b[aspectSlot];
    const double hw = kHalfExtent * ratio * b[sizeSlot] * b[aspectSlot];

    double f = 0.0;
    switch (int(b[kindSlot])) {
    case int(WindowKind::linear):
        f = edge(hh - y, b[softTop]) * edge(hh + y, b[softBottom]) * edge(hw + x, b[softLeft]) *
            edge(hw - x, b[softRight]);
        break;
    case int(WindowKind::circle): {
        const double X = x / std::max(hw, kMinimumHalf);
        const double Y = y / std::max(hh, kMinimumHalf);
        const double r = std::sqrt(X * X + Y * Y);
        // Approximates the distance by scaling 1 - r with the mean half axis; this is exact only
        // for a true circle. The first softness serves the whole rim.
        f = edge((hw + hh) * (1.0 - r) / 2.0, b[softTop]);
        break;
    }
    // The ramp runs along y over the window's full height plus its softness, unlimited sideways.
    case int(WindowKind::gradient): f = smooth(y / std::max(2.0 * hh + b[softTop], kHardEdge) + 0.5); break;
    default: {
        const double count = b[countSlot];
        // A block cut short holds only the points it has room for.
        const size_t room = (b.size() - blockHeader) / 2;
        // The comparison turns a negative or NaN count into 0 before the conversion to an unsigned
        // size.
        const size_t m = count > 0.0 ? std::min(size_t(count), room) : 0;
        // Fewer than three points enclose nothing, so the shape is empty.
        f = m < 3 ? 0.0 : edge(outlineDistance(b, m, x, y, hw, hh), b[softTop]);
        break;
    }
    }
    // Opacity comes after inversion, so an inverted window at 50 still peaks at 0.5.
    return b[opacitySlot] * (b[invertSlot] == 0.0 ? f : 1.0 - f);
}

json::Value json::Coding<PowerWindow>::encode(const PowerWindow& w)
{
    return ObjectWriter()
        .required("kind", w.kind)
        .required("size", w.size)
        .required("aspect", w.aspect)
        .required("pan", w.pan)
        .required("tilt", w.tilt)
        .required("rotate", w.rotate)
        .required("opacity", w.opacity)
        .required("soft", w.soft)
        .required("invert", w.invert)
        .required("highlight", w.highlight)
        .required("enabled", w.enabled)
        .optional("points", w.points)
        .take();
}

// Without stored points the optional stays empty, and corners supplies the default shape.
PowerWindow json::Coding<PowerWindow>::decode(const Value& value)
{
    const ObjectReader reader(value);
    PowerWindow w(reader.required<WindowKind>("kind"));
    w.size = reader.required<double>("size");
    w.aspect = reader.required<double>("aspect");
    w.pan = reader.required<double>("pan");
    w.tilt = reader.required<double>("tilt");
    w.rotate = reader.required<double>("rotate");
    w.opacity = reader.required<double>("opacity");
    w.soft = reader.required<std::vector<double>>("soft");
    w.invert = reader.required<bool>("invert");
    w.highlight = reader.required<bool>("highlight");
    w.enabled = reader.required<bool>("enabled");
    w.points = reader.optional<std::vector<double>>("points");
    return w;
}
