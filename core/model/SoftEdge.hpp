#pragma once
// The soft edge shared by qualifier ranges and shape masks: the smoothstep of a ratio clamped to
// [0, 1] (not-a-number counts as 0), centred on the boundary; widths at or below hardEdgeWidth
// make hard, inclusive edges.

#include "core/model/Smoothstep.hpp"

namespace softEdge {

inline constexpr double hardEdgeWidth = 0.000001;

inline double smooth(double t) { return ColorEngine::smooth(0.0, 1.0, t); }

} // namespace softEdge
