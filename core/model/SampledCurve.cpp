/*
 * Converts both ways with one table: decode interpolates between neighbouring samples, encode
 * finds the interval and inverts the same line, and both continue past the ends on slopes set by
 * the constructor.
 */
#include "core/model/SampledCurve.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

SampledCurve::SampledCurve(std::vector<double> values) : samples(std::move(values))
{
    if (samples.size() < 2)
        throw std::invalid_argument("A sampled curve needs at least two samples.");
    const double intervals = double(samples.size() - 1);
    // Slopes are per unit of code value, hence the factor n - 1.
    lowSlope = (samples[1] - samples[0]) * intervals;
    highSlope = (samples[samples.size() - 1] - samples[samples.size() - 2]) * intervals;
}

double SampledCurve::decode(double v) const
{
    if (!std::isfinite(v))
        return v;
    const size_t n = samples.size();
    if (v <= 0.0)
        return v * lowSlope + samples[0];
    if (v >= 1.0)
        return (v - 1.0) * highSlope + samples[n - 1];
    const double t = v * double(n - 1);
    // With five samples, 0.6 gives t = 2.4: 0.4 of the way from sample 2 to 3.
    const size_t i = std::min(n - 2, size_t(t));
    return samples[i] + (t - double(i)) * (samples[i + 1] - samples[i]);
}

double SampledCurve::encode(double x) const
{
    if (!std::isfinite(x))
        return x;
    const size_t n = samples.size();
    if (x <= samples[0])
        return (x - samples[0]) / lowSlope;
    if (x >= samples[n - 1])
        return (x - samples[n - 1]) / highSlope + 1.0;
    size_t lo = 0;
    size_t hi = n - 1;
    // Keeps samples[lo] <= x < samples[hi], so the final divisor is positive.
    while (hi - lo > 1) {
        const size_t mid = (lo + hi) / 2;
        if (x < samples[mid])
            hi = mid;
        else
            lo = mid;
    }
    return ((x - samples[lo]) / (samples[hi] - samples[lo]) + double(lo)) / double(n - 1);
}
