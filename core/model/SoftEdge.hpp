#pragma once
// The soft edge shared by qualifier ranges and shape masks: the smoothstep of a ratio clamped to
// [0, 1], centred on the boundary; widths at or below hardEdgeWidth make hard, inclusive edges.

#include <algorithm>

namespace softEdge {

inline constexpr double hardEdgeWidth = 0.000001;

constexpr double smooth(double t)
{
    const double c = std::clamp(t, 0.0, 1.0);
    return c * c * (3.0 - 2.0 * c);
}

} // namespace softEdge
