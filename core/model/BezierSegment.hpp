#pragma once
// One cubic Bezier segment evaluated at an x inside it: the curves' splines find the parameter by
// bisection, which is exact enough and cannot fail on flat or steep handles.

#include <array>

namespace bezier {

inline constexpr int bisectionSteps = 40;

constexpr double at(const std::array<double, 4>& c, double t)
{
    const double s = 1.0 - t;
    return s * s * s * c[0] + 3.0 * s * s * t * c[1] + 3.0 * s * t * t * c[2] + t * t * t * c[3];
}

// y at the parameter whose x is the given one; x must rise over the segment. The parameter is the
// midpoint after the last halving.
constexpr double solve(const std::array<double, 4>& xs, const std::array<double, 4>& ys, double x)
{
    double lo = 0.0;
    double hi = 1.0;
    for (int step = 0; step < bisectionSteps; ++step) {
        const double t = 0.5 * (lo + hi);
        if (at(xs, t) < x)
            lo = t;
        else
            hi = t;
    }
    return at(ys, 0.5 * (lo + hi));
}

} // namespace bezier
