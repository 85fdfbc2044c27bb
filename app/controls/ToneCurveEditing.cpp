/*
 * Converts between plot points and knot fractions, edits a curve's knots and builds the outlines
 * to draw. A press goes through pressKnot, which finds or inserts a knot and places it with
 * moveKnot; the index it returns is what later moveKnot calls need. The curve's points and its
 * explicit positions are parallel lists, so pressKnot and removeKnot change both.
 */
#include "app/controls/ToneCurveEditing.hpp"

#include <algorithm>
#include <cmath>

namespace curve_editing {

namespace {

constexpr int kCurveSamples = 256;
constexpr double kCurveLow = -0.02;
constexpr double kCurveHigh = 1.02;
constexpr double kHistogramReach = 0.95;

int peak(const std::vector<int>& counts)
{
    return counts.empty() ? 0 : *std::max_element(counts.begin(), counts.end());
}

// Finds the first knot above x and returns its index as the place to insert. With knots 0, 0.5 and
// 1, an x of 0.3 gives 1, while 0.503 is refused for being only 0.003 from its neighbour.
std::optional<int> insertionIndex(const std::vector<double>& knots, double x)
{
    // Written as a negated test so that a not-a-number x is refused too.
    if (knots.size() >= ToneCurve::maxKnots || !(x > kKnotSpacing && x < 1 - kKnotSpacing))
        return std::nullopt;
    const auto above = std::find_if(knots.begin(), knots.end(), [x](double k) { return x < k; });
    // A new knot needs a neighbour on each side; this also makes knots[i - 1] valid below.
    if (above == knots.end() || above == knots.begin())
        return std::nullopt;
    const auto i = static_cast<int>(above - knots.begin());
    if (!(x - knots[i - 1] > kKnotSpacing && knots[i] - x > kKnotSpacing))
        return std::nullopt;
    return i;
}

} // namespace

Plot plotOf(double width, double height)
{
    // A view of 228 by 128 gives a plot of 200 by 100 that starts at (14, 14).
    return {kPlotInset, kPlotInset, width - 2 * kPlotInset, height - 2 * kPlotInset};
}

QPointF knotPoint(const Plot& plot, double knot, double value)
{
    return {plot.minX + knot * plot.width, plot.minY + value * plot.height};
}

double clampedFraction(double offset, double length)
{
    const double f = offset / length;
    // With a zero length, 0 / 0 becomes 0 and a positive offset, being infinite, becomes 1.
    return std::isnan(f) ? 0.0 : std::clamp(f, 0.0, 1.0);
}

std::optional<int> nearestKnot(const ToneCurve& curve, const Plot& plot, QPointF p)
{
    const std::vector<double>& knots = curve.knots();
    std::optional<int> best;
    double bestDistance = 0;
    for (size_t i = 0; i < curve.points.size() && i < knots.size(); ++i) {
        const QPointF d = knotPoint(plot, knots[i], curve.points[i]) - p;
        const double distance = std::hypot(d.x(), d.y());
        if (!best || distance < bestDistance) {
            best = static_cast<int>(i);
            bestDistance = distance;
        }
    }
    // The comparison is strict, so a knot exactly 10 points away isn't grabbed.
    return best && bestDistance < kGrabDistance ? best : std::nullopt;
}

std::optional<int> pressKnot(ToneCurve& curve, const Plot& plot, QPointF p)
{
    // Works on a copy, so a refused press leaves the curve as it was.
    std::vector<double> knots = curve.knots();
    std::optional<int> active = nearestKnot(curve, plot, p);
    if (!active) {
        const double x = clampedFraction(p.x() - plot.minX, plot.width);
        active = insertionIndex(knots, x);
        if (!active)
            return std::nullopt;
        knots.insert(knots.begin() + *active, x);
        // The left neighbour's value only fills the slot; moveKnot below replaces it with the
        // pointer's height.
        curve.points.insert(curve.points.begin() + *active, curve.points[*active - 1]);
    }
    // Must come before moveKnot, which shifts a knot sideways only when explicit positions match
    // the points in number.
    curve.positions = std::move(knots);
    moveKnot(curve, *active, plot, p);
    return active;
}

void moveKnot(ToneCurve& curve, int i, const Plot& plot, QPointF p)
{
    if (i < 0 || static_cast<size_t>(i) >= curve.points.size())
        return;
    if (curve.positions && curve.positions->size() == curve.points.size()) {
        std::vector<double>& positions = *curve.positions;
        const int n = static_cast<int>(positions.size());
        double lo = 0;
        double hi = 1;
        if (i == 0) {
            hi = n > 1 ? positions[1] - kKnotSpacing : 1.0;
        } else if (i == n - 1) {
            lo = positions[n - 2] + kKnotSpacing;
        } else {
            // The margin shrinks between close neighbours so that the bounds can't cross. Between
            // 0.5 and 0.506 it is 0.002, leaving 0.502 to 0.504; the full 0.004 would put the
            // lower bound above the upper.
            const double m = std::min((positions[i + 1] - positions[i - 1]) / 3, kKnotSpacing);
            lo = positions[i - 1] + m;
            hi = positions[i + 1] - m;
        }
        double x = (p.x() - plot.minX) / plot.width;
        // Not-a-number falls back to the lower bound. The upper bound is tested last, so it wins
        // if the two ever cross.
        if (std::isnan(x) || x < lo)
            x = lo;
        if (x >= hi)
            x = hi;
        positions[i] = x;
    }
    curve.points[i] = clampedFraction(p.y() - plot.minY, plot.height);
}

bool removeKnot(ToneCurve& curve, const Plot& plot, QPointF p)
{
    const std::optional<int> i = nearestKnot(curve, plot, p);
    if (!i || *i == 0 || *i == static_cast<int>(curve.points.size()) - 1)
        return false;
    std::vector<double> knots = curve.knots();
    knots.erase(knots.begin() + *i);
    curve.points.erase(curve.points.begin() + *i);
    curve.positions = std::move(knots);
    return true;
}

std::vector<QPointF> curvePolyline(const ToneCurve& curve, const Plot& plot)
{
    // Prepared once and passed to each apply call, so it isn't requested again for every sample.
    const std::optional<ToneCurve::Spline> spline = curve.spline();
    std::vector<QPointF> line;
    line.reserve(kCurveSamples + 1);
    line.emplace_back(plot.minX, plot.minY + plot.height * curve.apply(0, spline));
    for (int i = 1; i <= kCurveSamples; ++i) {
        const double x = static_cast<double>(i) / kCurveSamples;
        double y = curve.apply(x, spline);
        // Not-a-number fails ordinary comparisons, so it is tested for and drawn at the low limit.
        y = std::isnan(y) || y < kCurveLow ? kCurveLow : std::min(y, kCurveHigh);
        line.emplace_back(plot.minX + x * plot.width, plot.minY + plot.height * y);
    }
    return line;
}

std::vector<QPointF> histogramOutline(const std::vector<int>& counts, double scale, const Plot& plot)
{
    std::vector<QPointF> outline{{plot.minX, plot.minY}};
    const double last = static_cast<double>(counts.size()) - 1;
    for (size_t k = 0; k < counts.size(); ++k) {
        // A single count has no width to spread over and sits at the left edge. In the height
        // below, a count of 50 at scale 200 in a plot 100 high rises 23.75.
        const double across = last > 0 ? static_cast<double>(k) / last : 0.0;
        outline.emplace_back(plot.minX + plot.width * across,
                             plot.minY + counts[k] / scale * plot.height * kHistogramReach);
    }
    // Ends on the baseline, as the first point does, so that filling the outline closes it along
    // the bottom.
    outline.emplace_back(plot.maxX(), plot.minY);
    return outline;
}

double histogramScale(const preview::CurveHistogram& histogram, CurveChannel channel)
{
    // Starting at 1 keeps the scale above zero for empty or all-zero counts, since
    // histogramOutline divides by it.
    int top = 1;
    if (channel == CurveChannel::master) {
        top = std::max(top, peak(histogram.luma));
        for (const std::vector<int>& series : histogram.bins)
            top = std::max(top, peak(series));
    } else {
        // The bins have no entry for master, so a channel's series sits one below its enum value.
        top = std::max(top, peak(histogram.bins[static_cast<size_t>(channel) - 1]));
    }
    return top;
}

QPolygonF polygonOf(const std::vector<QPointF>& points)
{
    return QPolygonF(QList<QPointF>(points.begin(), points.end()));
}

} // namespace curve_editing
