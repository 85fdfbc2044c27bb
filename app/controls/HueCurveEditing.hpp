#pragma once
// The geometry and point edits of the hue-curve editor, apart from any widget. Coordinates grow
// upwards, as in the tone-curve editor; inputs are in the kind's units (degrees, or luma 0...1).

#include <QPointF>
#include <optional>
#include <vector>

#include "app/controls/ToneCurveEditing.hpp"
#include "core/model/HueCurve.hpp"

namespace hue_editing {

using curve_editing::Plot;

constexpr double kHitDistance = 10;
// How far outside the plot a press still adds a point.
constexpr double kPressMargin = 4;
constexpr double kDefaultSpread = 60;
constexpr double kPickedSpread = 15;
constexpr int kCurveSamples = 360;

// The smallest gap between two inputs: half a degree on the hue kinds.
double minimumGap(HueCurveKind kind);
QPointF pointAt(const Plot& plot, HueCurveKind kind, double input, double value);
// A value clamped to the kind's range, not-a-number as its lower end.
double clampedValue(HueCurveKind kind, double value);

// The nearest point within the hit distance, the lower index on a tie.
std::optional<int> nearestPoint(const HueCurve& curve, HueCurveKind kind, const Plot& plot, QPointF p);
// The end points of Lum vs Sat, which stay put sideways and are never removed.
bool isEnd(const HueCurve& curve, HueCurveKind kind, int i);

// Adds a point at input x (its value from the curve when none is given); returns its index, the
// index of an existing point closer than the minimum gap, or none when refused.
std::optional<int> addPoint(HueCurve& curve, HueCurveKind kind, double x, std::optional<double> value = std::nullopt);
// A bump at hue h: anchors d either side that keep the curve's shape there and a centre point with
// the value the curve had at h. Returns the centre's index.
std::optional<int> addSwatch(HueCurve& curve, HueCurveKind kind, double h, double spread = kDefaultSpread);
// A picked colour's hue (or luma on Lum vs Sat); returns the index to select.
std::optional<int> addPicked(HueCurve& curve, HueCurveKind kind, double input);
// Moves point i: a value within the range, an input within its neighbours (end points keep theirs).
void setPoint(HueCurve& curve, HueCurveKind kind, int i, std::optional<double> input, std::optional<double> value);
// Removes the point near p unless it is an end point; false when nothing was removed.
bool removeNear(HueCurve& curve, HueCurveKind kind, const Plot& plot, QPointF p);

// The input under a press, none outside the plot grown by the press margin.
std::optional<double> pressInput(HueCurveKind kind, const Plot& plot, QPointF p);
struct Target {
    double input = 0;
    double value = 0;
};
// The input and value a drag to p asks for, pinned to the plot.
Target dragTarget(HueCurveKind kind, const Plot& plot, QPointF p);

// Each count as the mean of itself and its neighbours (wrapping on the hue kinds).
std::vector<double> smoothed(const std::vector<int>& counts, bool periodic);
// The closed histogram outline, empty when every count is 0.
std::vector<QPointF> histogramOutline(const std::vector<double>& series, const Plot& plot);
// The curve as 361 samples across the input axis.
std::vector<QPointF> curvePolyline(const HueCurve& curve, HueCurveKind kind, const Plot& plot);

} // namespace hue_editing
