/*
 * Turns the control points of a hue curve into a smooth curve and evaluates it. points() pairs the
 * two parallel lists and pins the ends, Spline adds wrap-around knots and a slope for each knot,
 * and its call operator finds the segment and solves a cubic Bezier there. Spline does not check
 * its input: it relies on the strictly increasing order that valid() tests, so callers test first.
 */
#include "core/model/HueCurve.hpp"

#include <algorithm>
#include <cmath>

#include "core/model/BezierSegment.hpp"

namespace {

constexpr double kIdentityTolerance = 1e-9;
constexpr double kHueCircle = 360.0;

// Converts value differences to input units, so handle lengths are measured on a square plot.
double aspect(HueCurveKind kind)
{
    // Axis length over the height of the value range: 360 / 360 = 1 for hueHue, 360 / 2 = 180 for
    // hueSat and hueLum, 1 / 2 = 0.5 for lumSat.
    return kind == HueCurveKind::hueHue ? hueCurveKind::span(kind) / kHueCircle : hueCurveKind::span(kind) / 2.0;
}

// Narrows the slope so the handle on this side does not rise beyond the neighbouring point.
double limitSlope(double s, double dy, double h, double a)
{
    // With a = 1, h = 10, dy = 3 and s = 2, half is 5 and the handle would rise 2 * 5 / sqrt(5) =
    // 4.47, past 3. q is 25 - 9 = 16, so the slope becomes 3 / 4 = 0.75, whose handle rises
    // exactly 3.
    const double half = h / 2.0;
    const double q = half * half - (a * dy) * (a * dy);
    if (std::fabs(dy) < s * half / std::sqrt((a * s) * (a * s) + 1.0) && q > 0.0) {
        const double limit = std::fabs(dy) / std::sqrt(q);
        if (limit < s)
            return limit;
    }
    return s;
}

} // namespace

namespace hueCurveKind {

double neutral(HueCurveKind kind) { return kind == HueCurveKind::hueHue ? 0.0 : 1.0; }

Range range(HueCurveKind kind) { return kind == HueCurveKind::hueHue ? Range{-180.0, 180.0} : Range{0.0, 2.0}; }

bool periodic(HueCurveKind kind) { return kind != HueCurveKind::lumSat; }

double span(HueCurveKind kind) { return periodic(kind) ? kHueCircle : 1.0; }

} // namespace hueCurveKind

bool HueCurve::valid(HueCurveKind kind) const
{
    if (inputs.size() != values.size() || inputs.size() > maxPoints)
        return false;
    const bool periodic = hueCurveKind::periodic(kind);
    const hueCurveKind::Range range = hueCurveKind::range(kind);
    for (size_t i = 0; i < inputs.size(); ++i) {
        const double x = inputs[i];
        // Hue 360 is refused because it is hue 0 again and would fall on the wrapped copy of a
        // point there; luma 1 is a real end and is allowed.
        if (!std::isfinite(x) || x < 0.0 || (periodic ? x >= kHueCircle : x > 1.0))
            return false;
        if (i > 0 && !(x > inputs[i - 1]))
            return false;
        const double y = values[i];
        if (!std::isfinite(y) || y < range.lower || y > range.upper)
            return false;
    }
    return true;
}

bool HueCurve::isIdentity(HueCurveKind kind) const
{
    const double neutral = hueCurveKind::neutral(kind);
    return std::all_of(values.begin(), values.end(),
                       [neutral](double y) { return std::fabs(y - neutral) <= kIdentityTolerance; });
}

std::vector<HueCurve::Point> HueCurve::points(HueCurveKind kind) const
{
    const size_t n = std::min(inputs.size(), values.size());
    std::vector<Point> result;
    result.reserve(n + 2);
    for (size_t i = 0; i < n; ++i)
        result.push_back({inputs[i], values[i]});
    // A lone point (0.5, 1.4) becomes (0, 1), (0.5, 1.4), (1, 1). An empty curve stays empty and
    // so evaluates as neutral.
    if (kind == HueCurveKind::lumSat && !result.empty()) {
        if (result.front().x > 0.0)
            result.insert(result.begin(), Point{0.0, 1.0});
        if (result.back().x < 1.0)
            result.push_back({1.0, 1.0});
    }
    return result;
}

double HueCurve::value(double at, HueCurveKind kind) const { return Spline(*this, kind)(at); }

HueCurve::Spline::Spline(const HueCurve& curve, HueCurveKind kind_) : kind(kind_)
{
    const std::vector<Point> pinned = curve.points(kind);
    // The knot lists stay empty in this case, so the call operator must test constant before it
    // touches them.
    if (pinned.size() < 2) {
        constant = pinned.empty() ? hueCurveKind::neutral(kind) : pinned.front().y;
        return;
    }
    const bool periodic = hueCurveKind::periodic(kind);
    // Points at 30, 150 and 300 gain knots at -60 and 390, which gives the first and last points
    // neighbours on both sides.
    if (periodic) {
        x.push_back(pinned.back().x - kHueCircle);
        y.push_back(pinned.back().y);
    }
    for (const Point& p : pinned) {
        x.push_back(p.x);
        y.push_back(p.y);
    }
    if (periodic) {
        x.push_back(pinned.front().x + kHueCircle);
        y.push_back(pinned.front().y);
    }

    const double a = aspect(kind);
    const size_t n = x.size();
    slope.assign(n, 0.0);
    for (size_t i = 1; i + 1 < n; ++i) {
        const double dl = y[i] - y[i - 1];
        const double hl = x[i] - x[i - 1];
        const double dr = y[i + 1] - y[i];
        const double hr = x[i + 1] - x[i];
        // Where the curve turns or one side is flat the slope stays 0, so a peak does not
        // overshoot its own point.
        if (!((dl / hl) * (dr / hr) > 0.0))
            continue;
        double s = std::fabs((y[i + 1] - y[i - 1]) / (x[i + 1] - x[i - 1]));
        s = limitSlope(s, dl, hl, a);
        s = limitSlope(s, dr, hr, a);
        slope[i] = std::copysign(s, dr / hr);
    }
    if (periodic) {
        // The wrap-around knots repeat the curve's own last and first points.
        slope[0] = slope[n - 2];
        slope[n - 1] = slope[1];
    } else {
        slope[0] = (y[1] - y[0]) / (x[1] - x[0]);
        slope[n - 1] = (y[n - 1] - y[n - 2]) / (x[n - 1] - x[n - 2]);
    }
}

double HueCurve::Spline::operator()(double input) const
{
    if (constant)
        return *constant;
    if (!std::isfinite(input))
        return hueCurveKind::neutral(kind);
    const bool periodic = hueCurveKind::periodic(kind);
    double at = input;
    size_t segment = 0;
    if (periodic) {
        const double first = x[1];
        // Brings the input into the turn that starts at the first point: with first = 30, hue 10
        // becomes 370 and lands before the knot at 390. The search can then start at segment 1.
        at = input - std::floor((input - first) / kHueCircle) * kHueCircle;
        segment = 1;
    } else {
        at = std::clamp(input, 0.0, 1.0);
    }
    const size_t lastSegment = x.size() - 2;
    while (segment < lastSegment && at > x[segment + 1])
        ++segment;

    const double x0 = x[segment];
    const double x1 = x[segment + 1];
    const double y0 = y[segment];
    const double y1 = y[segment + 1];
    const double dx = x1 - x0;
    if (!(dx > 0.0))
        return y0;
    const double a = aspect(kind);
    const double s0 = slope[segment];
    const double s1 = slope[segment + 1];
    // Each handle reaches across at most half the segment, so the x control points never cross and
    // the curve has one value per input.
    const double h0 = (dx / 2.0) / std::sqrt((a * s0) * (a * s0) + 1.0);
    const double h1 = (dx / 2.0) / std::sqrt((a * s1) * (a * s1) + 1.0);
    return bezier::solve({x0, x0 + h0, x1 - h1, x1}, {y0, y0 + s0 * h0, y1 - s1 * h1, y1}, at);
}

json::Value json::Coding<HueCurve>::encode(const HueCurve& curve)
{
    return ObjectWriter().required("inputs", curve.inputs).required("values", curve.values).take();
}

// Lengths, order and ranges are not checked here, since the limits depend on the kind; valid()
// does that.
HueCurve json::Coding<HueCurve>::decode(const Value& value)
{
    const ObjectReader reader(value);
    HueCurve curve;
    curve.inputs = reader.required<std::vector<double>>("inputs");
    curve.values = reader.required<std::vector<double>>("values");
    return curve;
}
