/*
 * Pure functions with no shared state that convert between strip positions and qualifier values. A
 * press goes to gripAt, the moves after it to dragged with the values from the press, and drawing
 * uses offsets and trapezoid. edges brings the hue's centre and width into the low and high form
 * of the other strips, so hit testing and drawing treat all kinds alike.
 */
#include "app/controls/QualifierRangeMaths.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qualifier_range {
namespace {

constexpr double kNarrowest = 1;

double clamp100(double x) { return std::clamp(x, 0.0, kScale); }

// Keeps the division in dragged away from zero on a strip that has no width yet.
double usableWidth(double width) { return width <= kNarrowest ? kNarrowest : width; }

// Width and softness change by twice the drag because each edge lies half of them from its base
// point. Pulling the high edge by 5 widens the range by 10, and the low edge moves out 5 as well.
Values draggedHue(Grip grip, const Values& s, double delta)
{
    Values v = s;
    const double twice = 2 * delta;
    switch (grip) {
    // The centre wraps round the circle: 95 + 10 gives 5, and 3 - 10 gives 93.
    case Grip::move: {
        double centre = std::fmod(s[0] + delta, kScale);
        if (centre < 0)
            centre += kScale;
        v[0] = centre;
        break;
    }
    case Grip::low: v[1] = clamp100(s[1] - twice); break;
    case Grip::high: v[1] = clamp100(s[1] + twice); break;
    case Grip::lowSoft: v[2] = v[3] = clamp100(s[2] - twice); break;
    case Grip::highSoft: v[2] = v[3] = clamp100(s[2] + twice); break;
    }
    return v;
}

Values draggedRange(Grip grip, const Values& s, double delta)
{
    Values v = s;
    const double twice = 2 * delta;
    switch (grip) {
    case Grip::move: {
        // Limits the shift, not the edges, so the range keeps its width: 80...95 dragged by 20
        // stops at 85...100.
        const double shift = std::min(std::max(delta, -s[0]), kScale - s[1]);
        v[0] = s[0] + shift;
        v[1] = s[1] + shift;
        break;
    }
    // An edge stops at the other one, so low never passes high.
    case Grip::low: v[0] = std::min(std::max(s[0] + delta, 0.0), s[1]); break;
    case Grip::high: v[1] = std::max(std::min(s[1] + delta, kScale), s[0]); break;
    case Grip::lowSoft: v[2] = clamp100(s[2] - twice); break;
    case Grip::highSoft: v[3] = clamp100(s[3] + twice); break;
    }
    return v;
}

} // namespace

Edges edges(Kind kind, const Values& v)
{
    if (kind == Kind::hue)
        return {v[0] - v[1] / 2, v[0] + v[1] / 2, v[2], v[2]};
    return {v[0], v[1], v[2], v[3]};
}

// A hue range may cross the ends: centre 5 and width 20 give -5...15, and the copy at +100 shows
// the missing part at 95...115.
std::vector<double> offsets(Kind kind)
{
    if (kind == Kind::hue)
        return {-kScale, 0, kScale};
    return {0};
}

double xOf(double v, double offset, double width) { return (v + offset) / kScale * width; }

double gripValue(Grip grip, const Edges& e)
{
    switch (grip) {
    case Grip::move:
    case Grip::low: return e.low;
    case Grip::high: return e.high;
    case Grip::lowSoft: return e.outerLow();
    case Grip::highSoft: return e.outerHigh();
    }
    return e.low;
}

Grip gripAt(Kind kind, const Values& values, double x, double width)
{
    const Edges e = edges(kind, values);
    std::optional<Grip> best;
    double bestDistance = kGripDistance;
    for (const double offset : offsets(kind))
        for (const Grip grip : {Grip::low, Grip::high, Grip::lowSoft, Grip::highSoft}) {
            const double distance = std::abs(x - xOf(gripValue(grip, e), offset, width));
            // The strict comparison keeps the first grip on a tie. With a softness of 0 the edge
            // and its ramp coincide, and the edge wins.
            if (distance < kGripDistance && (!best || distance < bestDistance)) {
                best = grip;
                bestDistance = distance;
            }
        }
    return best.value_or(Grip::move);
}

double tenth(double x) { return std::round(x * 10) / 10; }

// On a strip 200 wide, 10 points make 5 units. Working from the start values keeps the rounding to
// tenths from adding up over a drag.
Values dragged(Kind kind, Grip grip, const Values& start, double startX, double x, double width)
{
    const double delta = (x - startX) / usableWidth(width) * kScale;
    Values v = kind == Kind::hue ? draggedHue(grip, start, delta) : draggedRange(grip, start, delta);
    for (double& value : v)
        value = tenth(value);
    return v;
}

Trapezoid trapezoid(Kind kind, const Values& values, double offset, double width)
{
    const Edges e = edges(kind, values);
    const double innerLow = xOf(e.innerLow(), offset, width);
    const double innerHigh = xOf(e.innerHigh(), offset, width);
    // Wide ramps can cross: edges 40 and 50 with softness 20 give inner points 50 and 40, and the
    // plateau shrinks to a point at 50.
    return {innerLow, std::max(innerLow, innerHigh), xOf(e.outerLow(), offset, width),
            xOf(e.outerHigh(), offset, width)};
}

bool showsRange(Kind kind, const Values& values, bool enabled)
{
    return enabled && !(kind == Kind::hue && values[1] >= kScale);
}

// Takes the hue as an angle (100 is 360 degrees), builds red and blue from luma and chroma, solves
// green from the luma weights, then reads off the HSV hue.
double stripHue(double hue, double chroma, double luma)
{
    const double theta = hue * 3.6 * std::numbers::pi / 180;
    const double r = luma + chroma * std::sin(theta) * 1.402;
    const double b = luma + chroma * std::cos(theta) * 1.772;
    const double g = (luma - 0.299 * r - 0.114 * b) / 0.587;
    // Including 0 and a tiny positive number keeps the span above zero, even for black.
    const double lo = std::min({r, g, b, 0.0});
    const double hi = std::max({r, g, b, 0.000001});
    const double span = hi - lo;
    const double R = (r - lo) / span, G = (g - lo) / span, B = (b - lo) / span;
    const double top = std::max({R, G, B});
    const double range = top - std::min({R, G, B});
    if (range <= 0)
        return 0;
    double h = 0;
    if (top == R)
        h = std::fmod((G - B) / range, 6.0);
    else if (top == G)
        h = (B - R) / range + 2;
    else
        h = (R - G) / range + 4;
    h /= 6;
    // Hues just below red come out negative and wrap: 25 on the strip gives about -0.056, returned
    // as 0.944.
    return h < 0 ? h + 1 : h;
}

} // namespace qualifier_range
