#pragma once
// The geometry and knot edits of the curve editor, apart from any widget. Coordinates here grow
// upwards (the editor flips them when it draws and reads the mouse).

#include <QPointF>
#include <QPolygonF>
#include <optional>
#include <vector>

#include "app/preview/CurveHistogram.hpp"
#include "core/model/ToneCurve.hpp"

namespace curve_editing {

// Knots closer than this to a neighbour or to an end are refused, and drags stop this short.
constexpr double kKnotSpacing = 0.004;
// How near the pointer must come to a knot to grab or remove it, in points.
constexpr double kGrabDistance = 10;
// The plot's inset from the view's bounds on every side.
constexpr double kPlotInset = 14;

struct Plot {
    double minX = 0;
    double minY = 0;
    double width = 0;
    double height = 0;
    double maxX() const { return minX + width; }
    double maxY() const { return minY + height; }
};

// The plot of a view of that size.
Plot plotOf(double width, double height);
QPointF knotPoint(const Plot& plot, double knot, double value);
// The fraction across the plot (0...1, not-a-number as 0).
double clampedFraction(double offset, double length);

// The index of the knot drawn nearest to p when it is within the grab distance (lower index on a tie).
std::optional<int> nearestKnot(const ToneCurve& curve, const Plot& plot, QPointF p);
// A press at p: grabs the knot there or inserts one, storing explicit positions in either case, and
// returns the active index; none (and the curve untouched) when neither may happen.
std::optional<int> pressKnot(ToneCurve& curve, const Plot& plot, QPointF p);
// Moves knot i under p, within its neighbours' bounds and [0, 1] in y.
void moveKnot(ToneCurve& curve, int i, const Plot& plot, QPointF p);
// Removes the middle knot near p; false when there is none (end knots are never removed).
bool removeKnot(ToneCurve& curve, const Plot& plot, QPointF p);

// The curve as 257 samples across the plot, flattened at -0.02 and 1.02.
std::vector<QPointF> curvePolyline(const ToneCurve& curve, const Plot& plot);
// A series of counts as a closed-below outline; a count equal to scale reaches 95 % of the plot.
std::vector<QPointF> histogramOutline(const std::vector<int>& counts, double scale, const Plot& plot);
// The common scale of a channel's backdrop: every series on the master channel, its own otherwise.
double histogramScale(const preview::CurveHistogram& histogram, CurveChannel channel);
// Points as a polygon for QPainter.
QPolygonF polygonOf(const std::vector<QPointF>& points);

} // namespace curve_editing
