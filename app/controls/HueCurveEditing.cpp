/*
 * Edits hue curves and maps them to and from a plot. A press or drag is turned from plot
 * coordinates into curve input and value, the point functions change the curve, and pointAt()
 * turns the result back for hit tests and drawing. Inputs and values are parallel arrays sorted by
 * input, and the editing functions keep them so. Periodic kinds wrap round; the others have end
 * points whose input is fixed and which cannot be removed.
 */
#include "app/controls/HueCurveEditing.hpp"

#include <algorithm>
#include <cmath>

namespace hue_editing {

namespace {

constexpr double kGapsPerSpan = 720;
constexpr double kLumaSpanSlack = 1e-9;
constexpr double kPickedLumaMargin = 0.001;
constexpr double kHistogramReach = 0.97;
constexpr double kHueCircle = 360;

// Corrects by one turn at most, so the input must lie less than a full circle outside the range:
// -5 becomes 355 and 370 becomes 10.
double wrapOnce(double hue)
{
    if (hue < 0)
        return hue + kHueCircle;
    if (hue >= kHueCircle)
        return hue - kHueCircle;
    return hue;
}

double fraction(double offset, double length) { return curve_editing::clampedFraction(offset, length); }

} // namespace

double minimumGap(HueCurveKind kind) { return hueCurveKind::span(kind) / kGapsPerSpan; }

// The range's lower end lands on minY, so y grows with the value. dragTarget() is the inverse for
// points inside the plot.
QPointF pointAt(const Plot& plot, HueCurveKind kind, double input, double value)
{
    const hueCurveKind::Range r = hueCurveKind::range(kind);
    return {plot.minX + input * plot.width / hueCurveKind::span(kind),
            plot.minY + (value - r.lower) * plot.height / (r.upper - r.lower)};
}

double clampedValue(HueCurveKind kind, double value)
{
    const hueCurveKind::Range r = hueCurveKind::range(kind);
    // clamp() would return NaN unchanged, and a NaN value would then stay in the curve.
    return std::isnan(value) ? r.lower : std::clamp(value, r.lower, r.upper);
}

std::optional<int> nearestPoint(const HueCurve& curve, HueCurveKind kind, const Plot& plot, QPointF p)
{
    std::optional<int> best;
    double bestDistance = 0;
    for (size_t i = 0; i < curve.inputs.size() && i < curve.values.size(); ++i) {
        const QPointF d = pointAt(plot, kind, curve.inputs[i], curve.values[i]) - p;
        const double distance = std::hypot(d.x(), d.y());
        // The strict comparison lets the earlier point win a tie.
        if (!best || distance < bestDistance) {
            best = static_cast<int>(i);
            bestDistance = distance;
        }
    }
    return best && bestDistance < kHitDistance ? best : std::nullopt;
}

bool isEnd(const HueCurve& curve, HueCurveKind kind, int i)
{
    if (hueCurveKind::periodic(kind) || i < 0 || static_cast<size_t>(i) >= curve.inputs.size())
        return false;
    return curve.inputs[i] <= 0 || curve.inputs[i] >= hueCurveKind::span(kind);
}

std::optional<int> addPoint(HueCurve& curve, HueCurveKind kind, double x, std::optional<double> value)
{
    const double span = hueCurveKind::span(kind);
    const bool periodic = hueCurveKind::periodic(kind);
    // A non-periodic curve needs both ends before its first point; they are neutral, so adding
    // them alone alters nothing.
    if (!periodic && curve.inputs.empty()) {
        const double neutral = hueCurveKind::neutral(kind);
        curve.inputs = {0, span};
        curve.values = {neutral, neutral};
    }
    // A point this close is reused and keeps its value; any value passed in is ignored. Checking
    // this before the limit lets a full curve still return an existing point.
    for (size_t i = 0; i < curve.inputs.size(); ++i)
        if (std::abs(curve.inputs[i] - x) < minimumGap(kind))
            return static_cast<int>(i);
    const bool inRange = x >= 0 && (periodic ? x < span : x < span + kLumaSpanSlack);
    if (curve.inputs.size() >= HueCurve::maxPoints || !inRange)
        return std::nullopt;
    // Inserting before the first larger input keeps the order: 0.3 into 0, 0.5, 1 goes to index 1.
    const auto above = std::find_if(curve.inputs.begin(), curve.inputs.end(), [x](double in) { return in > x; });
    const auto index = above - curve.inputs.begin();
    // Without a given value the new point takes the curve's own, read before the insertion changes
    // the arrays.
    const double v = clampedValue(kind, value ? *value : curve.value(x, kind));
    curve.inputs.insert(curve.inputs.begin() + index, x);
    curve.values.insert(curve.values.begin() + index, v);
    return static_cast<int>(index);
}

// The value at h is read before the neighbours go in, so they cannot shift it. The middle point is
// added last because earlier insertions would make its index stale. With h 10 and spread 30 the
// neighbours are at 340 and 40.
std::optional<int> addSwatch(HueCurve& curve, HueCurveKind kind, double h, double spread)
{
    const double v = curve.value(h, kind);
    addPoint(curve, kind, wrapOnce(h - spread));
    addPoint(curve, kind, wrapOnce(h + spread));
    return addPoint(curve, kind, h, v);
}

std::optional<int> addPicked(HueCurve& curve, HueCurveKind kind, double input)
{
    if (hueCurveKind::periodic(kind))
        return addSwatch(curve, kind, input, kPickedSpread);
    const double span = hueCurveKind::span(kind);
    const double x =
        std::isnan(input) ? kPickedLumaMargin : std::clamp(input, kPickedLumaMargin, span - kPickedLumaMargin);
    return addPoint(curve, kind, x);
}

void setPoint(HueCurve& curve, HueCurveKind kind, int i, std::optional<double> input, std::optional<double> value)
{
    if (i < 0 || static_cast<size_t>(i) >= curve.inputs.size() || curve.values.size() != curve.inputs.size())
        return;
    // The value is set before the end check, so end points can still move up and down.
    if (value)
        curve.values[i] = clampedValue(kind, *value);
    if (!input || isEnd(curve, kind, i))
        return;
    const double span = hueCurveKind::span(kind);
    const double gap = minimumGap(kind);
    const size_t last = curve.inputs.size() - 1;
    const double lo = i == 0 ? 0.0 : curve.inputs[i - 1] + gap;
    // On a periodic curve the span is the same place as 0, so the last point stops one gap short
    // of it.
    double hi = hueCurveKind::periodic(kind) ? span - gap : span;
    if (static_cast<size_t>(i) < last)
        hi = curve.inputs[i + 1] - gap;
    // With neighbours at 10 and 20 and a gap of 0.5, x stays within 10.5 and 19.5. Neighbours
    // closer than two gaps put lo above hi, which std::clamp() does not allow; here hi then wins.
    double x = std::isnan(*input) ? lo : std::max(*input, lo);
    x = std::min(x, hi);
    curve.inputs[i] = x;
}

bool removeNear(HueCurve& curve, HueCurveKind kind, const Plot& plot, QPointF p)
{
    const std::optional<int> i = nearestPoint(curve, kind, plot, p);
    if (!i || isEnd(curve, kind, *i))
        return false;
    // Both arrays lose the same index, or later values would belong to the wrong inputs.
    curve.inputs.erase(curve.inputs.begin() + *i);
    curve.values.erase(curve.values.begin() + *i);
    return true;
}

std::optional<double> pressInput(HueCurveKind kind, const Plot& plot, QPointF p)
{
    const bool inside = p.x() >= plot.minX - kPressMargin && p.x() <= plot.maxX() + kPressMargin &&
        p.y() >= plot.minY - kPressMargin && p.y() <= plot.maxY() + kPressMargin;
    if (!inside)
        return std::nullopt;
    // A press in the margin outside the plot counts as its nearest edge, because the fraction is
    // clamped.
    return fraction(p.x() - plot.minX, plot.width) * hueCurveKind::span(kind);
}

// Has no inside check, unlike pressInput(), so a drag that leaves the plot stays on its edge.
Target dragTarget(HueCurveKind kind, const Plot& plot, QPointF p)
{
    const hueCurveKind::Range r = hueCurveKind::range(kind);
    return {fraction(p.x() - plot.minX, plot.width) * hueCurveKind::span(kind),
            r.lower + (r.upper - r.lower) * fraction(p.y() - plot.minY, plot.height)};
}

// Averages each bin with its two neighbours. The ends wrap round when periodic and otherwise
// repeat themselves: 3, 0, 0 gives 1, 1, 1 or 2, 1, 0.
std::vector<double> smoothed(const std::vector<int>& counts, bool periodic)
{
    const auto n = static_cast<long>(counts.size());
    std::vector<double> series(counts.size());
    for (long k = 0; k < n; ++k) {
        const long before = periodic ? (k + n - 1) % n : std::max(k - 1, 0L);
        const long after = periodic ? (k + 1) % n : std::min(k + 1, n - 1);
        series[k] = (static_cast<double>(counts[before]) + counts[k] + counts[after]) / 3;
    }
    return series;
}

std::vector<QPointF> histogramOutline(const std::vector<double>& series, const Plot& plot)
{
    const double top = series.empty() ? 0.0 : *std::max_element(series.begin(), series.end());
    // Covers an empty series and one of zeros, which would otherwise be divided by a zero top.
    if (!(top > 0))
        return {};
    const double n = static_cast<double>(series.size());
    std::vector<QPointF> outline{{plot.minX, plot.minY}};
    // Each bin is drawn at its centre, and the tallest reaches 0.97 of the height. The baseline
    // points before and after let the outline be filled.
    for (size_t k = 0; k < series.size(); ++k)
        outline.emplace_back(plot.minX + (k + 0.5) * plot.width / n,
                             plot.minY + series[k] * plot.height * kHistogramReach / top);
    outline.emplace_back(plot.maxX(), plot.minY);
    return outline;
}

std::vector<QPointF> curvePolyline(const HueCurve& curve, HueCurveKind kind, const Plot& plot)
{
    const HueCurve::Spline spline(curve, kind);
    const double span = hueCurveKind::span(kind);
    std::vector<QPointF> line;
    line.reserve(kCurveSamples + 1);
    // Includes both ends, so there is one more point than kCurveSamples. The spline is built once
    // and reused for all of them.
    for (int i = 0; i <= kCurveSamples; ++i) {
        const double input = static_cast<double>(i) / kCurveSamples * span;
        line.push_back(pointAt(plot, kind, input, spline(input)));
    }
    return line;
}

} // namespace hue_editing
