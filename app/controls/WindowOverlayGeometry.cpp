/*
 * Places shapes over the picture and answers what lies under a point. The functions half, view and
 * local are the base: half turns size and aspect into extents, view carries local coordinates to
 * the picture, and local carries them back. Outlines, handles and hit tests are built on these. A
 * press is tested against the selected shape first, through its handles, centre, outline and
 * interior, and then against the other enabled shapes; takesPress repeats the conditions of gripAt
 * and shapeAt and must stay in step with them.
 */
#include "app/controls/WindowOverlayGeometry.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace window_overlay {
namespace {

constexpr double kDegrees = std::numbers::pi / 180;
constexpr int kCircleSteps = 72;
// In picture widths to either side of the centre, or heights for an upright picture, so the
// gradient's line runs well past the picture's edges.
constexpr double kGradientReach = 4;
constexpr double kRotateReach = 0.45;
constexpr double kRotateMinimum = 24;
constexpr double kGradientMinimum = 12;
constexpr double kMatteInside = 0.5;
constexpr double kMinimumSquaredLength = 0.000000001;

double atLeastOne(double x) { return std::max(x, 1.0); }

double distance(QPointF a, QPointF b) { return std::hypot(a.x() - b.x(), a.y() - b.y()); }

// Growth of the circle's feather ellipse over the shape's.
double circleScale(const Half& h, double grow) { return 1 + grow / std::max(h.x + h.y, kTiny); }

std::vector<QPointF> placed(const PowerWindow& w, const std::vector<PowerWindow::Point>& points, QSizeF size)
{
    const Half h = half(w, size);
    std::vector<QPointF> result;
    result.reserve(points.size());
    for (const auto& [x, y] : points)
        result.push_back(view(w, h.x * x, h.y * y, size));
    return result;
}

// A trailing number without a partner is dropped.
std::vector<PowerWindow::Point> pairs(const std::vector<double>& flat)
{
    std::vector<PowerWindow::Point> result;
    for (size_t i = 0; i + 1 < flat.size(); i += 2)
        result.emplace_back(flat[i], flat[i + 1]);
    return result;
}

bool pointed(WindowKind kind) { return kind == WindowKind::curve || kind == WindowKind::polygon; }

} // namespace

// The sign is tested before the cast to size_t, which would turn a negative index into a huge one.
bool selectionValid(const WindowSettings& s)
{
    return s.selected && *s.selected >= 0 && size_t(*s.selected) < s.windows.size();
}

// The pointer leads into the settings' own list, so it holds only while that list lives and is not
// changed.
const PowerWindow* editable(const WindowSettings& s)
{
    if (!selectionValid(s))
        return nullptr;
    const PowerWindow& w = s.windows[size_t(*s.selected)];
    return w.enabled ? &w : nullptr;
}

QPointF centre(const PowerWindow& w, QSizeF size) { return {w.pan / 100 * size.width(), w.tilt / 100 * size.height()}; }

// Both axes are in picture heights, so the rotation does not skew the shape on a picture that is
// not square.
QPointF view(const PowerWindow& w, double x, double y, QSizeF size)
{
    const double t = w.rotate * kDegrees;
    const double H = size.height();
    return centre(w, size) + QPointF(H * (x * std::cos(t) - y * std::sin(t)), H * (x * std::sin(t) + y * std::cos(t)));
}

// Subtracts the centre, scales and then turns back, the reverse order of view. The two are exact
// inverses from a height of 1 upwards; below that the floor only prevents a division by zero.
QPointF local(const PowerWindow& w, QPointF p, QSizeF size)
{
    const QPointF d = (p - centre(w, size)) / atLeastOne(size.height());
    const double t = -w.rotate * kDegrees;
    return {d.x() * std::cos(t) - d.y() * std::sin(t), d.x() * std::sin(t) + d.y() * std::cos(t)};
}

// Size 50 and aspect 50 on a 1600 by 800 picture give 0.4 and 0.2 heights, that is 320 and 160
// points, a fifth of each side. Aspect 100 makes e 2, which doubles x and halves y, so the product
// of the two stays the same.
Half half(const PowerWindow& w, QSizeF size)
{
    const double s = std::max(w.size, 0.0) / 50;
    const double e = std::exp2((w.aspect - 50) / 50);
    return {0.2 * s * e * size.width() / atLeastOne(size.height()), 0.2 * s / e};
}

double feather(const PowerWindow& w, int side)
{
    if (side < 0 || size_t(side) >= w.soft.size())
        return 0;
    return std::max(w.soft[size_t(side)], 0.0) / 100;
}

// A linear shape uses all four outsets, a circle and a gradient only the top one; curves and
// lassos ignore them.
Path path(const PowerWindow& w, const std::array<double, 4>& outset, QSizeF size)
{
    const Half h = half(w, size);
    const auto [top, bottom, left, right] = outset;
    switch (w.kind) {
    case WindowKind::linear:
        return {{view(w, -h.x - left, h.y + top, size), view(w, h.x + right, h.y + top, size),
                 view(w, h.x + right, -h.y - bottom, size), view(w, -h.x - left, -h.y - bottom, size)},
                true};
    case WindowKind::circle: {
        const double k = circleScale(h, top);
        Path circle;
        // The last step repeats the first place, so the line meets itself even without closing.
        for (int i = 0; i <= kCircleSteps; ++i) {
            const double t = double(i) / kCircleSteps * 360 * kDegrees;
            circle.points.push_back(view(w, k * h.x * std::cos(t), k * h.y * std::sin(t), size));
        }
        return circle;
    }
    case WindowKind::gradient: {
        const double H = size.height();
        const double reach = kGradientReach * (H < 1 ? size.width() : std::max(size.width() / H, 1.0));
        return {{view(w, -reach, top, size), view(w, reach, top, size)}, false};
    }
    case WindowKind::curve:
    case WindowKind::polygon: return {placed(w, w.outline(), size), true};
    }
    return {};
}

std::vector<QPointF> controlPoints(const PowerWindow& w, QSizeF size) { return placed(w, pairs(w.corners()), size); }

QPointF rotateHandle(const PowerWindow& w, QSizeF size)
{
    const double H = size.height();
    // At least 24 points from the centre, so the handle stays clear of it on a small shape. At
    // height 600, a half extent of 0.2 gives 0.09 (54 points), while 0.05 gives 0.0225 and is
    // raised to 0.04 (24 points).
    const double r = H < 1 ? kRotateMinimum : std::max(kRotateReach * half(w, size).y, kRotateMinimum / H);
    return view(w, 0, r, size);
}

// The order matters: gripAt searches from the back, so where handles overlap the later one wins,
// and the rotate handle, added last, beats the rest. The indices of soft grips are the side
// numbers that feather takes.
std::vector<Handle> handles(const PowerWindow& w, QSizeF size)
{
    using K = Grip::Kind;
    const Half h = half(w, size);
    const auto at = [&](double x, double y) { return view(w, x, y, size); };
    std::vector<Handle> list;
    switch (w.kind) {
    case WindowKind::linear:
        list = {{{K::corner, 0}, at(-h.x, h.y)},
                {{K::corner, 1}, at(h.x, h.y)},
                {{K::corner, 2}, at(h.x, -h.y)},
                {{K::corner, 3}, at(-h.x, -h.y)},
                {{K::soft, 0}, at(0, h.y + feather(w, 0))},
                {{K::soft, 1}, at(0, -h.y - feather(w, 1))},
                {{K::soft, 2}, at(-h.x - feather(w, 2), 0)},
                {{K::soft, 3}, at(h.x + feather(w, 3), 0)}};
        break;
    case WindowKind::circle: {
        const double k = circleScale(h, feather(w, 0));
        const double diagonal = std::cos(45 * kDegrees);
        // Opposite ends share a grip because dragged measures the distance from the centre without
        // its sign. The feather handle sits at 45 degrees, where one factor serves as both cosine
        // and sine.
        list = {{{K::axis, 0}, at(h.x, 0)},
                {{K::axis, 0}, at(-h.x, 0)},
                {{K::axis, 1}, at(0, h.y)},
                {{K::axis, 1}, at(0, -h.y)},
                {{K::soft, 0}, at(k * h.x * diagonal, k * h.y * diagonal)}};
        break;
    }
    case WindowKind::gradient: list = {{{K::extent, 0}, at(0, h.y + feather(w, 0))}}; break;
    case WindowKind::curve:
    case WindowKind::polygon: {
        const std::vector<QPointF> points = controlPoints(w, size);
        for (size_t i = 0; i < points.size(); ++i)
            list.push_back({{K::point, int(i)}, points[i]});
        break;
    }
    }
    list.push_back({{K::rotate, 0}, rotateHandle(w, size)});
    return list;
}

bool inside(const PowerWindow& w, QPointF p, QSizeF size)
{
    const double H = size.height();
    if (w.kind == WindowKind::gradient) {
        // The band reaches to the feather lines and at least 12 points to either side of the
        // centre line, so a narrow gradient can still be pressed.
        const double reach = std::max(half(w, size).y + feather(w, 0), H < 1 ? kGradientMinimum : kGradientMinimum / H);
        return std::abs(local(w, p, size).y()) <= reach;
    }
    // Feather, opacity and inversion are taken out of a copy, so that the test sees the bare shape
    // and none of them alters where it can be pressed.
    PowerWindow hard = w;
    std::fill(hard.soft.begin(), hard.soft.end(), 0.0);
    hard.opacity = 100;
    hard.invert = false;
    const std::vector<double> block = hard.shaderParameters();
    const double u = p.x() / atLeastOne(size.width());
    // The matte's v runs downwards from the top, the picture's y upwards.
    const double v = 1 - p.y() / atLeastOne(H);
    return PowerWindow::matte(block, u, v, size.width() / atLeastOne(H)) > kMatteInside;
}

std::optional<int> segment(const PowerWindow& w, QPointF p, QSizeF size)
{
    if (!pointed(w.kind))
        return std::nullopt;
    const std::vector<QPointF> outline = placed(w, w.outline(), size);
    const size_t n = outline.size();
    if (n < 2)
        return std::nullopt;
    std::optional<size_t> nearest;
    double best = kEdgeDistance;
    for (size_t i = 0; i < n; ++i) {
        const QPointF a = outline[i];
        // The modulo joins the last point to the first, so the closing edge counts too.
        const QPointF e = outline[(i + 1) % n] - a;
        // Two points in the same place would otherwise divide by zero.
        const double squared = std::max(QPointF::dotProduct(e, e), kMinimumSquaredLength);
        const double t = std::clamp(QPointF::dotProduct(p - a, e) / squared, 0.0, 1.0);
        const double d = distance(p, a + t * e);
        // Strictly nearer, so an edge exactly 6 points away is not taken and the first of equal
        // edges wins.
        if (d < best) {
            best = d;
            nearest = i;
        }
    }
    if (!nearest)
        return std::nullopt;
    if (w.kind == WindowKind::polygon)
        return int(*nearest);
    const size_t controls = w.corners().size() / 2;
    if (controls == 0)
        return std::nullopt;
    // Each control point is given an equal share of the curve's outline: with 64 outline points
    // and 4 controls, edge 40 gives 160 / 64, so control 2.
    return int(std::min(*nearest * controls / n, controls - 1));
}

std::optional<std::pair<int, Grip>> gripAt(const WindowSettings& s, QPointF p, QSizeF size)
{
    const PowerWindow* w = editable(s);
    if (!w)
        return std::nullopt;
    const int index = *s.selected;
    const std::vector<Handle> list = handles(*w, size);
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (distance(it->at, p) <= kHandleDistance)
            return std::pair{index, it->grip};
    // The outline test lets a press slightly outside the edge take the shape too, which pressShape
    // needs to insert points there.
    if (distance(centre(*w, size), p) <= kHandleDistance || segment(*w, p, size) || inside(*w, p, size))
        return std::pair{index, Grip{Grip::Kind::move, 0}};
    return std::nullopt;
}

std::optional<int> shapeAt(const WindowSettings& s, QPointF p, QSizeF size)
{
    const PowerWindow* selected = editable(s);
    // Testing before the decrement ends the unsigned count at 0 without wrapping.
    for (size_t i = s.windows.size(); i-- > 0;) {
        const PowerWindow& w = s.windows[i];
        if (&w == selected || !w.enabled)
            continue;
        if (inside(w, p, size))
            return int(i);
    }
    return std::nullopt;
}

bool takesPress(const WindowSettings& s, QPointF p, QSizeF size)
{
    if (gripAt(s, p, size))
        return true;
    const int selected = selectionValid(s) ? *s.selected : -1;
    for (size_t i = 0; i < s.windows.size(); ++i)
        if (int(i) != selected && s.windows[i].enabled && inside(s.windows[i], p, size))
            return true;
    return false;
}

// The rectangles stay in picture coordinates, y upwards, so they must be tested with a picture
// point, not a widget one.
std::vector<CursorArea> cursorAreas(const WindowSettings& s, QSizeF size)
{
    const PowerWindow* w = editable(s);
    if (!w)
        return {};
    std::vector<CursorArea> areas;
    for (const Handle& h : handles(*w, size))
        areas.push_back({QRectF(h.at.x() - kCursorSide / 2, h.at.y() - kCursorSide / 2, kCursorSide, kCursorSide),
                         h.grip.kind == Grip::Kind::rotate});
    return areas;
}

} // namespace window_overlay
