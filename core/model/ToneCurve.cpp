/*
 * Evaluates tone curves in one of two forms. Without positions, the points sit on five fixed knots
 * joined by straight lines; with positions, a Bezier spline runs through the knots in bent
 * coordinates. Both forms go through shape(), which also decides what happens outside the knots,
 * and apply() then mixes in the intensity. For many values, build spline() once and pass it to
 * apply(); table() samples the same curve for the GPU. A prepared spline does not follow later
 * changes to the points or positions.
 */
#include "core/model/ToneCurve.hpp"

#include <algorithm>
#include <cmath>

#include "core/model/BezierSegment.hpp"

namespace {

constexpr double kIdentityTolerance = 1e-9;
constexpr double kSlopeStepFraction = 0.001;

// The default is horizontal and serves for knots that coincide, where no direction can be
// computed.
struct Direction {
    double x = 1.0;
    double y = 0.0;
};

// Unit vector from the previous knot to the next (clamped at the first n knots).
Direction tangent(const std::vector<double>& X, const std::vector<double>& Y, size_t n, size_t i)
{
    // At either end the missing neighbour is replaced by the knot itself, so the tangent there
    // follows the single adjoining chord. Needs n >= 1, since n - 1 is unsigned.
    const size_t before = i == 0 ? 0 : i - 1;
    const size_t after = std::min(i + 1, n - 1);
    const double dx = X[after] - X[before];
    const double dy = Y[after] - Y[before];
    const double length = std::hypot(dx, dy);
    if (length == 0.0)
        return {};
    return {dx / length, dy / length};
}

// Handle length along a tangent, held so that its horizontal extent never exceeds dx.
double handle(double dx, double directionX, double chordThird)
{
    // With dx = 0.1, directionX = 0.5 and a third of 0.3, the plain handle would reach 0.15
    // sideways; it is cut to 0.2, which reaches exactly 0.1. This keeps the inner control points
    // within the segment's x range, so x never runs backwards and the curve has one y for each x.
    return dx < directionX * chordThird ? dx / directionX : chordThird;
}

} // namespace

const std::vector<double>& ToneCurve::identity()
{
    static const std::vector<double> knots{0.0, 0.25, 0.5, 0.75, 1.0};
    return knots;
}

const ToneCurve& ToneCurve::neutral()
{
    static const ToneCurve curve{{0.0, 1.0}, std::vector<double>{0.0, 1.0}, std::nullopt};
    return curve;
}

// Works on the magnitude and restores the sign, because pow() of a negative number with a
// fractional exponent is NaN. unbend() is the exact inverse apart from rounding.
double ToneCurve::Spline::bend(double v) { return std::copysign(scale * std::pow(std::fabs(v), power), v); }

double ToneCurve::Spline::unbend(double w) { return std::copysign(std::pow(std::fabs(w) / scale, 1.0 / power), w); }

ToneCurve::Spline::Spline(const std::vector<double>& X, const std::vector<double>& Y)
{
    // Lists of different length are cut to the shorter one. A single knot makes no segment but
    // still sets the ends and values below.
    const size_t n = std::min(X.size(), Y.size());
    if (n == 0)
        return;
    for (size_t i = 0; i + 1 < n; ++i) {
        const Direction d0 = tangent(X, Y, n, i);
        const Direction d1 = tangent(X, Y, n, i + 1);
        const double dx = X[i + 1] - X[i];
        const double third = std::hypot(dx, Y[i + 1] - Y[i]) / 3.0;
        const double a = handle(dx, d0.x, third);
        const double b = handle(dx, d1.x, third);
        cx.push_back({X[i], X[i] + d0.x * a, X[i + 1] - d1.x * b, X[i + 1]});
        cy.push_back({Y[i], Y[i] + d0.y * a, Y[i + 1] - d1.y * b, Y[i + 1]});
    }
    // Knots and values are taken as bent coordinates already, while callers pass and receive
    // unbent ones. A last knot at 1.0 therefore puts end at about 1.015, not at 1.
    start = unbend(X[0]);
    end = unbend(X[n - 1]);
    low = unbend(Y[0]);
    high = unbend(Y[n - 1]);
}

double ToneCurve::Spline::operator()(double x) const
{
    if (cx.empty())
        return low;
    const double w = bend(x);
    // The last segment is the fallback when no segment end reaches w. A w exactly on a shared knot
    // goes to the segment on its left.
    size_t segment = cx.size() - 1;
    for (size_t i = 0; i < cx.size(); ++i) {
        if (cx[i][3] >= w) {
            segment = i;
            break;
        }
    }
    return unbend(bezier::solve(cx[segment], cy[segment], w));
}

const std::vector<double>& ToneCurve::knots() const { return positions ? *positions : identity(); }

double ToneCurve::strength() const
{
    if (!intensity)
        return 1.0;
    const double value = *intensity;
    // Negated so that a NaN intensity counts as 0, like a negative one.
    if (!(value > 0.0))
        return 0.0;
    return std::min(value, 1.0);
}

bool ToneCurve::isIdentity() const
{
    if (intensity && strength() == 0.0)
        return true;
    const std::vector<double>& k = knots();
    // Compares stored numbers only, without building a spline: both axes are bent the same way, so
    // a point equal to its knot lies on the diagonal. Extra entries in the longer list are
    // ignored, and a NaN point makes the curve not an identity.
    const size_t n = std::min(points.size(), k.size());
    for (size_t i = 0; i < n; ++i)
        if (!(std::fabs(points[i] - k[i]) <= kIdentityTolerance))
            return false;
    return true;
}

bool ToneCurve::valid() const
{
    // Requires 2 to 32 strictly increasing knots within [0, 1] and one point in [0, 1] for each.
    // The negated comparisons reject NaN. Intensity is not checked, since strength() brings any
    // value into range.
    const std::vector<double>& k = knots();
    if (points.size() != k.size() || k.size() < 2 || k.size() > maxKnots)
        return false;
    if (!(k.front() >= 0.0) || !(k.back() <= 1.0))
        return false;
    for (size_t i = 1; i < k.size(); ++i)
        if (!(k[i] > k[i - 1]))
            return false;
    return std::all_of(points.begin(), points.end(), [](double p) { return p >= 0.0 && p <= 1.0; });
}

std::optional<ToneCurve::Spline> ToneCurve::spline() const
{
    if (!positions)
        return std::nullopt;
    return Spline(*positions, points);
}

double ToneCurve::shape(double x) const
{
    const std::optional<Spline> prepared = spline();
    return shape(x, prepared ? &*prepared : nullptr);
}

double ToneCurve::shape(double x, const Spline* spline) const
{
    if (!std::isfinite(x))
        return x;
    if (spline && positions) {
        if (positions->empty())
            return x;
        // If the first knot is at 0, the curve continues below it with slope 1; if it is above 0,
        // the curve stays flat at its first value. The upper end does the same with a last knot at
        // 1.
        if (x <= spline->start)
            return positions->front() <= 0.0 ? spline->low + (x - spline->start) : spline->low;
        if (x >= spline->end)
            return positions->back() >= 1.0 ? spline->high + (x - spline->end) : spline->high;
        return (*spline)(x);
    }
    // Five fixed knots; a curve read from a file may hold fewer points, which counts as identity
    // beyond them rather than reading past the list.
    if (points.size() < 5)
        return x;
    // Outside [0, 1] the end point's offset is carried on: with points[0] = 0.1, an x of -0.2
    // gives -0.1.
    if (x <= 0.0)
        return x + points[0];
    if (x >= 1.0)
        return x + points[4] - 1.0;
    // For x = 0.3, scaled is 1.2, so the result lies 0.2 of the way from points[1] to points[2].
    const double scaled = 4.0 * x;
    const size_t i = std::min(size_t(std::floor(scaled)), size_t(3));
    return points[i] + (scaled - double(i)) * (points[i + 1] - points[i]);
}

double ToneCurve::apply(double x) const { return apply(x, spline()); }

double ToneCurve::apply(double x, const std::optional<Spline>& prepared) const
{
    // Without this, a free-knot curve would be evaluated as if its points sat on the five fixed
    // knots. The call does not recurse further, because spline() returns a value whenever
    // positions is set.
    if (positions && !prepared)
        return apply(x);
    const double s = strength();
    const double shaped = shape(x, positions && prepared ? &*prepared : nullptr);
    if (s == 1.0)
        return shaped;
    // At strength 0.5, x = 0.4 with a shaped value of 0.6 gives 0.5.
    return x + s * (shaped - x);
}

std::optional<ToneCurve::Table> ToneCurve::table() const
{
    if (!positions || positions->size() != points.size() || positions->size() < 2)
        return std::nullopt;
    const Spline spline(*positions, points);
    const double s = strength();
    const int last = tableSize - 1;
    const double h = (spline.end - spline.start) / double(last);
    const double e = h * kSlopeStepFraction;
    // The curve at full strength without the slope-1 continuation beyond the ends.
    const auto held = [&spline](double x) {
        if (x <= spline.start)
            return spline.low;
        if (x >= spline.end)
            return spline.high;
        return spline(x);
    };

    Table result;
    result.start = spline.start;
    result.end = spline.end;
    result.values.reserve(size_t(tableSize));
    result.slopes.reserve(size_t(tableSize));
    for (int i = 0; i <= last; ++i) {
        const double x = spline.start + double(i) * h;
        const double shaped = shape(x, &spline);
        result.values.push_back(s >= 1.0 ? shaped : x + s * (shaped - x));
        // The slope is a central difference over a thousandth of the sample spacing to each side.
        // At the first and last sample it looks only inward, so the held ends do not halve the
        // slope.
        const double upper = i == last ? x : x + e;
        const double lower = i == 0 ? x : x - e;
        // Derivative of the mix used for the values: the identity adds 1 - s, the curve s times
        // its own slope.
        result.slopes.push_back((1.0 - s) + s * (held(upper) - held(lower)) / (upper - lower));
    }
    // Follows the same end rule as shape(): slope 1 where the curve continues, 0 where it is held.
    // A first knot above 0 at strength 0.5 gives 0.5.
    result.outside = {(1.0 - s) + s * (positions->front() <= 0.0 ? 1.0 : 0.0),
                      (1.0 - s) + s * (positions->back() >= 1.0 ? 1.0 : 0.0)};
    return result;
}

RGB ToneCurve::applyYRGB(const RGB& rgb, const ToneCurve* master, const ToneCurve* red, const ToneCurve* green,
                         const ToneCurve* blue)
{
    RGB result = rgb;
    if (red || green || blue) {
        RGB curved = result;
        if (red)
            curved.x = red->apply(curved.x);
        if (green)
            curved.y = green->apply(curved.y);
        if (blue)
            curved.z = blue->apply(curved.z);
        // Adds the lost luma back equally to all channels, so the colour curves change colour but
        // not luma. If a red curve lifts grey 0.5 to 0.6 in red, luma rises by about 0.021, and
        // the result is about (0.579, 0.479, 0.479).
        result = curved + (dot(lumaWeights, result) - dot(lumaWeights, curved));
    }
    if (master) {
        const double y = dot(lumaWeights, result);
        // Shifts all channels by the same amount, which keeps the differences between them. This
        // runs after the colour curves and works on their result.
        result = result + (master->apply(y) - y);
    }
    return result;
}

json::Value json::Coding<ToneCurve>::encode(const ToneCurve& curve)
{
    return ObjectWriter()
        .required("points", curve.points)
        .optional("positions", curve.positions)
        .optional("intensity", curve.intensity)
        .take();
}

ToneCurve json::Coding<ToneCurve>::decode(const Value& value)
{
    const ObjectReader reader(value);
    // Nothing is checked here; valid() tells whether the lists match. Without positions the points
    // belong to the five fixed knots.
    ToneCurve curve;
    curve.points = reader.required<std::vector<double>>("points");
    curve.positions = reader.optional<std::vector<double>>("positions");
    curve.intensity = reader.optional<double>("intensity");
    return curve;
}
