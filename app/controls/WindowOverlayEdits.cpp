/*
 * Computes edited copies of a shape and keeps no state of its own. A drag is measured in the frame
 * of the shape at the press, while the result starts from the current shape and changes just the
 * fields its grip governs; rounding therefore does not add up from step to step. Curve and lasso
 * points are stored in units of the half extents, so pointer places are divided by those before
 * they are written.
 */
#include "app/controls/WindowOverlayEdits.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace window_overlay {
namespace {

using K = Grip::Kind;

// Keeps the ratio and its logarithm in withHalf finite when a drag reaches the centre line.
constexpr double kSmallestHalf = 0.0001;

double over(double x, double d) { return x / std::max(d, kTiny); }

double scaledSize(double size, double factor) { return std::min(size * factor, kMaximumSize); }

double featherValue(double g) { return std::clamp(rounded(g * 100, 2), 0.0, 100.0); }

double featherGrowth(const PowerWindow& w, int side, QPointF lp, Half h0)
{
    if (w.kind == WindowKind::circle)
        return (h0.x + h0.y) * (std::hypot(over(lp.x(), h0.x), over(lp.y(), h0.y)) - 1);
    switch (side) {
    case 0: return lp.y() - h0.y;
    case 1: return -lp.y() - h0.y;
    case 2: return -lp.x() - h0.x;
    default: return lp.x() - h0.x;
    }
}

// The rotate handle stands on the local y axis, so a pointer straight above the centre means 0,
// hence the -90. Straight left gives 180 - 90 = 90. With shift, 52 snaps to 45.
double rotation(QPointF p, const PowerWindow& s0, QSizeF size, bool shift)
{
    const QPointF c = centre(s0, size);
    double a = std::atan2(p.y() - c.y(), p.x() - c.x()) * 180 / std::numbers::pi - 90;
    if (a < -180)
        a += 360;
    if (shift)
        a = std::round(a / kRotateStep) * kRotateStep;
    return rounded(a, 1);
}

std::optional<PowerWindow> movedPoint(PowerWindow next, int i, QPointF lp, Half h0)
{
    std::vector<double> corners = next.corners();
    if (i < 0 || size_t(2 * i + 1) >= corners.size())
        return std::nullopt;
    corners[size_t(2 * i)] = over(lp.x(), h0.x);
    corners[size_t(2 * i + 1)] = over(lp.y(), h0.y);
    next.points = corners;
    return next;
}

} // namespace

double rounded(double x, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    return std::round(x * scale) / scale;
}

// Inverse of half(): size comes from the geometric mean, aspect from the ratio. On a square
// picture, half extents 0.4 and 0.1 give a = 2 and b = 0.5, so size 50 and aspect 100. More
// extreme ratios stop at the aspect limits.
PowerWindow withHalf(const PowerWindow& w, Half h, QSizeF size)
{
    PowerWindow next = w;
    const double a = std::max(h.x, kSmallestHalf) / (0.2 * size.width() / std::max(size.height(), 1.0));
    const double b = std::max(h.y, kSmallestHalf) / 0.2;
    next.size = rounded(std::min(std::sqrt(a * b) * 50, kMaximumSize), 2);
    next.aspect = rounded(std::clamp(50 * std::log2(std::sqrt(a / b)) + 50, 0.0, 100.0), 2);
    return next;
}

std::optional<PowerWindow> dragged(const Drag& drag, const PowerWindow& current, QPointF p, bool shift, QSizeF size)
{
    const PowerWindow& s0 = drag.startWindow;
    const Half h0 = half(s0, size);
    const QPointF lp = local(s0, p, size);
    const double ax = std::abs(lp.x());
    const double ay = std::abs(lp.y());
    PowerWindow next = current;
    switch (drag.grip.kind) {
    case K::corner:
        if (!shift)
            return withHalf(next, {ax, ay}, size);
        // The larger factor wins and the aspect stays: factors 1.5 and 2 turn size 50 into 100.
        next.size = scaledSize(s0.size, std::max(over(ax, h0.x), over(ay, h0.y)));
        return next;
    case K::axis:
        if (drag.grip.index == 0) {
            if (!shift)
                return withHalf(next, {ax, h0.y}, size);
            next.size = scaledSize(s0.size, over(ax, h0.x));
            return next;
        }
        if (!shift)
            return withHalf(next, {h0.x, ay}, size);
        next.size = scaledSize(s0.size, over(ay, h0.y));
        return next;
    case K::soft: {
        const size_t side = size_t(std::clamp(drag.grip.index, 0, 3));
        // A damaged shape with fewer feathers gets the missing sides at 0.
        if (next.soft.size() <= side)
            next.soft.resize(side + 1, 0.0);
        next.soft[side] = featherValue(featherGrowth(s0, int(side), lp, h0));
        return next;
    }
    case K::point: return movedPoint(next, drag.grip.index, lp, h0);
    case K::move: {
        // Pan and tilt are percentages of the picture: 40 points right on a width of 800 adds 5.
        next.pan = rounded(s0.pan + (p.x() - drag.start.x()) / std::max(size.width(), 1.0) * 100, 2);
        next.tilt = rounded(s0.tilt + (p.y() - drag.start.y()) / std::max(size.height(), 1.0) * 100, 2);
        return next;
    }
    case K::rotate: next.rotate = rotation(p, s0, size, shift); return next;
    // The handle stands at the half extent plus the feather, so the feather is taken off to get
    // the extent back.
    case K::extent: return withHalf(next, {h0.x, std::max(ay - feather(s0, 0), kMinimumExtent)}, size);
    }
    return std::nullopt;
}

std::optional<PowerWindow> insertPoint(const PowerWindow& w, int after, QPointF p, QSizeF size)
{
    std::vector<double> corners = w.corners();
    if (corners.size() / 2 >= kInsertLimit || after < 0 || size_t(after) >= corners.size() / 2)
        return std::nullopt;
    const Half h = half(w, size);
    const QPointF lp = local(w, p, size);
    // Two numbers per point: after point 1 the pair goes in at offset 4 and becomes point 2.
    const auto at = corners.begin() + 2 * (after + 1);
    corners.insert(at, {over(lp.x(), h.x), over(lp.y(), h.y)});
    PowerWindow next = w;
    next.points = corners;
    return next;
}

std::optional<PowerWindow> removePoint(const PowerWindow& w, int i)
{
    std::vector<double> corners = w.corners();
    const size_t n = corners.size() / 2;
    if (n <= kFewestPoints || i < 0 || size_t(i) >= n)
        return std::nullopt;
    corners.erase(corners.begin() + 2 * i, corners.begin() + 2 * i + 2);
    PowerWindow next = w;
    next.points = corners;
    return next;
}

} // namespace window_overlay
