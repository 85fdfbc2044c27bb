#pragma once
// The maths of a qualifier range strip, apart from any widget: where its edges and soft ramps lie,
// which grip a press takes and what a drag makes of the four values. Values run 0...100 on every
// strip; x positions are in view points from the strip's left edge.

#include <array>
#include <optional>
#include <vector>

namespace qualifier_range {

enum class Kind { hue, saturation, luminance };
enum class Grip { move, low, high, lowSoft, highSoft };

// hue: centre, width, soft, soft (kept equal); saturation and luminance: low, high, low soft, high soft.
using Values = std::array<double, 4>;

// A press closer than this to a grip takes it.
constexpr double kGripDistance = 6;
constexpr double kScale = 100;

struct Edges {
    double low = 0;
    double high = 0;
    double lowSoft = 0;
    double highSoft = 0;
    double innerLow() const { return low + lowSoft / 2; }
    double outerLow() const { return low - lowSoft / 2; }
    double innerHigh() const { return high - highSoft / 2; }
    double outerHigh() const { return high + highSoft / 2; }
};
Edges edges(Kind kind, const Values& values);

// The copies a strip draws and grabs: the hue strip three side by side, the others one.
std::vector<double> offsets(Kind kind);
// The x position of value v under offset o on a strip of that width.
double xOf(double v, double offset, double width);
// Where a grip sits, in value units (move has no place of its own: the low edge).
double gripValue(Grip grip, const Edges& e);

// The grip a press at x takes: the nearest grip within the grip distance, the first met on a tie,
// else move.
Grip gripAt(Kind kind, const Values& values, double x, double width);

// The values a drag of the pointer from startX to x gives, computed from the values at the start.
Values dragged(Kind kind, Grip grip, const Values& start, double startX, double x, double width);
// The nearest tenth, halves away from zero.
double tenth(double x);

// The trapezoid of one copy, in x: plateau from innerLow to right, ramps out to the outer points.
struct Trapezoid {
    double innerLow = 0;
    double right = 0;
    double outerLow = 0;
    double outerHigh = 0;
};
Trapezoid trapezoid(Kind kind, const Values& values, double offset, double width);
// Whether the strip shows its range: enabled, and on the hue strip a width below the whole circle.
bool showsRange(Kind kind, const Values& values, bool enabled);

// The hue (0...1) of the strip colour for a hue on the 0...100 scale.
double stripHue(double hue, double chroma, double luma);

} // namespace qualifier_range
