#pragma once
// A transfer curve given as linear-light samples at evenly spaced code values over [0, 1],
// interpolated linearly and extended beyond [0, 1] by its end slopes.

#include <vector>

struct SampledCurve {
    // Sample k belongs to code value k/(n - 1); at least two, increasing for encode to mean anything.
    std::vector<double> samples;
    // Slopes used below code 0 and above code 1.
    double lowSlope = 0.0;
    double highSlope = 0.0;

    // Throws std::invalid_argument when given fewer than two samples.
    explicit SampledCurve(std::vector<double> samples);

    // Code value to linear light.
    double decode(double code) const;
    // Linear light to code value, by binary search over the samples.
    double encode(double linear) const;

    friend bool operator==(const SampledCurve&, const SampledCurve&) = default;
};
