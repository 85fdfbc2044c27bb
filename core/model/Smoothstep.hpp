#pragma once
// The smoothstep used by soft edges everywhere.

#include <algorithm>
#include <cmath>

namespace ColorEngine {

// t = (x - edge0)/(edge1 - edge0) clamped to [0, 1], a NaN t counting as 0; result t²(3 - 2t).
inline double smooth(double edge0, double edge1, double x)
{
    double t = (x - edge0) / (edge1 - edge0);
    t = std::isnan(t) ? 0.0 : std::clamp(t, 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

} // namespace ColorEngine
